// Every test program runs in folders of its own, whatever the caller's environment holds: the
// settings, the user folder and the runtime folder all lie in one fresh temporary folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/ModuleDir.h"
#include "platform/base/Profile.h"
#include "platform/base/tests/ChildProcess.h"
#include "platform/base/tests/TempFolder.h"

namespace fs = std::filesystem;

TEST(PrivateFoldersTest, SettingsDataAndRuntimeFoldersAreTheProgramsOwn) {
    const char* names[] = {"QUILLMAR_CONFIG", "QUILLMAR_HOME", "XDG_RUNTIME_DIR"};
    fs::path root;
    for (const char* name : names) {
        const char* value = std::getenv(name);
        ASSERT_TRUE(value && *value) << name;
        fs::path parent = fs::path(value).parent_path();
        if (root.empty())
            root = parent;
        EXPECT_EQ(parent, root) << name << " lies beside the others";
    }
    EXPECT_NE(root.filename().string().find("quillmar-test-"), std::string::npos) << root;
    struct stat st {};
    ASSERT_EQ(::lstat(std::getenv("XDG_RUNTIME_DIR"), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a runtime folder is private, as a session's is";
}

namespace {

// Every file below a folder with its bytes, mode and time of change.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) +
                            "." + std::to_string(st.st_mtim.tv_nsec) + " ";
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            state.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        files[fs::relative(entry.path(), root).string()] = state;
    }
    return files;
}

} // namespace

// The caller keeps their own data and settings elsewhere and exported both folders: a test
// program writes into neither. The child below stands for any test that writes settings and
// data, started the way the test runner starts it (only the caller's environment).
TEST(PrivateFoldersTest, FoldersTheCallerExportedAreLeftAsTheyWere) {
    if (child_process::Role())
        GTEST_SKIP() << "the child's own run";
    test_folders::TempDir caller;
    const fs::path config = caller.path() / "config", home = caller.path() / "home";
    fs::create_directories(config);
    fs::create_directories(home);
    {
        test_folders::ScopedEnv own("QUILLMAR_CONFIG", config.string());
        CProfileStore::ReloadForTesting();
        CProfileStore().WriteProfileString("Service", "BaseAddress", "http://192.0.2.1/");
        CProfileStore::ReloadForTesting();
    }
    std::ofstream(home / "mine.txt") << "the caller's own data";
    const auto before = Snapshot(caller.path());
    ASSERT_EQ(before.count("config/profile.reg"), 1u);

    std::string out;
    {
        test_folders::ScopedEnv exportedConfig("QUILLMAR_CONFIG", config.string());
        test_folders::ScopedEnv exportedHome("QUILLMAR_HOME", home.string());
        test_folders::ScopedEnv notInTheSuite("QUILLMAR_TEST_FOLDERS", nullptr);
        out = child_process::RunAndRead("PrivateFoldersTest.AChildWritesSettingsAndData",
                                         "exported", 120);
    }
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    EXPECT_EQ(Snapshot(caller.path()), before);
}

TEST(PrivateFoldersTest, AChildWritesSettingsAndData) {
    if (!child_process::Role())
        GTEST_SKIP() << "started by FoldersTheCallerExportedAreLeftAsTheyWere";
    for (const char* name : {"QUILLMAR_CONFIG", "QUILLMAR_HOME"})
        EXPECT_NE(std::string(std::getenv(name)).find("quillmar-test-"), std::string::npos)
            << name << "=" << std::getenv(name);
    CProfileStore::ReloadForTesting();
    CProfileStore store;
    EXPECT_TRUE(store.WriteProfileString("Service", "BaseAddress", nullptr));
    EXPECT_TRUE(store.WriteProfileInt("General", "OneInstance", 1));
    std::ofstream(GetProgramFolderPath() / "mine.txt") << "a test's data";
}

// The caller exported a print server of their own: a test program still asks none. The child
// below stands for any test program started with CUPS_SERVER in its environment, and for the
// programs such a test starts in turn (a print dialog's helpers, a second instance).
TEST(PrivateFoldersTest, APrintServerTheCallerExportedIsReplacedForTheProgramAndItsChildren) {
    if (child_process::Role())
        GTEST_SKIP() << "the child's own run";
    test_folders::TempDir caller;
    const std::string exported = (caller.path() / "cups.sock").string();
    std::string out;
    {
        test_folders::ScopedEnv printServer("CUPS_SERVER", exported);
        test_folders::ScopedEnv expected("QUILLMAR_TEST_EXPORTED_CUPS", exported);
        test_folders::ScopedEnv notInTheSuite("QUILLMAR_TEST_FOLDERS", nullptr);
        out = child_process::RunAndRead("PrivateFoldersTest.AChildAsksNoPrintServer", "exported",
                                        120);
    }
    EXPECT_NE(out.find("exit 0"), std::string::npos) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
}

TEST(PrivateFoldersTest, AChildAsksNoPrintServer) {
    if (!child_process::Role())
        GTEST_SKIP()
            << "started by APrintServerTheCallerExportedIsReplacedForTheProgramAndItsChildren";
    const char* value = std::getenv("CUPS_SERVER");
    ASSERT_TRUE(value && *value);
    const std::string server = value;
    const char* exported = std::getenv("QUILLMAR_TEST_EXPORTED_CUPS");
    ASSERT_TRUE(exported != nullptr);
    EXPECT_NE(server, exported) << "the caller's server";
    // In the program's own folder, beside its settings, and never made.
    EXPECT_EQ(fs::path(server).parent_path(),
              fs::path(std::getenv("QUILLMAR_CONFIG")).parent_path())
        << server;
    EXPECT_FALSE(fs::exists(fs::path(server))) << server;
    // A process the program starts inherits the same server.
    FILE* child = ::popen("printf %s \"$CUPS_SERVER\"", "r");
    ASSERT_NE(child, nullptr);
    std::string seen;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, child)) > 0;)
        seen.append(buf, n);
    EXPECT_EQ(::pclose(child), 0);
    EXPECT_EQ(seen, server);
}
