/*
 * Tests the shell layer: opening addresses and local files, starting programs, asking the
 * desktop's xdg-mime tool about scheme and folder handlers, and turning Qt drags into WM_DROPFILES
 * handles read back with DragQueryFile. The fixture installs an open hook and an exec hook in
 * SetUp and removes them in TearDown, so every open or start request lands in its lists, with
 * openAnswer as the desktop's reply. Drop tests build a CDropTarget window, register it with
 * DragAcceptFiles, and send Qt drag events straight to its widget or to a child's widget.
 */
#include "GuiTestSupport.h"

#include "platform/gui/ShellServices.h"

#include <QDir>
#include <QDropEvent>
#include <QStandardPaths>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QTemporaryDir>
#include <string>
#include <vector>

namespace {

class ShellServicesTest : public GuiTest {
protected:
    // Each address handed to the open hook, in call order.
    std::vector<std::string> opened;
    // One entry per program start: the program first, then its arguments.
    std::vector<std::vector<std::string>> started;
    // What the open hook returns; setting it false makes the desktop refuse the address.
    bool openAnswer = true;
    void SetUp() override {
        // The hook captures this, so TearDown must clear it before the fixture is destroyed or a
        // later call would reach a dead object.
        AfxSetShellOpenHook([this](const std::string& url) {
            opened.push_back(url);
            return openAnswer;
        });
        AfxSetShellExecHook([this](const std::string& program, const std::vector<std::string>& a) {
            std::vector<std::string> line{program};
            line.insert(line.end(), a.begin(), a.end());
            started.push_back(line);
            return true;
        });
    }
    void TearDown() override {
        AfxSetShellOpenHook(nullptr);
        AfxSetShellExecHook(nullptr);
    }
};

// Web, ftp and mail schemes reach the hook; other schemes give SE_ERR_NOASSOC and an empty or
// missing path gives SE_ERR_FNF.
TEST_F(ShellServicesTest, OpensOnlyWebAndMailAddresses) {
    struct Row {
        const char* target;
        INT_PTR result;
    } rows[] = {
        {"http://example.com/a?b=1", SE_OPENED},
        {"HTTPS://example.com", SE_OPENED},
        {"ftp://example.com/file", SE_OPENED},
        {"mailto:a@example.com", SE_OPENED},
        {"javascript:alert(1)", SE_ERR_NOASSOC},
        {"smb://server/share", SE_ERR_NOASSOC},
        {"", SE_ERR_FNF},
        {"C:\\no\\such\\file.txt", SE_ERR_FNF},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.result, ShellExecute(nullptr, "open", r.target, nullptr, nullptr, SW_SHOW))
            << r.target;
    // Only the four accepted addresses were passed on, and "HTTPS" shows the scheme is matched
    // without regard to case.
    EXPECT_EQ((std::vector<std::string>{"http://example.com/a?b=1", "HTTPS://example.com",
                                        "ftp://example.com/file", "mailto:a@example.com"}),
              opened);
    // A verb other than open is refused even for a web address.
    EXPECT_EQ(SE_ERR_NOASSOC,
              ShellExecute(nullptr, "print", "http://example.com", nullptr, nullptr, SW_SHOW));
    // The desktop refusing the address is a failure, not a success.
    openAnswer = false;
    // A null verb is treated as open, so the hook is asked and its false answer turns into
    // SE_ERR_NOASSOC.
    EXPECT_EQ(SE_ERR_NOASSOC,
              ShellExecute(nullptr, nullptr, "http://example.com", nullptr, nullptr, SW_SHOW));
}

TEST_F(ShellServicesTest, OpensLocalDocumentsButNeverPrograms) {
    QTemporaryDir dir;
    QString doc = dir.path() + QString::fromUtf8(u8"/笔记.txt");
    QString prog = dir.path() + "/tool.sh";
    for (const QString& f : {doc, prog}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // The owner execute bit is what makes tool.sh count as a program.
    QFile(prog).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CString docPath = AfxFromQt(doc);
    EXPECT_EQ(SE_OPENED, ShellExecute(nullptr, "open", docPath, nullptr, nullptr, SW_SHOW));
    ASSERT_EQ(1u, opened.size());
    // The document is passed as a fully encoded file URL, so its Chinese name arrives
    // percent-encoded.
    EXPECT_EQ(QUrl::fromLocalFile(doc).toString(QUrl::FullyEncoded).toStdString(), opened[0]);
    // A folder opens too and becomes the second entry in opened.
    EXPECT_EQ(SE_OPENED,
              ShellExecute(nullptr, "open", AfxFromQt(dir.path()), nullptr, nullptr, SW_SHOW));
    EXPECT_EQ(SE_ERR_ACCESSDENIED,
              ShellExecute(nullptr, "open", AfxFromQt(prog), nullptr, nullptr, SW_SHOW));
    std::string fileUrl = "file://" + prog.toStdString();
    EXPECT_EQ(SE_ERR_ACCESSDENIED,
              ShellExecute(nullptr, "open", fileUrl.c_str(), nullptr, nullptr, SW_SHOW));
    // Two: the document and the folder; neither attempt on the program reached the hook.
    EXPECT_EQ(2u, opened.size());
}

// The desktop's own tool answers whether a program takes addresses of a scheme, or shows a
// folder: a program registered for it as the default is found, a scheme or a folder nobody
// registered is not (the opener is then not started, and the click is told it failed).
TEST_F(ShellServicesTest, TheDesktopIsAskedWhetherAProgramTakesASchemeOrAFolder) {
    // Missing xdg-mime fails the test rather than skipping it.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        FAIL() << "xdg-mime is not installed (scripts/install-deps.sh installs it)";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Private data and config trees, so only the entries this test writes are seen.
    const QString data = dir.path() + "/data", config = dir.path() + "/config";
    ASSERT_TRUE(QDir().mkpath(data + "/applications"));
    ASSERT_TRUE(QDir().mkpath(config));
    auto write = [](const QString& path, const char* text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(data + "/applications/qmtest-viewer.desktop",
          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=true %u\n"
          "MimeType=x-scheme-handler/qmtest;\n");
    // mimeapps.list makes the viewer the default for qmtest, which the desktop tool requires
    // before it reports a handler.
    write(config + "/mimeapps.list",
          "[Default Applications]\nx-scheme-handler/qmtest=qmtest-viewer.desktop\n");
    // was separates an unset variable from one set to empty, so each is restored as it was.
    struct SavedEnv {
        const char* name;
        QByteArray value;
        bool was;
    } saved[] = {{"XDG_DATA_HOME", {}, false},   {"XDG_DATA_DIRS", {}, false},
                 {"XDG_CONFIG_HOME", {}, false}, {"XDG_CONFIG_DIRS", {}, false},
                 {"XDG_CURRENT_DESKTOP", {}, false}};
    for (SavedEnv& e : saved) {
        e.was = qEnvironmentVariableIsSet(e.name);
        e.value = qgetenv(e.name);
    }
    qputenv("XDG_DATA_HOME", data.toUtf8());
    // The system-wide search paths point at a folder that does not exist, hiding every installed
    // handler.
    qputenv("XDG_DATA_DIRS", (dir.path() + "/none").toUtf8());
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_CONFIG_DIRS", (dir.path() + "/none").toUtf8());
    // Unset so no desktop-specific default list is looked for.
    qunsetenv("XDG_CURRENT_DESKTOP");

    EXPECT_TRUE(AfxHasProgramForScheme("qmtest"));
    EXPECT_FALSE(AfxHasProgramForScheme("qmnone"));
    // The file scheme is answered true although no entry here registers it.
    EXPECT_TRUE(AfxHasProgramForScheme("file"));

    // No file manager, then one registered for folders.
    EXPECT_FALSE(AfxHasProgramForFolders());
    // Registered only after the first query, so the true answer that follows shows folder support
    // is asked afresh on each call.
    write(data + "/applications/qmtest-files.desktop",
          "[Desktop Entry]\nType=Application\nName=Files\nExec=true %u\n"
          "MimeType=inode/directory;\n");
    EXPECT_TRUE(AfxHasProgramForFolders());

    for (const SavedEnv& e : saved) {
        if (e.was)
            qputenv(e.name, e.value);
        else
            qunsetenv(e.name);
    }
}

// Quoted words stay whole with their quotes removed; a result above 31 is success, and a command
// of blanks gives SE_ERR_FNF.
TEST_F(ShellServicesTest, WinExecSplitsQuotedWords) {
    EXPECT_GT(WinExec("\"/opt/my app/viewer\" --page \"a b\" c", SW_SHOW), 31u);
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ((std::vector<std::string>{"/opt/my app/viewer", "--page", "a b", "c"}), started[0]);
    EXPECT_EQ((UINT)SE_ERR_FNF, WinExec("   ", SW_SHOW));
}

// Records the names and the drop point from each WM_DROPFILES it receives, then releases the
// handle.
class CDropTarget : public CWnd {
public:
    std::vector<CString> files;
    POINT pt{};
    LRESULT OnDrop(WPARAM wParam, LPARAM) {
        HDROP h = (HDROP)wParam;
        // Index 0xFFFFFFFF asks for the number of files rather than a name.
        UINT n = DragQueryFile(h, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i) {
            char buf[260];
            DragQueryFile(h, i, buf, sizeof buf);
            files.push_back(buf);
        }
        DragQueryPoint(h, &pt);
        // The handle is released here, so the test must not use it after the message.
        DragFinish(h);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CDropTarget, CWnd)
ON_MESSAGE(WM_DROPFILES, &CDropTarget::OnDrop)
END_MESSAGE_MAP()

TEST_F(ShellServicesTest, DroppedFilesReachTheWindowAndCopiesStayWithinTheBuffer) {
    CStringArray paths;
    paths.Add("/tmp/一.txt");
    paths.Add("/tmp/b.txt");
    // Builds a drop handle directly, with no window or drag involved.
    HDROP h = AfxMakeDrop(paths, POINT{5, 6});
    EXPECT_EQ(2u, DragQueryFile(h, 0xFFFFFFFF, nullptr, 0));
    // A null buffer returns the name's length without terminator: 5 bytes of "/tmp/", 2 for the
    // character, 4 for ".txt".
    EXPECT_EQ(11u, DragQueryFile(h, 0, nullptr, 0));
    char small[7];
    // "/tmp/" and then the two bytes of one character do not fit with the terminator.
    EXPECT_EQ(5u, DragQueryFile(h, 0, small, sizeof small));
    EXPECT_STREQ("/tmp/", small);
    // An index past the last file gives 0.
    EXPECT_EQ(0u, DragQueryFile(h, 2, small, sizeof small));
    DragFinish(h);
    // After DragFinish the handle reports no files.
    EXPECT_EQ(0u, DragQueryFile(h, 0xFFFFFFFF, nullptr, 0));

    CDropTarget target;
    ASSERT_TRUE(
        target.CreateEx(0, nullptr, "drop", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    target.ShowWindow(SW_SHOW);
    DragAcceptFiles(&target);
    EXPECT_TRUE(target.GetWidget()->acceptDrops());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromUtf8(u8"/tmp/一.txt"))});
    QDragEnterEvent enter(QPoint(7, 8), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.GetWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(7, 8), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.GetWidget(), &drop);
    ASSERT_EQ(1u, target.files.size());
    // Forward slashes come back as backslashes.
    EXPECT_STREQ("\\tmp\\一.txt", (LPCTSTR)target.files[0]); // in the program's path form
    // The point is the drop position, 7 and 8, in the window's coordinates.
    EXPECT_EQ(7, target.pt.x);
    EXPECT_EQ(8, target.pt.y);
    DragAcceptFiles(&target, FALSE);
    EXPECT_FALSE(target.GetWidget()->acceptDrops());
    target.DestroyWindow();
}

// Files dropped on a control of a window that accepts files go to the window, as the system
// hands them on: the control (an edit that would take the files' names as text) sees none of
// them. A drop without files is the control's own.
TEST_F(ShellServicesTest, FilesDroppedOnAControlGoToTheWindowThatAcceptsThem) {
    CDropTarget target;
    ASSERT_TRUE(
        target.CreateEx(0, nullptr, "drop", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    target.ShowWindow(SW_SHOW);
    CEdit edit;
    // The edit sits at 10,20 inside the window, which is how the point below becomes 15,25.
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 20, 150, 40), &target, 100));
    DragAcceptFiles(&target);
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/tmp/a.txt"), QUrl("https://example.com/b")});
    files.setText("/tmp/a.txt");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.GetWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.GetWidget(), &drop);
    // The https address is dropped and only the local file is handed on.
    ASSERT_EQ(1u, target.files.size()) << "only the local file";
    EXPECT_STREQ("\\tmp\\a.txt", (LPCTSTR)target.files[0]);
    // 5 in the edit plus its left of 10 gives 15; 5 plus its top of 20 gives 25.
    EXPECT_EQ(15, target.pt.x) << "in the window's own coordinates";
    EXPECT_EQ(25, target.pt.y);
    CString text;
    edit.GetWindowText(text);
    // The edit took none of the dropped text.
    EXPECT_STREQ("", (LPCTSTR)text);

    QMimeData words;
    words.setText("hello");
    QDropEvent wordsDrop(QPointF(5, 5), Qt::CopyAction, &words, Qt::LeftButton, Qt::NoModifier);
    // A drop carrying only text is left to the edit and adds no file.
    QCoreApplication::sendEvent(edit.GetWidget(), &wordsDrop);
    EXPECT_EQ(1u, target.files.size());
    // Once the window takes files no more, its controls are left their drops.
    DragAcceptFiles(&target, FALSE);
    // The same file drop, now that the window no longer takes files, does not reach it.
    QCoreApplication::sendEvent(edit.GetWidget(), &drop);
    EXPECT_EQ(1u, target.files.size());
    target.DestroyWindow();
}

// The data of a drag from another program, counting how often its addresses are asked for: under
// X each asking is a round trip to the program the drag comes from.
class CountedUrls : public QMimeData {
public:
    // Mutable because retrieveData is const.
    mutable int urlReads = 0;

protected:
    QVariant retrieveData(const QString& type, QMetaType meta) const override {
        if (type == "text/uri-list")
            ++urlReads;
        return QMimeData::retrieveData(type, meta);
    }
};

// A drag passing over a window that takes files is answered from the formats its source
// announced; the files themselves are read once, at the drop.
TEST_F(ShellServicesTest, ADragIsAnsweredFromItsFormatsAndItsFilesAreReadAtTheDrop) {
    CDropTarget target;
    ASSERT_TRUE(
        target.CreateEx(0, nullptr, "drop", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    target.ShowWindow(SW_SHOW);
    DragAcceptFiles(&target);
    CountedUrls data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.txt")});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.GetWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    // Seven moves at x = 6, 10, …, 30, each of which must be accepted without reading the
    // addresses.
    for (int x = 6; x <= 30; x += 4) {
        QDragMoveEvent move(QPoint(x, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target.GetWidget(), &move);
        EXPECT_TRUE(move.isAccepted()) << x;
    }
    EXPECT_EQ(0, data.urlReads) << "the drag's files were asked for while it passed";
    QDropEvent drop(QPointF(30, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target.GetWidget(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Exactly one read, at the drop.
    EXPECT_EQ(1, data.urlReads);
    ASSERT_EQ(1u, target.files.size());
    EXPECT_STREQ("\\tmp\\a.txt", (LPCTSTR)target.files[0]);
    DragAcceptFiles(&target, FALSE);
    target.DestroyWindow();
}

} // namespace
