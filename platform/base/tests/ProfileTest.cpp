/*
 * Tests CProfileStore, a settings store kept as a registry-style text file, profile.reg, in the
 * folder that QUILLMAR_CONFIG names, along with the Reg* calls that work on the same keys. Each
 * test gets a fresh temporary folder and calls ReloadForTesting, so the store rereads from disk.
 * Tests write through the WriteProfile* calls and read back, often after a reload, to prove the
 * file kept the values. They also inspect or damage the file directly. Failure reporting is
 * observed by swapping in a message hook that records each message instead of showing it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/Document.h"
#include "platform/base/ModuleDir.h"
#include "platform/base/Profile.h"
#include "platform/base/tests/ChildProcess.h"
#include "platform/base/tests/FileSizeLimit.h"
#include "platform/base/tests/SpecialFiles.h"
#include "platform/base/tests/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Each test gets an empty configuration folder and a store that reads it afresh.
class ProfileTest : public ::testing::Test {
protected:
    // m_env is built after m_dir, so it already names the new folder when the store reloads.
    ProfileTest() : m_env("QUILLMAR_CONFIG", m_dir.str()) { CProfileStore::ReloadForTesting(); }
    // The destructor body runs before m_env and m_dir are destroyed, so this reload still happens
    // while the variable names this test's folder.
    ~ProfileTest() override { CProfileStore::ReloadForTesting(); }

    fs::path File() const { return m_dir.path() / "profile.reg"; }
    std::string FileText() const {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Replaces the file's bytes outright, then reloads so the store reads the new text rather than
    // what it already held.
    void WriteFileText(const std::string& text) const {
        std::ofstream(File(), std::ios::binary) << text;
        CProfileStore::ReloadForTesting();
    }

    // Must stay declared before m_env: members initialize in declaration order, and m_env's
    // initializer reads m_dir's path.
    test_folders::TempDir m_dir;
    test_folders::ScopedEnv m_env;
};

// Compared byte for byte after a round trip; its size is the length GetProfileBinary must report.
const BYTE kBinary[] = {0x00, 0xFF, 0x0A, 0x22, 0x5C, 0x25};

// Covers a negative number, a string with backslash, quotes, percent, newline and non-ASCII text,
// an empty string, empty and non-empty binary values, and a section name with a backslash, which
// nests a sub-key.
void WriteSample(CProfileStore& app) {
    app.WriteProfileInt("General", "OneInstance", 1);
    app.WriteProfileInt("General", "MainFrmLeft", -5);
    app.WriteProfileString("Proxy", "ProxyAddr", "代理\\服务器 \"x\" 100%\nline");
    app.WriteProfileString("Namebook", "AutoLoadFileList", "");
    app.WriteProfileBinary("Proxy", "ProxyPsw", kBinary, sizeof kBinary);
    app.WriteProfileBinary("Proxy", "Empty", nullptr, 0);
    app.WriteProfileInt("Bkground\\ViewSms", "Method", 2);
}

void ExpectSample(const CProfileStore& app) {
    EXPECT_EQ(1u, app.GetProfileInt("General", "OneInstance", 0));
    // The -5 comes back as an unsigned value whose int cast is -5 again.
    EXPECT_EQ(-5, (int)app.GetProfileInt("General", "MainFrmLeft", 0));
    EXPECT_STREQ("代理\\服务器 \"x\" 100%\nline",
                 (const char*)app.GetProfileString("Proxy", "ProxyAddr"));
    // A stored empty string is returned instead of the default: empty is not the same as absent.
    EXPECT_STREQ("", (const char*)app.GetProfileString("Namebook", "AutoLoadFileList", "dflt"));
    BYTE* data = nullptr;
    UINT size = 0;
    // The buffer comes from new[], and the caller frees it with delete[].
    ASSERT_TRUE(app.GetProfileBinary("Proxy", "ProxyPsw", &data, &size));
    ASSERT_EQ(sizeof kBinary, size);
    EXPECT_EQ(0, std::memcmp(kBinary, data, size));
    delete[] data;
    // An empty binary value still counts as found and reports a size of 0.
    ASSERT_TRUE(app.GetProfileBinary("Proxy", "Empty", &data, &size));
    EXPECT_EQ(0u, size);
    delete[] data;
    // The section, sub-key and value names differ in case from how they were written.
    EXPECT_EQ(2u, app.GetProfileInt("bkground\\viewsms", "method", 0)); // names ignore case
}

TEST_F(ProfileTest, ProfileCallsReadBackWhatTheyWrote) {
    CProfileStore app;
    WriteSample(app);
    ExpectSample(app);
    CProfileStore::ReloadForTesting(); // read again from the file
    ExpectSample(app);
}

TEST_F(ProfileTest, MissingOrMistypedEntriesGiveTheDefault) {
    CProfileStore app;
    app.WriteProfileString("S", "text", "12");
    app.WriteProfileInt("S", "number", 12);
    EXPECT_EQ(70u, app.GetProfileInt("S", "absent", 70));
    EXPECT_EQ(70u, app.GetProfileInt("Absent", "x", 70));
    // A string entry read as a number gives the default, even though its text is "12".
    EXPECT_EQ(70u, app.GetProfileInt("S", "text", 70));
    EXPECT_STREQ("d", (const char*)app.GetProfileString("S", "number", "d"));
    // Non-null junk and a size of 9 go in, so the check can prove that a failed read resets both
    // outputs.
    BYTE* data = (BYTE*)1;
    UINT size = 9;
    EXPECT_FALSE(app.GetProfileBinary("S", "number", &data, &size));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0u, size);
}

TEST_F(ProfileTest, NullValueDeletesEntryAndNullEntryDeletesSection) {
    CProfileStore app;
    app.WriteProfileString("S", "a", "1");
    app.WriteProfileString("S", "b", "2");
    app.WriteProfileString("S\\Sub", "c", "3");
    EXPECT_TRUE(app.WriteProfileString("S", "a", nullptr));
    EXPECT_STREQ("gone", (const char*)app.GetProfileString("S", "a", "gone"));
    EXPECT_STREQ("2", (const char*)app.GetProfileString("S", "b"));
    // A null entry removes the whole section, and the S\Sub sub-key goes with it.
    EXPECT_TRUE(app.WriteProfileString("S", nullptr, nullptr));
    EXPECT_STREQ("gone", (const char*)app.GetProfileString("S", "b", "gone"));
    EXPECT_STREQ("gone", (const char*)app.GetProfileString("S\\Sub", "c", "gone"));
}

TEST_F(ProfileTest, RegistryKeySelectsTheApplicationKey) {
    // With a registry key "Other", the app key path becomes Software\Other\Quillmar.
    CProfileStore app("Quillmar", "Other");
    EXPECT_STREQ("Software\\Other\\Quillmar", (const char*)app.GetAppKeyPath());
    app.WriteProfileInt("General", "X", 3);
    // After switching the key, the old value is no longer seen through the store, yet it remains
    // as a REG_DWORD under the old path.
    app.SetRegistryKey("Quillmar");
    EXPECT_EQ(0u, app.GetProfileInt("General", "X", 0));
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Other\\Quillmar\\General",
                                          0, KEY_READ, &key));
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "X", nullptr, &type, (LPBYTE)&value, &size));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(3u, value);
    RegCloseKey(key);
}

TEST_F(ProfileTest, RegistryCallsFollowTheUsualContract) {
    const char* run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    HKEY key = nullptr;
    // The fixture's empty folder means the key does not exist yet. A failed open sets the handle
    // to null.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKeyEx(HKEY_LOCAL_MACHINE, run, 0, KEY_READ, &key));
    EXPECT_EQ(nullptr, key);
    DWORD disposition = 0;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyEx(HKEY_LOCAL_MACHINE, run, 0, nullptr, 0, KEY_WRITE,
                                            nullptr, &key, &disposition));
    EXPECT_EQ(REG_CREATED_NEW_KEY, disposition);
    const char cmd[] = "/usr/bin/quillmar";
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValueEx(key, "Quillmar", 0, REG_SZ, (const BYTE*)cmd, sizeof cmd));

    // Size query, too small a buffer, exact buffer.
    DWORD type = 0, size = 0;
    // Value names match without regard to case. A null buffer asks only for the size, which
    // includes the terminating NUL: 17 characters plus 1 gives 18.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueEx(key, "quillmar", nullptr, &type, nullptr, &size));
    EXPECT_EQ(REG_SZ, type);
    EXPECT_EQ(sizeof cmd, size);
    char small[4];
    size = sizeof small;
    // A 4-byte buffer is too small, so the call reports the needed 18 in size.
    EXPECT_EQ(ERROR_MORE_DATA,
              RegQueryValueEx(key, "Quillmar", nullptr, nullptr, (LPBYTE)small, &size));
    EXPECT_EQ(sizeof cmd, size);
    char buf[64];
    size = sizeof buf;
    EXPECT_EQ(ERROR_SUCCESS,
              RegQueryValueEx(key, "Quillmar", nullptr, nullptr, (LPBYTE)buf, &size));
    EXPECT_STREQ(cmd, buf);

    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValue(key, "Quillmar"));
    // Deleting the value twice shows the first delete really removed it.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegDeleteValue(key, "Quillmar"));
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegQueryValueEx(key, "Quillmar", nullptr, nullptr, nullptr, &size));
    EXPECT_EQ(ERROR_SUCCESS, RegCloseKey(key));
    // A closed handle is refused, both by a second close and by later queries.
    EXPECT_EQ(ERROR_INVALID_HANDLE, RegCloseKey(key));
    EXPECT_EQ(ERROR_INVALID_HANDLE,
              RegQueryValueEx(key, "Quillmar", nullptr, nullptr, nullptr, &size));
}

TEST_F(ProfileTest, DefaultValuesAndDeletingKeys) {
    // The shell file-type registration writes default values of sub-keys.
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValue(HKEY_CLASSES_ROOT, "Receivers.Document\\shell\\open\\command", REG_SZ,
                          "quillmar /dde", 0));
    char buf[64];
    LONG size = sizeof buf;
    // The lower-case path finds the mixed-case key. The size returned is 14: 13 characters plus
    // the NUL.
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValue(HKEY_CLASSES_ROOT,
                                           "receivers.document\\shell\\open\\command", buf, &size));
    EXPECT_STREQ("quillmar /dde", buf);
    EXPECT_EQ(14, size);
    size = sizeof buf;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValue(HKEY_CLASSES_ROOT, "Receivers.Document", buf, &size));
    EXPECT_STREQ("", buf); // a key without a default value
    // A key that does not exist at all fails, unlike a key without a default value.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegQueryValue(HKEY_CLASSES_ROOT, ".sms", buf, &size));

    HKEY open;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKey(HKEY_CLASSES_ROOT, "Receivers.Document\\shell", &open));
    // A key with sub-keys cannot be deleted singly, while RegDeleteTree removes the key with all
    // of its sub-keys, even with a handle still open inside.
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegDeleteKey(HKEY_CLASSES_ROOT, "Receivers.Document"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteTree(HKEY_CLASSES_ROOT, "Receivers.Document"));
    HKEY gone;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, RegOpenKey(HKEY_CLASSES_ROOT, "Receivers.Document", &gone));
    EXPECT_EQ(nullptr, gone);
    // A handle into the deleted tree fails cleanly instead of resurrecting it.
    const char v[] = "x";
    EXPECT_EQ(ERROR_KEY_DELETED, RegSetValueEx(open, "a", 0, REG_SZ, (const BYTE*)v, sizeof v));
    RegCloseKey(open);
}

TEST_F(ProfileTest, EnumeratesSubKeysByNameAndValuesInOrderSet) {
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKey(HKEY_CURRENT_USER, "E", &key));
    for (const char* name : {"beta", "Alpha", "gamma"}) {
        HKEY sub;
        // Sub-keys are created out of order, to show that enumeration sorts them.
        RegCreateKey(key, name, &sub);
        RegCloseKey(sub);
    }
    for (const char* name : {"z", "a", "m"}) {
        DWORD v = 1;
        RegSetValueEx(key, name, 0, REG_DWORD, (const BYTE*)&v, 4);
    }
    std::vector<std::string> keys, values;
    char name[16];
    // Each call overwrites cch with the name's length, so it is reset before every call.
    DWORD cch = sizeof name;
    for (DWORD i = 0;
         RegEnumKeyEx(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, cch = sizeof name)
        keys.push_back(name);
    cch = sizeof name;
    for (DWORD i = 0;
         RegEnumValue(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++i, cch = sizeof name)
        values.push_back(name);
    EXPECT_EQ((std::vector<std::string>{"Alpha", "beta", "gamma"}), keys);
    // Values come back in the order they were set, not sorted.
    EXPECT_EQ((std::vector<std::string>{"z", "a", "m"}), values);
    // A 3-character buffer cannot hold "Alpha", so the call reports ERROR_MORE_DATA.
    cch = 3;
    EXPECT_EQ(ERROR_MORE_DATA,
              RegEnumKeyEx(key, 0, name, &cch, nullptr, nullptr, nullptr, nullptr));
    RegCloseKey(key);
}

TEST_F(ProfileTest, GbkNamesWithBackslashTrailBytesStayOneKey) {
    // 0x5C, the backslash, is also a GBK trail byte: "\x95\x5C" is one character, not a separator.
    const char name[] = "\x95\x5C"
                        "A";
    CProfileStore app;
    app.WriteProfileInt(name, "v", 7);
    // The reload makes the name pass through the file's text and back, where splitting at the
    // trail byte would produce two keys.
    CProfileStore::ReloadForTesting();
    EXPECT_EQ(7u, app.GetProfileInt(name, "v", 0));
    HKEY key;
    // The whole name opens as a single sub-key of the app key.
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKey(HKEY_CURRENT_USER, app.GetAppKeyPath() + "\\" + name, &key));
    RegCloseKey(key);
}

TEST_F(ProfileTest, DamagedLinesAreSkippedAndTheRestLoads) {
    // The lines with CRLF endings still load. Entries under the unknown HKEY_NOWHERE root have no
    // section to join. The file ends without a newline inside a hex value.
    WriteFileText("garbage before any key\n"
                  "[HKEY_CURRENT_USER\\Software\\Quillmar\\Quillmar\\General]\r\n"
                  "\"Good\"=dword:0000002a\n"
                  "\"BadDword\"=dword:xyz\n"
                  "\"BadHex\"=hex:0g,11\n"
                  "\"Unclosed=\"x\"\n"
                  "\"BadEscape\"=\"%Z1\"\n"
                  "\"Text\"=\"ok\"\n"
                  "[HKEY_NOWHERE\\X]\n"
                  "\"Lost\"=dword:00000001\n"
                  "[HKEY_CURRENT_USER\\Software\\Quillmar\\Quillmar\\Proxy]\n"
                  "\"ProxyPsw\"=hex:01,02,03\n"
                  "\"Truncated\"=hex:01,0");
    CProfileStore app;
    // dword:0000002a is 42.
    EXPECT_EQ(42u, app.GetProfileInt("General", "Good", 0));
    EXPECT_EQ(5u, app.GetProfileInt("General", "BadDword", 5));
    EXPECT_STREQ("ok", (const char*)app.GetProfileString("General", "Text"));
    // The invalid %-escape makes the whole value unreadable, so the default is returned.
    EXPECT_STREQ("d", (const char*)app.GetProfileString("General", "BadEscape", "d"));
    BYTE* data;
    UINT size;
    EXPECT_FALSE(app.GetProfileBinary("General", "BadHex", &data, &size));
    // The last byte has a single hex digit, so the value is refused rather than cut short.
    EXPECT_FALSE(app.GetProfileBinary("Proxy", "Truncated", &data, &size));
    ASSERT_TRUE(app.GetProfileBinary("Proxy", "ProxyPsw", &data, &size));
    EXPECT_EQ(3u, size);
    delete[] data;
}

TEST_F(ProfileTest, FileIsReadableTextAndReplacedWhole) {
    CProfileStore app;
    app.WriteProfileString("General", "Name", "张三");
    std::string text = FileText();
    EXPECT_NE(std::string::npos,
              text.find("[HKEY_CURRENT_USER\\Software\\Quillmar\\Quillmar\\General]"));
    // The u8 literal fixes the expectation: the file holds the name as UTF-8 text.
    EXPECT_NE(std::string::npos, text.find(reinterpret_cast<const char*>(u8"\"Name\"=\"张三\"")));
    // Nothing of the way it was written stays beside it.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_dir.path()))
        EXPECT_EQ(File(), entry.path());
}

// A profile kept elsewhere (with the user's other settings) and linked into the folder stays so.
TEST_F(ProfileTest, ASaveThroughALinkKeepsTheLinkAndWritesItsTarget) {
    const fs::path kept = m_dir.path() / "dotfiles" / "quillmar.reg";
    fs::create_directory(kept.parent_path());
    std::ofstream(kept, std::ios::binary)
        << "[HKEY_CURRENT_USER\\Software\\Quillmar\\Quillmar\\General]\n"
           "\"A\"=dword:00000001\n";
    // profile.reg becomes a link to the file in dotfiles.
    fs::create_symlink(kept, File());
    CProfileStore::ReloadForTesting();
    CProfileStore app;
    ASSERT_TRUE(app.WriteProfileInt("General", "B", 2));
    EXPECT_TRUE(fs::is_symlink(File()));
    CProfileStore::ReloadForTesting();
    EXPECT_EQ(1u, app.GetProfileInt("General", "A", 0));
    EXPECT_EQ(2u, app.GetProfileInt("General", "B", 0));
    // The target's folder still holds only the target, so whatever was written beside it took its
    // name.
    EXPECT_EQ(1, (int)std::distance(fs::directory_iterator(kept.parent_path()),
                                    fs::directory_iterator()));
}

// Two running copies that save their settings at the same moment: whenever the file is read it is
// the whole of one copy's profile, never one cut short or one copy's text over the other's.
TEST_F(ProfileTest, CopiesSavingAtOnceAlwaysLeaveOneWholeProfile) {
    // The lengths differ, so a longer text partly overwritten by a shorter one would match neither
    // expected file.
    const std::string valueA(3000, 'a'), valueB(7000, 'b');
    CProfileStore app;
    ASSERT_TRUE(app.WriteProfileString("General", "Who", valueA.c_str()));
    const std::string textA = FileText();
    ASSERT_TRUE(app.WriteProfileString("General", "Who", valueB.c_str()));
    const std::string textB = FileText();

    std::vector<pid_t> copies;
    for (const std::string* value : {&valueA, &valueB}) {
        // Flushes stdio buffers before forking, so the children do not write the parent's pending
        // output a second time.
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (int i = 0; i < 400; ++i)
                app.WriteProfileString("General", "Who", value->c_str());
            // _exit leaves the child without running the test framework's exit handlers.
            _exit(0);
        }
        ASSERT_GT(pid, 0);
        copies.push_back(pid);
    }
    int reads = 0, torn = 0;
    // Polls without blocking and reads the file on every pass. Starting at 2 guarantees at least
    // one read, and one more read follows the pass that finds both children gone.
    for (int running = 2; running > 0;) {
        running = 0;
        for (pid_t pid : copies)
            running += ::waitpid(pid, nullptr, WNOHANG) == 0 ? 1 : 0;
        const std::string text = FileText();
        ++reads;
        if (text != textA && text != textB)
            ++torn;
    }
    // Reaps both children, since the polling loop may end without collecting their status.
    for (pid_t pid : copies)
        ::waitpid(pid, nullptr, 0);
    EXPECT_EQ(0, torn) << "of " << reads << " reads";
    EXPECT_TRUE(FileText() == textA || FileText() == textB);
}

TEST_F(ProfileTest, AChangeThatCannotBeSavedIsReported) {
    CProfileStore app;
    app.WriteProfileInt("General", "A", 1);
    fs::remove(File());
    fs::create_directory(File()); // the file's place is taken: the rename must fail
    EXPECT_FALSE(app.WriteProfileInt("General", "B", 2));
    EXPECT_EQ(2u, app.GetProfileInt("General", "B", 0)); // still in effect for this run
    fs::remove(File());
}

// A profile that is a pipe, a socket, a folder or a device, in its place or at the end of a
// link, is neither read (a pipe would hold the start for ever) nor replaced: the settings start
// empty, and a change stays in effect for the run and is reported as not saved.
TEST_F(ProfileTest, AProfileThatIsNotARegularFileIsNeitherReadNorReplaced) {
    // Numbers each linked node so that every node gets a new name.
    int n = 0;
    for (test_folders::SpecialKind kind : test_folders::SpecialKinds()) {
        for (bool linked : {false, true}) {
            SCOPED_TRACE(std::string(NameOf(kind)) + (linked ? " through a link" : ""));
            const fs::path node = linked ? m_dir.path() / ("node" + std::to_string(++n)) : File();
            ASSERT_TRUE(test_folders::MakeSpecialFile(kind, node));
            if (linked)
                fs::create_symlink(node, File());
            // The node's identity and the folder's list of names are taken before the store
            // touches anything. Matching them afterwards proves nothing was replaced or left
            // beside the node.
            const test_folders::FileIdentity before = test_folders::IdentityOf(node);
            const std::vector<std::string> names = test_folders::NamesIn(m_dir.path());
            CProfileStore::ReloadForTesting();
            CProfileStore app;
            // A default of 7 shows that nothing was read from the node.
            EXPECT_EQ(7u, app.GetProfileInt("General", "A", 7));
            EXPECT_FALSE(app.WriteProfileInt("General", "B", 2));
            EXPECT_EQ(2u, app.GetProfileInt("General", "B", 0));
            EXPECT_EQ(before, test_folders::IdentityOf(node));
            EXPECT_EQ(names, test_folders::NamesIn(m_dir.path()));
            fs::remove(File());
            fs::remove(node);
        }
    }
}

// Collects each message the hook would have shown, in order.
std::vector<std::string> g_told;

// Records the text and ignores the second argument.
int RecordTold(LPCTSTR text, UINT) {
    g_told.emplace_back(text);
    return 1;
}

// A save that fails tells the user, once, which file could not be written and why: the changes
// of a run whose profile is a link to a pipe are otherwise lost at the exit without a word. The
// run's later changes and the exit's batch are not told again; once a save went through, a new
// failure is.
TEST_F(ProfileTest, ASaveThatFailsIsToldOnceNamingTheFileAndWhy) {
    // The previous hook is kept and restored once all the cases are done.
    const CDocument::MessageHook old = CDocument::SetMessageHook(&RecordTold);
    const struct {
        const char* name;
        // During runs the writes either directly or under a small file size limit. Why is the
        // phrase the message must contain.
        std::function<void()> spoil; // makes the saves fail
        std::function<bool(const std::function<bool()>&)> during;
        const char* why;
    } cases[] = {
        {"a link to a pipe",
         [&] {
             fs::remove(File());
             fs::remove(m_dir.path() / "fifo");
             test_folders::MakeSpecialFile(test_folders::SpecialKind::pipe, m_dir.path() / "fifo");
             fs::create_symlink(m_dir.path() / "fifo", File());
         },
         [](const std::function<bool()>& f) { return f(); }, "指向的不是普通文件，而是一个命名管道"},
        {"a folder in its place",
         [&] {
             fs::remove(File());
             fs::create_directory(File());
         }, [](const std::function<bool()>& f) { return f(); },
         "不是普通文件，而是一个文件夹"},
        {"a full disk", [] {},
         [](const std::function<bool()>& f) { return test_folders::WithFileSizeLimit(8, f); },
         "磁盘已满"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all, because the folder case leaves a directory in the file's place.
        fs::remove_all(File());
        fs::remove(m_dir.path() / "fifo");
        CProfileStore::ReloadForTesting();
        CProfileStore app;
        // A successful first save ensures that the later failure is a new one.
        ASSERT_TRUE(app.WriteProfileInt("General", "Before", 1));
        c.spoil();
        g_told.clear();
        const bool saved = c.during([&] {
            bool any = app.WriteProfileInt("Settings", "A", 1); // a new section: two saves
            any |= app.WriteProfileString("Settings", "B", "乙");
            {
                // Stands for the batch written at exit. Its end triggers another failing save,
                // which must not add a message.
                CProfileWriteBatch atExit;
                app.WriteProfileInt("MainFrame", "Left", 10);
                app.WriteProfileInt("MainFrame", "Top", 20);
            }
            return any;
        });
        EXPECT_FALSE(saved);
        // Exactly one message for every failed save in the case.
        ASSERT_EQ(g_told.size(), 1u);
        const std::string& text = g_told[0];
        EXPECT_NE(text.find(File().string()), std::string::npos) << text;
        EXPECT_NE(text.find(c.why), std::string::npos) << text;
        EXPECT_NE(text.find("设置没有保存"), std::string::npos) << text;

        // Mended, the next change saves them all; spoiled again, it is told again.
        fs::remove_all(File());
        g_told.clear();
        // The next save after mending writes every pending change, including the batch's Top of
        // 20, shown as dword:00000014.
        EXPECT_TRUE(app.WriteProfileInt("General", "After", 2));
        EXPECT_TRUE(g_told.empty());
        EXPECT_NE(FileText().find("\"Top\"=dword:00000014"), std::string::npos) << FileText();
        c.spoil();
        // Once a save has gone through, a new failure is told again, once.
        EXPECT_FALSE(c.during([&] { return app.WriteProfileInt("General", "After", 3) != FALSE; }));
        EXPECT_EQ(g_told.size(), 1u);
    }
    fs::remove_all(File());
    CDocument::SetMessageHook(old);
}

// The check made as the main window closes: a run whose last save went through, its file still
// a file (or gone), writes nothing (the file keeps its inode); a folder put in the file's place
// since is told; a run that saved nothing yet writes what it read, word for word; a settings file
// that cannot be written is told then, once, and a later change is still tried (and goes through
// once the file is mended).
TEST_F(ProfileTest, TheCheckAsTheWindowClosesWritesOnlyWhenTheFileIsInDoubt) {
    const CDocument::MessageHook old = CDocument::SetMessageHook(&RecordTold);
    g_told.clear();
    {
        CProfileStore app;
        WriteSample(app);
    }
    const std::string text = FileText();
    struct stat before, after;
    ASSERT_EQ(0, ::stat(File().c_str(), &before));
    // After a successful save the check writes nothing, so the inode is unchanged.
    EXPECT_TRUE(CProfileStore::CheckSavable());
    ASSERT_EQ(0, ::stat(File().c_str(), &after));
    EXPECT_EQ(after.st_ino, before.st_ino) << "a run whose save went through writes nothing";
    fs::remove(File());
    EXPECT_TRUE(CProfileStore::CheckSavable()) << "a file taken away is no failure: the saves after make it again";
    EXPECT_FALSE(fs::exists(File()));
    // A folder put in the file's place since the last save fails the check and is told.
    fs::create_directory(File());
    EXPECT_FALSE(CProfileStore::CheckSavable()) << "a folder put in its place since is told";
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_NE(g_told[0].find("文件夹"), std::string::npos) << g_told[0];
    g_told.clear();
    fs::remove(File());
    {
        CProfileStore app;
        WriteSample(app);
    }
    ASSERT_EQ(0, ::stat(File().c_str(), &before));

    // A fresh run has saved nothing yet, so the check rewrites the file: a new inode, with the
    // same text that WriteSample produced before.
    CProfileStore::ReloadForTesting(); // a new run, nothing saved yet
    EXPECT_TRUE(CProfileStore::CheckSavable());
    ASSERT_EQ(0, ::stat(File().c_str(), &after));
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(FileText(), text);
    EXPECT_TRUE(g_told.empty());

    fs::remove(File());
    test_folders::MakeSpecialFile(test_folders::SpecialKind::pipe, m_dir.path() / "fifo");
    fs::create_symlink(m_dir.path() / "fifo", File());
    CProfileStore::ReloadForTesting();
    // A link to a pipe fails the check and is told once. The second check and the write that
    // follows add no message.
    EXPECT_FALSE(CProfileStore::CheckSavable());
    ASSERT_EQ(g_told.size(), 1u);
    EXPECT_NE(g_told[0].find("命名管道"), std::string::npos) << g_told[0];
    EXPECT_FALSE(CProfileStore::CheckSavable()) << "tried again, not told again";
    CProfileStore app;
    EXPECT_FALSE(app.WriteProfileInt("Pane", "Width", 120));
    EXPECT_EQ(g_told.size(), 1u);
    // The pipe is left in place, not replaced by a regular file.
    EXPECT_EQ(fs::status(m_dir.path() / "fifo").type(), fs::file_type::fifo);
    fs::remove(File());
    // With the link removed, the write succeeds and stores 121 as dword:00000079, without a new
    // message.
    EXPECT_TRUE(app.WriteProfileInt("Pane", "Width", 121));
    EXPECT_NE(FileText().find("\"Width\"=dword:00000079"), std::string::npos) << FileText();
    EXPECT_EQ(g_told.size(), 1u);
    CDocument::SetMessageHook(old);
}

TEST_F(ProfileTest, ABatchWritesTheFileOnceWhenTheLastBatchEnds) {
    CProfileStore app;
    app.WriteProfileInt("General", "A", 1);
    const std::string before = FileText();
    {
        // Nested batches delay the save until the outer one ends. The values take effect at once.
        CProfileWriteBatch outer;
        EXPECT_TRUE(app.WriteProfileInt("General", "A", 2));
        {
            CProfileWriteBatch inner;
            EXPECT_TRUE(app.WriteProfileString("General", "B", "乙"));
        }
        EXPECT_EQ(FileText(), before) << "nothing written while a batch lives";
        EXPECT_EQ(2u, app.GetProfileInt("General", "A", 0)) << "but in effect at once";
    }
    CProfileStore::ReloadForTesting();
    EXPECT_EQ(2u, app.GetProfileInt("General", "A", 0));
    EXPECT_STREQ("乙", (const char*)app.GetProfileString("General", "B"));
    // A batch without changes leaves the file alone.
    { CProfileWriteBatch idle; }
    // The file now holds the outer batch's changes, so it differs from the text read before the
    // batches.
    EXPECT_NE(FileText(), before);
}

// Written by the test below, read back by a fresh process.
TEST(ProfileChild, ReadsSampleAfterRestart) {
    if (!child_process::Role())
        GTEST_SKIP() << "runs only as a child process";
    CProfileStore app;
    ExpectSample(app);
    // 33 tells the parent that this child ran and passed, as opposed to skipping or exiting
    // normally. _Exit stops the run before any further tests.
    std::_Exit(::testing::Test::HasFailure() ? 1 : 33);
}

TEST_F(ProfileTest, ValuesSurviveARestartOfTheProcess) {
    CProfileStore app;
    WriteSample(app);
    // The child runs only ReadsSampleAfterRestart, in a new process, so its values come from the
    // saved file alone.
    EXPECT_EQ(33, child_process::Run("ProfileChild.ReadsSampleAfterRestart", "profile"));
}

} // namespace
