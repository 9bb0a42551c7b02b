// Start with the desktop session: the autostart entry is written, read back and removed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Autostart.h"
#include "platform/base/tests/SpecialFiles.h"
#include "platform/base/tests/TempFolder.h"

namespace fs = std::filesystem;
using test_folders::ScopedEnv;
using test_folders::TempDir;

namespace {

// Reads the whole file as raw bytes, so line ends are compared exactly.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each test gets its own temporary folder as XDG_CONFIG_HOME, so entries land under tmp/autostart.
class Autostart : public testing::Test {
protected:
    TempDir m_tmp;
    // Declared after m_tmp because it reads m_tmp.str(). Members are destroyed in reverse order,
    // so the variable is restored before the folder goes.
    ScopedEnv m_config{"XDG_CONFIG_HOME", m_tmp.str()};
    fs::path Entry(const char* name = "Quillmar") const {
        return m_tmp.path() / "autostart" / (std::string(name) + ".desktop");
    }
};

} // namespace

TEST_F(Autostart, SetWritesAnEntryAndUnsetRemovesIt) {
    EXPECT_FALSE(GetRunAtStartup("Quillmar"));
    ASSERT_TRUE(SetRunAtStartup("Quillmar", "/opt/quillmar/bin/quillmar", TRUE));
    const std::string text = ReadText(Entry());
    // rfind with position 0 answers 0 only when the text starts with the group header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=/opt/quillmar/bin/quillmar\n"), std::string::npos) << text;
    // No temporary file is left beside the entry after writing.
    EXPECT_FALSE(fs::exists(Entry().string() + ".tmp"));

    CString command;
    EXPECT_TRUE(GetRunAtStartup("Quillmar", &command));
    EXPECT_STREQ(command, "/opt/quillmar/bin/quillmar");

    EXPECT_TRUE(SetRunAtStartup("Quillmar", nullptr, FALSE));
    EXPECT_FALSE(fs::exists(Entry()));
    EXPECT_FALSE(GetRunAtStartup("Quillmar"));
    // Removing an entry that is already gone still succeeds.
    EXPECT_TRUE(SetRunAtStartup("Quillmar", nullptr, FALSE)); // already gone
}

TEST_F(Autostart, CommandsWithDesktopSyntaxRoundTrip) {
    const char* commands[] = {
        "/home/me/My Programs/quillmar",
        "/tmp/a\"b`c$d'e",
        "/tmp/100%/run",
        "/tmp/墨川/quillmar",
        "/tmp/x;rm -rf ~",
    };
    for (const char* cmd : commands) {
        ASSERT_TRUE(SetRunAtStartup("Quillmar", cmd, TRUE)) << cmd;
        CString back;
        EXPECT_TRUE(GetRunAtStartup("Quillmar", &back)) << cmd;
        EXPECT_STREQ(back, cmd);
        // One line per key: nothing the command holds starts a new key.
        const std::string text = ReadText(Entry());
        // Five line feeds means exactly five lines, so no character in the command made an extra
        // key line.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5) << text;
    }
    // A program path with `\` separators names the same file.
    ASSERT_TRUE(SetRunAtStartup("Quillmar", "\\opt\\q\\quillmar", TRUE));
    CString back;
    GetRunAtStartup("Quillmar", &back);
    EXPECT_STREQ(back, "/opt/q/quillmar");
}

TEST_F(Autostart, WithoutACommandTheProgramItselfRuns) {
    ASSERT_TRUE(SetRunAtStartup("Quillmar", nullptr, TRUE));
    CString command;
    EXPECT_TRUE(GetRunAtStartup("Quillmar", &command));
    // With no command given, the entry runs the test's own executable, as /proc/self/exe names it.
    EXPECT_STREQ(command, fs::read_symlink("/proc/self/exe").string().c_str());
}

TEST_F(Autostart, OtherMethodsDoNothing) {
    // Methods 2 and 0 answer TRUE without touching the autostart folder.
    EXPECT_TRUE(SetRunAtStartup("Quillmar", "/bin/true", TRUE, 2));
    EXPECT_TRUE(SetRunAtStartup("Quillmar", "/bin/true", TRUE, 0));
    EXPECT_FALSE(fs::exists(m_tmp.path() / "autostart"));
}

TEST_F(Autostart, RefusesNamesThatLeaveTheFolderAndUnwritableFolders) {
    // Empty names, names with separators or a colon, and ".." are refused for both writing and
    // reading.
    for (const char* name : {"", "..", "a/b", "..\\x", "a:b"}) {
        EXPECT_FALSE(SetRunAtStartup(name, "/bin/true", TRUE)) << name;
        EXPECT_FALSE(GetRunAtStartup(name)) << name;
    }
    EXPECT_FALSE(fs::exists(m_tmp.path() / "autostart"));

    // A plain file where the folder belongs makes writing fail.
    std::ofstream(m_tmp.path() / "autostart") << "a file where the folder should be";
    EXPECT_FALSE(SetRunAtStartup("Quillmar", "/bin/true", TRUE));
}

TEST_F(Autostart, HiddenOrForeignEntriesDoNotCount) {
    fs::create_directories(Entry().parent_path());
    // An entry marked Hidden=true does not count as running at startup.
    std::ofstream(Entry()) << "[Desktop Entry]\nType=Application\nExec=/bin/q\nHidden=true\n";
    EXPECT_FALSE(GetRunAtStartup("Quillmar"));
    std::ofstream(Entry()) << "[Other Group]\nExec=/bin/q\n";
    EXPECT_FALSE(GetRunAtStartup("Quillmar"));
    // CRLF line ends are read, and a quoted Exec gives only its first argument, without the
    // quotes.
    std::ofstream(Entry()) << "[Desktop Entry]\r\nExec=\"/bin/my q\" --tray\r\n";
    CString command;
    EXPECT_TRUE(GetRunAtStartup("Quillmar", &command));
    EXPECT_STREQ(command, "/bin/my q");
}

// The desktop's files are the user's too (the list of default programs holds every program's
// choices): one kept elsewhere and linked into place stays linked, its target gets the new text.
TEST_F(Autostart, ADesktopFileKeptAsALinkStaysALinkAndItsTargetIsReplaced) {
    const fs::path kept = m_tmp.path() / "dotfiles" / "mimeapps.list";
    fs::create_directory(kept.parent_path());
    std::ofstream(kept, std::ios::binary) << "[Default Applications]\ntext/plain=editor.desktop\n";
    const fs::path place = m_tmp.path() / "mimeapps.list";
    fs::create_symlink(kept, place);

    const std::string text = "[Default Applications]\ntext/plain=other.desktop\n";
    ASSERT_TRUE(WriteDesktopFile(place, text));
    EXPECT_TRUE(fs::is_symlink(place));
    EXPECT_EQ(ReadText(kept), text);
    // The kept folder still holds one file and the temporary folder holds only dotfiles and the
    // link, so no stray file was left.
    EXPECT_EQ(1, (int)std::distance(fs::directory_iterator(kept.parent_path()),
                                    fs::directory_iterator()));
    EXPECT_EQ(2,
              (int)std::distance(fs::directory_iterator(m_tmp.path()), fs::directory_iterator()));
}

// A desktop file whose place holds a pipe, a socket, a folder or a device, or a link to one, is
// neither read (a pipe would hold the program for ever) nor replaced.
TEST_F(Autostart, WhatIsNotARegularFileIsNeitherReadNorReplaced) {
    // Gives each linked node its own name.
    int n = 0;
    for (test_folders::SpecialKind kind : test_folders::SpecialKinds()) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(kind)) + (linked ? " through a link" : ""));
            // Every kind starts from a fresh, empty autostart folder.
            fs::remove_all(Entry().parent_path());
            fs::create_directories(Entry().parent_path());
            const fs::path node = linked ? m_tmp.path() / ("node" + std::to_string(++n)) : Entry();
            ASSERT_TRUE(test_folders::MakeSpecialFile(kind, node));
            if (linked)
                fs::create_symlink(node, Entry());
            const test_folders::FileIdentity before = test_folders::IdentityOf(node);
            EXPECT_FALSE(GetRunAtStartup("Quillmar"));
            EXPECT_FALSE(SetRunAtStartup("Quillmar", "/bin/true", TRUE, RUN_AT_STARTUP_ENTRY));
            EXPECT_FALSE(WriteDesktopFile(Entry(), "[Desktop Entry]\n"));
            // The special node is the same node after all three calls, so it was not replaced.
            EXPECT_EQ(before, test_folders::IdentityOf(node));
            // Only the entry name remains in the folder, so no temporary file was left.
            EXPECT_EQ(1u, test_folders::NamesIn(Entry().parent_path()).size());
            fs::remove(Entry());
            fs::remove(node);
        }
    }
}
