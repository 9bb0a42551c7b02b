#include "platform/base/Gbk.h"
#include "platform/base/Profile.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/CommandLineInfo.h"
#include "platform/gui/DocTemplate.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/TrayIcon.h"
#include "shell/MainFrm.h"
#include "shell/QuillmarDocManager.h"
#include "shell/ShellModule.h"
#include "shell/SmsApp.h"
#include "shell/tests/ProgramRun.h"

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A template described by its strings, as the program's string resources describe its own.
class CTestTemplate : public CMultiDocTemplate {
public:
    CTestTemplate(UINT id, const char* strings)
        : CMultiDocTemplate(id, RUNTIME_CLASS(CDocument), nullptr, nullptr) {
        m_strDocStrings = strings;
    }
};

const char* const kTemplates[] = {
    "\nEditSmsForm\nEditSm\n通讯录文件 (*.sms)\n.sms\nReceivers.Document\n墨川通讯录文件",
    "\nSendersView\nSendersView\n发信人文件 (*.sdr)\n.sdr\nSenders.Document\n墨川发信人文件",
    "\nNotebookView\nNotebookView\n记事本文件 (*.ntp)\n.ntp\nNotebook.Document\n墨川记事本文件",
    "\nPersonView\nPersonView\n联系人文件 (*.psn)\n.psn\nQuillmarPerson.Document\n墨川联系人文件",
    "\nScheduleView\nScheduleView\n任务日程文件 (*.sch)\n.sch\nQuillmarSchedule.Document\n"
    "墨川任务日程文件",
};
const char* const kProgram = "/opt/墨川/quillmar";

// Every key and value below a key, as "path=value" lines.
void Dump(HKEY root, const std::string& path, std::map<std::string, std::string>& out) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    char name[512];
    BYTE data[2048];
    for (DWORD i = 0;; ++i) {
        DWORD cch = sizeof name, cb = sizeof data, type = 0;
        if (RegEnumValue(key, i, name, &cch, nullptr, &type, data, &cb) != ERROR_SUCCESS)
            break;
        out[path + "\\@" + name] = std::string((const char*)data, cb);
    }
    std::vector<std::string> children;
    for (DWORD i = 0;; ++i) {
        DWORD cch = sizeof name;
        if (RegEnumKeyEx(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        children.push_back(path.empty() ? name : path + "\\" + name);
    }
    RegCloseKey(key);
    for (const std::string& c : children)
        Dump(root, c, out);
}

std::string KeyText(const char* key) {
    char buf[1024] = "";
    LONG size = sizeof buf;
    if (RegQueryValue(HKEY_CLASSES_ROOT, key, buf, &size) != ERROR_SUCCESS)
        return "(missing)";
    return buf;
}

std::string FileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DocManagerTest : public GuiTest {
protected:
    test_folders::TempDir dir;
    test_folders::ScopedEnv profile{"QUILLMAR_CONFIG", (dir.path() / "profile").string()};
    test_folders::ScopedEnv data{"XDG_DATA_HOME", (dir.path() / "data").string()};
    test_folders::ScopedEnv config{"XDG_CONFIG_HOME", (dir.path() / "config").string()};
    CQuillmarDocManager manager;

    void SetUp() override {
        CProfileStore::ReloadForTesting();
        CQuillmarDocManager::SetProgramPathForTesting(kProgram);
        for (size_t i = 0; i < std::size(kTemplates); ++i)
            manager.AddDocTemplate(new CTestTemplate(81 + (UINT)i, kTemplates[i]));
    }
    void TearDown() override {
        CQuillmarDocManager::SetProgramPathForTesting(nullptr);
        CProfileStore::ReloadForTesting();
    }
    std::map<std::string, std::string> ClassesRoot() {
        std::map<std::string, std::string> keys;
        Dump(HKEY_CLASSES_ROOT, "", keys);
        return keys;
    }
    // Runs a command with the desktop's folders of this test only; its output.
    std::string Run(const std::string& command) {
        std::string line = "env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME='" + dir.str() +
                           "' XDG_DATA_HOME='" + (dir.path() / "data").string() +
                           "' XDG_CONFIG_HOME='" + (dir.path() / "config").string() +
                           "' XDG_DATA_DIRS=/usr/share XDG_CONFIG_DIRS='" +
                           (dir.path() / "etc").string() + "' " + command + " 2>&1";
        std::string out;
        if (FILE* p = popen(line.c_str(), "r")) {
            char buf[512];
            size_t n;
            while ((n = fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }
    // gio's type of a file: "content-type" by its name and contents, "fast-content-type" by its
    // name alone.
    std::string ContentType(const fs::path& file, const std::string& attribute = "content-type") {
        std::string out = Run("gio info -a standard::" + attribute + " '" + file.string() + "'");
        const std::string key = "standard::" + attribute + ": ";
        size_t at = out.find(key);
        if (at == std::string::npos)
            return out;
        size_t end = out.find('\n', at);
        return out.substr(at + key.size(), end - at - key.size());
    }
    static bool HaveTool(const char* tool) {
        return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
    }
};

TEST_F(DocManagerTest, EachTypeGetsItsNameIconCommandsAndExtension) {
    manager.RegisterShellFileTypes(TRUE);
    struct Row {
        const char* type;
        const char* name;
        const char* ext;
    } rows[] = {{"Receivers.Document", "墨川通讯录文件", ".sms"},
                {"Senders.Document", "墨川发信人文件", ".sdr"},
                {"Notebook.Document", "墨川记事本文件", ".ntp"},
                {"QuillmarPerson.Document", "墨川联系人文件", ".psn"},
                {"QuillmarSchedule.Document", "墨川任务日程文件", ".sch"}};
    const std::string command = std::string(kProgram) + " /dde";
    for (const Row& r : rows) {
        std::string t = r.type;
        EXPECT_EQ(KeyText(r.type), r.name);
        EXPECT_EQ(KeyText((t + "\\DefaultIcon").c_str()), std::string(kProgram) + ",0")
            << "the templates have no icons of their own yet";
        EXPECT_EQ(KeyText((t + "\\shell\\open\\ddeexec").c_str()), "[open(\"%1\")]");
        EXPECT_EQ(KeyText((t + "\\shell\\print\\ddeexec").c_str()), "[print(\"%1\")]");
        EXPECT_EQ(KeyText((t + "\\shell\\printto\\ddeexec").c_str()),
                  "[printto(\"%1\",\"%2\",\"%3\",\"%4\")]");
        for (const char* verb : {"open", "print", "printto"})
            EXPECT_EQ(KeyText((t + "\\shell\\" + verb + "\\command").c_str()), command) << verb;
        EXPECT_EQ(KeyText(r.ext), r.type);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKey(HKEY_CLASSES_ROOT, (std::string(r.ext) + "\\ShellNew").c_str(), &key),
                  ERROR_SUCCESS);
        DWORD type = 0, cb = 0;
        EXPECT_EQ(RegQueryValueEx(key, "NullFile", nullptr, &type, nullptr, &cb), ERROR_SUCCESS);
        RegCloseKey(key);
    }
}

TEST_F(DocManagerTest, WithoutFullOnlyTheOpenVerbAndNoNewFileEntry) {
    manager.RegisterShellFileTypes(FALSE);
    EXPECT_EQ(KeyText("Senders.Document\\shell\\open\\command"), std::string(kProgram) + " /dde");
    for (const char* key : {"Senders.Document\\DefaultIcon", "Senders.Document\\shell\\print",
                            "Senders.Document\\shell\\printto", ".sdr\\ShellNew"})
        EXPECT_EQ(KeyText(key), "(missing)") << key;
    EXPECT_EQ(KeyText(".sdr"), "Senders.Document");
}

TEST_F(DocManagerTest, AnExtensionOfAnotherTypeStaysWithIt) {
    RegSetValue(HKEY_CLASSES_ROOT, ".sms", REG_SZ, "Rom.MasterSystem", 16);
    manager.AddDocTemplate(new CTestTemplate(90, "\nX\nX\nX\n.xyz\n\n无类型"));
    manager.AddDocTemplate(new CTestTemplate(91, "\nY\nY\nY\n.yyy\nOnly.Id\n"));
    manager.RegisterShellFileTypes(TRUE);
    EXPECT_EQ(KeyText("Receivers.Document"), "墨川通讯录文件") << "the type itself is registered";
    EXPECT_EQ(KeyText(".sms"), "Rom.MasterSystem");
    EXPECT_EQ(KeyText(".sms\\ShellNew"), "(missing)");
    EXPECT_EQ(KeyText(".xyz"), "(missing)") << "a template without a type id is skipped";
    EXPECT_EQ(KeyText("Only.Id"), "Only.Id") << "no type name: the id names the type";
}

TEST_F(DocManagerTest, RegisteringTwiceLeavesTheSameKeysAndFiles) {
    fs::create_directories(dir.path() / "config");
    std::ofstream(dir.path() / "config" / "mimeapps.list")
        << "[Default Applications]\ntext/plain=editor.desktop\n"
           "application/x-quillmar-notebook=old.desktop\n\n[Added Associations]\n"
           "image/png=viewer.desktop;\n";
    manager.RegisterShellFileTypes(TRUE);
    auto keys = ClassesRoot();
    std::string list = FileText(dir.path() / "config" / "mimeapps.list");
    std::string package = FileText(dir.path() / "data" / CQuillmarDocManager::kMimePackage);
    const fs::path cache = dir.path() / "data" / "mime" / "mime.cache";
    const bool haveCache = fs::exists(cache); // when the desktop's tool is installed
    const auto built = haveCache ? fs::last_write_time(cache) : fs::file_time_type();
    manager.RegisterShellFileTypes(TRUE);
    if (haveCache) {
        EXPECT_EQ(fs::last_write_time(cache), built) << "nothing changed, nothing rebuilt";
    }
    EXPECT_EQ(ClassesRoot(), keys);
    EXPECT_EQ(FileText(dir.path() / "config" / "mimeapps.list"), list);
    EXPECT_EQ(FileText(dir.path() / "data" / CQuillmarDocManager::kMimePackage), package);

    EXPECT_EQ(list, "[Default Applications]\n"
                    "application/x-quillmar-addressbook=quillmar.desktop\n"
                    "application/x-quillmar-senders=quillmar.desktop\n"
                    "application/x-quillmar-notebook=quillmar.desktop\n"
                    "application/x-quillmar-person=quillmar.desktop\n"
                    "application/x-quillmar-schedule=quillmar.desktop\n"
                    "text/plain=editor.desktop\n\n[Added Associations]\n"
                    "image/png=viewer.desktop;\n")
        << "other types keep their applications";
}

// Each type shows the program's own document icon, and the desktop entry the program's icon;
// unregistering takes back everything the desktop side wrote and nothing of anyone else's.
TEST_F(DocManagerTest, IconsAreInstalledAndUnregisteringRemovesOnlyOurs) {
    fs::create_directories(dir.path() / "config");
    std::ofstream(dir.path() / "config" / "mimeapps.list")
        << "[Default Applications]\ntext/plain=editor.desktop\n"
           "application/x-quillmar-senders=other.desktop\n";
    manager.RegisterShellFileTypes(TRUE);
    const fs::path data = dir.path() / "data";
    const fs::path icons = data / CQuillmarDocManager::kIconFolder;
    const std::string package = FileText(data / CQuillmarDocManager::kMimePackage);
    for (const SDesktopFileType& t : CQuillmarDocManager::GetDesktopFileTypes()) {
        std::string name = t.mimeType;
        name[name.find('/')] = '-';
        const fs::path png = icons / "mimetypes" / (name + ".png");
        QImage image(QString::fromStdString(png.string()));
        EXPECT_EQ(image.size(), QSize(48, 48)) << png;
        EXPECT_NE(package.find("<icon name=\"" + name + "\"/>"), std::string::npos) << name;
    }
    EXPECT_FALSE(QImage(QString::fromStdString((icons / "apps" / "quillmar.png").string())).isNull());
    const fs::path entry = data / "applications" / CQuillmarDocManager::kDesktopEntry;
    EXPECT_NE(FileText(entry).find("\nIcon=quillmar\n"), std::string::npos);

    manager.UnregisterShellFileTypes();
    EXPECT_EQ(KeyText("Receivers.Document"), "(missing)");
    EXPECT_EQ(KeyText(".sdr"), "(missing)");
    EXPECT_FALSE(fs::exists(data / CQuillmarDocManager::kMimePackage));
    EXPECT_FALSE(fs::exists(entry));
    EXPECT_TRUE(fs::is_empty(icons / "mimetypes"));
    EXPECT_TRUE(fs::is_empty(icons / "apps"));
    EXPECT_EQ(FileText(dir.path() / "config" / "mimeapps.list"),
              "[Default Applications]\ntext/plain=editor.desktop\n");
}

// The desktop's own tools read what was written. By the name alone (gio's first look at a file,
// which file dialogs and file managers show, and Qt's lookup by extension, which needs no file)
// every file of ours is known, an address book too although the system's database names *.sms a
// game ROM; by the contents (gio and Qt reading the leading version bytes) our files are known
// whatever their names. A ROM gives gio and Qt nothing to tell it by when its name is *.sms: they
// name it by the heavier glob, ours; the ROM's own type stays without the program.
TEST_F(DocManagerTest, TheDesktopKnowsOurFilesByNameAndByContents) {
    if (!HaveTool("gio") || !HaveTool("update-mime-database") || !HaveTool("desktop-file-validate") ||
        !HaveTool("xdg-mime"))
        FAIL() << "the desktop tools are not installed (scripts/install-deps.sh installs them)";
    // The desktop lists only applications whose program exists: this test program stands in.
    CQuillmarDocManager::SetProgramPathForTesting(nullptr);
    // What the program does on "/register".
    auto* processManager = new CQuillmarDocManager;
    for (size_t i = 0; i < std::size(kTemplates); ++i)
        processManager->AddDocTemplate(new CTestTemplate(81 + (UINT)i, kTemplates[i]));
    AfxSetDocManager(processManager);
    CCommandLineInfo cmd;
    AfxParseCommandLine(cmd, "/register");
    EXPECT_FALSE(AfxProcessShellCommand(cmd)) << "the program ends after registering";
    AfxSetDocManager(nullptr);

    const fs::path entry =
        dir.path() / "data" / "applications" / CQuillmarDocManager::kDesktopEntry;
    ASSERT_TRUE(fs::exists(entry));
    EXPECT_EQ(Run("desktop-file-validate '" + entry.string() + "'"), "");
    EXPECT_NE(FileText(entry).find("\n[Desktop Action print]\n"), std::string::npos);
    EXPECT_NE(FileText(entry).find(" -p %f\n"), std::string::npos) << "the file is printed";

    const fs::path files = dir.path() / "files";
    fs::create_directories(files);
    auto write = [&](const char* name, std::string bytes) {
        bytes.resize(64, '\x5a');
        std::ofstream(files / name, std::ios::binary) << bytes;
        return files / name;
    };
    const std::string current("\x3c\x00\x01\x00\x01", 5), plain("\x00\x00\x01\x00\x02", 5);
    const std::string book = "application/x-quillmar-addressbook";
    struct Row {
        fs::path file;
        std::string type;
    } ours[] = {
        {write("通讯录.sms", current), book},
        {write("old.sms", plain), book},
        {write("a.sdr", current), "application/x-quillmar-senders"},
        {write("a.ntp", current), "application/x-quillmar-notebook"},
        {write("a.psn", current), "application/x-quillmar-person"},
        {write("a.sch", current), "application/x-quillmar-schedule"},
        {write("no-extension", current), book},
    };
    const auto probe = [&](const char* mode, const fs::path& file) {
        std::string out = Run(std::string("'") + QUILLMAR_MIME_PROBE + "' " + mode + " '" +
                              file.string() + "'");
        if (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    };
    for (const Row& r : ours) {
        SCOPED_TRACE(r.file.filename().string());
        EXPECT_EQ(ContentType(r.file), r.type) << "gio, name and contents";
        EXPECT_EQ(probe("default", r.file), r.type) << "Qt, name and contents";
        if (r.file.has_extension()) {
            EXPECT_EQ(ContentType(r.file, "fast-content-type"), r.type) << "gio, the name alone";
            // A file of that name that is not there (yet): the name is all there is to go by.
            EXPECT_EQ(probe("extension", files / ("名单" + r.file.extension().string())), r.type)
                << "Qt, the name alone";
        }
    }
    // The desktop's generic query reads the file through gio in a GNOME session.
    EXPECT_EQ(Run("XDG_CURRENT_DESKTOP=GNOME xdg-mime query filetype '" + ours[0].file.string() +
                  "'"),
              book + "\n");

    for (const SDesktopFileType& t : CQuillmarDocManager::GetDesktopFileTypes()) {
        std::string out = Run(std::string("gio mime ") + t.mimeType);
        EXPECT_NE(out.find(": quillmar.desktop"), std::string::npos) << t.mimeType << "\n" << out;
    }
    std::string romApps = Run("gio mime application/x-sms-rom");
    EXPECT_EQ(romApps.find("quillmar.desktop"), std::string::npos) << romApps;
}

// Once the types are registered the desktop offers the program for each of them ("open with",
// which reads the applications folder's cache), with the desktop's tool for that cache or without
// it, and every type reads as the kind of document it is; once they are unregistered the program
// is offered no more. Another program's entry for one of our types stays throughout.
TEST_F(DocManagerTest, TheDesktopOffersTheProgramForItsTypesUntilTheyAreUnregistered) {
    if (!HaveTool("gio") || !HaveTool("xdg-mime") || !HaveTool("update-desktop-database") ||
        !HaveTool("update-mime-database"))
        FAIL() << "the desktop tools are not installed (scripts/install-deps.sh installs them)";
    // The desktop lists only applications whose program exists: this test program stands in.
    CQuillmarDocManager::SetProgramPathForTesting(nullptr);
    const fs::path data = dir.path() / "data", apps = data / "applications";
    const fs::path noTools = dir.path() / "no-tools";
    fs::create_directories(noTools);
    const struct {
        const char* how;
        std::string path; // where the program looks for the desktop's tools
    } cases[] = {{"with the desktop's tools", std::getenv("PATH") ? std::getenv("PATH") : ""},
                 {"without them", noTools.string()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove_all(data);
        fs::remove_all(dir.path() / "config");
        fs::create_directories(apps);
        std::ofstream(apps / "other.desktop")
            << "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/true %f\n"
               "MimeType=application/x-quillmar-notebook;\n";
        std::ofstream(apps / "mimeinfo.cache")
            << "[MIME Cache]\napplication/x-quillmar-notebook=other.desktop;\n";
        {
            test_folders::ScopedEnv path{"PATH", c.path};
            manager.RegisterShellFileTypes(TRUE);
        }
        for (const SDesktopFileType& t : CQuillmarDocManager::GetDesktopFileTypes()) {
            std::string out = Run(std::string("gio mime ") + t.mimeType);
            const size_t listed = out.find("Registered applications:");
            EXPECT_NE(listed, std::string::npos) << t.mimeType << "\n" << out;
            EXPECT_NE(out.find("\tquillmar.desktop\n", listed), std::string::npos)
                << t.mimeType << "\n"
                << out;
            EXPECT_EQ(Run(std::string("xdg-mime query default ") + t.mimeType),
                      "quillmar.desktop\n")
                << t.mimeType;
        }
        EXPECT_NE(Run("gio mime application/x-quillmar-notebook").find("\tother.desktop\n"),
                  std::string::npos);
        {
            test_folders::ScopedEnv path{"PATH", c.path};
            manager.UnregisterShellFileTypes();
        }
        for (const SDesktopFileType& t : CQuillmarDocManager::GetDesktopFileTypes()) {
            std::string out = Run(std::string("gio mime ") + t.mimeType);
            EXPECT_EQ(out.find("quillmar.desktop"), std::string::npos) << t.mimeType << "\n" << out;
            EXPECT_EQ(
                Run(std::string("xdg-mime query default ") + t.mimeType).find("quillmar.desktop"),
                std::string::npos)
                << t.mimeType;
        }
        EXPECT_NE(Run("gio mime application/x-quillmar-notebook").find("\tother.desktop\n"),
                  std::string::npos)
            << "another program's entry stays";
    }

    // Every kind of document is a type of its own with its name, as the desktop's database
    // describes it to file managers and file dialogs.
    manager.RegisterShellFileTypes(TRUE);
    const struct {
        const char* file;
        const char* type;
        const char* comment;
    } kinds[] = {{"a.sms", "application/x-quillmar-addressbook", "墨川通讯录文件"},
                 {"a.sdr", "application/x-quillmar-senders", "墨川发信人文件"},
                 {"a.ntp", "application/x-quillmar-notebook", "墨川记事本文件"},
                 {"a.psn", "application/x-quillmar-person", "墨川联系人文件"},
                 {"a.sch", "application/x-quillmar-schedule", "墨川任务日程文件"}};
    for (const auto& k : kinds) {
        std::string bytes("\x3c\x00\x01\x00\x01", 5);
        bytes.resize(64, '\x5a');
        std::ofstream(dir.path() / k.file, std::ios::binary) << bytes;
        EXPECT_EQ(ContentType(dir.path() / k.file), k.type) << k.file;
        const std::string described = FileText(data / "mime" / (std::string(k.type) + ".xml"));
        EXPECT_NE(described.find(std::string("<comment>") + GbkToUtf8(k.comment) + "</comment>"),
                  std::string::npos)
            << k.type << "\n"
            << described;
    }
}

// The user's own lines for our types outside the defaults (an application added beside ours, one
// removed) are theirs: registering leaves them, and unregistering gives the file back as it was.
TEST_F(DocManagerTest, OurTypesLinesInOtherSectionsOfTheUsersListStay) {
    fs::create_directories(dir.path() / "config");
    const std::string own = "[Added Associations]\n"
                            "application/x-quillmar-notebook=viewer.desktop;quillmar.desktop;\n"
                            "\n[Default Applications]\ntext/plain=editor.desktop\n"
                            "\n[Removed Associations]\n"
                            "application/x-quillmar-senders=other.desktop;\n";
    std::ofstream(dir.path() / "config" / "mimeapps.list") << own;
    manager.RegisterShellFileTypes(TRUE);
    EXPECT_EQ(FileText(dir.path() / "config" / "mimeapps.list"),
              "[Added Associations]\n"
              "application/x-quillmar-notebook=viewer.desktop;quillmar.desktop;\n"
              "\n[Default Applications]\n"
              "application/x-quillmar-addressbook=quillmar.desktop\n"
              "application/x-quillmar-senders=quillmar.desktop\n"
              "application/x-quillmar-notebook=quillmar.desktop\n"
              "application/x-quillmar-person=quillmar.desktop\n"
              "application/x-quillmar-schedule=quillmar.desktop\n"
              "text/plain=editor.desktop\n"
              "\n[Removed Associations]\n"
              "application/x-quillmar-senders=other.desktop;\n");
    manager.UnregisterShellFileTypes();
    EXPECT_EQ(FileText(dir.path() / "config" / "mimeapps.list"), own);
}

// A list of defaults that is a pipe (or a link to one) is neither read, which would hold the
// program for ever, nor replaced: registering and unregistering leave it as it was.
TEST_F(DocManagerTest, AListOfDefaultsThatIsAPipeIsNeitherReadNorReplaced) {
    fs::create_directories(dir.path() / "config");
    const fs::path pipe = dir.path() / "defaults.fifo";
    ASSERT_EQ(0, ::mkfifo(pipe.c_str(), 0600));
    fs::create_symlink(pipe, dir.path() / "config" / "mimeapps.list");
    manager.RegisterShellFileTypes(TRUE);
    manager.UnregisterShellFileTypes();
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(pipe)));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "config" / "mimeapps.list")));
}

// A type's name is the package's text, not its markup: one with XML's own characters reads back
// whole.
TEST_F(DocManagerTest, ATypeNameWithMarkupCharactersReadsBackWhole) {
    CQuillmarDocManager marked;
    marked.AddDocTemplate(new CTestTemplate(
        90, "\nNotebookView\nNotebookView\nA (*.ntp)\n.ntp\nNotebook.Document\nA&B <x> \"y\""));
    ASSERT_TRUE(marked.RegisterDesktopFileTypes());
    QFile package(
        QString::fromStdString((dir.path() / "data" / CQuillmarDocManager::kMimePackage).string()));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&package);
    QStringList comments;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("comment"))
            comments << xml.readElementText();
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(comments, QStringList{"A&B <x> \"y\""});
}

// The running program registers the types of the modules it is built with, whose files the
// modules open themselves: on "/register", and at start when the option asks for it.
TEST_F(DocManagerTest, TheProgramRegistersItsModulesTypesWithTheDesktop) {
    if (!HaveTool("gio") || !HaveTool("update-mime-database"))
        FAIL() << "the desktop tools are not installed (scripts/install-deps.sh installs them)";
    // The desktop lists only applications whose program exists: this test program stands in.
    CQuillmarDocManager::SetProgramPathForTesting(nullptr);
    struct ModuleOfFiles : CShellModule {
        int folder;
        std::vector<CString> exts;
        ModuleOfFiles(int f, std::vector<CString> e) : folder(f), exts(std::move(e)) {}
        int GetFolder() const override { return folder; }
        std::vector<CString> GetExtensions() const override { return exts; }
    } contacts{FolderAddressBook, {".sms", ".psn"}}, senders{FolderSms, {".sdr"}};
    AfxRegisterShellModule(&contacts);
    AfxRegisterShellModule(&senders);
    test_folders::ScopedEnv home{"QUILLMAR_HOME", (dir.path() / "home").string()};
    test_folders::ScopedEnv runtime{"XDG_RUNTIME_DIR", dir.str()};
    AfxSetTrayAvailableForTesting(0);
    struct Case {
        const char* how;
        const char* commandLine;
        int assocFiles;
    } cases[] = {{"/register", "/register", 0}, {"the option at start", "", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        fs::remove_all(dir.path() / "data");
        fs::remove_all(dir.path() / "config");
        CProfileStore().WriteProfileInt("General", "AssocFiles", c.assocFiles);
        CProfileStore::ReloadForTesting();
        CSmsApp app;
        std::string line = c.commandLine;
        app.m_lpCmdLine = line.data();
        const BOOL started = app.InitInstance();
        EXPECT_EQ(started, c.commandLine[0] == '\0') << "the program ends after registering";
        if (started)
            EXPECT_TRUE(ExitProgram(app));
        else
            app.ExitInstance(); // what start-up set up goes
        for (const char* type : {"application/x-quillmar-addressbook",
                                 "application/x-quillmar-person", "application/x-quillmar-senders"}) {
            std::string out = Run(std::string("gio mime ") + type);
            EXPECT_NE(out.find(": quillmar.desktop"), std::string::npos) << type << "\n" << out;
        }
        EXPECT_EQ(KeyText(".sms"), "Receivers.Document");
    }
    AfxSetTrayAvailableForTesting(-1);
    AfxUnregisterShellModule(nullptr);
}

} // namespace
