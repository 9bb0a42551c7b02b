// The "电子邮件" folder in the running program: Ctrl+6, accounts made on their pages, kept in the
// data folder and opened again at start, removed by name, and compose frames that hold the
// program's close and an account's removal.
#include "contacts/module/tests/ProgramTest.h"
#include "mail/EmailMessage.h"
#include "mail/module/MailModule.h"
#include "mail/ui/EditEmailFrame.h"
#include "mail/tests/ScriptedServer.h"
#include "mail/ui/EmailAccountsView.h"
#include "mail/ui/MailAccountPages.h"
#include "platform/base/OsPath.h"
#include "platform/base/tests/FileSizeLimit.h"
#include "platform/base/tests/NoAccessOverride.h"
#include "platform/gui/Controls.h"
#include "platform/gui/PropertySheet.h"
#include "shell/OutbarWnd.h"
#include "shell/RightPaneFrame.h"
#include "res/mainframe.h"
#include "platform/gui/tests/CmdUIProbe.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// A compose frame as the account sees it, answering the program's close as the test says.
class FakeFrame : public CIEmailComposeFrame {
public:
    CEmailMessage* GetComposeMessage() const override { return message; }
    int GetCloseAction() const override { return action; }
    void SetComposeMessage(CEmailMessage* p) override { message = p; }
    void ActivateFrame() override {}
    BOOL QueryCloseFrame() override {
        ++queries;
        return agree && account->OnComposeClosed(this);
    }
    void OnAccountClosing() override {}

    CEmailAccount* account = nullptr;
    CEmailMessage* message = nullptr;
    int action = ActionCancel;
    bool agree = false;
    int queries = 0;
};

class MailProgramTest : public ContactsProgramTest {
protected:
    MailProgramTest() : ContactsProgramTest(IDOK) {}

    CMailModule mailModule;
    std::unique_ptr<CSmsApp> app;
    CEmailAccountsView* tree = nullptr;
    std::vector<std::unique_ptr<FakeFrame>> frames;

    void SetUp() override {
        ContactsProgramTest::SetUp();
        AfxRegisterShellModule(&mailModule);
        StartApp();
    }
    void TearDown() override {
        for (auto& f : frames)
            f->agree = true;
        if (app) {
            answers.assign(8, IDNO);
            Exit(*app);
        }
        app.reset();
        CEmailAccount::SetComposeFactory(nullptr);
        ContactsProgramTest::TearDown();
    }
    void StartApp() {
        app = Start();
        ASSERT_NE(app, nullptr);
        tree = mailModule.GetTree();
        ASSERT_NE(tree, nullptr);
        // These tests hold the program's close with frames that answer as told.
        CEmailAccount::SetComposeFactory([this](CEmailAccount* pAccount, CEmailMessage* pMessage) {
            frames.push_back(std::make_unique<FakeFrame>());
            frames.back()->account = pAccount;
            frames.back()->message = pMessage;
            return frames.back().get();
        });
    }
    void Restart() {
        ASSERT_TRUE(Exit(*app));
        app.reset();
        StartApp();
    }
    std::filesystem::path MailFolder() const {
        return std::filesystem::path(dir.str()) / "home" / "Mail";
    }
    void Command(UINT id) { tree->SendMessage(WM_COMMAND, id); }
    static void Type(CWnd& page, int id, const char* text) {
        CWnd* edit = page.GetDlgItem(id);
        ASSERT_NE(nullptr, edit);
        edit->SetFocus();
        QTest::keyClicks(edit->GetWidget(), QString::fromUtf8(text));
    }
    CEmailAccount* AccountAt(int i) {
        return i < tree->GetFileCount()
                   ? dynamic_cast<CEmailAccount*>(tree->GetDocAccount(tree->GetFileAt(i)->pDoc))
                   : nullptr;
    }
};

// An e-mail account keeps no access password: with an account clicked in the mail folder, the
// 通讯录 menu opened with Alt+A greys 访问口令, and the command sent anyway asks nothing and
// leaves the account as it was.
TEST_F(MailProgramTest, TheAccessPasswordIsGreyedInTheMailFolder) {
    CMainFrame* frame = app->GetMainFrame();
    frame->GetOutbar()->SelectFolder(FolderMail, TRUE);
    ASSERT_NE(nullptr, tree->NewAccount("家里"));
    Pump();
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    const HTREEITEM hAccount = tree->GetFileAt(0)->hItem;
    CRect item;
    ASSERT_TRUE(ctrl.GetItemRect(hAccount, &item, TRUE));
    frame->SetForegroundWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame->GetWidget()));
    QTest::mouseClick(ctrl.GetWidget(), Qt::LeftButton, {},
                      QPoint(item.CenterPoint().x, item.CenterPoint().y));
    Pump();
    ASSERT_EQ(ctrl.GetSelectedItem(), hAccount);

    QWidget* from = QApplication::focusWidget();
    ASSERT_NE(from, nullptr);
    QTest::keyPress(from, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyPress(from, Qt::Key_A, Qt::AltModifier);
    auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr) << "通讯录(A) opened";
    QTest::keyRelease(popup, Qt::Key_A, Qt::AltModifier);
    QTest::keyRelease(popup, Qt::Key_Alt, Qt::NoModifier);
    // The menu's entries are drawn by the frame: 访问口令 is found by its place in the menu.
    CMenu* menus = frame->GetMenu();
    ASSERT_NE(menus, nullptr);
    CMenu* contacts = nullptr;
    for (int i = 0; i < (int)menus->GetMenuItemCount(); ++i) {
        CString text;
        menus->GetMenuString(i, text, MF_BYPOSITION);
        if (text == "通讯录(&A)")
            contacts = menus->GetSubMenu(i);
    }
    ASSERT_NE(contacts, nullptr);
    int at = -1;
    for (int i = 0; i < (int)contacts->GetMenuItemCount(); ++i)
        if (contacts->GetMenuItemID(i) == CGroupTreeView::ID_PASSWORD)
            at = i;
    ASSERT_GE(at, 0) << "the menu holds 访问口令";
    ASSERT_LT(at, (int)popup->actions().size());
    EXPECT_FALSE(popup->actions()[at]->isEnabled());
    EXPECT_TRUE(contacts->GetMenuState(at, MF_BYPOSITION) & MF_GRAYED);
    QTest::keyClick(popup, Qt::Key_Escape);
    Pump();
    if (auto* bar = frame->GetWidget()->findChild<QMenuBar*>(); bar && bar->hasFocus())
        QTest::keyClick(bar, Qt::Key_Escape);

    int dialogs = 0;
    onDialog = [&](CDialog& d) {
        ++dialogs;
        d.EndDialog(IDCANCEL);
    };
    frame->SendMessage(WM_COMMAND, CGroupTreeView::ID_PASSWORD);
    Pump();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(AccountAt(0)->GetFlags() & CMsgAccountBase::FLAG_PASSWORD, 0u);
}

TEST_F(MailProgramTest, CtrlSixOpensTheFolderWhereANewAccountIsSetUpAndKept) {
    CMainFrame* frame = app->GetMainFrame();
    frame->SetFocus();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : frame->GetWidget(),
                    Qt::Key_6, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(FolderMail, frame->GetOutbar()->GetSelFolder());
    EXPECT_EQ(0, tree->GetFileCount());

    // A new account opens its pages at once; what the user types there is kept.
    int sheets = 0;
    onDialog = [&](CDialog& d) {
        auto* sheet = dynamic_cast<CPropertySheet*>(&d);
        ASSERT_NE(nullptr, sheet);
        ++sheets;
        sheet->SetActivePage(0);
        Pump();
        CPropertyPage& person = *sheet->GetPage(0);
        Type(person, CPageMailAccountPerson::IDC_NAME, "Zhang San");
        Type(person, CPageMailAccountPerson::IDC_EMAIL, "zhang@example.com");
        sheet->SetActivePage(1);
        Pump();
        CPropertyPage& server = *sheet->GetPage(1);
        // A new account starts with no host, no mailbox and no password.
        CString host;
        server.GetDlgItem(CPageMailAccountServer::IDC_SMTP_HOST)->GetWindowText(host);
        EXPECT_TRUE(host.IsEmpty());
        Type(server, CPageMailAccountServer::IDC_SMTP_HOST, "127.0.0.1");
        Type(server, CPageMailAccountServer::IDC_POP3_USER, "zhang");
        Type(server, CPageMailAccountServer::IDC_POP3_PASSWORD, "secret");
        d.SendMessage(WM_COMMAND, IDOK);
    };
    Command(CMessageAccountTreeView::ID_ACCOUNT_NEW);
    EXPECT_EQ(1, sheets);
    ASSERT_EQ(1, tree->GetFileCount());
    CEmailAccount* account = AccountAt(0);
    ASSERT_NE(nullptr, account);
    EXPECT_EQ(CString("新邮件帐户"), account->GetName());
    EXPECT_EQ(4, account->GetEmailRootBox()->GetSubgroupCount());
    // Selecting the account shows its inbox.
    HTREEITEM hAccount = tree->GetFileAt(0)->hItem;
    tree->GetTreeCtrl().SelectItem(hAccount);
    tree->GetTreeCtrl().Expand(hAccount, TVE_EXPAND);
    Pump();
    EXPECT_EQ(account->FindBox(0), tree->GetCurrentDocument()->GetCurrentBoxObject());
    frame->SaveScreenshot(ScreenPath("mail-folder").c_str());

    Restart();
    ASSERT_EQ(1, tree->GetFileCount());
    account = AccountAt(0);
    ASSERT_NE(nullptr, account);
    EXPECT_EQ(CString("Zhang San"), account->m_person.m_strText[CEmailAccount::PERSON_NAME]);
    EXPECT_EQ(CString("127.0.0.1"), account->m_smtpServer.m_strHost);
    EXPECT_EQ(CString("zhang"), account->m_pop3Server.m_strUser);
    EXPECT_EQ(CString("secret"), account->m_pop3Server.m_strPassword);
    EXPECT_EQ(4, account->GetEmailRootBox()->GetSubgroupCount());
}

TEST_F(MailProgramTest, ACancelledNewAccountSheetLeavesNoAccountBehind) {
    ASSERT_NE(nullptr, tree->NewAccount("家里"));
    const auto accountFolders = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(MailFolder()))
            n += entry.is_directory() ? 1 : 0;
        return n;
    };
    ASSERT_EQ(1, accountFolders());

    struct Way {
        const char* name;
        bool escape;
    };
    for (const Way& way : {Way{"Escape", true}, Way{"the cancel button", false}}) {
        SCOPED_TRACE(way.name);
        int sheets = 0;
        onDialog = [&](CDialog& d) {
            auto* sheet = dynamic_cast<CPropertySheet*>(&d);
            ASSERT_NE(nullptr, sheet);
            ++sheets;
            // Something typed first: the cancel still throws it and the account away.
            Type(*sheet->GetPage(0), CPageMailAccountPerson::IDC_NAME, "Zhang San");
            if (way.escape) {
                CWnd* name = sheet->GetPage(0)->GetDlgItem(CPageMailAccountPerson::IDC_NAME);
                QTest::keyClick(name->GetWidget(), Qt::Key_Escape);
            } else {
                CWnd* cancel = d.GetDlgItem(IDCANCEL);
                ASSERT_NE(nullptr, cancel);
                QTest::mouseClick(cancel->GetWidget(), Qt::LeftButton);
            }
        };
        Command(CMessageAccountTreeView::ID_ACCOUNT_NEW);
        onDialog = nullptr;
        EXPECT_EQ(1, sheets);
        ASSERT_EQ(1, tree->GetFileCount());
        EXPECT_EQ(CString("家里"), AccountAt(0)->GetName());
        EXPECT_EQ(1, accountFolders());
        // The tree holds the top item and the remaining account's items only.
        HTREEITEM hTop = tree->GetTreeCtrl().GetRootItem();
        ASSERT_NE(nullptr, hTop);
        int accounts = 0;
        for (HTREEITEM h = tree->GetTreeCtrl().GetChildItem(hTop); h != nullptr;
             h = tree->GetTreeCtrl().GetNextSiblingItem(h))
            ++accounts;
        EXPECT_EQ(1, accounts);
    }

    Restart();
    ASSERT_EQ(1, tree->GetFileCount());
    EXPECT_EQ(CString("家里"), AccountAt(0)->GetName());
}

TEST_F(MailProgramTest, RemovingAnAccountAsksByNameAndWaitsForItsComposeFrames) {
    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    ASSERT_NE(nullptr, tree->NewAccount("家里"));
    ASSERT_NE(nullptr, tree->NewAccount("工作"));
    ASSERT_EQ(2, tree->GetFileCount());
    HTREEITEM hWork = tree->GetFileAt(1)->hItem;
    CEmailAccount* work = AccountAt(1);
    const std::filesystem::path workFolder = OsPathFromProgramPath(work->GetFolder());
    ASSERT_TRUE(std::filesystem::exists(workFolder));

    // "写新邮件" opens a compose frame for the selected account.
    tree->GetTreeCtrl().SelectItem(hWork);
    Pump();
    Command(CEmailAccountsView::ID_WRITE_EMAIL);
    ASSERT_EQ(1u, frames.size());
    EXPECT_EQ(work, frames[0]->account);

    shown.clear();
    Command(CMessageAccountTreeView::ID_ACCOUNT_DELETE);
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(-1, shown[0].text.Find("撰写"));
    EXPECT_EQ(2, tree->GetFileCount());

    frames[0]->agree = true;
    EXPECT_TRUE(work->CloseComposeFrames());
    shown.clear();
    answers = {IDNO};
    Command(CMessageAccountTreeView::ID_ACCOUNT_DELETE);
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(-1, shown[0].text.Find("工作"));
    EXPECT_EQ(2, tree->GetFileCount());
    answers = {IDYES};
    Command(CMessageAccountTreeView::ID_ACCOUNT_DELETE);
    EXPECT_EQ(1, tree->GetFileCount());
    EXPECT_FALSE(std::filesystem::exists(workFolder));

    Restart();
    ASSERT_EQ(1, tree->GetFileCount());
    EXPECT_EQ(CString("家里"), AccountAt(0)->GetName());
}

// The mails are stored as they change, so a close asks nothing after the lists changed them; only
// settings that could not be written are asked for, by the account's own name, and 否 drops them.
TEST_F(MailProgramTest, TheCloseAsksOnlyForSettingsNotYetWritten) {
    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    ASSERT_NE(nullptr, tree->NewAccount("工作"));
    CEmailAccount* account = AccountAt(0);
    account->m_smtpServer.m_strHost = "smtp.example.com";
    ASSERT_TRUE(account->SaveSettings());
    auto* m = new CEmailMessage;
    m->SetState(3);
    m->m_strSubject = "旧邮件";
    ASSERT_TRUE(account->SaveMessage(m));
    const DWORD id = m->GetRecordId();
    Restart(); // opened from its folder, as at every start

    account = AccountAt(0);
    ASSERT_NE(nullptr, account);
    CQuillmarBaseDoc* doc = tree->GetFileAt(0)->pDoc;
    EXPECT_EQ(CString("工作"), doc->GetTitle());
    // What a list does when the user deletes a mail: the account files it in the recycle box and
    // the list marks its document.
    ASSERT_TRUE(account->GetMessage(id)->MoveToBox(account->FindBox(CMsgBoxBase::BOX_RECYCLE)));
    doc->SetModifiedFlag(TRUE);
    EXPECT_FALSE(doc->IsModified());
    shown.clear();
    Restart();
    EXPECT_TRUE(shown.empty()) << shown[0].text.GetString();
    account = AccountAt(0);
    EXPECT_EQ(account->FindBox(CMsgBoxBase::BOX_RECYCLE), account->GetMessage(id)->GetBox());

    // Settings that could not be written: 否 leaves the file as it was, 是 writes them.
    for (int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer);
        AccountAt(0)->m_smtpServer.m_strHost = "new.example.com";
        shown.clear();
        answers = {answer};
        Restart();
        ASSERT_EQ(1u, shown.size());
        EXPECT_EQ(CString("是否保存对 工作 的更改?"), shown[0].text);
        EXPECT_EQ(CString(answer == IDYES ? "new.example.com" : "smtp.example.com"),
                  AccountAt(0)->m_smtpServer.m_strHost);
    }
}

TEST_F(MailProgramTest, TheProgramAsksEachComposeFrameBeforeItCloses) {
    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    ASSERT_NE(nullptr, tree->NewAccount("工作"));
    CEmailAccount* account = AccountAt(0);
    ASSERT_NE(nullptr, account->Compose(nullptr));
    EXPECT_FALSE(Exit(*app));
    EXPECT_EQ(1, frames[0]->queries);
    EXPECT_EQ(1, tree->GetFileCount());
    frames[0]->agree = true;
    EXPECT_TRUE(Exit(*app));
    app.reset();
}

// A mail sent to a server that takes the connection and never answers: the status bar says a
// send is under way (also after a menu has passed over it) until the reply wait is over; then
// the user is told the server did not answer, and the status bar is idle again.
TEST_F(MailProgramTest, TheStatusBarShowsASendUntilASilentServerIsLeft) {
    mailtest::ScriptedServer server([](mailtest::ServerPeer& peer, int) { peer.ClientClosed(); });

    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    ASSERT_NE(nullptr, tree->NewAccount("工作"));
    CEmailAccount* account = AccountAt(0);
    account->m_smtpServer.m_strHost = "127.0.0.1";
    account->m_smtpServer.m_dwPort = server.Port();
    account->m_person.m_strText[CEmailAccount::PERSON_EMAIL] = "me@example.com";
    account->GetSmtpClient().m_nReplyWaitMs = 500;
    ASSERT_NE(nullptr, account->Compose(nullptr));
    auto* m = new CEmailMessage();
    m->AddRecipients("li@example.com", CEmailMessage::KIND_TO);
    account->FillSender(m->m_sender);
    frames[0]->message = m;
    frames[0]->action = CIEmailComposeFrame::ActionSend;
    CStatusBar& bar = app->GetMainFrame()->GetStatusBar();
    shown.clear();
    ASSERT_TRUE(account->OnComposeClosed(frames[0].get()));
    Pump();
    EXPECT_NE(-1, bar.GetPaneText(0).Find("正在发送邮件")) << (LPCTSTR)bar.GetPaneText(0);
    // A menu closing brings back the idle line, which is the send while it runs.
    app->GetMainFrame()->SendMessage(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    EXPECT_NE(-1, bar.GetPaneText(0).Find("正在发送邮件")) << (LPCTSTR)bar.GetPaneText(0);
    EXPECT_TRUE(shown.empty());

    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }, 5000));
    EXPECT_NE(-1, shown[0].text.Find("服务器没有应答")) << (LPCTSTR)shown[0].text;
    EXPECT_EQ(-1, shown[0].text.Find("拒绝")) << (LPCTSTR)shown[0].text;
    Pump();
    EXPECT_STREQ("就绪", (LPCTSTR)bar.GetPaneText(0));
}

// 文件 > 另存为 on an account writes its settings where the user chose, as they are now, in the
// form of the account's own file; the account stays on its own file with its unsaved settings.
// A copy that cannot be written is told, and nothing is reported as saved.
TEST_F(MailProgramTest, SaveAsWritesTheAccountWhereTheUserChose) {
    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    ASSERT_NE(nullptr, tree->NewAccount("工作"));
    CEmailAccount* account = AccountAt(0);
    account->m_smtpServer.m_strHost = "old.example.com";
    ASSERT_TRUE(account->SaveSettings());
    account->m_smtpServer.m_strHost = "new.example.com"; // changed, not yet written
    const CString own = tree->GetFileAt(0)->strPath;
    const auto bytes = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string ownBefore = bytes(OsPathFromProgramPath(own));

    CMainFrame* frame = app->GetMainFrame();
    frame->SendMessage(WM_COMMAND, ID_MODULE_MAIL);
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    Pump();
    EXPECT_TRUE(UpdateOf(frame, ID_FILE_SAVE_AS).enabled);

    const std::filesystem::path copy = std::filesystem::path(dir.str()) / "work-copy.dat";
    AnswerFile(copy.string().c_str());
    shown.clear();
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    EXPECT_TRUE(shown.empty()) << shown[0].text.GetString();
    ASSERT_TRUE(std::filesystem::exists(copy));
    const std::string written = bytes(copy);
    EXPECT_NE(std::string::npos, written.find("new.example.com"));
    EXPECT_EQ(ownBefore, bytes(OsPathFromProgramPath(own))) << "its own file was not written";
    EXPECT_EQ(own, tree->GetFileAt(0)->strPath);
    EXPECT_EQ(own, tree->GetFileAt(0)->pDoc->GetPathName());
    EXPECT_TRUE(tree->GetFileAt(0)->pDoc->IsModified());
    // Saved in its own place now, the account's file is byte for byte the copy.
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
    EXPECT_FALSE(tree->GetFileAt(0)->pDoc->IsModified());
    EXPECT_EQ(written, bytes(OsPathFromProgramPath(own)));

    const std::filesystem::path nowhere = std::filesystem::path(dir.str()) / "gone" / "x.dat";
    AnswerFile(nowhere.string().c_str());
    shown.clear();
    frame->SendMessage(WM_COMMAND, ID_FILE_SAVE_AS);
    EXPECT_EQ(1u, shown.size());
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// 文件 > 保存 and 帐户属性 > 确定 on an account whose settings file cannot be written (a folder
// stands in its place, its folder takes no new file, the disk is full) tell the user once, naming
// the account, the file and why, and the account stays marked changed; once the file can be
// written 文件 > 保存 saves it.
TEST_F(MailProgramTest, SavingAnAccountWhoseFileCannotBeWrittenSaysWhyAndKeepsItChanged) {
    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    ASSERT_NE(nullptr, tree->NewAccount("工作"));
    CEmailAccount* account = AccountAt(0);
    CDocument* doc = tree->GetFileAt(0)->pDoc;
    const CString ownPath = tree->GetFileAt(0)->strPath;
    const std::filesystem::path own = OsPathFromProgramPath(ownPath);
    const std::filesystem::path folder = own.parent_path();
    const auto stored = [&own] {
        std::ifstream in(own, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    CMainFrame* frame = app->GetMainFrame();
    frame->SendMessage(WM_COMMAND, ID_MODULE_MAIL);
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    Pump();
    using Run = std::function<void()>;
    const struct {
        const char* what;
        std::function<void()> spoil;
        std::function<void(const Run&)> during;
        std::function<void()> mend;
        const char* why;
    } causes[] = {
        {"a folder in its place",
         [&] {
             std::filesystem::remove(own);
             std::filesystem::create_directories(own / "in the way");
         },
         [](const Run& run) { run(); }, [&] { std::filesystem::remove_all(own); },
         "不是普通文件，而是一个文件夹"},
        {"no permission",
         [&] {
             std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_exec);
         },
         [](const Run& run) {
             test_folders::WithoutAccessOverride([&] {
                 run();
                 return 0;
             });
         },
         [&] { std::filesystem::permissions(folder, std::filesystem::perms::owner_all); },
         "拒绝访问"},
        {"a full disk", [] {},
         [](const Run& run) {
             test_folders::WithFileSizeLimit(16, [&] {
                 run();
                 return 0;
             });
         },
         [] {}, "磁盘已满"},
    };
    const struct {
        const char* name;
        std::function<void(const CString& host)> change; // and save, as the command does
    } commands[] = {
        {"文件 > 保存",
         [&](const CString& host) {
             account->m_smtpServer.m_strHost = host; // changed, not yet written
             ASSERT_TRUE(doc->IsModified());
             frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
         }},
        {"帐户属性 > 确定",
         [&](const CString& host) {
             onDialog = [&](CDialog& d) {
                 auto* sheet = dynamic_cast<CPropertySheet*>(&d);
                 ASSERT_NE(nullptr, sheet);
                 sheet->SetActivePage(1);
                 Pump();
                 CWnd* edit = sheet->GetPage(1)->GetDlgItem(CPageMailAccountServer::IDC_SMTP_HOST);
                 ASSERT_NE(nullptr, edit);
                 edit->SetFocus();
                 QTest::keyClick(edit->GetWidget(), Qt::Key_A, Qt::ControlModifier);
                 QTest::keyClicks(edit->GetWidget(), QString::fromUtf8(host.GetString()));
                 QWidget* ok = d.GetDlgItem(IDOK)->GetWidget();
                 QTest::mouseClick(ok, Qt::LeftButton);
             };
             Command(CMessageAccountTreeView::ID_ACCOUNT_PROPERTIES);
             onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
         }},
    };
    int saves = 0;
    for (const auto& command : commands) {
        for (const auto& c : causes) {
            SCOPED_TRACE(std::string(command.name) + ", " + c.what);
            const CString host = ("host" + std::to_string(++saves) + ".example.com").c_str();
            c.spoil();
            shown.clear();
            c.during([&] { command.change(host); });
            Pump();
            c.mend();
            ASSERT_EQ(1u, shown.size());
            const CString& told = shown[0].text;
            EXPECT_NE(-1, told.Find("工作")) << told.GetString();
            EXPECT_NE(-1, told.Find(DisplayPathFromProgramPath(ownPath))) << told.GetString();
            EXPECT_NE(-1, told.Find(c.why)) << told.GetString();
            EXPECT_EQ(host, account->m_smtpServer.m_strHost);
            EXPECT_TRUE(doc->IsModified());
            EXPECT_TRUE(UpdateOf(frame, ID_FILE_SAVE).enabled);

            shown.clear();
            frame->SendMessage(WM_COMMAND, ID_FILE_SAVE);
            Pump();
            EXPECT_TRUE(shown.empty()) << shown[0].text.GetString();
            EXPECT_FALSE(doc->IsModified());
            EXPECT_NE(std::string::npos, stored().find(host.GetString()));
        }
    }
}

// The compose frame opens over the main window, wherever that stands, not in the screen's corner.
TEST_F(MailProgramTest, TheComposeFrameOpensOverTheMainWindow) {
    onDialog = [](CDialog& d) { d.EndDialog(IDCANCEL); };
    ASSERT_NE(nullptr, tree->NewAccount("工作"));
    CEmailAccount::SetComposeFactory(
        [](CEmailAccount* pAccount, CEmailMessage* pMessage) -> CIEmailComposeFrame* {
            return CEditEmailFrame::Open(pAccount, pMessage);
        });
    CMainFrame* main = app->GetMainFrame();
    for (const CRect& place : {CRect(300, 200, 1100, 800), CRect(0, 0, 600, 420)}) {
        main->ShowWindow(SW_RESTORE);
        main->MoveWindow(&place);
        Pump();
        CRect mainRect;
        main->GetWindowRect(&mainRect);
        auto* f = dynamic_cast<CEditEmailFrame*>(AccountAt(0)->Compose(nullptr));
        ASSERT_NE(nullptr, f);
        Pump();
        CRect frameRect, work;
        f->GetWindowRect(&frameRect);
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        // Centred on the main window as far as the work area leaves room.
        const auto expected = [](int centre, int size, int low, int high) {
            return std::clamp(centre - size / 2, low, std::max(low, high - size));
        };
        EXPECT_EQ(expected(mainRect.CenterPoint().x, frameRect.Width(), work.left, work.right),
                  frameRect.left);
        EXPECT_EQ(expected(mainRect.CenterPoint().y, frameRect.Height(), work.top, work.bottom),
                  frameRect.top);
        f->SendMessage(WM_CLOSE);
        Pump();
    }
}

} // namespace
