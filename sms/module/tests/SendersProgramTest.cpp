// The "短信管理" folder in the running program: sender files made, opened, saved and closed in the
// senders tree, the active account that listens and sends through the service's stand-in, and
// the boxes of an account.
#include "contacts/module/tests/ProgramTest.h"
#include "contacts/ui/FormNamebook.h"
#include "contacts/ui/PagePerson.h"
#include "core/Checksum.h"
#include "core/FileUtil.h"
#include "links/CommDevice.h"
#include "links/ServiceAddress.h"
#include "links/ui/DlgReceiveSms.h"
#include "links/ui/DlgSendSmsProgress.h"
#include "platform/base/File.h"
#include "platform/base/ModuleDir.h"
#include "platform/sys/Sound.h"
#include "platform/base/OsPath.h"
#include "shell/MainFrm.h"
#include "shell/OutbarWnd.h"
#include "shell/RightPaneFrame.h"
#include "sms/Sms.h"
#include "sms/module/SmsModule.h"
#include "sms/ui/DlgEditSms.h"
#include "sms/ui/DlgSmsAccount.h"
#include "sms/ui/DlgSmsBoxInfo.h"
#include "sms/ui/SmsView.h"
#include "platform/gui/Menu.h"
#include "platform/gui/ShellServices.h"
#include "platform/gui/DocManager.h"
#include "platform/gui/DocTemplate.h"
#include "platform/gui/RecentFileList.h"
#include "sms/ui/EditSmsForm.h"
#include "sms/ui/SenderForm.h"
#include "sms/ui/SendersView.h"
#include "sms/ui/WizardRegsmsuser.h"
#include "ui/DlgInputPassword.h"
#include "ui/DlgModifyPassword.h"
#include "testsupport/ECardService.h"
#include "testsupport/EmptyPoint.h"
#include "testsupport/NetTestEnv.h"
#include "platform/gui/tests/CmdUIProbe.h"

#include <QAbstractScrollArea>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include "platform/gui/Controls.h"
#include <functional>

namespace {

// Gives each test a running program with the short-message module registered, a local web service
// for the gateway pages and the senders tree. The temporary folder, the queued answers to
// questions, the dialog hook, the log of shown messages and Pump, Start, Exit and AnswerFile come
// from ContactsProgramTest, because this class declares none of them.
class SendersProgramTest : public ContactsProgramTest {
protected:
    SendersProgramTest() : ContactsProgramTest(IDOK) {}

    // Declared before app, so it is destroyed after the program even if TearDown did not get to
    // reset app. It is registered in SetUp, and tests read the senders tree, the clipboard box and
    // the open files from it.
    CSmsModule smsModule;
    // Declared before server, so members are destroyed in reverse order and the server goes first,
    // while the environment it relies on still exists.
    test_net::NetTestEnv env;
    // Tests point the program's service address at BaseAddress(), set a reply per page with
    // SetReply and check what the program sent through Requests(), which lists each request's page
    // and body.
    test_net::ServiceStandIn server;
    // The listen port that was in force before SetUp set 0. TearDown puts it back, so the next
    // fixture sees the same setting this one found.
    UINT oldPort = 0;
    // The running program. Tests that simulate a restart reset it and call Start again, and after
    // that they must fetch the senders tree again from the module.
    std::unique_ptr<CSmsApp> app;
    // Not owned. It points into the current program's window tree, so it is stale after app is
    // reset and must be read again from smsModule after each Start.
    CSendersView* tree = nullptr;

    // The order matters. The base is set up first. The module is registered before Start so that
    // the program Start builds includes the senders folder. The port is chosen before the first
    // account is made so that the account's listener uses it.
    void SetUp() override {
        ContactsProgramTest::SetUp();
        AfxRegisterShellModule(&smsModule);
        // Port 0: the listener takes a port the system hands out as it binds. A port found free
        // beforehand could be taken by another test program meanwhile, and then the account
        // would not listen.
        oldPort = CSendersView::SetListenPort(0);
        // A failed ASSERT here ends SetUp and skips the test body. TearDown still runs, which is
        // why it checks app before calling Exit.
        app = Start();
        ASSERT_NE(app, nullptr);
        tree = smsModule.GetSendersTree();
        ASSERT_NE(tree, nullptr);
    }
    // Closes the program before the port and the base are restored, so any listener is stopped
    // while the setting it used is still in place.
    void TearDown() override {
        if (app) {
            // Every question the exit asks, up to eight, is answered "no", so no modified account
            // or book is saved over the files a test wrote or checked.
            answers.assign(8, IDNO);
            Exit(*app);
        }
        // Reset on every path, including the one where Start failed and app is already null.
        // Resetting an empty unique_ptr does nothing.
        app.reset();
        CSendersView::SetListenPort(oldPort);
        ContactsProgramTest::TearDown();
    }

    // Builds a program path in the test's temporary folder. A name with a slash, such as
    // "别处/二.sdr", reaches into a sub-folder the test made.
    CString Path(const char* name) { return (dir.str() + "/" + name).c_str(); }
    // Returns null when there is no file at index i or when its document is not a sender tree
    // document. Files are indexed in the order the tree lists them, which is the order they were
    // opened.
    CSenderTreeDoc* Doc(int i) {
        CGroupTreeView::CFileInfo* p = tree->GetFileAt(i);
        return p != nullptr ? dynamic_cast<CSenderTreeDoc*>(p->pDoc) : nullptr;
    }
    // A new account made through the tree's command and a save dialog answered with the path.
    CSenderTreeDoc* NewAccount(const char* name) {
        // The queued answer is the path the save dialog of the new-account command will return.
        AnswerFile(Path(name));
        int before = tree->GetFileCount();
        // Going through the command runs the real path: the save dialog, the replace or
        // already-open checks, and activation.
        tree->SendMessage(WM_COMMAND, CSendersView::ID_ACCOUNT_NEW);
        // Cleared at once, so a hook left from this call cannot answer a later dialog of the test.
        onDialog = nullptr;
        // A file is returned only if the tree's count grew, and it is the newest one. If the user
        // refused to replace a file, or the path was already open, the result is null.
        return tree->GetFileCount() > before ? Doc(tree->GetFileCount() - 1) : nullptr;
    }
    // A sender file on disk, written outside the program.
    CString WriteAccount(const char* file, const char* name, int nInbox = 0) {
        // A document that exists only in this helper. It is saved to disk and dropped, so the
        // program first sees the account when a test opens the file.
        CSenderDoc doc(TRUE);
        doc.GetSender().GetName() = name;
        // Box type 0 is the inbox. The tests use 1 for the outbox, 2 for the sent box and 3 for
        // the recycle box in the same way.
        auto* inbox = static_cast<_CSmsBox*>(doc.GetRootBox().FindSubBoxByType(0));
        // Fills the inbox with nInbox unread messages, so a reopened file can be checked by
        // counting unread messages. The default of 0 leaves the inbox empty.
        for (int i = 0; i < nInbox; ++i) {
            auto* sms = new _CSms("主题");
            sms->m_strContent = "来信";
            sms->SetState(_CSms::STATE_UNREAD);
            inbox->AddSms(sms);
        }
        CString path = Path(file);
        // EXPECT rather than ASSERT, because the helper returns a value. A failed save is reported
        // and the path is still returned, so the caller's open then fails visibly.
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    // The user clicks the "短信管理" button of the navigation bar.
    void OpenSmsFolder() {
        // The button is clicked at the centre of the rectangle the bar reports for the folder, in
        // bar coordinates, as a mouse user would click it.
        COutbarWnd* bar = app->GetMainFrame()->GetOutbar();
        CRect rc;
        ASSERT_TRUE(bar->GetButtonRect(FolderSms, rc));
        QTest::mouseClick(bar->GetWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
        Pump();
        // A failed ASSERT here returns only from this helper. The calling test goes on, with the
        // failure already recorded.
        ASSERT_EQ(bar->GetSelFolder(), (int)FolderSms);
    }
    // A real mouse drag of one tree item onto another.
    void DragItem(HTREEITEM item, HTREEITEM target, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Press, a short move, a move onto the target and a release, all with the left button
        // held. The modifiers go with each event, so a held copy key lasts through the whole drag.
        CTreeCtrl& ctrl = tree->GetTreeCtrl();
        CRect from, to;
        ctrl.GetItemRect(item, &from, TRUE);
        ctrl.GetItemRect(target, &to, TRUE);
        QWidget* w = ctrl.GetWidget();
        SendMouse(w, QEvent::MouseButtonPress, from.CenterPoint(), Qt::LeftButton, Qt::LeftButton,
                  mods);
        // The first move of 8 pixels down starts the drag on the item itself, before the pointer
        // travels to the target item.
        SendMouse(w, QEvent::MouseMove, from.CenterPoint() + CPoint(0, 8), Qt::LeftButton,
                  Qt::LeftButton, mods);
        SendMouse(w, QEvent::MouseMove, to.CenterPoint(), Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(w, QEvent::MouseButtonRelease, to.CenterPoint(), Qt::LeftButton, Qt::NoButton,
                  mods);
        Pump();
    }
    // A right click on the item with the menu answered by picking the command (when it is
    // enabled). Answers the command's state in the menu, -1 when no menu came.
    UINT PickFromMenu(HTREEITEM hItem, UINT nCmd) {
        // The value stays (UINT)-1 when the hook never ran, that is, when the right click brought
        // no menu at all.
        UINT state = (UINT)-1;
        // The hook answers for the menu instead of a user. It records the command's state and
        // returns the command only when the command is neither greyed nor disabled. Returning 0
        // closes the menu with nothing chosen.
        PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT, UINT) -> UINT {
            state = CMenu::FromHandle(hMenu)->GetMenuState(nCmd, MF_BYCOMMAND);
            return state & (MF_GRAYED | MF_DISABLED) ? 0u : nCmd;
        });
        RightClick(hItem);
        // The previous hook is put back right after the click, so later menus in the test are not
        // answered by this one.
        AfxSetPopupMenuHook(old);
        return state;
    }
    // A right click on the item, then the keys typed into the menu that comes up.
    void TypeIntoItemMenu(HTREEITEM hItem, const char* keys) {
        // Kept in a local so it lasts through the right click. The keys go to the menu that the
        // click opens.
        auto typing = TypeIntoNextMenu(keys);
        RightClick(hItem);
    }
    void RightClick(HTREEITEM hItem) {
        // The item's label rectangle. Its centre is a point on the item's text, where a right
        // click hits this item and no other.
        CRect rc;
        tree->GetTreeCtrl().GetItemRect(hItem, &rc, TRUE);
        QTest::mouseClick(tree->GetTreeCtrl().GetWidget(), Qt::RightButton, Qt::NoModifier,
                          QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
        Pump();
    }
    static bool OnDisk(const CString& path) {
        // Program paths are converted to the system's path form before the filesystem is asked.
        return std::filesystem::exists(OsPathFromProgramPath(path));
    }
    // The message list the right pane shows for the selected box.
    CSmsView* ShownList() {
        // Returns null when the right pane is not a splitter view, for example while the compose
        // form or an account's pages are shown.
        auto* view = dynamic_cast<CSplitterView*>(
            app->GetMainFrame()->GetRightPane()->GetCurrentView());
        return view != nullptr ? view->GetSmsList() : nullptr;
    }
    // A real mouse drag of a list row onto a tree item (the list's subject column is grabbed).
    void DragRow(CListCtrl& list, int row, HTREEITEM target,
                 Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The row's full bounds give its vertical centre. The drag starts at x = 200 within that
        // row, which the class says is the subject column.
        CRect from, to;
        list.GetItemRect(row, &from, LVIR_BOUNDS);
        tree->GetTreeCtrl().GetItemRect(target, &to, TRUE);
        CPoint start(200, from.CenterPoint().y);
        CPoint end = to.CenterPoint();
        // The target point goes from tree client coordinates to screen coordinates and on to list
        // client coordinates, because every mouse event is sent to the list's widget, where the
        // drag began.
        tree->GetTreeCtrl().ClientToScreen(&end);
        list.ScreenToClient(&end);
        QWidget* w = list.GetWidget();
        SendMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(w, QEvent::MouseMove, start + CPoint(0, 8), Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(w, QEvent::MouseMove, end, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(w, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton, mods);
        Pump();
    }
    // The compose form opened from the box by the frame's command, with a number and the text
    // typed; null when no form came.
    CEditSmsForm* WriteFrom(_CSmsBox* box, const char* text) {
        // Selecting the box first makes it the box the frame's write command starts from.
        tree->GetTreeCtrl().SelectItem((HTREEITEM)box->GetTreeItem());
        Pump();
        CMainFrame* frame = app->GetMainFrame();
        // Sent to the main frame rather than the tree, as the menu and tool bar command would be.
        frame->SendMessage(WM_COMMAND, CSendersView::ID_WRITE_SMS);
        Pump();
        // No form means the command did not open the compose view. The helper then types nothing
        // and returns null.
        auto* form = dynamic_cast<CEditSmsForm*>(frame->GetRightPane()->GetCurrentWnd());
        if (form == nullptr)
            return nullptr;
        // A fixed number typed into the single-recipient field, and the text typed into the
        // message field, key by key, as a user would type them.
        QTest::keyClicks(form->GetDlgItem(CEditSmsForm::IDC_SINGLE)->GetWidget(), "13900139000");
        QTest::keyClicks(form->GetDlgItem(CEditSmsForm::IDC_TEXT)->GetWidget(), text);
        return form;
    }
    // A book whose group 家人 holds 王芳, opened in the running program with the group expanded
    // in the address-book tree; null when any step failed.
    _CPerson* OpenFamilyBook() {
        // Writes a book file with one group holding one contact, then opens it through the
        // extension handler. Null when the open fails.
        if (app->GetMainFrame()->OpenFileByExtension(WriteBook("book.sms", "我的通讯录", "王芳")) ==
            nullptr)
            return nullptr;
        // module is the base's address-book module, and its tree holds the opened book as file 0.
        CLeftView* contacts = module.GetTree();
        auto* bookDoc = static_cast<CSmsDoc*>(contacts->GetFileAt(0)->pDoc);
        auto* family =
            dynamic_cast<_CGroup*>(bookDoc->GetRootGroup().FindByName("家人", TRUE, FALSE, TRUE));
        if (family == nullptr)
            return nullptr;
        // Both the file item and the group are expanded, so the contact has a tree item that tests
        // can select and click.
        contacts->GetTreeCtrl().Expand(contacts->GetFileAt(0)->hItem, TVE_EXPAND);
        contacts->GetTreeCtrl().Expand((HTREEITEM)family->GetTreeItem(), TVE_EXPAND);
        // The contact, or null when it is not found in the group.
        return dynamic_cast<_CPerson*>(family->FindByName("王芳", FALSE, TRUE, TRUE));
    }
    // Matches a part of any message text logged since the log was last cleared. Tests clear it
    // before the step they check.
    bool Shown(const char* text) const {
        for (const auto& c : shown)
            if (c.text.Find(text) >= 0)
                return true;
        return false;
    }
};

// A new account is expected to be on disk at once, named after its file name without the
// extension, and given the four standard boxes. As the only file it becomes active, listens, and
// is the selected item.
TEST_F(SendersProgramTest, ANewAccountIsSavedAtOnceNamedAfterItsFileAndBecomesActive) {
    CSenderTreeDoc* doc = NewAccount("张三.sdr");
    ASSERT_NE(doc, nullptr);
    CFileStatus status;
    EXPECT_TRUE(CFile::GetStatus(Path("张三.sdr"), status)) << "made on disk at once";
    EXPECT_EQ(doc->GetSender().GetName(), "张三");
    EXPECT_EQ(4, doc->GetRootBox().GetSubBoxCount()) << "the standard boxes";
    // Because it is the only file, nothing else could be active.
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &doc->GetSender()) << "the only file";
    EXPECT_TRUE(doc->IsListening());
    // The new account's item is expected to be selected in the tree, so the title can name it.
    EXPECT_EQ(tree->GetItemKind(tree->GetCurrentItem()), CSendersView::KindAccount);
    // The title names the folder and the account.
    CString title;
    app->GetMainFrame()->GetWindowText(title);
    EXPECT_NE(title.Find(" - 短信管理 - 张三"), -1) << title.GetString();
}

// A new account's file joins the recent sender files once it is saved under its path, and is
// still offered after a restart.
TEST_F(SendersProgramTest, ANewAccountsFileJoinsTheRecentFiles) {
    // An older account is opened first, so the new one can be checked as the most recent entry
    // ahead of it.
    WriteAccount("旧.sdr", "旧");
    ASSERT_NE(tree->OpenSenderFile(Path("旧.sdr"), FALSE), nullptr);
    ASSERT_NE(NewAccount("新帐户.sdr"), nullptr);
    // The program's list of recent sender files. Index 0 is the latest.
    CRecentFileList* recent = app->m_pRecentSenderList;
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ((*recent)[0], Path("新帐户.sdr"));
    EXPECT_EQ((*recent)[1], Path("旧.sdr"));
    // The exit's questions are answered "no", so nothing is saved and only the recent list has to
    // be carried across.
    answers.assign(8, IDNO);
    ASSERT_TRUE(Exit(*app));
    app.reset();
    // A second program started in the same profile. The tree pointer of the first one is no longer
    // valid.
    app = Start();
    ASSERT_NE(app, nullptr);
    tree = smsModule.GetSendersTree();
    EXPECT_EQ((*app->m_pRecentSenderList)[0], Path("新帐户.sdr")) << "kept across starts";
}

// A new user's first file dialog opens in the home folder, later ones where the last sender
// file was made, opened or saved.
TEST_F(SendersProgramTest, FileDialogsOpenAtHomeFirstThenWhereTheLastSenderFileWas) {
    // A temporary folder set as HOME, so the first file dialog starts in a home folder the test
    // knows.
    test_folders::TempDir home;
    test_folders::ScopedEnv homeEnv{"HOME", home.str().c_str()};
    std::vector<CString> folders;
    // Installs a hook that records each file dialog's starting folder and answers with answer. A
    // null answer cancels. Dialogs that are not file dialogs are cancelled unrecorded.
    auto watch = [&](const char* answer) {
        onDialog = [&folders, answer](CDialog& d) {
            auto* f = dynamic_cast<CFileDialog*>(&d);
            if (f == nullptr) {
                d.EndDialog(IDCANCEL);
                return;
            }
            // A dialog given no starting folder is recorded as an empty string, so the size of the
            // list still counts every dialog.
            folders.push_back(f->m_ofn.lpstrInitialDir != nullptr ? f->m_ofn.lpstrInitialDir : "");
            if (answer == nullptr) {
                f->EndDialog(IDCANCEL);
                return;
            }
            CStringArray a;
            a.Add(answer);
            f->Answer(a);
            f->EndDialog(IDOK);
        };
    };
    // A private sub-folder made first, so the new account is saved somewhere other than home and
    // the next dialog's starting folder can be told apart.
    const CString accounts = Path("帐户");
    ASSERT_TRUE(CreatePrivateFolders(OsPathFromProgramPath(accounts)));
    const CString made = accounts + "/一.sdr";
    watch(made.GetString());
    tree->SendMessage(WM_COMMAND, CSendersView::ID_ACCOUNT_NEW);
    ASSERT_EQ(tree->GetFileCount(), 1);
    const CString others = Path("别处");
    ASSERT_TRUE(CreatePrivateFolders(OsPathFromProgramPath(others)));
    const CString opened = WriteAccount("别处/二.sdr", "二");
    watch(opened.GetString());
    // The open command is sent straight to the tree, as the tool bar button would send it.
    tree->SendMessage(WM_COMMAND, 0xE101); // the tool bar's 打开
    ASSERT_EQ(tree->GetFileCount(), 2);
    // The third dialog is only looked at and then cancelled. Its starting folder is all this test
    // checks.
    watch(nullptr);
    tree->SendMessage(WM_COMMAND, CSendersView::ID_ACCOUNT_NEW);
    onDialog = nullptr;
    // Three dialogs are expected: the new account, the open, and the cancelled new account.
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0], ProgramPathFromOsPath(home.str())) << "nothing opened yet";
    EXPECT_EQ(folders[1], accounts) << "where the new account was made";
    EXPECT_EQ(folders[2], others) << "where the last file was opened";
}

// The first account made becomes active and a second one does not take over. Activating the second
// moves the listener to it. Cancelling leaves no account active. Closing the active file makes the
// remaining one active and listening again.
TEST_F(SendersProgramTest, TheListenerMovesWithTheActiveAccountAndClosingItMakesTheNextActive) {
    CSenderTreeDoc* first = NewAccount("甲.sdr");
    CSenderTreeDoc* second = NewAccount("乙.sdr");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &first->GetSender()) << "the first stays";
    EXPECT_FALSE(second->IsListening());

    // The second file's item is selected, because the active commands act on the selected account.
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(1)->hItem);
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SET_ACTIVE);
    // Checked after activation. The first account must no longer listen once the second one does.
    EXPECT_FALSE(first->IsListening()) << "the old listener stops before the new one starts";
    EXPECT_TRUE(second->IsListening());
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &second->GetSender());

    // The second account is still selected, so cancelling applies to it and leaves no active
    // account.
    tree->SendMessage(WM_COMMAND, CSendersView::ID_CANCEL_ACTIVE);
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), nullptr);
    EXPECT_FALSE(second->IsListening());

    // The second account is activated again and its file is closed while it is still selected, so
    // the remaining first account must take over.
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SET_ACTIVE);
    tree->SendMessage(WM_COMMAND, CGroupTreeView::ID_FILE_CLOSE);
    ASSERT_EQ(1, tree->GetFileCount());
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &first->GetSender());
    EXPECT_TRUE(first->IsListening());
}

// An account whose listen port is already in use should report the failure, not listen, and still
// become active.
TEST_F(SendersProgramTest, APortTakenByAnotherProgramIsReportedAndTheAccountStaysActive) {
    // A TCP socket bound to port 0 on every interface, so the system picks a free port.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(0, ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a));
    // getsockname then returns the port the system picked, in network byte order.
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    // Listening makes the port count as in use when the account tries to bind it.
    ASSERT_EQ(0, ::listen(fd, 1));
    // ntohs turns the picked port into host order before it becomes the port accounts listen on.
    // TearDown restores the old setting.
    CSendersView::SetListenPort(ntohs(a.sin_port));

    // The socket is closed only after the new account has tried to listen, so the port was in use
    // throughout that attempt.
    CSenderTreeDoc* doc = NewAccount("丙.sdr");
    ::close(fd);
    // Checked after close, so the socket is released even when the account was not made.
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(Shown("发信人侦听失败!"));
    EXPECT_FALSE(doc->IsListening());
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &doc->GetSender());
}

// Making a new account over an existing file must ask first, and "no" must leave the file byte for
// byte as it was. A path that is already open must be refused without any change.
TEST_F(SendersProgramTest, ANewAccountAsksBeforeReplacingAFileAndRefusesAnOpenOne) {
    CString other = WriteAccount("李四.sdr", "李四", 2);
    std::ifstream in(OsPathFromProgramPath(other), std::ios::binary);
    ASSERT_TRUE(in.good());
    // The whole file is read into a string through stream iterators, so its bytes can be compared
    // after the refused attempt.
    std::string before((std::istreambuf_iterator<char>(in)), {});
    in.close();

    // Only one answer is queued: "no" to the replace question.
    answers = {IDNO};
    EXPECT_EQ(NewAccount("李四.sdr"), nullptr);
    EXPECT_TRUE(Shown("要替换它吗"));
    std::ifstream again(OsPathFromProgramPath(other), std::ios::binary);
    std::string after((std::istreambuf_iterator<char>(again)), {});
    // Checks that the file had content, so the equality below means something.
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(before, after) << "the other account's file is untouched";

    // Opens the file itself, so the next attempt meets a path that is already open rather than
    // only an existing file.
    ASSERT_NE(app->GetMainFrame()->OpenFileByExtension(other), nullptr);
    shown.clear();
    EXPECT_EQ(NewAccount("李四.sdr"), nullptr);
    EXPECT_TRUE(Shown("已经被打开"));
    EXPECT_EQ(1, tree->GetFileCount());
    // The opened account still holds the two messages written into its inbox, counted here with -1
    // across all boxes.
    EXPECT_EQ(2, Doc(0)->GetRootBox().CountSmsByState(-1, TRUE));
}

// Other spellings of an open file's path, one through a sub-folder and "..", one through ".",
// should be reported as already open and not opened a second time.
TEST_F(SendersProgramTest, AFileNamedAnotherWayIsTheSameOpenFile) {
    CString path = WriteAccount("王五.sdr", "王五");
    // The sub-folder is made before it is used, because on POSIX a path through "sub/.." resolves
    // only when "sub" exists.
    ASSERT_NE(app->GetMainFrame()->OpenFileByExtension(path), nullptr);
    ::mkdir((dir.str() + "/sub").c_str(), 0700);
    // Each spelling is checked on its own, with the message log cleared first.
    for (CString other : {Path("sub/../王五.sdr"), Path("./王五.sdr")}) {
        shown.clear();
        EXPECT_EQ(app->GetMainFrame()->OpenFileByExtension(other), nullptr) << other.GetString();
        EXPECT_TRUE(Shown("已经被打开"));
        EXPECT_EQ(1, tree->GetFileCount());
    }
}

// Three paths are chosen in one open dialog while one of them is already open. The other two open,
// the open one is reported, and the module lists three sender files.
TEST_F(SendersProgramTest, ThreeFilesOpenAtOnceAndOneAlreadyOpenIsReported) {
    CString a = WriteAccount("a.sdr", "帐户A"), b = WriteAccount("b.sdr", "帐户B"),
            c = WriteAccount("c.sdr", "帐户C", 3);
    ASSERT_NE(app->GetMainFrame()->OpenFileByExtension(b), nullptr);
    // The dialog hook returns all three paths as the user's choice.
    onDialog = [&](CDialog& d) {
        auto* f = dynamic_cast<CFileDialog*>(&d);
        ASSERT_NE(f, nullptr);
        CStringArray paths;
        paths.Add(a);
        paths.Add(b);
        paths.Add(c);
        f->Answer(paths);
        f->EndDialog(IDOK);
    };
    shown.clear();
    // Sent to the tree, so the tree's own open command shows the dialog.
    tree->SendMessage(WM_COMMAND, CGroupTreeView::ID_FILE_OPEN);
    onDialog = nullptr;
    ASSERT_EQ(3, tree->GetFileCount());
    EXPECT_TRUE(Shown("已经被打开"));
    // b was opened first and a second, so c, with its three unread messages, is file 2.
    EXPECT_EQ(Doc(2)->GetSender().GetName(), "帐户C");
    EXPECT_EQ(3, Doc(2)->GetRootBox().CountSmsByState(_CSms::STATE_UNREAD, TRUE));
    // The module's list of open files with that extension matches the tree's three files.
    std::vector<CString> open = smsModule.GetOpenFiles(".sdr");
    EXPECT_EQ(3u, open.size());
}

// A file that is not a valid account should fail to open, leave the tree without a new root, and
// show the open-failure message.
TEST_F(SendersProgramTest, ADamagedFileFailsToOpenAndAddsNoRoot) {
    CString path = Path("坏.sdr");
    {
        std::ofstream out(OsPathFromProgramPath(path), std::ios::binary);
        // The byte count is given explicitly, so the embedded zero bytes are written too. Built
        // from a plain char pointer, the string would stop at the first zero byte.
        out << std::string("\x3c\x00\x01\x00garbage that is not an account", 34);
    }
    EXPECT_EQ(app->GetMainFrame()->OpenFileByExtension(path), nullptr);
    EXPECT_EQ(0, tree->GetFileCount());
    // Shows the first logged message, if any, when the expected one is missing.
    EXPECT_TRUE(Shown("打开文档失败")) << (shown.empty() ? "nothing shown" : shown[0].text.GetString());
}

// Settings, a user box under the outbox and its pending message are saved, closed and reopened
// from disk, and come back intact. The reopened account becomes active again.
TEST_F(SendersProgramTest, SavedBoxesMessagesAndSettingsComeBackWhenReopened) {
    CSenderTreeDoc* doc = NewAccount("往返.sdr");
    ASSERT_NE(doc, nullptr);
    doc->GetSender().GetMobileInfo().m_strMobileNumber = "13800138000";
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    // A user box the standard set does not have, so the saved file has to carry the sub-box
    // structure too.
    _CSmsBox* mine = outbox->AddSubBox("我的", CMsgBoxBase::BOX_USER);
    auto* sms = new _CSms("主题");
    sms->m_strContent = "明天见";
    sms->SetState(_CSms::STATE_PENDING);
    mine->AddSms(sms);
    doc->SetModifiedFlag(TRUE);
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    // Saving goes through the tree's command with the account item selected, as the menu would do
    // it.
    tree->SendMessage(WM_COMMAND, CGroupTreeView::ID_FILE_SAVE);
    EXPECT_FALSE(doc->IsModified());
    // After the only file is closed no account can be active.
    tree->SendMessage(WM_COMMAND, CGroupTreeView::ID_FILE_CLOSE);
    ASSERT_EQ(0, tree->GetFileCount());
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), nullptr);

    ASSERT_NE(app->GetMainFrame()->OpenFileByExtension(Path("往返.sdr")), nullptr);
    CSenderTreeDoc* back = Doc(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetSender().GetMobileInfo().m_strMobileNumber, "13800138000");
    auto* outbox2 = static_cast<_CSmsBox*>(back->GetRootBox().FindSubBoxByType(1));
    ASSERT_NE(outbox2, nullptr);
    ASSERT_EQ(1, outbox2->GetSubBoxCount());
    EXPECT_EQ(1, outbox2->CountSmsByState(_CSms::STATE_PENDING, TRUE));
    // Being the only file again, the reopened account is expected to become active once more.
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &back->GetSender());
}

// A message to a contact written from the address book and kept in the active account's outbox
// (where a new program keeps it) belongs to the account's file: the program asks to save it on
// the way out, and the file opened again holds it.
TEST_F(SendersProgramTest, AMessageToAContactKeptInTheSendersOutboxIsSavedWithTheAccount) {
    // A message written to a contact from the address book and kept in the active account's box
    // changes the account's file, not the book. Saved on exit, it comes back from disk.
    CSenderTreeDoc* doc = NewAccount("发信.sdr");
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->IsModified());
    ASSERT_EQ(app->GetCommHost().GetActiveSender(), &doc->GetSender());
    _CPerson* person = OpenFamilyBook();
    ASSERT_NE(person, nullptr);
    CLeftView* contacts = module.GetTree();
    auto* bookDoc = static_cast<CSmsDoc*>(contacts->GetFileAt(0)->pDoc);
    // A mobile number is added to the contact, so the message has a number to be addressed to.
    person->GetInfo().m_personal.mobiles.AddTail(CXString(CString("13912345678")));
    contacts->SetMode(CLeftView::ModeMessages);
    contacts->GetTreeCtrl().SelectItem((HTREEITEM)person->GetTreeItem());
    Pump();

    // The static place setting is chosen before the dialog opens, so the dialog starts with the
    // account's box as its storage place.
    CDlgEditSms::SavePlace() = CDlgEditSms::PlaceSender;
    bool bSenderPlace = false;
    // Answers the message dialog as the user would: it records which place is checked, types the
    // text and clicks the pending button.
    onDialog = [&](CDialog& d) {
        bSenderPlace = d.IsDlgButtonChecked(CDlgEditSms::IDC_PLACE_SENDER) != 0;
        CWnd* edit = d.GetDlgItem(CDlgEditSms::IDC_TEXT);
        edit->SetFocus();
        QTest::keyClicks(edit->GetWidget(), "see you");
        // The click is sent as the button's BN_CLICKED notification. The hook does not end the
        // dialog itself.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgEditSms::IDC_PENDING, BN_CLICKED));
    };
    // The address book's send command, sent through the main frame.
    app->GetMainFrame()->SendMessage(WM_COMMAND, CLeftView::ID_SEND_SMS);
    onDialog = nullptr;
    EXPECT_TRUE(bSenderPlace) << "the account's box is offered first";
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    ASSERT_EQ(1, outbox->CountSmsByState(_CSms::STATE_PENDING, TRUE));
    // The contact holds no message, so the message went to the account's box only.
    EXPECT_EQ(0, person->CountSmsByState(-1));
    // The account's document is marked modified and the book's is not, so only the account's file
    // is offered for saving.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(bookDoc->IsModified());

    // Every question the exit asks, up to four, is answered "yes", so the modified account is
    // saved.
    answers.assign(4, IDYES);
    shown.clear();
    ASSERT_TRUE(Exit(*app));
    app.reset();
    // The save question names the account by its file name without the extension.
    EXPECT_TRUE(Shown("是否保存对 发信 的更改?"));

    // A fresh program. The file is opened explicitly, because the account was not set to load at
    // start.
    app = Start();
    ASSERT_NE(app, nullptr);
    tree = smsModule.GetSendersTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(app->GetMainFrame()->OpenFileByExtension(Path("发信.sdr")), nullptr);
    CSenderTreeDoc* back = Doc(0);
    ASSERT_NE(back, nullptr);
    auto* outbox2 = static_cast<_CSmsBox*>(back->GetRootBox().FindSubBoxByType(1));
    ASSERT_NE(outbox2, nullptr);
    ASSERT_EQ(1, outbox2->GetSmsCount());
    POSITION pos = outbox2->GetFirstSmsPosition();
    const _CSms* kept = outbox2->GetNextSms(pos);
    EXPECT_EQ(kept->m_strContent, "see you");
    EXPECT_EQ(kept->GetState(), _CSms::STATE_PENDING);
    EXPECT_EQ(kept->m_recipient.GetCode(), "13912345678");
}

// Pending messages in the outbox and in a user box below it go through the gateway. None stays
// pending, and both are filed as sent.
TEST_F(SendersProgramTest, PendingMessagesOfTheOutboxGoThroughTheGatewayAndAreFiledAsSent) {
    ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    CSenderTreeDoc* doc = NewAccount("发送.sdr");
    ASSERT_NE(doc, nullptr);
    doc->GetSender().GetRecord().m_remote.m_strUserId = "13800138000";
    doc->GetSender().GetRecord().m_remote.m_strPassword = "pw";
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    _CSmsBox* sub = outbox->AddSubBox("我的", CMsgBoxBase::BOX_USER);
    // The first message goes into the outbox itself and the second into its user box, so a send
    // over the whole outbox is checked.
    for (const char* text : {"first", "second"}) {
        auto* sms = new _CSms("主题");
        sms->m_strContent = text;
        sms->m_recipient = CNameCodeString("13912345678");
        sms->SetState(_CSms::STATE_PENDING);
        (text[0] == 'f' ? outbox : sub)->AddSms(sms);
    }
    // The account item is selected, because send-pending acts on the selected account.
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SEND_PENDING);
    // The send runs while events are processed. The test waits up to 5 seconds until the server
    // has had at least two requests.
    ASSERT_TRUE(WaitFor([&] { return server.Requests().size() >= 2; }, 5000));
    // TRUE also counts the user box below the outbox, so none of its messages may still be
    // pending.
    EXPECT_EQ(0, outbox->CountSmsByState(_CSms::STATE_PENDING, TRUE));
    auto* sent = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(2));
    EXPECT_EQ(2, sent->CountSmsByState(_CSms::STATE_SENT, TRUE));
    EXPECT_TRUE(doc->IsModified());
}

// "发送待发短信" leaves the outbox's own boxes alone when the account asks for that, and an
// account that asks to receive after sending runs the receive window once the run has ended.
TEST_F(SendersProgramTest, SendingPendingMessagesFollowsTheAccountsSendOptions) {
    // ECardService answers the gateway pages on the same server and keeps a queue of messages per
    // user, which is how messages sent to an account's own number can come back to it.
    test_net::ECardService service;
    service.Attach(server);
    ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    // One row per setting of the two options: how many of the two messages are filed as sent, and
    // how many come back into the inbox. With the outbox-only option only one of them is sent.
    struct Row {
        int options;
        int sent;           // of the message in the outbox and the one in its own box
        int received;       // back from the gateway, sent to the account's own number
    };
    // Without options both are sent and nothing is received. Outbox-only sends 1.
    // Receive-after-send sends 2 and receives both. With both options 1 is sent and 1 is received.
    const Row rows[] = {
        {0, 2, 0},
        {SSenderSendScheme::OPTION_OUTBOX_ONLY, 1, 0},
        {SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND, 2, 2},
        {SSenderSendScheme::OPTION_OUTBOX_ONLY | SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND, 1,
         1},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.options);
        // Each row has its own account number, with the row index as the last digit, and its own
        // file, so messages that come back belong to this row's account alone.
        const std::string number = "1380013800" + std::to_string(n);
        const std::string file = "发送" + std::to_string(n++) + ".sdr";
        CSenderTreeDoc* doc = NewAccount(file.c_str());
        ASSERT_NE(doc, nullptr);
        doc->GetSender().GetRecord().m_remote.m_strUserId = number.c_str();
        // The options go straight into the account's send settings, with no form involved.
        doc->GetSender().GetRecord().m_send.m_nOptions = row.options;
        auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
        _CSmsBox* sub = outbox->AddSubBox("我的", CMsgBoxBase::BOX_USER);
        for (_CSmsBox* box : {outbox, sub}) {
            auto* sms = new _CSms("主题");
            sms->m_strContent = box == outbox ? "outbox" : "sub-box";
            sms->m_recipient = CNameCodeString(number.c_str());
            sms->SetState(_CSms::STATE_PENDING);
            box->AddSms(sms);
        }
        // The receive window is the only dialog expected. It counts how often it came and what
        // status it showed.
        int dialogs = 0;
        CString receivedFor;
        // Waits up to 8 seconds for the window to finish receiving, records its status line, and
        // confirms it with a real click on OK.
        onDialog = [&](CDialog& d) {
            ++dialogs;
            auto* receive = dynamic_cast<CDlgReceiveSms*>(&d);
            ASSERT_NE(receive, nullptr);
            // The window receives while events are processed. A fixed delay could read the status
            // before the receipt arrived.
            ASSERT_TRUE(WaitFor([&] { return receive->HasReceived(); }, 8000));
            receivedFor = receive->GetStatusText();
            QTest::mouseClick(d.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
        };
        // The latest file is this row's account, selected so send-pending acts on it.
        tree->GetTreeCtrl().SelectItem(tree->GetFileAt(tree->GetFileCount() - 1)->hItem);
        tree->SendMessage(WM_COMMAND, CSendersView::ID_SEND_PENDING);
        onDialog = nullptr;
        auto* sent = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(2));
        EXPECT_EQ(row.sent, sent->CountSmsByState(_CSms::STATE_SENT, TRUE));
        // With one message sent, the user box's message stays pending. Counted with FALSE, only
        // that box's own messages count.
        EXPECT_EQ(row.sent == 1 ? 1 : 0, sub->CountSmsByState(_CSms::STATE_PENDING, FALSE))
            << "the sub-box's message waits";
        // The window appears once when receiving is expected, and never otherwise.
        EXPECT_EQ(row.received > 0 ? 1 : 0, dialogs);
        auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
        EXPECT_EQ(row.received, inbox->CountSmsByState(_CSms::STATE_UNREAD, TRUE));
        if (row.received > 0) {
            // The status text names the account it received for.
            EXPECT_NE(receivedFor.Find(doc->GetSender().GetName()), -1) << receivedFor.GetString();
        }
    }
}

// F4 in the tree receives once. The message it brings raises the new-message notice while the
// receive window is still up; the window is confirmed while the notice stays, and the notice then
// goes (its timers driven here tick by tick, as the clock would drive them): nothing of that
// starts a second receive, before the window is confirmed or after.
TEST_F(SendersProgramTest, F4ReceivesOnceWhateverTheNewMessageNoticeDoesMeanwhile) {
    // F4 pressed once should bring one receive window and one request to the gateway's incoming
    // page, however the new-message notice's timers run while the window is up and after it.
    test_net::ECardService service;
    service.Attach(server);
    ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    // The folder is shown, so the notice and the tree are in front as they would be for a user.
    OpenSmsFolder();
    CSenderTreeDoc* doc = NewAccount("收信.sdr");
    ASSERT_NE(doc, nullptr);
    doc->GetSender().GetRecord().m_remote.m_strUserId = "13800138000";
    {
        // The service reads its queue from its own thread, so the message for the account's user
        // is queued under the service's lock.
        std::lock_guard<std::mutex> hold(service.lock);
        service.gatewayQueue["13800138000"].push_back({"13900139000", "see you"});
    }
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    // The inbox is selected and the tree has the focus, so F4 reaches the tree.
    tree->GetTreeCtrl().SelectItem((HTREEITEM)inbox->GetTreeItem());
    tree->SetFocus();
    Pump();

    // The notice's timers, the lowest running one first, until it holds (or has gone).
    CMainFrame* frame = app->GetMainFrame();
    // Drives the notice by hand until it holds or has gone, at most 10000 steps.
    auto tickNotice = [&](bool untilHolding) {
        // Each pass either fires one timer or lets a closing notice go. The loop stops when the
        // frame no longer has a notice.
        for (int tick = 0; tick < 10000 && frame->GetPromptWnd() != nullptr; ++tick) {
            // running is a bit mask of the timers in use. running & (0u - running) keeps only the
            // lowest set bit, so for 0b0110 the timer sent is 0b0010, the lowest running one.
            const UINT running = frame->GetPromptWnd()->GetRunningTimers();
            // When only the hold timer is left, the notice is holding, which is where the receive
            // window is confirmed.
            if (untilHolding && running == CPromptInfoWnd::TIMER_HOLD)
                return;
            // With no timer left the notice is closing. Processing events lets it go.
            if (running == 0)
                Pump(); // closing
            else
                frame->GetPromptWnd()->SendMessage(WM_TIMER, running & (0u - running));
        }
    };
    // One entry per receive window, so a second receive would show as a second entry.
    std::vector<CString> receives;
    bool holding = false;
    // Any dialog other than the receive window is a failure. For the window it waits for the
    // receipt, drives the notice until it holds, records whether the notice is still there, and
    // clicks OK.
    onDialog = [&](CDialog& d) {
        auto* receive = dynamic_cast<CDlgReceiveSms*>(&d);
        if (receive == nullptr) {
            ADD_FAILURE() << "a dialog other than the receive window";
            d.EndDialog(IDCANCEL);
            return;
        }
        // Waits up to 8 seconds for the receipt before the notice is driven.
        ASSERT_TRUE(WaitFor([&] { return receive->HasReceived(); }, 8000));
        receives.push_back(receive->GetStatusText());
        // The notice is brought to its hold while the window is still open, the case where a
        // second receive must not start.
        tickNotice(true);
        // True only if the notice survived until the window was confirmed, which the test then
        // requires.
        holding = frame->GetPromptWnd() != nullptr;
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
    };
    // A real key press on the tree's widget, as a user would press F4.
    QTest::keyClick(tree->GetTreeCtrl().GetWidget(), Qt::Key_F4);
    Pump();
    EXPECT_TRUE(holding) << "the notice stayed while the window was confirmed";
    // After the window has closed, the notice is driven until it goes, to check that its end
    // starts no further receive.
    tickNotice(false);
    EXPECT_EQ(frame->GetPromptWnd(), nullptr) << "the notice has gone";
    Pump();
    onDialog = nullptr;

    // One window, so F4 led to one receive in all.
    ASSERT_EQ(receives.size(), 1u);
    EXPECT_EQ(receives[0].Find("成功收取新短信1条"), 0) << receives[0].GetString();
    EXPECT_EQ(1, inbox->CountSmsByState(_CSms::STATE_UNREAD, TRUE));
    // Counts the requests whose page ends with the incoming page's path. The length check comes
    // first, so compare never starts before the beginning of a shorter page.
    int asked = 0;
    const std::string page = "sms/incoming.asp";
    for (const auto& r : server.Requests())
        asked += r.page.size() >= page.size() &&
                 r.page.compare(r.page.size() - page.size(), page.size(), page) == 0;
    EXPECT_EQ(asked, 1) << "the gateway was asked once";
}

// A message one account sends to the other account's gateway user arrives in the receiving
// account's inbox once, as an unread message.
TEST_F(SendersProgramTest, AMessageSentByOneAccountArrivesInTheInboxOfTheNumbersAccount) {
    test_net::ECardService service;
    service.Attach(server);
    ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    CSenderTreeDoc* from = NewAccount("小王.sdr");
    CSenderTreeDoc* to = NewAccount("小李.sdr");
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    // Each account gets its own gateway user, and the message goes to the second account's user.
    from->GetSender().GetRecord().m_remote.m_strUserId = "13800138000";
    to->GetSender().GetRecord().m_remote.m_strUserId = "13900139000";
    auto* outbox = static_cast<_CSmsBox*>(from->GetRootBox().FindSubBoxByType(1));
    auto* sms = new _CSms("主题");
    sms->m_strContent = "see you";
    sms->m_recipient = CNameCodeString("13900139000");
    sms->SetState(_CSms::STATE_PENDING);
    outbox->AddSms(sms);
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SEND_PENDING);

    int received = 0;
    // Fetching is asked for directly. The return value 0 is the expected result, and received is
    // set to the number of messages filed.
    EXPECT_EQ(0, app->GetCommDevice().FetchIncomingSms(to->GetSender(), received));
    EXPECT_EQ(1, received);
    auto* inbox = static_cast<_CSmsBox*>(to->GetRootBox().FindSubBoxByType(0));
    ASSERT_EQ(1, inbox->CountSmsByState(_CSms::STATE_UNREAD, TRUE)) << "filed for its account";
    POSITION pos = inbox->GetFirstSmsPosition();
    EXPECT_EQ(inbox->GetNextSms(pos)->m_strContent, "see you");
    EXPECT_TRUE(to->IsModified());
    // A second fetch finds nothing, so the gateway handed the message over only once.
    EXPECT_EQ(0, app->GetCommDevice().FetchIncomingSms(to->GetSender(), received));
    EXPECT_EQ(0, received) << "handed over once";
    app->GetMainFrame()->GetOutbar()->SelectFolder(FolderSms, TRUE);
    tree->GetTreeCtrl().SelectItem((HTREEITEM)inbox->GetTreeItem());
    Pump();
    app->GetMainFrame()->SaveScreenshot(ScreenPath("sms-senders-after-receiving").c_str());
}

// A message delivered to the active account is filed unread in its inbox and marks the file
// modified. Once the account is saved, the program's store of arrived messages holds nothing any
// more.
TEST_F(SendersProgramTest, ArrivedMessagesAreFiledInTheActiveInboxAndLeaveTheStoreOnSave) {
    CSenderTreeDoc* doc = NewAccount("收信.sdr");
    ASSERT_NE(doc, nullptr);
    auto* sms = new _CSms("主题");
    sms->m_strContent = "你好";
    // A nonzero result means the delivery was taken.
    LRESULT r = app->GetCommDevice().DeliverIncomingSms(sms, &doc->GetSender());
    EXPECT_NE(0, r);
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    EXPECT_EQ(1, inbox->CountSmsByState(_CSms::STATE_UNREAD, TRUE));
    EXPECT_TRUE(doc->IsModified());
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    tree->SendMessage(WM_COMMAND, CGroupTreeView::ID_FILE_SAVE);
    // Loading the store after the save returns 0 messages.
    EXPECT_EQ(0, app->GetCommDevice().LoadIncomingSms()) << "the store let go of it";
}

// New boxes are named by the rules and made in a label edit. Standard boxes cannot be deleted. A
// user box with messages asks first, and once it is deleted the pane moves to its parent before
// the box goes.
TEST_F(SendersProgramTest, BoxesAreMadeAndDeletedAfterTheRulesAndLeaveThePaneFirst) {
    CSenderTreeDoc* doc = NewAccount("信箱.sdr");
    ASSERT_NE(doc, nullptr);
    CTreeCtrl& t = tree->GetTreeCtrl();
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    HTREEITEM hInbox = (HTREEITEM)inbox->GetTreeItem();
    // On the account item the default name is the generic new-box name, while under the inbox it
    // is "新" followed by the inbox's type name.
    EXPECT_EQ(tree->NewBoxName(tree->GetFileAt(0)->hItem), "新信箱");
    EXPECT_EQ(tree->NewBoxName(hInbox), "新" + CMsgBoxBase::GetTypeName(0));

    // A new box under the inbox, named in its label edit.
    t.SelectItem(hInbox);
    // The command opens a label edit on a new item under the selected inbox.
    tree->SendMessage(WM_COMMAND, CSendersView::ID_BOX_NEW);
    CEdit* edit = t.GetEditControl();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("work");
    QTest::keyClick(edit->GetWidget(), Qt::Key_Return);
    Pump();
    // Null unless the inbox has exactly one sub-box, so a second box made by mistake fails the
    // test.
    _CSmsBox* made = inbox->GetSubBoxCount() == 1 ? inbox->GetSubBoxAt(0) : nullptr;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetName(), "work");
    EXPECT_EQ(made->GetBoxType(), CMsgBoxBase::BOX_USER);
    EXPECT_TRUE(doc->IsModified());
    // Empty, it goes without a question.
    shown.clear();
    // Deleted directly while empty, and no question is expected.
    ASSERT_TRUE(tree->DeleteBox((HTREEITEM)made->GetTreeItem()));
    EXPECT_TRUE(shown.empty());

    // Every standard box stays: the command is off for it, and asked directly the tree says why.
    for (int type = CMsgBoxBase::BOX_INBOX; type <= CMsgBoxBase::BOX_RECYCLE; ++type) {
        // Each standard type in turn, from the inbox to the recycle box, is checked both through
        // the command and through the direct call.
        SCOPED_TRACE(type);
        auto* standard = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(type));
        ASSERT_NE(standard, nullptr);
        HTREEITEM hStandard = (HTREEITEM)standard->GetTreeItem();
        t.SelectItem(hStandard);
        shown.clear();
        // The command is disabled on a standard box, so sending it shows nothing.
        tree->SendMessage(WM_COMMAND, CSendersView::ID_BOX_DELETE);
        EXPECT_TRUE(shown.empty());
        // The direct call refuses, shows exactly one message saying why, and leaves the four
        // standard boxes in place.
        EXPECT_FALSE(tree->DeleteBox(hStandard));
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(shown[0].text, "标准信箱不允许删除！");
        EXPECT_EQ(4, doc->GetRootBox().GetSubBoxCount());
    }

    // A user box with a message in a sub-box, shown in the pane, asks; "no" keeps it.
    _CSmsBox* box = inbox->AddSubBox("朋友", CMsgBoxBase::BOX_USER);
    // A message two levels down, so the question is asked for content in sub-boxes and not only in
    // the box itself.
    _CSmsBox* inner = box->AddSubBox("老同学", CMsgBoxBase::BOX_USER);
    inner->AddSms(new _CSms("主题"));
    // AddSubBox changes only the boxes, so the tree item is made explicitly with the helper's
    // usual insert flags.
    HTREEITEM hBox = tree->GetGroupHelper().InsertGroupItem(hInbox, box, TVI_LAST,
                                                            tree->GetGroupHelper().m_nInsertFlags);
    ASSERT_NE(hBox, nullptr);
    t.Expand(hBox, TVE_EXPAND);
    // The inner box is shown in the pane, so the deletion has to move the pane off a box it
    // removes.
    t.SelectItem((HTREEITEM)inner->GetTreeItem());
    EXPECT_EQ(doc->GetCurrentBoxObject(), inner);
    // "No" keeps the box, and its sub-box, under the inbox.
    answers = {IDNO};
    EXPECT_FALSE(tree->DeleteBox(hBox));
    EXPECT_EQ(1, inbox->GetSubBoxCount());
    answers = {IDYES};
    EXPECT_TRUE(tree->DeleteBox(hBox));
    EXPECT_EQ(0, inbox->GetSubBoxCount());
    // After the deletion the selection, and the box the document shows, move to the parent inbox.
    EXPECT_EQ(t.GetSelectedItem(), hInbox) << "the parent is shown";
    EXPECT_EQ(doc->GetCurrentBoxObject(), inbox);
    EXPECT_TRUE(doc->IsModified());
}

// 删除 from an account's or a box's menu closes the account after a question whose default
// keeps the file on the disk; a modified account is asked to be saved as closing asks.
TEST_F(SendersProgramTest, DeletingAnAccountClosesItAndKeepsItsFileUnlessTheUserSaysOtherwise) {
    // Deleting an account closes it after a question whose default keeps its file. A modified
    // account is asked to be saved as a plain close would ask, and a cancel at either question
    // keeps it open.
    OpenSmsFolder();
    const CString first = WriteAccount("甲.sdr", "甲"), second = WriteAccount("乙.sdr", "乙");
    ASSERT_NE(tree->OpenSenderFile(first, FALSE), nullptr);
    CSenderTreeDoc* doc = tree->OpenSenderFile(second, FALSE);
    ASSERT_NE(doc, nullptr);

    // The account's own menu: "d" picks 删除 (before 打开目录), Return runs it; Enter's answer
    // in the question is 否, which keeps the file.
    shown.clear();
    // "No" in the delete question closes the account and keeps its file on disk.
    answers = {IDNO};
    // "d" moves to the delete entry and Return runs it.
    TypeIntoItemMenu(tree->GetFileAt(0)->hItem, "d\r");
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(shown[0].caption, "删除帐户");
    EXPECT_NE(shown[0].text.Find("甲"), -1) << shown[0].text.GetString();
    // Three buttons, with the second one as the default, as the test's comment says that button
    // keeps the file.
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, (UINT)MB_YESNOCANCEL);
    EXPECT_EQ(shown[0].type & MB_DEFMASK, (UINT)MB_DEFBUTTON2);
    ASSERT_EQ(1, tree->GetFileCount());
    EXPECT_EQ(Doc(0), doc);
    // With the first account closed, the second one is expected to be active.
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &doc->GetSender()) << "the next is active";
    EXPECT_TRUE(OnDisk(first));

    // A box's menu deletes its account too ("d" moves to 删除, as 删除信箱 is off on a standard
    // box, and Return runs it). Modified, the account is asked to be saved; Cancel there keeps it
    // open with its change.
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    // A change the account's file does not have yet, so the close asks to save it.
    outbox->AddSubBox("留存", CMsgBoxBase::BOX_USER);
    doc->SetModifiedFlag(TRUE);
    shown.clear();
    // "No" to deletion, then Cancel to the save question: the account stays open and modified.
    answers = {IDNO, IDCANCEL};
    TypeIntoItemMenu((HTREEITEM)outbox->GetTreeItem(), "d\r");
    ASSERT_EQ(2u, shown.size());
    EXPECT_NE(shown[0].text.Find("尚未保存的更改"), -1) << "what 是 would throw away is said";
    EXPECT_NE(shown[1].text.Find("是否保存对"), -1) << shown[1].text.GetString();
    ASSERT_EQ(1, tree->GetFileCount());
    EXPECT_TRUE(doc->IsModified());

    // Cancel in the question itself asks nothing more.
    shown.clear();
    // Cancel at the delete question ends the command, so exactly one message is shown.
    answers = {IDCANCEL};
    TypeIntoItemMenu(tree->GetFileAt(0)->hItem, "d\r");
    EXPECT_EQ(1u, shown.size());
    ASSERT_EQ(1, tree->GetFileCount());

    // Saved on the way out: the file kept on the disk holds the change.
    answers = {IDNO, IDYES};
    // "No" keeps the file, then "yes" saves it as the account closes.
    TypeIntoItemMenu(tree->GetFileAt(0)->hItem, "d\r");
    EXPECT_EQ(0, tree->GetFileCount());
    ASSERT_TRUE(OnDisk(second));
    CSenderTreeDoc* back = tree->OpenSenderFile(second, FALSE);
    ASSERT_NE(back, nullptr);
    // The reopened file holds the user box that was added under the outbox before closing.
    EXPECT_EQ(1, back->GetRootBox().FindSubBoxByType(1)->GetSubgroupCount());
}

// Answering 是 deletes the account's file from the disk (and from the accounts loaded at start)
// without asking to save it first; a link is never offered for deletion and stays with its file,
// and for it 否 keeps the account open.
// 打开目录 on an account shows its file's folder with the desktop's file manager; with none on
// the desktop it says so, with the folder, as the help links do for the browser.
TEST_F(SendersProgramTest, OpeningTheAccountsFolderWithoutAFileManagerSaysSo) {
    // Opening the account's folder hands the folder's URL to the desktop. When the desktop reports
    // failure, the program says so with the folder's display path.
    OpenSmsFolder();
    ASSERT_NE(tree->OpenSenderFile(WriteAccount("甲.sdr", "甲"), FALSE), nullptr);
    std::vector<std::string> opened;
    bool fileManager = true;
    // The hook records each URL and answers as fileManager says, so both success and failure can
    // be tested without a desktop.
    ShellOpenHook oldOpen = AfxSetShellOpenHook([&](const std::string& url) {
        opened.push_back(url);
        return fileManager;
    });
    shown.clear();
    // The masked state is 0, so the command is enabled for an account.
    EXPECT_EQ(PickFromMenu(tree->GetFileAt(0)->hItem, CGroupTreeView::ID_OPEN_FOLDER) &
                  (MF_GRAYED | MF_DISABLED),
              0u);
    fileManager = false;
    // The second attempt is answered as failed, which should bring the message.
    PickFromMenu(tree->GetFileAt(0)->hItem, CGroupTreeView::ID_OPEN_FOLDER);
    AfxSetShellOpenHook(oldOpen);
    // The expected URL is the temporary folder as a file URL in its fully encoded form, the same
    // for both calls.
    const std::string folder = QUrl::fromLocalFile(QString::fromStdString(dir.str()))
                                   .toString(QUrl::FullyEncoded)
                                   .toStdString();
    EXPECT_EQ((std::vector<std::string>{folder, folder}), opened);
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(shown[0].text,
              "无法打开文件夹 " + DisplayPathFromProgramPath(dir.str().c_str()) + "。");
}

// "Yes" deletes a plain account file from disk and from the accounts loaded at start, without
// asking to save. For a symbolic link only closing is offered, and the link and its target both
// stay.
TEST_F(SendersProgramTest, OnlyAnAccountsPlainFileIsDeletedFromTheDisk) {
    OpenSmsFolder();
    const CString plain = WriteAccount("丙.sdr", "丙");
    // The file is added to the start-up list by hand, so its removal can be checked.
    CStringList& startup = app->m_options.m_sender.m_fileList;
    startup.AddTail(plain);
    CSenderTreeDoc* doc = tree->OpenSenderFile(plain, FALSE);
    ASSERT_NE(doc, nullptr);
    // Marked modified, so the test shows that a file being deleted is not asked to be saved.
    doc->SetModifiedFlag(TRUE);
    shown.clear();
    answers = {IDYES};
    TypeIntoItemMenu(tree->GetFileAt(0)->hItem, "d\r");
    ASSERT_EQ(1u, shown.size()) << "a file that goes is not asked to be saved";
    EXPECT_EQ(0, tree->GetFileCount());
    EXPECT_FALSE(OnDisk(plain));
    EXPECT_EQ(0, (int)startup.GetCount());

    const CString target = WriteAccount("丁-文件.sdr", "丁"), link = Path("丁.sdr");
    // The account opened through a link named like a plain file, pointing at the real file.
    std::filesystem::create_symlink(OsPathFromProgramPath(target), OsPathFromProgramPath(link));
    ASSERT_NE(tree->OpenSenderFile(link, FALSE), nullptr);
    // Only closing is asked about, and 否 says not to: the account stays open.
    shown.clear();
    // "No" at the yes/no question leaves the linked account open.
    answers = {IDNO};
    TypeIntoItemMenu(tree->GetFileAt(0)->hItem, "d\r");
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, (UINT)MB_YESNO);
    ASSERT_EQ(1, tree->GetFileCount()) << "否 left the account open";
    shown.clear();
    answers = {IDYES};
    TypeIntoItemMenu(tree->GetFileAt(0)->hItem, "d\r");
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(shown[0].type & MB_TYPEMASK, (UINT)MB_YESNO) << "only closing is offered";
    EXPECT_NE(shown[0].text.Find("保留在磁盘上"), -1) << shown[0].text.GetString();
    EXPECT_EQ(0, tree->GetFileCount());
    // The link is still a link, and the file it points to is still a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(OsPathFromProgramPath(link)));
    EXPECT_TRUE(IsRegularFile(target));
}

// 帐户属性 from a box's menu goes to the box's account and shows its pages; both account
// commands are on for an account and a box, off for the top item.
TEST_F(SendersProgramTest, AccountPropertiesShowTheAccountsPagesFromABox) {
    // The delete and properties commands are off on the folder's top item and on for an account
    // and for any of its boxes. Properties from a box's menu selects the account and shows its
    // pages.
    OpenSmsFolder();
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("属性.sdr", "属性"), FALSE);
    ASSERT_NE(doc, nullptr);
    HTREEITEM hAccount = tree->GetFileAt(0)->hItem;
    auto* outbox = doc->GetRootBox().FindSubBoxByType(1);
    const HTREEITEM hOutbox = (HTREEITEM)outbox->GetTreeItem();
    // One row per item, with whether both account commands should be enabled for it.
    const struct {
        HTREEITEM item;
        BOOL on;
    } cases[] = {{tree->GetTopItem(), FALSE},
                 {hAccount, TRUE},
                 {(HTREEITEM)doc->GetRootBox().FindSubBoxByType(0)->GetTreeItem(), TRUE},
                 {hOutbox, TRUE}};
    for (const auto& c : cases) {
        tree->GetTreeCtrl().SelectItem(c.item);
        const CString text = tree->GetTreeCtrl().GetItemText(c.item);
        // UpdateOf asks the tree's command update for the selected item, the state a menu or tool
        // bar would show.
        EXPECT_EQ(UpdateOf(tree, CSendersView::ID_ACCOUNT_DELETE).enabled, c.on) << text.GetString();
        EXPECT_EQ(UpdateOf(tree, CSendersView::ID_ACCOUNT_PROPERTIES).enabled, c.on)
            << text.GetString();
    }

    // "p" moves to 帐户属性 in a box's menu while 粘贴 is greyed; Return runs it.
    CRightPaneFrame* pane = app->GetMainFrame()->GetRightPane();
    // In a standard box's menu "p" reaches the properties entry, and Return runs it.
    TypeIntoItemMenu(hOutbox, "p\r");
    EXPECT_EQ(tree->GetTreeCtrl().GetSelectedItem(), hAccount);
    auto* form = dynamic_cast<CSenderForm*>(pane->GetView(1, CRightPaneFrame::KindSenders));
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(pane->GetCurrentWnd(), form);
    EXPECT_EQ(form->GetDocument(), doc);
}

// A password set on an account locks it when its item is collapsed. Selecting it then asks for the
// password: a wrong one keeps it locked and the selection on the top item, the right one opens it.
// An empty password removes the protection.
TEST_F(SendersProgramTest, AProtectedAccountLocksWhenCollapsedAndOpensOnlyWithItsPassword) {
    // The dialogs' control ids for the password and its repeat.
    enum { IDC_PASSWORD_CONFIRM = 1007, IDC_PASSWORD = 1009 };
    CSenderTreeDoc* doc = NewAccount("口令.sdr");
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(FALSE);
    HTREEITEM hAccount = tree->GetFileAt(0)->hItem;
    CTreeCtrl& t = tree->GetTreeCtrl();
    // The user types the password twice in the access password dialog, or once to unlock.
    auto typing = [this](const char* password) {
        // Installs a hook that types the password into any password dialog and clicks OK. Only the
        // modify-password dialog gets the repeat field filled, so the unlock dialog is asked for
        // the password once.
        onDialog = [password](CDialog& d) {
            d.SetDlgItemText(IDC_PASSWORD, password);
            if (d.GetDlgItem(IDC_PASSWORD_CONFIRM) != nullptr &&
                dynamic_cast<CDlgModifyPassword*>(&d) != nullptr)
                d.SetDlgItemText(IDC_PASSWORD_CONFIRM, password);
            d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        };
    };
    t.SelectItem(hAccount);
    typing("mima1");
    // The password command on the selected account opens the modify-password dialog that the hook
    // fills.
    tree->SendMessage(WM_COMMAND, CGroupTreeView::ID_PASSWORD);
    EXPECT_TRUE(doc->GetSender().GetFlags() & CMsgAccountBase::FLAG_PASSWORD);
    EXPECT_TRUE(doc->IsModified());

    // Collapsing the account's item locks it, and the selection moves off the locked account to
    // the top item.
    t.Expand(hAccount, TVE_COLLAPSE);
    EXPECT_TRUE(doc->GetSender().IsLocked());
    EXPECT_EQ(t.GetSelectedItem(), tree->GetTopItem()) << "the top item is shown instead";

    shown.clear();
    typing("wrong");
    // Selecting the locked item asks for the password. A wrong one leaves the selection on the top
    // item.
    t.SelectItem(hAccount);
    EXPECT_TRUE(doc->GetSender().IsLocked());
    EXPECT_EQ(t.GetSelectedItem(), tree->GetTopItem());
    EXPECT_TRUE(Shown("对不起，密码错误，您无权访问！"));

    typing("mima1");
    t.SelectItem(hAccount);
    EXPECT_FALSE(doc->GetSender().IsLocked());
    EXPECT_EQ(t.GetSelectedItem(), hAccount);

    // Clearing the password removes the protection and marks the file modified.
    doc->SetModifiedFlag(FALSE);
    // "Yes" answers the question an empty password raises, with the empty password typed in the
    // dialog.
    answers = {IDYES};
    typing("");
    tree->SendMessage(WM_COMMAND, CGroupTreeView::ID_PASSWORD);
    onDialog = nullptr;
    EXPECT_FALSE(doc->GetSender().GetFlags() & CMsgAccountBase::FLAG_PASSWORD);
    EXPECT_TRUE(doc->IsModified());
    // Without protection, collapsing no longer locks the account.
    t.Expand(hAccount, TVE_COLLAPSE);
    EXPECT_FALSE(doc->GetSender().IsLocked());
}

// Renaming the account's item in its label edit renames the account, marks its file modified, and
// shows the new name and the modified mark in the title.
TEST_F(SendersProgramTest, RenamingAnAccountRenamesItsAccountAndMarksTheFile) {
    CSenderTreeDoc* doc = NewAccount("改名.sdr");
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(FALSE);
    CTreeCtrl& t = tree->GetTreeCtrl();
    t.SelectItem(tree->GetFileAt(0)->hItem);
    tree->SendMessage(WM_COMMAND, CSendersView::ID_ACCOUNT_RENAME);
    CEdit* edit = t.GetEditControl();
    ASSERT_NE(edit, nullptr);
    edit->SetWindowText("工作帐户");
    QTest::keyClick(edit->GetWidget(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(doc->GetSender().GetName(), "工作帐户");
    EXPECT_TRUE(doc->IsModified());
    CString title;
    app->GetMainFrame()->GetWindowText(title);
    EXPECT_NE(title.Find("工作帐户"), -1) << title.GetString();
    EXPECT_NE(title.Find("（已修改）"), -1);
}

// Three accounts open at once. A protected one comes back locked, the first one opened is active,
// and the title names the account and box shown together with the modified mark. Screenshots keep
// the tree with all counts and with pending counts only.
TEST_F(SendersProgramTest, ThreeAccountsShowTheActiveOneTheModifiedMarkTheCountsAndTheLock) {
    CString a = WriteAccount("工作.sdr", "工作", 2), b = WriteAccount("家庭.sdr", "家庭", 1);
    {
        CSenderDoc locked(TRUE);
        locked.GetSender().GetName() = "私人";
        // Only a checksum of the password is stored, and the flag marks the account as protected.
        locked.GetSender().SetPasswordChecksum(CalcStringChecksum("mima1"));
        locked.GetSender().ModifyFlags(0, CMsgAccountBase::FLAG_PASSWORD);
        ASSERT_TRUE(locked.OnSaveDocument(Path("私人.sdr")));
    }
    for (const CString& path : {a, b, Path("私人.sdr")})
        ASSERT_NE(app->GetMainFrame()->OpenFileByExtension(path), nullptr);
    ASSERT_EQ(3, tree->GetFileCount());
    EXPECT_TRUE(Doc(2)->GetSender().IsLocked()) << "a protected account comes back locked";
    EXPECT_EQ(app->GetCommHost().GetActiveSender(), &Doc(0)->GetSender());
    // The second account's box with 2 messages and a sub-box with 3.
    auto* inbox = static_cast<_CSmsBox*>(Doc(1)->GetRootBox().FindSubBoxByType(0));
    // Three messages in a user box below the second account's inbox, which already holds 2, so the
    // counts shown beside the boxes differ.
    _CSmsBox* sub = inbox->AddSubBox("朋友", CMsgBoxBase::BOX_USER);
    for (int i = 0; i < 3; ++i)
        sub->AddSms(new _CSms("主题"));
    // The tree item for the added box is made explicitly, because adding to the boxes does not
    // touch the tree.
    tree->GetGroupHelper().InsertGroupItem((HTREEITEM)inbox->GetTreeItem(), sub, TVI_LAST,
                                           tree->GetGroupHelper().m_nInsertFlags);
    Doc(1)->SetModifiedFlag(TRUE);
    CTreeCtrl& t = tree->GetTreeCtrl();
    t.Expand((HTREEITEM)inbox->GetTreeItem(), TVE_EXPAND);
    t.SelectItem((HTREEITEM)inbox->GetTreeItem());
    Pump();
    CString title;
    app->GetMainFrame()->GetWindowText(title);
    EXPECT_NE(title.Find(" - 短信管理 - 家庭 {收信箱}（已修改）"), -1) << title.GetString();
    app->GetMainFrame()->SaveScreenshot(ScreenPath("sms-senders-tree-all-counts").c_str());
    // The command switches the counts shown beside the boxes. The flag that selects all counts is
    // expected to be off afterwards.
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SHOW_PENDING_COUNTS);
    EXPECT_FALSE(tree->m_bShowAllCounts);
    Pump();
    app->GetMainFrame()->SaveScreenshot(ScreenPath("sms-senders-tree-unread-counts").c_str());
}

// The account's setting pages in the right pane.
class SenderFormTest : public SendersProgramTest {
protected:
    CSenderTreeDoc* doc = nullptr;
    CSenderForm* form = nullptr;
    // Libraries trusted in an earlier test are forgotten before each test and again after it. The
    // top item is selected before the account's item, so selecting the account is a real change
    // that brings its pages up.
    void SetUp() override {
        SendersProgramTest::SetUp();
        CPageSenderSendScheme::ForgetTrustedLibraries();
        doc = NewAccount("设置.sdr");
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(FALSE);
        tree->GetTreeCtrl().SelectItem(tree->GetTopItem());
        tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
        Pump();
        form = dynamic_cast<CSenderForm*>(
            app->GetMainFrame()->GetRightPane()->GetView(1, CRightPaneFrame::KindSenders));
        ASSERT_NE(form, nullptr);
        ASSERT_EQ(app->GetMainFrame()->GetRightPane()->GetCurrentWnd(), form);
    }
    // Any change left on the pages is thrown away before the base exits the program, as the
    // comment below gives the reason.
    void TearDown() override {
        CPageSenderSendScheme::ForgetTrustedLibraries();
        // Changes left on the pages hold the program in its editing mode, which refuses to close.
        if (form != nullptr && form->GetModifiedPages() != 0)
            form->SendMessage(WM_COMMAND, 32822);
        SendersProgramTest::TearDown();
    }
    // Selects the page as the list would, then returns it.
    CWnd* Page(int i) {
        form->SelectPage(i);
        return form->GetPage(i);
    }
    // Replaces an edit's text. Pure ASCII is typed key by key. Any byte at 0x80 or above makes the
    // whole text go in as one change, as the comment below says.
    static void Type(CWnd* page, int id, const char* text) {
        CWnd* edit = page->GetDlgItem(id);
        edit->SetFocus();
        edit->SetWindowText("");
        bool ascii = true;
        // The loop checks every byte of the text, so one non-ASCII byte is enough to switch to one
        // change.
        for (const char* p = text; *p; ++p)
            ascii = ascii && (unsigned char)*p < 0x80;
        if (ascii)
            QTest::keyClicks(edit->GetWidget(), text);
        else
            edit->SetWindowText(text); // typed text in GBK comes as one change
    }
    // Sends the button's click notification to the page, with the control's window handle as the
    // notification carries it. The button's check state is not changed by this, so tests set it
    // themselves where it matters.
    static void Click(CWnd* page, int id) {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                          (LPARAM)page->GetDlgItem(id)->GetSafeHwnd());
    }
};

// Changes on two pages are cancelled together, which brings back the account's values and leaves
// the file unmodified. Changes confirmed together go into the account, the file and the tree
// item's name.
TEST_F(SenderFormTest, TwoModifiedPagesAreCancelledTogetherAndConfirmedIntoTheAccount) {
    doc->GetSender().GetMobileInfo().m_strMobileNumber = "13800138000";
    // The account's new number is pushed into the pages through the document's update.
    doc->UpdateAllViews(nullptr);
    CWnd* mobile = Page(2);
    CString number;
    mobile->GetDlgItemText(CPageSenderMobileInfo::IDC_NUMBER, number);
    EXPECT_EQ(number, "13800138000");
    Type(mobile, CPageSenderMobileInfo::IDC_NUMBER, "13900139000");
    Type(Page(0), CPageSenderAccount::IDC_USER, "20000001");
    // The form reports the changed pages as a bit mask, 2 | 16 for the number page and the account
    // page here.
    EXPECT_EQ(form->GetModifiedPages(), 2 | 16);
    CString frame;
    form->GetDlgItemText(CSenderForm::IDC_FRAME, frame);
    EXPECT_EQ(frame, "短信帐户（已修改）");
    form->SaveScreenshot(ScreenPath("sms-sender-form-modified").c_str());

    // One cancel drops the changes of both pages.
    form->SendMessage(WM_COMMAND, CSenderForm::ID_CANCEL_EDIT);
    EXPECT_EQ(form->GetModifiedPages(), 0);
    Page(2)->GetDlgItemText(CPageSenderMobileInfo::IDC_NUMBER, number);
    EXPECT_EQ(number, "13800138000");
    EXPECT_FALSE(doc->IsModified());

    Type(Page(2), CPageSenderMobileInfo::IDC_NUMBER, "13900139000");
    Type(Page(1), CPageSenderPersonInfo::IDC_NAME, "新名字");
    // One confirm applies the number page and the person page together.
    form->SendMessage(WM_COMMAND, CSenderForm::ID_CONFIRM);
    EXPECT_EQ(doc->GetSender().GetMobileInfo().m_strMobileNumber, "13900139000");
    EXPECT_EQ(doc->GetSender().GetName(), "新名字");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(tree->GetTreeCtrl().GetItemText(tree->GetFileAt(0)->hItem), "新名字");
}

// Changes that wait for confirming close the tree and the "短信" menu off; the form says so and
// how to go on, and the keys it names end the wait.
TEST_F(SenderFormTest, WaitingChangesAreExplainedAndTheNamedKeysEndTheWait) {
    // While changes wait, a hint naming the confirm and discard keys is shown and the tree reports
    // itself busy. Each named key ends the wait: Ctrl+E keeps the typed value, Ctrl+Alt+Q drops
    // it.
    CWnd* hint = form->GetDlgItem(CSenderForm::IDC_PENDING_HINT);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(hint->IsWindowVisible());
    // Each row holds the key and its modifiers, and the user id the account should hold
    // afterwards.
    struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* stored;
    } cases[] = {{Qt::Key_E, Qt::ControlModifier, "20000001"},
                 {Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier, "20000001"}};
    for (const auto& c : cases) {
        CWnd* page = Page(0);
        // Ctrl+E confirms the first value typed. Ctrl+Alt+Q then drops the second one, so the
        // stored value stays the one Ctrl+E confirmed.
        Type(page, CPageSenderAccount::IDC_USER, c.key == Qt::Key_E ? "20000001" : "20000002");
        EXPECT_TRUE(hint->IsWindowVisible()) << c.key;
        CString text;
        hint->GetWindowText(text);
        EXPECT_NE(text.Find("Ctrl+E"), -1);
        EXPECT_NE(text.Find("Ctrl+Alt+Q"), -1);
        // 3 is the busy state the tree reports while pages wait to be confirmed.
        EXPECT_EQ(tree->GetBusy(), 3) << "the tree's commands are off meanwhile";
        QTest::keyClick(page->GetDlgItem(CPageSenderAccount::IDC_USER)->GetWidget(),
                        (Qt::Key)c.key, c.modifiers);
        Pump();
        EXPECT_EQ(form->GetModifiedPages(), 0) << c.key;
        EXPECT_FALSE(hint->IsWindowVisible()) << c.key;
        EXPECT_EQ(tree->GetBusy(), 0) << c.key;
        EXPECT_EQ(doc->GetSender().GetRecord().m_remote.m_strUserId, c.stored) << c.key;
    }
}

// The pages' confirm reaches the tree first (it is the folder in front); through the account's
// document it has the form take what a page holds, the tree being closed off or not. The form
// takes the reload and the other forms' command 32797 without effect: a change waits on.
TEST_F(SenderFormTest, ConfirmSentToTheTreeLeavesTheAccountHoldingThePagesChange) {
    // A reload and a command the form ignores, sent to the frame and the tree, leave a waiting
    // change alone. The tree's confirm-pages command applies it. Showing the selection again
    // refreshes the pages only when no change waits.
    const CString before = doc->GetSender().GetRecord().m_remote.m_strUserId;
    Type(Page(0), CPageSenderAccount::IDC_USER, "20000002");
    ASSERT_NE(form->GetModifiedPages(), 0);
    // Each command is sent both ways, through the main frame and to the tree, with the document's
    // modified flag cleared first.
    for (UINT command : {(UINT)CSenderForm::ID_RELOAD, (UINT)CSenderForm::ID_IGNORED}) {
        SCOPED_TRACE(command);
        doc->SetModifiedFlag(FALSE);
        app->GetMainFrame()->SendMessage(WM_COMMAND, command);
        tree->SendMessage(WM_COMMAND, command);
        Pump();
        EXPECT_EQ(doc->GetSender().GetRecord().m_remote.m_strUserId, before);
        EXPECT_NE(form->GetModifiedPages(), 0) << "the change waits on";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(tree->GetBusy(), 3) << "the tree stays closed off";
        CString typed;
        Page(0)->GetDlgItemText(CPageSenderAccount::IDC_USER, typed);
        EXPECT_EQ(typed, "20000002") << "the page keeps what was typed";
    }
    doc->SetModifiedFlag(FALSE);
    // Sent to the tree, which the comment above says passes it to the form through the account's
    // document.
    tree->SendMessage(WM_COMMAND, CSendersView::ID_CONFIRM_PAGES);
    EXPECT_EQ(doc->GetSender().GetRecord().m_remote.m_strUserId, "20000002");
    EXPECT_EQ(form->GetModifiedPages(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(tree->GetBusy(), 0) << "the tree is open again";

    // Showing the selection again brings the account's values back into the pages, but not
    // over a change that waits.
    doc->GetSender().GetMobileInfo().m_strMobileNumber = "13800138000";
    // With nothing waiting, the account's new number reaches the number page.
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SHOW_SELECTION);
    CString number;
    Page(2)->GetDlgItemText(CPageSenderMobileInfo::IDC_NUMBER, number);
    EXPECT_EQ(number, "13800138000");
    Type(Page(2), CPageSenderMobileInfo::IDC_NUMBER, "13900139000");
    // With a typed change waiting, the same command leaves the typed number on the page.
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SHOW_SELECTION);
    Page(2)->GetDlgItemText(CPageSenderMobileInfo::IDC_NUMBER, number);
    EXPECT_EQ(number, "13900139000");
    EXPECT_NE(form->GetModifiedPages(), 0);
}

// While a message is written the same commands are the compose form's: its confirm saves the
// message.
TEST_F(SendersProgramTest, WhileAMessageIsWrittenConfirmIsTheComposeFormsOwn) {
    // While the compose form is up, the confirm command sent to the main frame is the form's own,
    // and it saves the written message into the outbox.
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("写信.sdr", "写信", 0), FALSE);
    ASSERT_NE(doc, nullptr);
    OpenSmsFolder();
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    ASSERT_NE(WriteFrom(outbox, "hello"), nullptr);
    app->GetMainFrame()->SendMessage(WM_COMMAND, CEditSmsForm::ID_CONFIRM);
    Pump();
    ASSERT_EQ(outbox->GetSmsCount(), 1);
    POSITION pos = outbox->GetFirstSmsPosition();
    EXPECT_EQ(outbox->GetNextSms(pos)->m_strContent, "hello");
}

// A new user writing a message: the title says so, closing the window names the way out, and
// the key it names leaves the form.
TEST_F(SendersProgramTest, WhileAMessageIsWrittenTheTitleSaysSoAndClosingNamesTheWayOut) {
    // While a message is written the title starts with the writing note, closing the window is
    // refused with the buttons and keys that end writing, and the discard key asks first and then
    // ends writing.
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("写信.sdr", "写信", 0), FALSE);
    ASSERT_NE(doc, nullptr);
    OpenSmsFolder();
    CMainFrame* frame = app->GetMainFrame();
    CString before;
    frame->GetWindowText(before);
    EXPECT_EQ(before.Find("正在撰写短信"), -1);
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    CEditSmsForm* form = WriteFrom(outbox, "hello");
    ASSERT_NE(form, nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_EQ(title.Find("正在撰写短信 - "), 0) << (LPCTSTR)title;
    EXPECT_NE(title.Find(before), -1) << "the tree's title stays after the note";

    // The window manager's close (Alt+F4) is refused with the buttons and keys that end writing.
    shown.clear();
    // Closing the widget is what the window manager's close does.
    frame->GetWidget()->close();
    Pump();
    // The frame's window still exists, so the close was refused.
    ASSERT_TRUE(::IsWindow(frame->GetSafeHwnd()));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("“放弃修改”按钮(Ctrl+Alt+Q)"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_NE(shown[0].text.Find("“确认修改”按钮(Ctrl+E)"), -1);

    // The named key, typed in the message, asks before it discards it.
    shown.clear();
    // "Yes" answers the discard question the key raises.
    answers = {IDYES};
    QWidget* editor = form->GetDlgItem(CEditSmsForm::IDC_TEXT)->GetWidget();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    Pump();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "您真的想放弃修改吗？");
    // Writing is over: the frame is no longer busy and nothing was saved into the outbox.
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_EQ(outbox->GetSmsCount(), 0);
    frame->GetWindowText(title);
    EXPECT_EQ(title.Find("正在撰写短信"), -1) << (LPCTSTR)title;
}

// While a message is written the short messages' folder button shows it (its caption in red) and
// goes back to normal when writing ends; the other folders' buttons never show it.
TEST_F(SendersProgramTest, WhileAMessageIsWrittenTheFoldersButtonShowsItIsBusy) {
    // The short messages' folder button draws its caption in red while a message is written and
    // goes back to normal afterwards. The address book's button never turns red.
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("忙.sdr", "忙", 0), FALSE);
    ASSERT_NE(doc, nullptr);
    OpenSmsFolder();
    COutbarWnd* bar = app->GetMainFrame()->GetOutbar();
    const std::string shot = dir.str() + "/bar.png";
    // The red pixels of a folder's button as the bar is drawn now.
    auto redPixels = [&](int folder) {
        // Counts the strongly red pixels of a folder's button in a fresh screenshot of the bar.
        bar->UpdateWindow();
        EXPECT_TRUE(bar->SaveScreenshot(shot.c_str()));
        QImage img(QString::fromStdString(shot));
        CRect r;
        EXPECT_TRUE(bar->GetButtonRect(folder, r));
        int n = 0;
        // The button's rectangle is clipped to the image's size, so a rectangle reaching past the
        // picture reads no pixel outside it.
        for (int y = std::max(0, (int)r.top); y < std::min(img.height(), (int)r.bottom); ++y)
            for (int x = std::max(0, (int)r.left); x < std::min(img.width(), (int)r.right); ++x) {
                QColor c = img.pixelColor(x, y);
                // A pixel counts as red when its red is above 150 and its green and blue are both
                // below 80.
                n += c.red() > 150 && c.green() < 80 && c.blue() < 80;
            }
        return n;
    };
    EXPECT_EQ(redPixels(FolderSms), 0);
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    CEditSmsForm* form = WriteFrom(outbox, "hello");
    ASSERT_NE(form, nullptr);
    Pump();
    EXPECT_TRUE(bar->IsFolderBusy(FolderSms));
    // More than 5 red pixels, so a few stray pixels do not count as the busy caption.
    EXPECT_GT(redPixels(FolderSms), 5) << "the busy caption";
    EXPECT_FALSE(bar->IsFolderBusy(FolderAddressBook));
    EXPECT_EQ(redPixels(FolderAddressBook), 0);

    answers = {IDYES};
    QWidget* editor = form->GetDlgItem(CEditSmsForm::IDC_TEXT)->GetWidget();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    Pump();
    EXPECT_FALSE(app->GetMainFrame()->IsBusy());
    EXPECT_FALSE(bar->IsFolderBusy(FolderSms));
    EXPECT_EQ(redPixels(FolderSms), 0);
}

// A click on an empty point of a page or on the interval's spin leaves the keyboard in the edit
// that had it: a digit typed next goes on into the edit, and Ctrl+E still confirms.
TEST_F(SenderFormTest, AClickOnAnEmptyPointOrTheSpinLeavesTheKeysWithTheEdit) {
    // A click on an empty point of the receive page, or on the interval's spin, leaves the
    // keyboard in the interval edit, so the next digit goes there and Ctrl+E still confirms.
    CWnd* recv = Page(5);
    // The main window is brought to the front, so keyboard focus works for the keys sent later.
    app->GetMainFrame()->SetForegroundWindow();
    // Ticking automatic receiving enables the interval edit.
    QWidget* autoBox = recv->GetDlgItem(CPageSenderRecvScheme::IDC_AUTO)->GetWidget();
    QTest::mouseClick(autoBox, Qt::LeftButton, Qt::NoModifier, autoBox->rect().center());
    Pump();
    CWnd* interval = recv->GetDlgItem(CPageSenderRecvScheme::IDC_INTERVAL);
    ASSERT_TRUE(interval->IsWindowEnabled());
    QWidget* page = recv->GetWidget();
    // A point of the page with no control under it. A negative x means the page has none.
    const QPoint empty = test_gui::EmptyPointOf(page);
    ASSERT_GE(empty.x(), 0) << "the page has an empty point";
    QWidget* spin = recv->GetDlgItem(CPageSenderRecvScheme::IDC_SPIN)->GetWidget();
    // For the empty point "2", the click and "4" leave 24. The spin's up arrow first steps 2 to 3,
    // then "4" is appended, which gives 34.
    const struct {
        const char* what;
        QWidget* widget;
        QPoint at;
        int stored; // "2" typed, the click, then "4"
    } rows[] = {{"an empty point of the page", page, empty, 24},
                {"the spin's upper arrow", spin, QPoint(spin->width() / 2, 2), 34}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        Type(recv, CPageSenderRecvScheme::IDC_INTERVAL, "2");
        Pump();
        QTest::mouseClick(r.widget, Qt::LeftButton, Qt::NoModifier, r.at);
        Pump();
        // The focus is back in the interval edit after the click.
        EXPECT_EQ(CWnd::GetFocus(), interval);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        Pump();
        EXPECT_EQ(form->GetModifiedPages(), 0) << "Ctrl+E confirmed";
        EXPECT_EQ(doc->GetSender().GetRecord().m_receive.m_nInterval, r.stored);
    }
}

// A confirmed interval is raised to its unit's lower limit: in seconds 3 becomes 5 and 7 stays 7,
// in minutes 3 stays 3 and 0 becomes 1.
TEST_F(SenderFormTest, TheIntervalIsRaisedToTheLimitOfItsUnit) {
    struct {
        int unit;
        const char* typed;
        int saved;
    } rows[] = {{1, "3", 5}, {0, "3", 3}, {0, "0", 1}, {1, "7", 7}};
    // The page is read again for each row and the unit is set straight on the combo box, so only
    // the confirm can apply the limit.
    for (const auto& r : rows) {
        CWnd* recv = Page(5);
        static_cast<CComboBox*>(recv->GetDlgItem(CPageSenderRecvScheme::IDC_UNIT))->SetCurSel(r.unit);
        recv->CheckDlgButton(CPageSenderRecvScheme::IDC_AUTO, 1);
        Type(recv, CPageSenderRecvScheme::IDC_INTERVAL, r.typed);
        form->SendMessage(WM_COMMAND, CSenderForm::ID_CONFIRM);
        EXPECT_EQ(doc->GetSender().GetRecord().m_receive.m_nInterval, r.saved) << r.typed;
        EXPECT_EQ(doc->GetSender().GetRecord().m_receive.m_nIntervalUnit, r.unit);
    }
}

// Each page, picked in the list with the mouse, shows its own picture and its help below it.
TEST_F(SenderFormTest, EachPagePickedInTheListShowsItsHelp) {
    // Each page picked with the mouse shows its own image and a help text that starts with its
    // title and names what it sets. Only the sending page's help names its two check boxes.
    auto* list = static_cast<CKovListBox*>(form->GetDlgItem(CSenderForm::IDC_LIST));
    CWnd* help = form->GetDlgItem(CSenderForm::IDC_HELP_TEXT);
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(help->IsWindowVisible());
    ASSERT_EQ(list->GetCount(), CSenderForm::kPageCount);
    ASSERT_NE(list->GetImageList(), nullptr);
    EXPECT_EQ(list->GetImageList()->GetImageCount(), CSenderForm::kPageCount);
    // A phrase of each page's help that names what the page sets.
    const char* const kPhrases[] = {"电子名片号和登录密码", "启动时自动加载本帐户", "手机号码",
                                    "与发送短信服务器相同", "模块文件", "试听"};
    // The set of help texts shown, so a help repeated on two pages is caught.
    std::set<std::string> texts;
    // The pages are visited out of order, so each help is shown because its page was picked and
    // not because of the order of the visits.
    for (int i : {3, 0, 5, 1, 4, 2}) {
        CRect rc;
        list->GetItemRect(i, &rc);
        auto* rows = qobject_cast<QAbstractScrollArea*>(list->GetWidget());
        ASSERT_NE(rows, nullptr);
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
        Pump();
        ASSERT_EQ(form->GetCurrentPage(), i);
        EXPECT_EQ(list->GetItemImage(i), i);
        CString text;
        help->GetWindowText(text);
        const std::string shown = text.GetString();
        const std::string title = form->GetPage(i)->GetTitle().GetString();
        // rfind with position 0 only matches at the start, so this is a test that the help begins
        // with the title.
        EXPECT_EQ(shown.rfind(title, 0), 0u) << i << ": " << shown;
        EXPECT_NE(shown.find(kPhrases[i]), std::string::npos) << i << ": " << shown;
        // The sending page's help names its boxes as the page shows them.
        for (int box : {(int)CPageSenderSendScheme::IDC_RECEIVE_AFTER,
                        (int)CPageSenderSendScheme::IDC_OUTBOX_ONLY}) {
            // On pages without the sending page's boxes the label stays empty, which makes the
            // right side false and matches i == 4 being false.
            CString label;
            if (CWnd* w = form->GetPage(i)->GetDlgItem(box))
                w->GetWindowText(label);
            EXPECT_EQ(i == 4, !label.IsEmpty() && shown.find(label.GetString()) != std::string::npos)
                << i << ": " << shown;
        }
        texts.insert(shown);
    }
    EXPECT_EQ(texts.size(), (size_t)CSenderForm::kPageCount) << "a help of its own for each page";
    form->SaveScreenshot(ScreenPath("sms-sender-form-help").c_str());
}

// The receive page's interval steps by its unit's limit and follows a change of unit at once;
// "..." fills the sound path from a file dialog and "试听" plays that file.
TEST_F(SenderFormTest, TheReceivePagesSpinStepsByTheUnitAndTheSoundFileIsChosenAndHeard) {
    // The interval's spin steps by the unit's limit, never below it, and a change of unit raises
    // the value at once. The sound file is chosen through a file dialog, and listening plays it
    // through a device set up for the test.
    CWnd* recv = Page(5);
    auto interval = [&] {
        CString text;
        recv->GetDlgItemText(CPageSenderRecvScheme::IDC_INTERVAL, text);
        return std::string(text.GetString());
    };
    auto* unit = static_cast<CComboBox*>(recv->GetDlgItem(CPageSenderRecvScheme::IDC_UNIT));
    QWidget* spin = recv->GetDlgItem(CPageSenderRecvScheme::IDC_SPIN)->GetWidget();
    auto step = [&](bool up) {
        QTest::mouseClick(spin, Qt::LeftButton, Qt::NoModifier,
                          QPoint(spin->width() / 2, up ? 2 : spin->height() - 2));
        Pump();
    };
    recv->CheckDlgButton(CPageSenderRecvScheme::IDC_AUTO, 1);
    Type(recv, CPageSenderRecvScheme::IDC_INTERVAL, "3");
    ASSERT_EQ(unit->GetCurSel(), 0) << "minutes";
    // In minutes one step up takes 3 to 4, and three steps down take it to 1, the lowest minute.
    step(true);
    EXPECT_EQ(interval(), "4");
    step(false);
    step(false);
    step(false);
    EXPECT_EQ(interval(), "1") << "not below a minute";

    // Seconds: 3 becomes 5 at once, and a step is 5 seconds.
    Type(recv, CPageSenderRecvScheme::IDC_INTERVAL, "3");
    // The unit is changed with the Down key on its combo box, from minutes to seconds, as a user
    // would change it.
    unit->SetFocus();
    QTest::keyClick(unit->GetWidget(), Qt::Key_Down);
    Pump();
    ASSERT_EQ(unit->GetCurSel(), 1) << "seconds";
    // 3 seconds is below the 5-second limit, so the value becomes 5 at once.
    EXPECT_EQ(interval(), "5");
    // In seconds a step is 5: up from 5 gives 10, and two steps down give 5 again, not 0.
    step(true);
    EXPECT_EQ(interval(), "10");
    step(false);
    step(false);
    EXPECT_EQ(interval(), "5");
    int lower = 0, upper = 0;
    // The spin's range read back through its message: 5 up to INT_MAX for seconds.
    recv->SendDlgItemMessage(CPageSenderRecvScheme::IDC_SPIN, UDM_GETRANGE32, (WPARAM)&lower,
                             (LPARAM)&upper);
    EXPECT_EQ(lower, 5);
    EXPECT_EQ(upper, INT_MAX);

    // The sound file: "..." and "试听" wait for "选自文件".
    CWnd* browse = recv->GetDlgItem(CPageSenderRecvScheme::IDC_BROWSE);
    // Browse and listen are disabled while the default sound is chosen, and enabled once the file
    // choice is made.
    CWnd* listen = recv->GetDlgItem(CPageSenderRecvScheme::IDC_LISTEN);
    ASSERT_NE(browse, nullptr);
    ASSERT_NE(listen, nullptr);
    recv->CheckDlgButton(CPageSenderRecvScheme::IDC_SOUND, 1);
    Click(recv, CPageSenderRecvScheme::IDC_SOUND_DEFAULT);
    EXPECT_FALSE(browse->IsWindowEnabled());
    EXPECT_FALSE(listen->IsWindowEnabled());
    QTest::mouseClick(recv->GetDlgItem(CPageSenderRecvScheme::IDC_SOUND_FILE)->GetWidget(),
                      Qt::LeftButton);
    Pump();
    ASSERT_TRUE(browse->IsWindowEnabled());
    ASSERT_TRUE(listen->IsWindowEnabled());

    // A wave file shipped with the program, chosen through the file dialog by the hook below.
    const std::filesystem::path wave = GetShippedDataFolderPath() / "Sound" / "msgarrival.wav";
    const CString wavePath = ProgramPathFromOsPath(wave.string());
    CString filter;
    onDialog = [&](CDialog& d) {
        auto* f = dynamic_cast<CFileDialog*>(&d);
        ASSERT_NE(f, nullptr);
        filter = CString(f->m_ofn.lpstrFilter);
        CStringArray a;
        a.Add(wavePath);
        f->Answer(a);
        f->EndDialog(IDOK);
    };
    QTest::mouseClick(browse->GetWidget(), Qt::LeftButton);
    Pump();
    onDialog = nullptr;
    // The dialog's filter starts with the wave files entry.
    EXPECT_EQ(filter.Find("波形文件 (*.wav)"), 0) << filter.GetString();
    CString path;
    recv->GetDlgItemText(CPageSenderRecvScheme::IDC_SOUND_PATH, path);
    EXPECT_EQ(path, wavePath);

    // The sound device named by this string writes raw output to a file in the temporary folder.
    const std::string device = "file:'" + (std::filesystem::path(dir.str()) / "sound.raw").string() + "',raw";
    SetSoundDeviceForTesting(device.c_str());
    // Called once before listening to clear anything recorded earlier, so only this test's sound
    // is collected.
    TakeSoundsPlayedForTesting();
    QTest::mouseClick(listen->GetWidget(), Qt::LeftButton);
    // Waits up to 5 seconds until playing has finished.
    EXPECT_TRUE(WaitForSoundIdleForTesting(5000));
    const auto played = TakeSoundsPlayedForTesting();
    SetSoundDeviceForTesting(nullptr);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_GT(played[0].nFrames, 0u);
    // Every frame of the file was written to the device.
    EXPECT_EQ(played[0].nWritten, played[0].nFrames) << "the whole file";

    form->SendMessage(WM_COMMAND, CSenderForm::ID_CONFIRM);
    EXPECT_EQ(doc->GetSender().GetRecord().m_receive.m_strSoundFile, wavePath);
    // The confirm stores the chosen file and the interval of 5 seconds that the page holds.
    EXPECT_EQ(doc->GetSender().GetRecord().m_receive.m_nInterval, 5);
}

// The sending page's two boxes, clicked, reach the account's send options on confirm and leave
// it on cancel; the options are saved with the file, and bits the page does not know stay.
TEST_F(SenderFormTest, TheSendingPagesTwoBoxesAreTheAccountsSendOptions) {
    // The account's send options start as a bit the page does not show, 0x100, together with
    // outbox-only, which the page's box reflects.
    SSenderSendScheme& send = doc->GetSender().GetRecord().m_send;
    send.m_nOptions = 0x100 | SSenderSendScheme::OPTION_OUTBOX_ONLY;
    doc->UpdateAllViews(nullptr);
    CWnd* page = Page(4);
    CWnd* receive = page->GetDlgItem(CPageSenderSendScheme::IDC_RECEIVE_AFTER);
    CWnd* outboxOnly = page->GetDlgItem(CPageSenderSendScheme::IDC_OUTBOX_ONLY);
    ASSERT_NE(receive, nullptr);
    ASSERT_NE(outboxOnly, nullptr);
    CString text;
    receive->GetWindowText(text);
    EXPECT_EQ(text, "发送短信后立即接收短信");
    outboxOnly->GetWindowText(text);
    EXPECT_EQ(text, "发送“待发短信”时，不发送“发件箱”各子信箱中的短信");
    EXPECT_FALSE(page->IsDlgButtonChecked(CPageSenderSendScheme::IDC_RECEIVE_AFTER));
    EXPECT_TRUE(page->IsDlgButtonChecked(CPageSenderSendScheme::IDC_OUTBOX_ONLY));
    // Clicks a box at x = 20, on its label, where a click changes it.
    auto click = [&](CWnd* box) {
        // On the box's label, where a click takes.
        QWidget* w = box->GetWidget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, w->height() / 2));
        Pump();
    };

    // Both turned over, then cancelled: the account keeps what it had.
    click(receive);
    // Both boxes are flipped, and the form reports them as one changed page, mask 32.
    click(outboxOnly);
    EXPECT_EQ(form->GetModifiedPages(), 32);
    // Cancel puts the options and both boxes back.
    form->SendMessage(WM_COMMAND, CSenderForm::ID_CANCEL_EDIT);
    EXPECT_EQ(send.m_nOptions, 0x100 | SSenderSendScheme::OPTION_OUTBOX_ONLY);
    EXPECT_FALSE(page->IsDlgButtonChecked(CPageSenderSendScheme::IDC_RECEIVE_AFTER));
    EXPECT_TRUE(page->IsDlgButtonChecked(CPageSenderSendScheme::IDC_OUTBOX_ONLY));

    // Turned over and confirmed.
    click(receive);
    // Flipped and confirmed: receive-after-send is set and outbox-only cleared, while 0x100 stays.
    click(outboxOnly);
    form->SendMessage(WM_COMMAND, CSenderForm::ID_CONFIRM);
    EXPECT_EQ(send.m_nOptions, 0x100 | SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND);
    EXPECT_TRUE(doc->IsModified());
    form->SaveScreenshot(ScreenPath("sms-sender-form-sending").c_str());

    // Saved through the tree, then read back into a separate document, to check what the file on
    // disk holds.
    ASSERT_TRUE(tree->SaveFile(tree->GetFileAt(0), FALSE));
    CSenderDoc saved(FALSE);
    ASSERT_TRUE(saved.OnOpenDocument(Path("设置.sdr")));
    EXPECT_EQ(saved.GetSender().GetRecord().m_send.m_nOptions,
              0x100 | SSenderSendScheme::OPTION_RECEIVE_AFTER_SEND);
}

// Confirming with "load at start" ticked puts the account's file into the start-up list. Unticking
// it and confirming empties the list and clears the person page's value.
TEST_F(SenderFormTest, UncheckingLoadAtStartRemovesTheAccountFromTheStartupList) {
    CWnd* person = Page(1);
    // The click's notification comes first, then the box is ticked by hand, because Click does not
    // change the check state.
    Click(person, CPageSenderPersonInfo::IDC_LOAD_AT_START);
    person->CheckDlgButton(CPageSenderPersonInfo::IDC_LOAD_AT_START, 1);
    form->SendMessage(WM_COMMAND, CSenderForm::ID_CONFIRM);
    CStringList& list = app->m_options.m_sender.m_fileList;
    ASSERT_EQ(1, (int)list.GetCount());
    EXPECT_TRUE(IsSameProgramPath(list.GetHead(), Path("设置.sdr")));
    person = Page(1);
    // The box is set unticked both before and after the click's notification, so the page ends
    // unticked whatever the handler did.
    person->CheckDlgButton(CPageSenderPersonInfo::IDC_LOAD_AT_START, 0);
    Click(person, CPageSenderPersonInfo::IDC_LOAD_AT_START);
    person->CheckDlgButton(CPageSenderPersonInfo::IDC_LOAD_AT_START, 0);
    form->SendMessage(WM_COMMAND, CSenderForm::ID_CONFIRM);
    EXPECT_EQ(0, (int)list.GetCount());
    // The person information's value is 0 once loading at start is off.
    EXPECT_EQ(0u, doc->GetSender().GetPersonInfo().m_dwValue);
}

// Ticking "启动时自动加载本帐户" is all a user does to have the account back after a restart.
TEST_F(SenderFormTest, TickingLoadAtStartOpensTheAccountWhenTheProgramStartsAgain) {
    // In a new profile, loading at start is expected to be off.
    ASSERT_FALSE(app->m_options.m_sender.m_bAutoLoadFile) << "off in a new profile";
    CWnd* box = Page(1)->GetDlgItem(CPageSenderPersonInfo::IDC_LOAD_AT_START);
    box->SetFocus();
    // Space toggles the focused box, which makes the person page, mask 1, the changed page.
    QTest::keyClick(box->GetWidget(), Qt::Key_Space);
    ASSERT_EQ(form->GetModifiedPages(), 1);
    // Ctrl+E on the box confirms the change.
    QTest::keyClick(box->GetWidget(), Qt::Key_E, Qt::ControlModifier);
    ASSERT_EQ(form->GetModifiedPages(), 0);
    EXPECT_TRUE(app->m_options.m_sender.m_bAutoLoadFile);
    ASSERT_TRUE(tree->SaveFile(tree->GetFileAt(0), FALSE));
    // The form belongs to the program that is about to end. Clearing it keeps TearDown from using
    // it after the restart.
    form = nullptr;
    ASSERT_TRUE(Exit(*app));
    app.reset();
    // The restarted program opens the ticked account by itself.
    app = Start();
    ASSERT_NE(app, nullptr);
    tree = smsModule.GetSendersTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->GetFileCount(), 1);
    EXPECT_TRUE(IsSameProgramPath(tree->GetFileAt(0)->pDoc->GetPathName(), Path("设置.sdr")));
}

// A gateway library named in an account's settings is not loaded when the server page is shown. It
// is loaded only after the user chooses it with the sending page's choose button, and then its
// gateways are listed.
TEST_F(SenderFormTest, APlugInNamedByAFileIsLoadedOnlyOnceTheUserChoseIt) {
    // An account file from elsewhere names a library: showing the server page must not run it.
    doc->GetSender().GetRecord().m_send.m_strGatewayLibrary = GATEWAY_PLUGIN1;
    // The account's settings reach the pages.
    doc->UpdateAllViews(nullptr);
    Page(3);
    auto* combo = static_cast<CComboBox*>(form->GetPage(3)->GetDlgItem(CPageSenderSmsServer::IDC_SEND_SERVER));
    // The server list stays empty, so the named library was not run.
    EXPECT_EQ(0, combo->GetCount());
    EXPECT_EQ(doc->GetSender().GetRecord().m_send.m_strGatewayLibrary, GATEWAY_PLUGIN1)
        << "the stored path stays";

    // The file dialog that the choose button opens returns the same library path.
    AnswerFile(GATEWAY_PLUGIN1);
    Click(Page(4), CPageSenderSendScheme::IDC_CHOOSE);
    onDialog = nullptr;
    Page(3);
    // Now the server page lists the library's two gateways.
    ASSERT_EQ(2, combo->GetCount()) << "chosen with 选择... it lists its gateways";
    CString first;
    combo->GetLBText(0, first);
    EXPECT_EQ(first, "移动网关");
}

// The gateway account dialogs opened from an account, each run by the scripted user.
class GatewayDialogsTest : public SendersProgramTest {
protected:
    // The gateway account dialogs, run against the local service for an account with a gateway
    // user and a password.
    CSenderTreeDoc* doc = nullptr;
    void SetUp() override {
        SendersProgramTest::SetUp();
        // The service address points at the local server before the account is made.
        ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
        doc = NewAccount("网关.sdr");
        ASSERT_NE(doc, nullptr);
        doc->GetSender().GetRecord().m_remote.m_strUserId = "20000001";
        doc->GetSender().GetRecord().m_remote.m_strPassword = "secret";
        // The account is selected, because the gateway commands act on it.
        tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    }
    // Opens the dialog of the command and lets body act on it before Cancel closes it.
    void Run(UINT nID, const std::function<void(CDlgSmsAccountBase&)>& body) {
        // Runs the command's dialog with body acting on it, then ends it with Cancel. Any dialog
        // that is not a gateway account dialog fails the ASSERT inside the hook.
        bool ran = false;
        onDialog = [&](CDialog& d) {
            auto* dlg = dynamic_cast<CDlgSmsAccountBase*>(&d);
            ASSERT_NE(dlg, nullptr);
            ran = true;
            body(*dlg);
            d.EndDialog(IDCANCEL);
        };
        tree->SendMessage(WM_COMMAND, nID);
        onDialog = nullptr;
        // The dialog must actually have come.
        EXPECT_TRUE(ran);
    }
    // Sends the button's click notification to the dialog, with the control's handle.
    static void Click(CDialog& d, int id) {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)d.GetDlgItem(id)->GetSafeHwnd());
    }
    static CString Result(CDialog& d) {
        CString text;
        d.GetDlgItemText(CDlgSmsAccountBase::IDC_RESULT, text);
        return text;
    }
};

// A recharge answered with a nonzero code keeps the dialog open and shows the reason in red. A
// second try answered with code 0 shows success and not red. The second request carries the
// account's user and password and the typed card fields.
TEST_F(GatewayDialogsTest, AFailedRechargeStaysOpenWithItsReasonAndASecondTrySucceeds) {
    // The reply is a code and a text separated by '#'. Code 990 is a failure, and the text after
    // '#' is shown.
    server.SetReply("ecard/sms/chargesms.asp", test_net::Reply::Text("990#充值卡密码错误"));
    Run(CSendersView::ID_GATEWAY_CHARGE, [&](CDlgSmsAccountBase& d) {
        CString user;
        d.GetDlgItemText(CDlgSmsAccountBase::IDC_USER, user);
        EXPECT_EQ(user, "20000001") << "the account's gateway user";
        d.SetDlgItemText(CDlgSmsAccountBase::IDC_FIELD1, "8001");
        d.SetDlgItemText(CDlgSmsAccountBase::IDC_FIELD2, "bad");
        Click(d, IDOK);
        // OK does not end the dialog, so it can be checked again after the first request.
        EXPECT_TRUE(d.IsWindowVisible() || d.GetSafeHwnd() != nullptr) << "OK never closes";
        EXPECT_EQ(Result(d), "充值卡密码错误");
        // A nonzero m_nResult is the failed state, drawn in red.
        EXPECT_NE(0, d.m_nResult) << "drawn in red";
        d.SaveScreenshot(ScreenPath("sms-gateway-charge-failed").c_str());
        server.SetReply("ecard/sms/chargesms.asp", test_net::Reply::Text("0#充值成功"));
        d.SetDlgItemText(CDlgSmsAccountBase::IDC_FIELD2, "good");
        Click(d, IDOK);
        EXPECT_EQ(Result(d), "充值成功");
        EXPECT_EQ(0, d.m_nResult);
        d.SaveScreenshot(ScreenPath("sms-gateway-charge-done").c_str());
    });
    const auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    // The second request's body holds the user, password, card number and card password as form
    // fields, in that order.
    EXPECT_NE(requests[1].body.find("UserID=20000001&Password=secret&CardNo=8001&CardPwd=good"),
              std::string::npos)
        << requests[1].body;
}

// The service number dialog and the suffix dialog ask the same page of the service.
TEST_F(GatewayDialogsTest, TheServiceNumberAndTheSuffixInformationAskTheSamePage) {
    server.SetReply("ecard/sms/getsuffixcode.asp", test_net::Reply::Text("0#1065800020000001"));
    Run(CSendersView::ID_GATEWAY_CODE, [&](CDlgSmsAccountBase& d) {
        Click(d, IDOK);
        EXPECT_EQ(Result(d), "1065800020000001");
    });
    Run(CSendersView::ID_GATEWAY_SUFFIX, [&](CDlgSmsAccountBase& d) {
        // The number, the check code and "我想获取" only for a new phone.
        for (int choice : {CDlgSmsAccountEditSuffixCode::IDC_CHOICE_CARD,
                           CDlgSmsAccountEditSuffixCode::IDC_CHOICE_NEW}) {
            // For each choice the number, check code and request button are enabled only for the
            // new-phone choice.
            d.CheckRadioButton(CDlgSmsAccountEditSuffixCode::IDC_CHOICE_CARD,
                               CDlgSmsAccountEditSuffixCode::IDC_CHOICE_NEW, choice);
            Click(d, choice);
            BOOL bNew = choice == CDlgSmsAccountEditSuffixCode::IDC_CHOICE_NEW;
            for (int id : {(int)CDlgSmsAccountBase::IDC_FIELD1, (int)CDlgSmsAccountBase::IDC_FIELD2,
                           (int)CDlgSmsAccountBase::IDC_BUTTON2})
                EXPECT_EQ(bNew, d.GetDlgItem(id)->IsWindowEnabled()) << id;
        }
        // The suffix dialog's first button sends the request, and the reply's text after "0#" is
        // shown.
        Click(d, CDlgSmsAccountBase::IDC_BUTTON1);
        EXPECT_EQ(Result(d), "1065800020000001");
    });
    const auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(requests[0].page, requests[1].page);
}

// A gateway user number must be digits only and fit in 32 bits unsigned. Any other number is
// refused before a request is made.
TEST_F(GatewayDialogsTest, AUserNumberThatIsNoDigitsWithin32BitsIsRefusedBeforeAnyRequest) {
    struct Row {
        const char* user;
        bool ok;
    } rows[] = {{"4294967295", true}, {"4294967296", false}, {"99999999999", false},
                {"12a4", false},      {"", false},           {"-1", false}};
    // 4294967295 is the largest 32-bit unsigned value and is taken. One more is refused, and so
    // are 11 digits, a letter, an empty string and a minus sign.
    for (const Row& r : rows) {
        UINT n = 0;
        EXPECT_EQ(r.ok, CDlgSmsAccountBase::ParseUserNumber(r.user, n) != FALSE) << r.user;
    }
    // A user number just above the limit set on the account, so the balance dialog must refuse it
    // itself.
    doc->GetSender().GetRecord().m_remote.m_strUserId = "4294967297";
    Run(CSendersView::ID_GATEWAY_BALANCE, [&](CDlgSmsAccountBase& d) {
        Click(d, IDOK);
        EXPECT_NE(0, d.m_nResult);
        EXPECT_FALSE(Result(d).IsEmpty());
    });
    // Nothing reached the server.
    EXPECT_TRUE(server.Requests().empty());
}

// The gateway registration wizard, run from the senders tree.
class RegisterWizardTest : public SendersProgramTest {
protected:
    // The registration wizard, run against the local service.
    void SetUp() override {
        SendersProgramTest::SetUp();
        ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    }
    // Runs the wizard with body acting on it, then cancels it. Other dialogs are cancelled at
    // once, and the caption is checked before body runs.
    void Run(const std::function<void(CWizardRegsmsuser*)>& body) {
        bool ran = false;
        onDialog = [&](CDialog& d) {
            auto* w = dynamic_cast<CWizardRegsmsuser*>(&d);
            if (w == nullptr) {
                d.EndDialog(IDCANCEL);
                return;
            }
            ran = true;
            CString caption;
            w->GetWindowText(caption);
            EXPECT_EQ(caption, "注册短信向导");
            body(w);
            w->EndDialog(IDCANCEL);
        };
        tree->SendMessage(WM_COMMAND, CSendersView::ID_GATEWAY_REGISTER);
        onDialog = nullptr;
        EXPECT_TRUE(ran);
    }
    // Clicks the wizard's next button and processes events, so the page change has happened before
    // the test reads the active index.
    static void Next(CPropertySheet* w) {
        w->GetDlgItem(ID_WIZNEXT)->SendMessage(BM_CLICK);
        Pump();
    }
    // Writes into a control of the page now shown.
    static void Set(CPropertySheet* w, int id, const char* text) {
        w->GetActivePage()->SetDlgItemText(id, text);
    }
};

// The phone number must be 11 digits beginning with 13 before any request. A number that is too
// short, starts otherwise, holds a letter or is too long keeps the first page and shows the
// invalid-number message.
TEST_F(RegisterWizardTest, TheNumberMustBeElevenDigitsBeginningWith13BeforeAnyRequest) {
    server.SetReply("sms/user/sendcheckcode.asp", test_net::Reply::Text("0#已发送"));
    Run([&](CWizardRegsmsuser* w) {
        // The four refused forms: 10 digits, starting with 15, a letter, and 12 digits.
        for (const char* bad : {"1391234567", "15912345678", "1391234567a", "139123456789"}) {
            shown.clear();
            Set(w, CPageRegsmsuserPhone::IDC_NUMBER, bad);
            Next(w);
            EXPECT_EQ(0, w->GetActiveIndex()) << bad;
            EXPECT_TRUE(Shown("无效的手机号码！")) << bad;
        }
        // None of the refused numbers reached the server.
        EXPECT_TRUE(server.Requests().empty());
        Set(w, CPageRegsmsuserPhone::IDC_NUMBER, "13912345678");
        Next(w);
        EXPECT_EQ(1, w->GetActiveIndex());
    });
    ASSERT_EQ(1u, server.Requests().size());
    EXPECT_EQ("sms/user/sendcheckcode.asp", server.Requests()[0].page);
    // The request body starts with CRLF and then carries the form fields.
    EXPECT_EQ("\r\nN=n&Phone=13912345678", server.Requests()[0].body);
}

// A whole registration. With the code already received, no code is requested. Refused passwords
// keep the password page. The last page splits the final reply into the answer and a hint shown in
// red.
TEST_F(RegisterWizardTest, AWholeRegistrationShowsTheAnswerAndTheRedHint) {
    server.SetReply("sms/user/checkcode.asp", test_net::Reply::Text("0#验证通过"));
    server.SetReply("sms/user/submitpsw.asp",
                    test_net::Reply::Text("0#注册成功，您的用户名是20000009。#请牢记您的密码"));
    Run([&](CWizardRegsmsuser* w) {
        // The code has come already: no new one is asked for.
        Set(w, CPageRegsmsuserPhone::IDC_NUMBER, "13912345678");
        // Ticking "have the code" skips the request for a new code.
        w->GetActivePage()->CheckDlgButton(CPageRegsmsuserPhone::IDC_HAVE_CODE, 1);
        Next(w);
        ASSERT_EQ(1, w->GetActiveIndex());
        EXPECT_TRUE(server.Requests().empty());
        Set(w, CPageRegsmsuserCheckcode::IDC_CODE, "4711");
        Next(w);
        ASSERT_EQ(2, w->GetActiveIndex());
        struct {
            const char* password;
            const char* repeat;
            const char* told;
        } refused[] = {
            {"abc123", "abc124", "两次输入的密码不一致！请重新输入。"},
            {"abcde", "abcde", "密码位数必须在6位以上！请重新输入。"},
            {"abc,12", "abc,12", "密码只能包含字母与数字！请重新输入。"},
        };
        // A mismatched repeat, 5 characters, and a comma are each refused on the password page
        // with their own message.
        for (const auto& r : refused) {
            shown.clear();
            Set(w, CPageRegsmsuserPassword::IDC_PASSWORD, r.password);
            Set(w, CPageRegsmsuserPassword::IDC_REPEAT, r.repeat);
            Next(w);
            EXPECT_EQ(2, w->GetActiveIndex()) << r.password;
            EXPECT_TRUE(Shown(r.told)) << r.password;
        }
        Set(w, CPageRegsmsuserPassword::IDC_PASSWORD, "Abc123");
        Set(w, CPageRegsmsuserPassword::IDC_REPEAT, "Abc123");
        Set(w, CPageRegsmsuserPassword::IDC_EMAIL, "me@example.org");
        Next(w);
        ASSERT_EQ(3, w->GetActiveIndex());
        CWnd* page = w->GetActivePage();
        CString answer, hint;
        // The final reply "0#answer#hint" is shown as its answer and its hint, split at the last
        // '#'.
        page->GetDlgItemText(CPageRegsmsuserComplete::IDC_ANSWER, answer);
        page->GetDlgItemText(CPageRegsmsuserComplete::IDC_HINT, hint);
        EXPECT_EQ(answer, "注册成功，您的用户名是20000009。");
        EXPECT_EQ(hint, "请牢记您的密码");
        EXPECT_TRUE(page->GetDlgItem(CPageRegsmsuserComplete::IDC_HINT)->IsWindowVisible());
        w->SaveScreenshot(ScreenPath("sms-register-wizard-done").c_str());
    });
    const auto requests = server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("\r\nN=n&Phone=13912345678&Checkcode=4711", requests[0].body);
    // The second request repeats the phone number and the code and adds the password and the
    // e-mail, with its '@' encoded as %40.
    EXPECT_EQ("\r\nN=n&Phone=13912345678&Checkcode=4711&Password=Abc123&Email=me%40example.org",
              requests[1].body);
}

// A refusal code from the service keeps the first page and shows the service's text.
TEST_F(RegisterWizardTest, TheServicesRefusalKeepsTheStepAndSaysWhy) {
    server.SetReply("sms/user/sendcheckcode.asp", test_net::Reply::Text("12#该手机号已注册"));
    Run([&](CWizardRegsmsuser* w) {
        Set(w, CPageRegsmsuserPhone::IDC_NUMBER, "13912345678");
        Next(w);
        EXPECT_EQ(0, w->GetActiveIndex());
        EXPECT_TRUE(Shown("该手机号已注册"));
    });
}

// The final text splits at its last '#': none gives the whole text and an empty hint, a trailing
// '#' gives an empty hint, and "a#b#c" gives "a#b" and "c".
TEST(RegisterWizardTexts, TheFinalTextSplitsAtItsLastHash) {
    struct {
        const char* text;
        const char* answer;
        const char* hint;
    } rows[] = {{"完成", "完成", ""}, {"完成#注意", "完成", "注意"}, {"完成#", "完成", ""},
                {"a#b#c", "a#b", "c"}};
    for (const auto& r : rows) {
        CString answer, hint;
        CPageRegsmsuserComplete::SplitFinalText(r.text, answer, hint);
        EXPECT_EQ(answer, r.answer) << r.text;
        EXPECT_EQ(hint, r.hint) << r.text;
    }
}

} // namespace

// A box picked in the senders tree shows its messages in the right pane's list, and another box
// of the same account refills it.
TEST_F(SendersProgramTest, ABoxPickedInTheTreeListsItsMessages) {
    // Selecting a box fills the right pane's list with that box's messages. Another box of the
    // same account refills it: 3 rows for the inbox, then 1 for the outbox.
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("列表.sdr", "列表", 3), FALSE);
    ASSERT_NE(doc, nullptr);
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    outbox->AddSms(new _CSms("草稿"));
    CTreeCtrl& t = tree->GetTreeCtrl();
    t.SelectItem((HTREEITEM)inbox->GetTreeItem());
    Pump();
    auto* view = dynamic_cast<CSplitterView*>(app->GetMainFrame()->GetRightPane()->GetCurrentView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->GetSmsList(), nullptr);
    EXPECT_EQ(3, view->GetSmsList()->GetListCtrl().GetItemCount());
    t.SelectItem((HTREEITEM)outbox->GetTreeItem());
    Pump();
    // The view is fetched again after the second selection, because the pane may have shown
    // another view object.
    view = dynamic_cast<CSplitterView*>(app->GetMainFrame()->GetRightPane()->GetCurrentView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(1, view->GetSmsList()->GetListCtrl().GetItemCount());
}

// A message written from a box's pane (the address book lends its tree for picking meanwhile)
// gives the pane back to that box when it is sent or saved, under the account's title and with
// the senders tree in front again.
TEST_F(SendersProgramTest, AfterWritingTheBoxWrittenFromIsShownAgain) {
    // For each way of ending a message (pending, draft, sent), the pane goes back from the address
    // book to the outbox the message was written from, with the short messages' folder in front
    // and its title.
    ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("写信.sdr", "写信", 0), FALSE);
    ASSERT_NE(doc, nullptr);
    doc->GetSender().GetRecord().m_remote.m_strUserId = "13800138000";
    doc->GetSender().GetRecord().m_remote.m_strPassword = "pw";
    OpenSmsFolder();
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    auto* sent = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(2));
    CMainFrame* frame = app->GetMainFrame();
    // Sent at once, the message has left the outbox that the pane shows again.
    for (UINT nEnd : {(UINT)CEditSmsForm::ID_SAVE_PENDING, (UINT)CEditSmsForm::ID_SAVE_DRAFT,
                      (UINT)CEditSmsForm::ID_SEND}) {
        // Each pass writes a new message from the outbox.
        ASSERT_NE(WriteFrom(outbox, "hello"), nullptr);
        // Off to the address book, as to pick a recipient there.
        COutbarWnd* bar = frame->GetOutbar();
        CRect rc;
        ASSERT_TRUE(bar->GetButtonRect(FolderAddressBook, rc));
        QTest::mouseClick(bar->GetWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
        Pump();
        ASSERT_EQ(bar->GetSelFolder(), (int)FolderAddressBook);
        // The end command is sent while the address book's folder is in front.
        frame->SendMessage(WM_COMMAND, nEnd);
        Pump();
        EXPECT_EQ(bar->GetSelFolder(), (int)FolderSms) << nEnd;
        auto* view = dynamic_cast<CSplitterView*>(frame->GetRightPane()->GetCurrentView());
        ASSERT_NE(view, nullptr) << nEnd;
        ASSERT_NE(view->GetSmsList(), nullptr);
        // The list shown matches the outbox's count. After a send the message has already left the
        // outbox.
        EXPECT_EQ(outbox->GetSmsCount(), view->GetSmsList()->GetListCtrl().GetItemCount()) << nEnd;
        CString title;
        frame->GetWindowText(title);
        EXPECT_NE(title.Find("短信管理"), -1) << title.GetString();
    }
    // The pending message and the draft stay in the outbox, and the sent one is in the sent box.
    EXPECT_EQ(outbox->GetSmsCount(), 2);
    EXPECT_EQ(sent->GetSmsCount(), 1);
}

// The counts beside the boxes follow a message deleted from a list, also when the account's
// file was changed before (the tree is then told nothing new about the file itself).
TEST_F(SendersProgramTest, ADeletedMessageRepaintsTheCountsOfAChangedAccount) {
    // Deleting a message from the list repaints the tree's counts even when the account was
    // already modified, so the file's own state does not change.
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("计数.sdr", "计数", 0), FALSE);
    ASSERT_NE(doc, nullptr);
    OpenSmsFolder();
    auto* sent = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(2));
    auto* recycle = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(3));
    sent->AddSms(new _CSms("一"));
    sent->AddSms(new _CSms("二"));
    tree->GetTreeCtrl().SelectItem((HTREEITEM)sent->GetTreeItem());
    Pump();
    // Marked modified before the delete, so the delete does not turn the file's flag on.
    doc->SetModifiedFlag(TRUE);
    CSmsView* list = ShownList();
    ASSERT_NE(list, nullptr);
    CRect rc;
    list->GetListCtrl().GetItemRect(0, &rc, LVIR_LABEL);
    QTest::mouseClick(list->GetListCtrl().GetWidget(), Qt::LeftButton, {},
                      QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    Pump();

    // Counts paint events on the tree and its child widgets. It returns false, so every event
    // still reaches its widget.
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    QWidget* treeWidget = tree->GetTreeCtrl().GetWidget();
    // The filter goes on the tree's widget and its children, because the repaint may happen in any
    // of them.
    treeWidget->installEventFilter(&counter);
    for (QWidget* child : treeWidget->findChildren<QWidget*>())
        child->installEventFilter(&counter);
    QTest::keyClick(list->GetListCtrl().GetWidget(), Qt::Key_Delete);
    Pump();
    ASSERT_EQ(sent->GetSmsCount(), 1);
    ASSERT_EQ(recycle->GetSmsCount(), 1);
    // At least one repaint after the delete.
    EXPECT_GT(counter.paints, 0) << "the tree shows the new counts";
    treeWidget->removeEventFilter(&counter);
    for (QWidget* child : treeWidget->findChildren<QWidget*>())
        child->removeEventFilter(&counter);
}

// Messages dragged out of a box's list land in the box they are dropped on, when that box takes
// them and the copy key is not held; the program's clipboard is pasted into a box from its menu.
TEST_F(SendersProgramTest, MessagesDraggedOntoABoxMoveThereAndTheClipboardIsPastedIntoABox) {
    // Rows dragged from the inbox's list move only into a box that takes them without the copy
    // key. The clipboard box's messages are pasted into a box from its menu.
    OpenSmsFolder();
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("拖放.sdr", "拖放", 3), FALSE);
    ASSERT_NE(doc, nullptr);
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    _CSmsBox* friends = inbox->AddSubBox("朋友", CMsgBoxBase::BOX_USER);
    CTreeCtrl& t = tree->GetTreeCtrl();
    // A tree item for the added box, made explicitly.
    HTREEITEM hFriends = tree->GetGroupHelper().InsertGroupItem(
        (HTREEITEM)inbox->GetTreeItem(), friends, TVI_LAST, tree->GetGroupHelper().m_nInsertFlags);
    ASSERT_NE(hFriends, nullptr);
    t.Expand((HTREEITEM)inbox->GetTreeItem(), TVE_EXPAND);
    doc->SetModifiedFlag(FALSE);
    t.SelectItem((HTREEITEM)inbox->GetTreeItem());
    Pump();
    CSmsView* list = ShownList();
    ASSERT_NE(list, nullptr);
    CListCtrl& rows = list->GetListCtrl();
    ASSERT_EQ(3, rows.GetItemCount());

    // The first three drops are refused and the fourth moves one message. Each row gives the
    // counts expected in the inbox and in the user box afterwards.
    struct Case {
        const char* what;
        HTREEITEM target;
        Qt::KeyboardModifiers mods;
        int inInbox, inFriends;
    } cases[] = {
        {"a received message never goes to the outbox", (HTREEITEM)outbox->GetTreeItem(),
         Qt::NoModifier, 3, 0},
        {"the copy key refuses the drop", hFriends, Qt::ControlModifier, 3, 0},
        {"onto the account item itself", tree->GetFileAt(0)->hItem, Qt::NoModifier, 3, 0},
        {"into the user box under the inbox", hFriends, Qt::NoModifier, 2, 1},
    };
    for (const Case& c : cases) {
        // Row 0 is dragged each time, so the last case moves whatever message is then on top.
        DragRow(rows, 0, c.target, c.mods);
        EXPECT_EQ(c.inInbox, inbox->GetSmsCount()) << c.what;
        EXPECT_EQ(c.inFriends, friends->GetSmsCount()) << c.what;
        EXPECT_EQ(c.inInbox, rows.GetItemCount()) << c.what << ": the list shows what is left";
    }
    EXPECT_TRUE(doc->IsModified());
    // Counting the inbox with its sub-boxes gives 3, so no message was lost.
    EXPECT_EQ(inbox->CountSmsByState(-1, TRUE), 3) << "nothing lost";

    // Paste: disabled with an empty clipboard, then the clipboard's messages move into the box.
    _CSmsBox* clip = smsModule.GetClipboardBox();
    ASSERT_NE(clip, nullptr);
    t.SelectItem(hFriends);
    Pump();
    // With an empty clipboard the paste entry is greyed, and the hook chooses nothing.
    EXPECT_TRUE(PickFromMenu(hFriends, CGroupTreeView::ID_PASTE) & MF_GRAYED);
    clip->AddSms(new _CSms("甲"));
    clip->AddSms(new _CSms("乙"));
    // Now enabled, the paste is chosen: both clipboard messages move into the user box, which then
    // holds 3 with the one dragged there.
    UINT state = PickFromMenu(hFriends, CGroupTreeView::ID_PASTE);
    EXPECT_FALSE(state & MF_GRAYED);
    EXPECT_EQ(0, clip->GetSmsCount());
    EXPECT_EQ(3, friends->GetSmsCount());
    ASSERT_NE(ShownList(), nullptr);
    EXPECT_EQ(3, ShownList()->GetListCtrl().GetItemCount()) << "the box is shown again";
}

// A box's two statistics dialogs come from its menu; the CSV import files pending messages into
// a user box of the account, and the inbox takes none.
TEST_F(SendersProgramTest, TheBoxMenuShowsItsStatisticsAndImportsACsvFileAsPendingMessages) {
    // The box menu's two statistics commands open the full and the basic dialog. The CSV import is
    // not offered for the inbox, and on a user box of the account it files one pending message per
    // data row.
    OpenSmsFolder();
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("导入.sdr", "导入", 2), FALSE);
    ASSERT_NE(doc, nullptr);
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    HTREEITEM hInbox = (HTREEITEM)inbox->GetTreeItem();
    tree->GetTreeCtrl().SelectItem(hInbox);
    Pump();

    std::vector<std::string> opened;
    // Records each statistics dialog's box name, prefixed with "basic " when the dialog is the
    // extended class.
    onDialog = [&](CDialog& d) {
        auto* info = dynamic_cast<CDlgSmsBoxInfo*>(&d);
        if (info != nullptr) {
            CString name;
            d.GetDlgItemText(CDlgSmsBoxInfo::IDC_NAME, name);
            opened.push_back(std::string(dynamic_cast<CDlgSmsBoxInfoEx*>(&d) ? "basic " : "") +
                             name.GetString());
        }
        d.EndDialog(IDCANCEL);
    };
    PickFromMenu(hInbox, CSendersView::ID_BOX_STATISTICS);
    PickFromMenu(hInbox, CSendersView::ID_BOX_BASIC_STATISTICS);
    EXPECT_EQ(opened, (std::vector<std::string>{inbox->GetName().GetString(),
                                                std::string("basic ") + inbox->GetName().GetString()}));
    onDialog = nullptr;

    bool asked = false;
    onDialog = [&](CDialog& d) {
        asked = true;
        d.EndDialog(IDCANCEL);
    };
    // On the inbox no dialog comes, so the import does not run there.
    PickFromMenu(hInbox, CSendersView::ID_IMPORT_CSV);
    EXPECT_FALSE(asked) << "the inbox takes no import";
    CString csv = Path("名单.csv");
    {
        // A header line and three data rows, one name in the GBK encoding.
        const char text[] = "name,number,content\n"
                            "\xd5\xc5\xc8\xfd,13900000001,hello\n"
                            "b,13900000002,second\n"
                            "c,13900000003,third\n";
        CFile out(csv, CFile::modeCreate | CFile::modeWrite);
        // sizeof - 1 leaves out the closing zero of the array.
        out.Write(text, sizeof text - 1);
    }
    // A user box of the account's own: the import stays in it.
    _CSmsBox* root = &doc->GetRootBox();
    // A user box directly under the account's root, with its tree item made by the helper.
    _CSmsBox* mine = root->AddSubBox("名单", CMsgBoxBase::BOX_USER);
    HTREEITEM hMine = tree->GetGroupHelper().InsertGroupItem(
        tree->GetFileAt(0)->hItem, mine, TVI_LAST, tree->GetGroupHelper().m_nInsertFlags);
    tree->GetTreeCtrl().SelectItem(hMine);
    Pump();
    doc->SetModifiedFlag(FALSE);
    AnswerFile(csv);
    UINT state = PickFromMenu(hMine, CSendersView::ID_IMPORT_CSV);
    onDialog = nullptr;
    EXPECT_FALSE(state & MF_GRAYED);
    // Three pending messages, one per data row. The header line makes none.
    EXPECT_EQ(3, mine->CountSmsByState(_CSms::STATE_PENDING, FALSE));
    // The import kept to the chosen box: nothing in the outbox, and no box made under the inbox.
    EXPECT_EQ(0, outbox->GetSmsCount());
    EXPECT_EQ(0, inbox->GetSubBoxCount());
    EXPECT_TRUE(doc->IsModified());
    for (const auto& c : shown)
        ADD_FAILURE() << c.text.GetString();
}

// A row of the CSV import with a name and no number becomes a message to that name without a
// number: sent with the outbox, it is not handed to the gateway, its row says why, and it waits.
TEST_F(SendersProgramTest, AnImportedRowWithoutANumberIsLeftUnsentAndSaysWhy) {
    // An imported row with a name and no number becomes a message to that name alone. Sending the
    // outbox gives it to no gateway request, its progress row says why, and it stays pending.
    test_net::ECardService service;
    service.Attach(server);
    ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    OpenSmsFolder();
    CSenderTreeDoc* doc = NewAccount("名单发送.sdr");
    ASSERT_NE(doc, nullptr);
    doc->GetSender().GetRecord().m_remote.m_strUserId = "13800138000";
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    const CString csv = Path("名单.csv");
    {
        // One row with a number and one without.
        const char text[] = "name,number,content\n"
                            "a,13900000001,first\n"
                            "\xc0\xee\xcb\xc4,,second\n"; // 李四, no number
        CFile out(csv, CFile::modeCreate | CFile::modeWrite);
        out.Write(text, sizeof text - 1);
    }
    AnswerFile(csv);
    PickFromMenu((HTREEITEM)outbox->GetTreeItem(), CSendersView::ID_IMPORT_CSV);
    onDialog = nullptr;
    // Both rows became pending messages in the outbox.
    ASSERT_EQ(2, outbox->CountSmsByState(_CSms::STATE_PENDING, FALSE));

    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(tree->GetFileCount() - 1)->hItem);
    tree->SendMessage(WM_COMMAND, CSendersView::ID_SEND_PENDING);
    // The progress dialog the send opened, read from the communication device.
    auto* progress = dynamic_cast<CDlgSendSmsProgress*>(app->GetCommDevice().GetProgress());
    ASSERT_NE(progress, nullptr);
    CListCtrl& rows = progress->GetList();
    // Waits up to 5 seconds until both rows are listed and the second row has its note.
    ASSERT_TRUE(WaitFor(
        [&] {
            return rows.GetItemCount() == 2 &&
                   !rows.GetItemText(1, CDlgSendSmsProgress::COL_NOTE).IsEmpty();
        },
        5000));
    EXPECT_EQ(rows.GetItemText(1, CDlgSendSmsProgress::COL_RECIPIENT), "李四");
    EXPECT_EQ(rows.GetItemText(1, CDlgSendSmsProgress::COL_SENT), "0");
    EXPECT_EQ(rows.GetItemText(1, CDlgSendSmsProgress::COL_NOTE), "没有手机号码，未发送");
    // Collects the Phone field of each send request to the gateway's send page.
    std::vector<std::string> phones;
    for (const auto& r : server.Requests())
        if (r.page == "ecard/sms/sendsms.asp") {
            // 7 is the length of "&Phone=", so the number starts right after it and ends at the
            // next '&'.
            const size_t at = r.body.find("&Phone=") + 7;
            phones.push_back(r.body.substr(at, r.body.find('&', at) - at));
        }
    // Only the row with a number was sent.
    EXPECT_EQ(phones, (std::vector<std::string>{"13900000001"}));
    ASSERT_EQ(1, outbox->CountSmsByState(_CSms::STATE_PENDING, FALSE)) << "it waits";
    POSITION pos = outbox->GetFirstSmsPosition();
    // The message still waiting is addressed to the name with the newline after it, as Sms.h's
    // MakeRecipient keeps a name without a number.
    EXPECT_EQ(outbox->GetNextSms(pos)->m_recipient.m_str, "李四\n");
}

// Boxes are dragged within their account: a move into another kind of box asks first (and "no"
// keeps it), while a box of the recycle box or of the account's own moves without a question;
// standard boxes, copies and moves below the box itself are refused.
TEST_F(SendersProgramTest, BoxesMoveByDraggingAndAMoveIntoAnotherKindOfBoxAsksFirst) {
    // Boxes are moved by dragging within their account. A move into another kind of box asks
    // first, and "no" keeps the box where it was. Boxes already in the recycle box, or of the
    // account itself, move without a question. Standard boxes, copies and moves below the box
    // itself are refused.
    OpenSmsFolder();
    CSenderTreeDoc* doc = NewAccount("移动.sdr");
    ASSERT_NE(doc, nullptr);
    _CSmsBox& root = doc->GetRootBox();
    auto* inbox = static_cast<_CSmsBox*>(root.FindSubBoxByType(0));
    auto* outbox = static_cast<_CSmsBox*>(root.FindSubBoxByType(1));
    auto* recycle = static_cast<_CSmsBox*>(root.FindSubBoxByType(3));
    _CSmsBox* friends = inbox->AddSubBox("朋友", CMsgBoxBase::BOX_USER);
    _CSmsBox* school = friends->AddSubBox("同学", CMsgBoxBase::BOX_USER);
    school->AddSms(new _CSms("来信"));
    _CSmsBox* old = recycle->AddSubBox("旧", CMsgBoxBase::BOX_USER);
    _CSmsBox* mine = root.AddSubBox("我的", CMsgBoxBase::BOX_USER);
    // The tree shows the account as the file dialog left it: rebuild its items.
    CTreeCtrl& t = tree->GetTreeCtrl();
    // The account's items are rebuilt, so the boxes added above get tree items.
    HTREEITEM hRoot = tree->GetFileAt(0)->hItem;
    // Deletes the first child until none is left, because each deletion changes which item is
    // first.
    while (HTREEITEM h = t.GetChildItem(hRoot))
        t.DeleteItem(h);
    // Inserts the items for the whole box structure under the account's item.
    tree->GetGroupHelper().InsertChildren(hRoot, &root, TVI_LAST,
                                          tree->GetGroupHelper().m_nInsertFlags);
    // Expanded, so the nested boxes' items can be seen and hit by the drag.
    for (CGroup* g : {(CGroup*)inbox, (CGroup*)friends, (CGroup*)recycle})
        t.Expand((HTREEITEM)g->GetTreeItem(), TVE_EXPAND);
    auto item = [](CGroup* g) { return (HTREEITEM)g->GetTreeItem(); };
    auto parentOf = [](CGroup* g) { return g->GetParent(); };
    doc->SetModifiedFlag(FALSE);

    // Each case gives the box to drag, its target, the modifiers, the answers to queue, whether
    // the move question must appear, and the parent expected afterwards.
    struct Case {
        const char* what;
        CGroup* box;
        CGroup* target;
        Qt::KeyboardModifiers mods;
        std::vector<int> answers;
        bool asked;
        CGroup* parentAfter;
    } cases[] = {
        {"a box of the inbox never goes into the outbox", friends, outbox, Qt::NoModifier, {},
         false, inbox},
        {"a standard box stays", inbox, recycle, Qt::NoModifier, {}, false, &root},
        {"never below itself", friends, school, Qt::NoModifier, {}, false, inbox},
        {"the copy key moves nothing", friends, recycle, Qt::ControlModifier, {}, false, inbox},
        {"into the recycle box: asked, and no keeps it", friends, recycle, Qt::NoModifier, {IDNO},
         true, inbox},
        {"into the recycle box: asked, yes moves it", friends, recycle, Qt::NoModifier, {IDYES},
         true, recycle},
        {"within the recycle box: no question", friends, old, Qt::NoModifier, {}, false, old},
        {"the account's own box into the recycle box: no question", mine, recycle,
         Qt::NoModifier, {}, false, recycle},
    };
    for (const Case& c : cases) {
        shown.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        DragItem(item(c.box), item(c.target), c.mods);
        // The move question is recognised by its exact caption and text among the messages shown.
        bool asked = false;
        for (const auto& m : shown)
            asked = asked || (m.caption == "移动信箱" &&
                              m.text == "您正在进行的信箱移动是无法恢复的，继续吗?");
        EXPECT_EQ(asked, c.asked) << c.what;
        EXPECT_EQ(parentOf(c.box), c.parentAfter) << c.what;
        ASSERT_NE(item(c.box), nullptr) << c.what;
        // The tree item's parent follows the box's parent in the data.
        EXPECT_EQ(t.GetParentItem(item(c.box)), item(c.parentAfter)) << c.what;
    }
    // The user box's own sub-box moved with it, and kept its message.
    EXPECT_EQ(school->GetParent(), friends) << "the sub-box went along";
    EXPECT_EQ(1, school->GetSmsCount());
    EXPECT_TRUE(doc->IsModified());
}

// Writing a message or changing the account's pages closes the tree off (and the later
// folders, and the program's close) until the message is done with or the changes are
// confirmed or cancelled.
TEST_F(SenderFormTest, TheTreeIsClosedOffWhileTheAccountIsEditedOrAMessageWritten) {
    // Typing on a page or writing a message makes the tree busy, disables the bar and the later
    // folders, makes the frame busy and keeps the module from closing, until the change is
    // cancelled or the message is discarded.
    OpenSmsFolder();
    CMainFrame* frame = app->GetMainFrame();
    COutbarWnd* bar = frame->GetOutbar();
    // Checks the idle state: the tree is not busy, the tree and the bar are enabled, the last
    // folder is enabled and the frame is not busy.
    auto idle = [&](const char* when) {
        EXPECT_EQ(tree->GetBusy(), 0) << when;
        EXPECT_TRUE(tree->IsWindowEnabled()) << when;
        EXPECT_TRUE(bar->IsWindowEnabled()) << when;
        EXPECT_TRUE(bar->IsFolderEnabled(bar->GetFolderCount() - 1)) << when;
        EXPECT_FALSE(frame->IsBusy()) << when;
    };
    idle("at first");

    Type(Page(2), CPageSenderMobileInfo::IDC_NUMBER, "13900139000");
    EXPECT_EQ(tree->GetBusy(), 3);
    // The pane mode is editing while the change waits.
    EXPECT_EQ(tree->GetPaneMode(), (int)CSendersView::PaneEditing);
    EXPECT_FALSE(bar->IsWindowEnabled()) << "the bar that holds the tree";
    EXPECT_FALSE(bar->IsFolderEnabled(2));
    EXPECT_TRUE(frame->IsBusy());
    CString reason;
    // The module refuses to close and gives a reason.
    EXPECT_FALSE(smsModule.CanClose(reason));
    EXPECT_FALSE(reason.IsEmpty());
    frame->SendMessage(WM_COMMAND, CSenderForm::ID_CANCEL_EDIT);
    idle("after cancelling");
    // After cancelling, the pane mode is 2, which the test's message calls the account pane.
    EXPECT_EQ(tree->GetPaneMode(), 2) << "the account pane again";
    EXPECT_TRUE(smsModule.CanClose(reason));

    // Writing from the account's menu: the compose form, the tree closed off; discarding the
    // message brings the account pane back.
    HTREEITEM hAccount = tree->GetFileAt(0)->hItem;
    // The write entry is enabled in the account's menu, and the hook chooses it.
    EXPECT_FALSE(PickFromMenu(hAccount, CSendersView::ID_WRITE_SMS) & MF_GRAYED);
    EXPECT_NE(dynamic_cast<CEditSmsForm*>(frame->GetRightPane()->GetCurrentWnd()), nullptr);
    EXPECT_EQ(tree->GetBusy(), 3);
    EXPECT_FALSE(tree->IsWindowEnabled());
    EXPECT_FALSE(bar->IsFolderEnabled(2));
    EXPECT_TRUE(frame->IsBusy());
    // A pane refresh asked meanwhile leaves the message being written.
    tree->SendMessage(WM_VIEW_BUSY, 300);
    // After a pane refresh is asked for, the compose form is still the current window.
    EXPECT_NE(dynamic_cast<CEditSmsForm*>(frame->GetRightPane()->GetCurrentWnd()), nullptr);
    // "Yes" answers the discard question.
    answers = {IDYES};
    frame->SendMessage(WM_COMMAND, CEditSmsForm::ID_DISCARD);
    Pump();
    idle("after discarding the message");
    // The account's pages are shown again.
    EXPECT_EQ(frame->GetRightPane()->GetCurrentWnd(), form);
}

// A contact's form changed and not yet confirmed holds the address book: Ctrl+2 keeps the
// folder, so no sender file opens behind the edit and no message is written while the tree is
// closed off. Once the change is discarded or confirmed the user goes on, and the tree lends its
// contacts to the message being written.
TEST_F(SendersProgramTest, AnUnconfirmedContactEditKeepsTheAddressBookUntilItIsConfirmed) {
    // An unconfirmed contact edit holds the address book: Ctrl+2 keeps the folder and Ctrl+O opens
    // no sender file. Once the change is confirmed, the senders folder, the file and writing a
    // message all work, with the contacts tree still enabled.
    CMainFrame* frame = app->GetMainFrame();
    COutbarWnd* bar = frame->GetOutbar();
    const CString sender = WriteAccount("发信.sdr", "发信");
    _CPerson* person = OpenFamilyBook();
    ASSERT_NE(person, nullptr);
    CLeftView* contacts = module.GetTree();
    CTreeCtrl& ctrl = contacts->GetTreeCtrl();
    frame->SetForegroundWindow();
    // Sends the key to whatever widget has the focus, as the user's key would go.
    auto key = [](Qt::Key k, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, mods);
        Pump();
    };

    // Ctrl+1, the contact picked with the mouse, its nickname typed into the form.
    ctrl.SetFocus();
    Pump();
    // Ctrl+1 shows the address book.
    key(Qt::Key_1);
    ASSERT_EQ(bar->GetSelFolder(), (int)FolderAddressBook);
    CRect rc;
    ctrl.GetItemRect((HTREEITEM)person->GetTreeItem(), &rc, TRUE);
    QTest::mouseClick(ctrl.GetWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    Pump();
    auto* form = dynamic_cast<CFormNamebook*>(frame->GetRightPane()->GetCurrentView());
    ASSERT_NE(form, nullptr);
    CWnd* nickname = form->GetSheet().m_pagePerson.GetDlgItem(CPagePerson::IDC_NICKNAME);
    auto type = [&](const char* text) {
        nickname->SetFocus();
        Pump();
        QTest::keyClicks(nickname->GetWidget(), text);
        Pump();
    };
    // One typed character already disables the short messages' folder.
    type("x");
    EXPECT_FALSE(bar->IsFolderEnabled(FolderSms)) << "the change holds the address book";
    // Discarded with Ctrl+Alt+Q: the other folders are open again.
    answers = {IDYES};
    // Ctrl+Alt+Q with "yes" discards the change and reopens the folders.
    key(Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(form->IsEditModified());
    EXPECT_TRUE(bar->IsFolderEnabled(FolderSms));
    EXPECT_FALSE(frame->IsBusy());
    type("fang");
    ASSERT_TRUE(form->IsEditModified());
    ASSERT_TRUE(frame->IsBusy());

    // Ctrl+2 and Ctrl+O while the change waits: the folder stays, nothing opens.
    AnswerFile(sender);
    // Ctrl+2 and Ctrl+O while the change waits. A file answer is queued for the open, and it must
    // not be used.
    key(Qt::Key_2);
    key(Qt::Key_O);
    onDialog = nullptr;
    EXPECT_EQ(bar->GetSelFolder(), (int)FolderAddressBook);
    EXPECT_EQ(tree->GetFileCount(), 0) << "no sender file opens during the edit";
    EXPECT_EQ(frame->GetRightPane()->GetCurrentView(), form);
    EXPECT_TRUE(form->IsEditModified()) << "the change is kept";

    // Confirmed with Ctrl+E: the tree is free, the sender file opens and a message is written
    // with the tree open for picking.
    nickname->SetFocus();
    // The focus goes back into the form, so Ctrl+E reaches it.
    Pump();
    key(Qt::Key_E);
    EXPECT_FALSE(form->IsEditModified());
    EXPECT_EQ(person->GetInfo().m_personal.strNickname, "fang");
    EXPECT_TRUE(contacts->IsWindowEnabled());
    EXPECT_FALSE(frame->IsBusy());
    // Ctrl+2 now reaches the short messages' folder.
    key(Qt::Key_2);
    ASSERT_EQ(bar->GetSelFolder(), (int)FolderSms);
    AnswerFile(sender);
    tree->SetFocus();
    Pump();
    // Ctrl+O with the tree focused opens the queued sender file.
    key(Qt::Key_O);
    onDialog = nullptr;
    ASSERT_EQ(tree->GetFileCount(), 1);
    EXPECT_FALSE(PickFromMenu(tree->GetFileAt(0)->hItem, CSendersView::ID_WRITE_SMS) & MF_GRAYED);
    EXPECT_NE(dynamic_cast<CEditSmsForm*>(frame->GetRightPane()->GetCurrentWnd()), nullptr);
    // While the message is written the contacts tree stays enabled, so contacts can be picked from
    // it.
    EXPECT_TRUE(contacts->IsWindowEnabled()) << "contacts can be dragged in";
    answers = {IDYES};
    frame->SendMessage(WM_COMMAND, CEditSmsForm::ID_DISCARD);
    Pump();
    EXPECT_FALSE(frame->IsBusy());
}

// The main window's queries are answered from the senders tree: the selected account (none
// while it is locked), its document and its top box; a list without an account of its own
// sends with it.
TEST_F(SendersProgramTest, TheMainWindowAsksTheTreeForTheSelectedAccountAndItsDocument) {
    // The main window's queries are answered from the senders tree: the selected account, its
    // document and its root box. There is no account on the top item, where the module falls back
    // to the active account. A locked selection gives no account and no box.
    CMainFrame* frame = app->GetMainFrame();
    EXPECT_EQ(frame->GetCurrentSender(), nullptr) << "no file open";
    CSenderTreeDoc* first = NewAccount("一.sdr");
    CSenderTreeDoc* second = NewAccount("二.sdr");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    auto* outbox = second->GetRootBox().FindSubBoxByType(1);
    tree->GetTreeCtrl().SelectItem((HTREEITEM)outbox->GetTreeItem());
    Pump();
    // The second account is selected through its outbox and is the answer, although the first is
    // the active one.
    EXPECT_EQ(frame->GetCurrentSender(), &second->GetSender()) << "selected, not the active one";
    EXPECT_EQ(frame->SendMessage(WM_SENDERS_ROOT_DOCUMENT), (LRESULT)second);
    EXPECT_EQ(frame->SendMessage(WM_SENDERS_ITEM_DOCUMENT), (LRESULT)second);
    EXPECT_EQ(frame->SendMessage(WM_SENDERS_ROOT_BOX), (LRESULT)&second->GetRootBox());
    EXPECT_EQ(smsModule.GetCurrentSender(), &second->GetSender());

    // The top item: no account selected; a list then sends with the active account.
    tree->GetTreeCtrl().SelectItem(tree->GetTopItem());
    // On the top item no account is selected, and the module's current sender is the active first
    // account.
    Pump();
    EXPECT_EQ(frame->GetCurrentSender(), nullptr);
    EXPECT_EQ(frame->SendMessage(WM_SENDERS_ITEM_DOCUMENT), 0);
    EXPECT_EQ(smsModule.GetCurrentSender(), &first->GetSender());

    // A selected account that is locked gives neither its account nor its boxes.
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(1)->hItem);
    // The second account's item is selected before it is locked.
    Pump();
    // Both flags are set directly, with no password dialog. The later call with the arguments
    // swapped clears them again.
    second->GetSender().ModifyFlags(0, CMsgAccountBase::FLAG_PASSWORD | CMsgAccountBase::FLAG_LOCKED);
    EXPECT_EQ(frame->GetCurrentSender(), nullptr);
    EXPECT_EQ(frame->SendMessage(WM_SENDERS_ROOT_BOX), 0);
    // Even locked, the account's document is still returned.
    EXPECT_EQ(frame->SendMessage(WM_SENDERS_ROOT_DOCUMENT), (LRESULT)second);
    second->GetSender().ModifyFlags(CMsgAccountBase::FLAG_PASSWORD | CMsgAccountBase::FLAG_LOCKED, 0);

    // The sender file's type is the program's.
    bool found = false;
    // Searches the document templates for the one whose filter extension is ".sdr" and checks its
    // registered type name.
    CDocManager* manager = AfxGetDocManager();
    for (POSITION pos = manager->GetFirstDocTemplatePosition(); pos != nullptr;) {
        CString ext;
        CDocTemplate* tpl = manager->GetNextDocTemplate(pos);
        // found takes the result for the matching template, and only a match with the expected
        // type name sets it.
        if (tpl->GetDocString(ext, CDocTemplate::filterExt) && ext == ".sdr")
            found = tpl->GetDocString(ext, CDocTemplate::regFileTypeName) && ext == "墨川发信人文件";
    }
    EXPECT_TRUE(found);
}

// "帐户管理" on the gateway page offers the gateway commands below the button; one picked opens
// its dialog for the account's gateway user.
TEST_F(SenderFormTest, TheManageButtonOffersTheGatewayCommandsForTheAccount) {
    // The manage button on the account page opens a menu of the gateway commands. The command
    // picked opens its dialog for the account's gateway user, and nothing is changed on the pages.
    OpenSmsFolder();
    doc->GetSender().GetRecord().m_remote.m_strUserId = "20000001";
    CWnd* page = Page(0);
    ASSERT_NE(page, nullptr);
    CWnd* button = page->GetDlgItem(CPageSenderAccount::IDC_MANAGE);
    ASSERT_NE(button, nullptr);
    std::vector<UINT> offered;
    // Records the ids of every entry, leaving out id 0, in menu order, and chooses the balance
    // command.
    PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT, UINT) -> UINT {
        CMenu* m = CMenu::FromHandle(hMenu);
        for (int i = 0; i < (int)m->GetMenuItemCount(); ++i)
            if (m->GetMenuItemID(i) != 0)
                offered.push_back(m->GetMenuItemID(i));
        return CSendersView::ID_GATEWAY_BALANCE;
    });
    CString user;
    bool balance = false;
    onDialog = [&](CDialog& d) {
        if (auto* dlg = dynamic_cast<CDlgSmsAccountGetSmsBalance*>(&d)) {
            balance = true;
            user = dlg->m_strUser;
        }
        d.EndDialog(IDCANCEL);
    };
    QTest::mouseClick(button->GetWidget(), Qt::LeftButton);
    Pump();
    AfxSetPopupMenuHook(old);
    // The exact ids in order, so both the set and the order of the offered commands are checked.
    EXPECT_EQ(offered, (std::vector<UINT>{1542, 1543, 1544, 1545, 1564, 495}));
    EXPECT_TRUE(balance);
    EXPECT_EQ(user, "20000001");
    // Opening the menu and the dialog leaves no page changed and the tree not busy.
    EXPECT_EQ(form->GetModifiedPages(), 0) << "opening the menu changes nothing";
    EXPECT_EQ(tree->GetBusy(), 0);
}

// A right click offers the menu of the item under the mouse: the folder's for the top item, the
// account's, the box's; a locked account offers none. The menus are kept as pictures.
TEST_F(SendersProgramTest, EachKindOfItemOffersItsOwnMenuAndALockedAccountNone) {
    // A right click brings the menu of the item under it: the folder's, the account's or a box's.
    // Each menu has its own command and lacks another one. A locked account brings no menu.
    OpenSmsFolder();
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("菜单.sdr", "菜单", 2), FALSE);
    ASSERT_NE(doc, nullptr);
    auto* inbox = doc->GetRootBox().FindSubBoxByType(0);
    struct Case {
        const char* screen;
        HTREEITEM item;
        // present must be in the menu and enabled, and absent must not be in it.
        UINT present, absent;
    } cases[] = {
        {"sms-senders-menu-top", tree->GetTopItem(), CSendersView::ID_ACCOUNT_NEW,
         CSendersView::ID_SET_ACTIVE},
        {"sms-senders-menu-account", tree->GetFileAt(0)->hItem, CSendersView::ID_CANCEL_ACTIVE,
         CSendersView::ID_BOX_DELETE},
        {"sms-senders-menu-box", (HTREEITEM)inbox->GetTreeItem(), CSendersView::ID_BOX_STATISTICS,
         CSendersView::ID_SET_ACTIVE},
    };
    for (const Case& c : cases) {
        UINT present = (UINT)-1, absent = 0;
        bool rendered = false;
        // Records both commands' states and renders the menu to a PNG. Returning 0 chooses
        // nothing.
        PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd* owner, POINT, UINT) -> UINT {
            CMenu* m = CMenu::FromHandle(hMenu);
            present = m->GetMenuState(c.present, MF_BYCOMMAND);
            absent = m->GetMenuState(c.absent, MF_BYCOMMAND);
            // The menu as drawn, saved to the test's screen path.
            QImage image = AfxRenderPopupMenu(hMenu, owner);
            rendered = !image.isNull() &&
                       image.save(QString::fromStdString(ScreenPath(c.screen)), "PNG");
            return 0u;
        });
        CRect rc;
        tree->GetTreeCtrl().GetItemRect(c.item, &rc, TRUE);
        QTest::mouseClick(tree->GetTreeCtrl().GetWidget(), Qt::RightButton, Qt::NoModifier,
                          QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
        Pump();
        AfxSetPopupMenuHook(old);
        EXPECT_NE(present, (UINT)-1) << c.screen;
        EXPECT_FALSE(present & MF_GRAYED) << c.screen;
        // GetMenuState returns (UINT)-1 for an id that is not in the menu.
        EXPECT_EQ(absent, (UINT)-1) << c.screen;
        EXPECT_TRUE(rendered) << c.screen;
    }

    // A locked account: the right click brings no menu.
    tree->GetTreeCtrl().SelectItem(tree->GetTopItem());
    // The top item is selected first, so the account being locked is not the current selection.
    doc->GetSender().ModifyFlags(0, CMsgAccountBase::FLAG_PASSWORD | CMsgAccountBase::FLAG_LOCKED);
    // -1 means no menu came at all.
    EXPECT_EQ(PickFromMenu(tree->GetFileAt(0)->hItem, CSendersView::ID_CANCEL_ACTIVE), (UINT)-1);
    doc->GetSender().ModifyFlags(CMsgAccountBase::FLAG_PASSWORD | CMsgAccountBase::FLAG_LOCKED, 0);
}

// A reply written from a message of a box's list, with an address book open (its tree lends
// itself for picking meanwhile), gives the pane back to that box when it is saved or thrown
// away: not to the address book's list.
TEST_F(SendersProgramTest, AfterAReplyFromABoxsListTheBoxIsShownAgain) {
    // A reply started from a box's list while an address book is open gives the pane back to the
    // box's list when it is saved as a draft or thrown away, with the short messages' title.
    const CString book = WriteBook("book.sms", "我的通讯录", "王芳");
    ASSERT_NE(app->GetMainFrame()->OpenFileByExtension(book), nullptr);
    CSenderTreeDoc* doc = tree->OpenSenderFile(WriteAccount("回信.sdr", "回信", 1), FALSE);
    ASSERT_NE(doc, nullptr);
    OpenSmsFolder();
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    auto* outbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(1));
    POSITION first = inbox->GetFirstSmsPosition();
    // The inbox message's sender gets a name and a number, so the reply has someone to go to.
    inbox->GetNextSms(first)->m_sender = CNameCodeString("王芳\n13900139000");
    CMainFrame* frame = app->GetMainFrame();
    // Both endings are tried, each time starting again from a click on the inbox's item.
    for (UINT nEnd : {(UINT)CEditSmsForm::ID_SAVE_DRAFT, (UINT)CEditSmsForm::ID_DISCARD}) {
        SCOPED_TRACE(nEnd);
        CRect rc;
        tree->GetTreeCtrl().GetItemRect((HTREEITEM)inbox->GetTreeItem(), &rc, TRUE);
        QTest::mouseClick(tree->GetTreeCtrl().GetWidget(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
        Pump();
        CSmsView* list = ShownList();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->List().GetItemCount(), 1);
        // The row clicked, then 回复 chosen from its menu.
        CRect row;
        list->List().GetItemRect(0, &row, LVIR_LABEL);
        const QPoint at(row.CenterPoint().x, row.CenterPoint().y);
        QTest::mouseClick(list->List().GetWidget(), Qt::LeftButton, {}, at);
        Pump();
        // The context menu is answered with the reply command.
        PopupMenuHook old = AfxSetPopupMenuHook(
            [](HMENU, CWnd*, POINT, UINT) -> UINT { return CSmsView::ID_REPLY; });
        QTest::mouseClick(list->List().GetWidget(), Qt::RightButton, {}, at);
        Pump();
        AfxSetPopupMenuHook(old);
        auto* form = dynamic_cast<CEditSmsForm*>(frame->GetRightPane()->GetCurrentWnd());
        ASSERT_NE(form, nullptr);
        QTest::keyClicks(form->GetDlgItem(CEditSmsForm::IDC_TEXT)->GetWidget(), "ok");
        // "Yes" answers the discard question. The draft ending asks none.
        answers = {IDYES};
        frame->SendMessage(WM_COMMAND, nEnd);
        Pump();
        CSmsView* back = ShownList();
        ASSERT_NE(back, nullptr) << "the pane shows no box's list";
        // The list shown is the inbox's own list.
        EXPECT_EQ(back->List().GetItemCount(), inbox->GetSmsCount());
        CString title;
        frame->GetWindowText(title);
        EXPECT_NE(title.Find("短信管理"), -1) << title.GetString();
    }
    // Only the draft stayed: the discarded reply added nothing.
    EXPECT_EQ(outbox->GetSmsCount(), 1);
}

// A box made with 新建信箱 and named in the tree: once the user moves on with Tab or a click
// into the pane, the box's view there has the keyboard, not the tree.
TEST_F(SendersProgramTest, ANewBoxsViewTakesTheKeyboardAfterTabOrAClickIntoThePane) {
    // A box made with the new-box command and named in the tree: once the user moves on with a
    // click into the pane or with Tab, the keyboard is in the pane's view, not in the tree.
    CSenderTreeDoc* doc = NewAccount("信箱.sdr");
    ASSERT_NE(doc, nullptr);
    CTreeCtrl& t = tree->GetTreeCtrl();
    auto* inbox = static_cast<_CSmsBox*>(doc->GetRootBox().FindSubBoxByType(0));
    // The short messages' folder is shown, so the pane and the tree are the ones in front.
    app->GetMainFrame()->GetOutbar()->SelectFolder(FolderSms, TRUE);
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "a click into the pane" : "Tab");
        t.SelectItem((HTREEITEM)inbox->GetTreeItem());
        Pump();
        tree->SendMessage(WM_COMMAND, CSendersView::ID_BOX_NEW);
        CEdit* label = t.GetEditControl();
        ASSERT_NE(label, nullptr);
        QTest::keyClicks(label->GetWidget(), click ? "work" : "home");
        // The view shown before the move. It must still be the current view afterwards.
        CView* view = app->GetMainFrame()->GetRightPane()->GetCurrentView();
        ASSERT_NE(view, nullptr);
        // Ends the label edit with a click into the view or with Tab.
        MoveOnFromLabel(label->GetWidget(), view->GetWidget(), click);
        Pump();
        // The box exists under the inbox with the typed name.
        ASSERT_NE(inbox->FindByName(click ? "work" : "home", TRUE, FALSE, FALSE), nullptr);
        EXPECT_EQ(app->GetMainFrame()->GetRightPane()->GetCurrentView(), view);
        CWnd* focus = CWnd::GetFocus();
        // The focus is on the view or on one of its children.
        EXPECT_TRUE(focus != nullptr && (focus == view || view->IsChild(focus)))
            << (focus != nullptr ? focus->GetRuntimeClass()->m_lpszClassName : "nothing");
    }
}
