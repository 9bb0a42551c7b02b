// A user's session with the running program: the log-in command, a new user registered through
// the wizard, another user added as a friend, its message received, the program closed and
// started again, and the same tree after an offline log-in. Also the start-up log-in setting and
// the command's places in the program.
#include "ecard/module/ECardModule.h"

#include "ecard/ECUserDoc.h"
#include "ecard/ui/ECContactsTreeView.h"
#include "ecard/ui/ECDialogs.h"
#include "ecard/ui/ECDlgLogin.h"
#include "ecard/ui/ECFrame.h"
#include "ecard/ui/ECUsersManager.h"
#include "ecard/ui/ECWizardRegister.h"
#include "links/ServiceAddress.h"
#include "platform/base/Profile.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "shell/MainFrm.h"
#include "shell/OutbarWnd.h"
#include "shell/tests/ProgramRun.h"
#include "testsupport/ECardService.h"
#include "testsupport/NetTestEnv.h"

#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The friend's number, seeded on the service in SetUp with a password and a name so that the
// add-friend step finds someone.
constexpr UINT kBob = 20000002;
// The number the wizard registers. It is typed as "12345678" in both log-ins below and must match
// this value.
constexpr UINT kNew = 12345678;

// Builds an address on the loopback with no listener. Binding to port 0 lets the system pick a
// free port, and getsockname reads that port back. Closing the socket then leaves the port with
// nothing behind it, so connections there are refused.
std::string ClosedPortAddress() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return "http://127.0.0.1:" + std::to_string(ntohs(a.sin_port)) + "/";
}

// Clicks 6 pixels in from the left edge at half the control's height, so the click lands inside
// the control whatever its width.
void Click(CWnd* pDlg, int nID) {
    CWnd* pButton = pDlg->GetDlgItem(nID);
    // A failed ASSERT here leaves only this helper; the caller goes on after it.
    ASSERT_NE(nullptr, pButton) << nID;
    QWidget* w = pButton->GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
}

// The control is emptied first so the typed keys replace its text instead of adding to it.
void Type(CWnd* pDlg, int nID, const char* text) {
    CWnd* pCtrl = pDlg->GetDlgItem(nID);
    ASSERT_NE(nullptr, pCtrl) << nID;
    pCtrl->SetWindowText("");
    QTest::keyClicks(pCtrl->GetWidget(), QString::fromUtf8(text));
}

// Each test runs the whole program with this module. The server, the service and the environment
// are members, so they live as long as the program under test.
class ECardProgramTest : public ModuleProgramTest {
protected:
    ECardProgramTest() : ModuleProgramTest(module, IDOK) {}

    test_net::NetTestEnv env;
    test_net::ServiceStandIn server;
    test_net::ECardService service;
    CECardModule module;

    void SetUp() override {
        ASSERT_TRUE(server.IsListening());
        service.Attach(server);
        {
            // The service's user table is shared with the server's thread, so it is changed only
            // under its lock.
            std::lock_guard<std::mutex> g(service.lock);
            service.users[kBob].password = "bob123";
            service.users[kBob].name = "鲍勃";
        }
        ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
        // A test is never stopped by the log-in at start unless it asks for it.
        CProfileStore().WriteProfileInt("ECard", "AutoShowLogin", 0);
        // The base set-up runs last, so the address and the setting are in place before it runs.
        ModuleProgramTest::SetUp();
    }
    // Gives the last path part of each request the server got, in order. For example,
    // "ecard/addfriends.asp" gives "addfriends.asp".
    std::vector<std::string> Pages() const {
        std::vector<std::string> pages;
        for (const auto& r : server.Requests())
            pages.push_back(r.page.substr(r.page.rfind('/') + 1));
        return pages;
    }
    // Gives the first window of the users manager. It is null when there is no manager or no
    // window yet, for example before any log-in.
    CECFrame* Window() const {
        CECUsersManager* m = module.GetUsersManager();
        return m != nullptr ? m->GetWindow(0) : nullptr;
    }
    // True once the frame stops being busy within the limit of 20000 given to WaitFor.
    bool WaitIdle(CECFrame* frame) {
        return WaitFor([frame] { return !frame->IsBusy(); }, 20000);
    }
};

TEST_F(ECardProgramTest, RegisterAddAFriendReceiveItsMessageAndComeBackOffline) {
    auto app = StartProgram();
    ASSERT_TRUE(app);
    EXPECT_EQ(nullptr, Window()) << "no log-in at start while the setting is off";

    // 1529 from the main window: the log-in, registration through the five pages, the window.
    int logins = 0;
    // Runs for each modal dialog. The first log-in asks for a new user, and the wizard is driven
    // page by page. Every other dialog, a second log-in included, is cancelled.
    onDialog = [&logins](CDialog& d) {
        if (dynamic_cast<CECDlgLogin*>(&d) != nullptr && logins++ == 0) {
            Click(&d, CECDlgLogin::IDC_NEW_USER);
        } else if (auto* w = dynamic_cast<CECWizardRegister*>(&d)) {
            // On the first page the test chooses its own number, types it and picks the action
            // before moving on.
            Click(w->GetActivePage(), CECPageRegSelectID::IDC_OWN);
            Type(w->GetActivePage(), CECPageRegSelectID::IDC_NUMBER, "12345678");
            Click(w->GetActivePage(), CECPageRegSelectID::IDC_ACTION);
            Click(w, ID_WIZNEXT);
            // The same text goes into 1012 and 1013. The offline log-in below types that text,
            // "pass12", as the password.
            Type(w->GetActivePage(), 1007, "newuser");
            Type(w->GetActivePage(), 1012, "pass12");
            Type(w->GetActivePage(), 1013, "pass12");
            Click(w, ID_WIZNEXT);
            // The remaining pages are passed with what they already hold, then the wizard is
            // finished.
            Click(w, ID_WIZNEXT);
            Click(w, ID_WIZNEXT);
            Click(w, ID_WIZFINISH);
        } else {
            d.EndDialog(IDCANCEL);
        }
    };
    // SendMessage returns only after the command has run, modal dialogs included. The log-in, the
    // wizard and the new window are therefore done when it returns, and Window() can be read right
    // after.
    app->GetMainFrame()->SendMessage(WM_COMMAND, CECardModule::ID_ECARD_LOGIN, 0);
    CECFrame* frame = Window();
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(kNew, frame->GetUserNumber());

    // The other user as a friend, from the tool bar's command.
    onDialog = [](CDialog& d) {
        if (dynamic_cast<CECDlgAddContacts*>(&d) == nullptr) {
            d.EndDialog(IDCANCEL);
            return;
        }
        d.SetDlgItemText(CECDlgAddContacts::IDC_IDS, "20000002");
        Click(&d, IDOK);
    };
    // The command starts a request that runs while the frame is busy, so the tree is read only
    // after the frame is idle.
    frame->SendMessage(WM_COMMAND, 1513, 0);
    ASSERT_TRUE(WaitIdle(frame));
    CECContactsTreeView* tree = frame->GetTree();
    CECUser& user = frame->GetUserDoc()->GetUser();
    // The friend is looked up in the user's data first and then in the tree, so a failure shows
    // which of the two lacks it.
    CECContact* bob = user.GetFriends().FindByNumber(kBob);
    ASSERT_NE(nullptr, bob);
    EXPECT_NE(nullptr, tree->FindItemOf(bob));

    // Its message, received by F4's command, is kept at once.
    {
        // The message is queued on the service for the new user before the receive command runs,
        // under the lock shared with the server's thread.
        std::lock_guard<std::mutex> g(service.lock);
        test_net::ECardService::Message m;
        m.from = kBob;
        m.to = kNew;
        m.fromName = "鲍勃";
        m.title = "你好";
        m.content = "欢迎使用电子名片";
        m.sendTime = "2024-05-06 07:08:09";
        service.users[kNew].inbox.push_back(m);
    }
    frame->SendMessage(WM_COMMAND, 32812, 0);
    ASSERT_TRUE(WaitIdle(frame));
    EXPECT_EQ(1, bob->GetSmsBox(0)->GetContentCount(TRUE, TRUE));
    {
        // A second document opened from the user's file shows that the message reached the file,
        // not only the window's memory.
        CECUserDoc stored;
        ASSERT_TRUE(stored.OnOpenDocument(GetECUserFilePath(kNew)));
        CECContact* kept = stored.GetUser().GetFriends().FindByNumber(kBob);
        ASSERT_NE(nullptr, kept);
        EXPECT_EQ(1, kept->GetSmsBox(0)->GetContentCount(TRUE, TRUE));
    }
    // Exactly four requests are sent, in this order: the number check and the registration from
    // the wizard, then the add and the receive. No other request comes between them.
    EXPECT_EQ((std::vector<std::string>{"checkuid.asp", "register.asp", "addfriends.asp",
                                        "recvmessage.asp"}),
              Pages());
    EXPECT_TRUE(ExitProgram(*app));
    app.reset();

    // Again, with no service: the stored password opens the same tree.
    ASSERT_TRUE(SetServiceBaseAddress(ClosedPortAddress().c_str()));
    app = StartProgram();
    ASSERT_TRUE(app);
    onDialog = [](CDialog& d) {
        if (dynamic_cast<CECDlgLogin*>(&d) == nullptr) {
            d.EndDialog(IDCANCEL);
            return;
        }
        d.SetDlgItemText(CECDlgLogin::IDC_NUMBER, "12345678");
        Type(&d, CECDlgLogin::IDC_PASSWORD_EDIT, "pass12");
        Click(&d, IDOK);
    };
    // Cleared so the check below sees only messages from this log-in; an offline log-in that works
    // shows none.
    shown.clear();
    app->GetMainFrame()->SendMessage(WM_COMMAND, CECardModule::ID_ECARD_LOGIN, 0);
    frame = Window();
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(shown.empty());
    CECContact* again = frame->GetUserDoc()->GetUser().GetFriends().FindByNumber(kBob);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ("鲍勃", frame->GetTree()->GetTreeCtrl().GetItemText(frame->GetTree()->FindItemOf(again)));
    EXPECT_EQ(4u, server.Requests().size());
    EXPECT_TRUE(ExitProgram(*app));
}

TEST_F(ECardProgramTest, TheLogInShowsAtStartWhenTheSettingAsks) {
    // The setting is turned on before the start, so the log-in appears while the program starts.
    CProfileStore().WriteProfileInt("ECard", "AutoShowLogin", 1);
    int shownLogins = 0;
    onDialog = [&shownLogins](CDialog& d) {
        // The first log-in clears the check box and asks for a new user. The wizard that follows
        // falls to the cancel below, and a second log-in then appears, which must show the box
        // cleared.
        if (dynamic_cast<CECDlgLogin*>(&d) != nullptr && ++shownLogins == 1) {
            // Turned off from the dialog, and kept at exit.
            auto* check = static_cast<CButton*>(d.GetDlgItem(CECDlgLogin::IDC_AUTO_SHOW));
            EXPECT_EQ(BST_CHECKED, check->GetCheck());
            Click(&d, CECDlgLogin::IDC_AUTO_SHOW);
            Click(&d, CECDlgLogin::IDC_NEW_USER);
            return;
        }
        if (dynamic_cast<CECDlgLogin*>(&d) != nullptr) {
            auto* check = static_cast<CButton*>(d.GetDlgItem(CECDlgLogin::IDC_AUTO_SHOW));
            EXPECT_EQ(BST_UNCHECKED, check->GetCheck());
        }
        d.EndDialog(IDCANCEL);
    };
    auto app = StartProgram();
    ASSERT_TRUE(app);
    EXPECT_EQ(2, shownLogins) << "the log-in comes back after a cancelled registration";
    EXPECT_TRUE(ExitProgram(*app));
    // The test wrote 1 at its start, so reading 0 here shows that the cleared box was saved.
    EXPECT_EQ(0u, CProfileStore().GetProfileInt("ECard", "AutoShowLogin", 1));
}

// The main window's keys pressed in the log-in at start-up, which runs modal over the main
// window: its folder stays as it was, and the log-in keeps Escape, which closes it.
TEST_F(ECardProgramTest, TheMainWindowsKeysPressedInTheStartUpLogInLeaveItAsItWas) {
    CProfileStore().WriteProfileInt("ECard", "AutoShowLogin", 1);
    int shownLogins = 0;
    std::vector<int> folders;
    onDialog = [&](CDialog& d) {
        // Only the first log-in is driven. Any later log-in and every other dialog are cancelled.
        if (dynamic_cast<CECDlgLogin*>(&d) == nullptr || shownLogins++ > 0) {
            d.EndDialog(IDCANCEL);
            return;
        }
        auto* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(nullptr, frame);
        // The folder is recorded before any key and again after each key, so every entry must
        // equal the first.
        folders.push_back(frame->GetOutbar()->GetSelFolder());
        // The dialog is brought to the front, and the focus is put in the password field and
        // waited for, so that the keys arrive where a user's would.
        d.SetForegroundWindow();
        CWnd* field = d.GetDlgItem(CECDlgLogin::IDC_PASSWORD_EDIT);
        ASSERT_NE(nullptr, field);
        AfxGotoDlgCtrl(field);
        ASSERT_TRUE(WaitFor([field] { return CWnd::GetFocus() == field; }));
        // Each key is pressed with Control, and a pump follows it, so any command the key starts
        // runs before the folder is read.
        for (Qt::Key key : {Qt::Key_3, Qt::Key_4, Qt::Key_2, Qt::Key_1, Qt::Key_N, Qt::Key_S}) {
            QTest::keyClick(field->GetWidget(), key, Qt::ControlModifier);
            Pump();
            folders.push_back(frame->GetOutbar()->GetSelFolder());
        }
        // Delete goes to the field. Escape goes to whatever has the focus afterwards, which must
        // still be inside the log-in for Escape to close it.
        QTest::keyClick(field->GetWidget(), Qt::Key_Delete);
        QTest::keyClick(CWnd::GetFocus()->GetWidget(), Qt::Key_Escape);
        Pump();
        d.EndDialog(IDCANCEL); // where Escape did not end it
    };
    auto app = StartProgram();
    ASSERT_TRUE(app);
    EXPECT_EQ(1, shownLogins) << "Escape closed the log-in";
    ASSERT_FALSE(folders.empty());
    // Every recorded folder equals the first, and the main window still shows that folder after
    // the start.
    EXPECT_EQ(std::vector<int>(folders.size(), folders.front()), folders);
    EXPECT_EQ(folders.front(), app->GetMainFrame()->GetOutbar()->GetSelFolder());
    EXPECT_TRUE(shown.empty()) << shown.front().text.GetString();
    EXPECT_TRUE(ExitProgram(*app));
}

} // namespace
