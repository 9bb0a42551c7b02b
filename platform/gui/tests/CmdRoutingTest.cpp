/*
 * Tests how commands and notifications travel between a child button and its host window through
 * their message maps. CReflectingButton records its reflected BN_CLICKED and NM_CLICK and, through
 * passOn, either stops routing there or lets the host's handlers run next. CHost records the
 * clicked button, a command range of 100 to 105 and update handlers for 101 and 102. Every handler
 * appends to g_calls, so comparing it against an expected vector checks both which handlers ran
 * and their order. SetUp clears that record and creates the host before the button, because the
 * button is created as the host's child.
 */
#include "GuiTestSupport.h"
#include "CmdUIProbe.h"

#include "platform/gui/Controls.h"
#include "platform/gui/RecentFileList.h"
#include "platform/gui/WinApp.h"

#include <string>
#include <vector>

namespace {

// Written by the button's and the host's handlers alike; cleared in SetUp and again before each
// row, so each comparison sees only one send.
std::vector<std::string> g_calls;

// A control that sees its own notifications first and may pass them on to its parent.
class CReflectingButton : public CButton {
public:
    BOOL passOn = TRUE;
    LRESULT notifyResult = 0;
    // A reflect-EX handler that returns TRUE ends the routing at the control, so passOn TRUE
    // returns FALSE and the host's ON_BN_CLICKED handler runs after it, as the first test's rows
    // expect.
    BOOL OnClickedReflect() {
        g_calls.push_back("button:reflect");
        return !passOn;
    }
    // Same rule for notifications; when it stops the notification, the notifyResult it writes is
    // what SendMessage returns (9 in the test), and when it passes it on, the host's handler
    // writes 5 over it.
    BOOL OnNotifyReflect(NMHDR*, LRESULT* pResult) {
        g_calls.push_back("button:notify-reflect");
        *pResult = notifyResult;
        return !passOn;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CReflectingButton, CButton)
ON_CONTROL_REFLECT_EX(BN_CLICKED, &CReflectingButton::OnClickedReflect)
ON_NOTIFY_REFLECT_EX(NM_CLICK, &CReflectingButton::OnNotifyReflect)
END_MESSAGE_MAP()

class CHost : public CWnd {
public:
    BOOL enable101 = TRUE;
    void OnButton() { g_calls.push_back("host:clicked"); }
    void OnRange(UINT id) { g_calls.push_back("host:range" + std::to_string(id)); }
    // enable101 decides whether command 101 runs at all: the row with FALSE expects OnRange never
    // to be called.
    void OnUpdate101(CCmdUI* ui) { ui->Enable(enable101); }
    // Passing the item on leaves its state to the rest of the route, where OnRange handles 102, so
    // the command stays enabled and runs.
    void OnUpdate102(CCmdUI* ui) { ui->ContinueRouting(); }
    void OnNotifyClick(NMHDR* nm, LRESULT* pResult) {
        g_calls.push_back("host:notify" + std::to_string(nm->idFrom));
        *pResult = 5;
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CHost, CWnd)
ON_BN_CLICKED(10, &CHost::OnButton)
ON_COMMAND_RANGE(100, 105, &CHost::OnRange)
ON_UPDATE_COMMAND_UI(101, &CHost::OnUpdate101)
ON_UPDATE_COMMAND_UI(102, &CHost::OnUpdate102)
ON_NOTIFY(NM_CLICK, 10, &CHost::OnNotifyClick)
END_MESSAGE_MAP()

class CmdRoutingTest : public GuiTest {
protected:
    CHost host;
    CReflectingButton button;
    void SetUp() override {
        g_calls.clear();
        // The host is a hidden popup; the button's id 10 is the one that ON_BN_CLICKED(10) and
        // ON_NOTIFY(NM_CLICK, 10) listen for.
        ASSERT_TRUE(host.CreateEx(0, nullptr, "host", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
        ASSERT_TRUE(button.Create("按钮", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                  CRect(5, 5, 80, 30), &host, 10));
    }
    // Builds the WM_COMMAND a button sends, with id 10 in the low word, BN_CLICKED in the high
    // word and the button's handle as lParam.
    LRESULT Click() {
        return host.SendMessage(WM_COMMAND, MAKEWPARAM(10, BN_CLICKED), (LPARAM)button.m_hWnd);
    }
};

} // namespace

TEST_F(CmdRoutingTest, ControlSeesItsNotificationBeforeTheParent) {
    struct Row {
        BOOL passOn;
        std::vector<std::string> calls;
    } rows[] = {
        {TRUE, {"button:reflect", "host:clicked"}},
        {FALSE, {"button:reflect"}},
    };
    // Each row sets passOn and then checks the full call order: the button's reflection always
    // comes first, and the host's handler appears only when the button passes the click on.
    for (const Row& r : rows) {
        g_calls.clear();
        button.passOn = r.passOn;
        Click();
        EXPECT_EQ(g_calls, r.calls) << r.passOn;
    }
}

// BM_CLICK goes through the Qt button itself rather than a hand-built WM_COMMAND, and must produce
// the same order of reflection first, then the host.
TEST_F(CmdRoutingTest, ClickingTheQtButtonSendsBnClicked) {
    button.passOn = TRUE;
    button.SendMessage(BM_CLICK);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"button:reflect", "host:clicked"}));
}

TEST_F(CmdRoutingTest, MenuCommandsFollowTheirUpdateState) {
    struct Row {
        UINT id;
        BOOL enable101;
        std::vector<std::string> calls;
    } rows[] = {
        {100, TRUE, {"host:range100"}},
        {101, TRUE, {"host:range101"}},
        {101, FALSE, {}},               // a disabled command is not carried out
        {102, TRUE, {"host:range102"}}, // an update that passes the item on leaves it enabled
        {106, TRUE, {}},                // outside the range: nobody handles it
    };
    // Sent with lParam 0, as a menu does; 101 with enable101 FALSE and 106, which lies outside 100
    // to 105, both expect no call at all.
    for (const Row& r : rows) {
        g_calls.clear();
        host.enable101 = r.enable101;
        host.SendMessage(WM_COMMAND, MAKEWPARAM(r.id, 0), 0);
        EXPECT_EQ(g_calls, r.calls) << r.id << " " << r.enable101;
    }
}

TEST_F(CmdRoutingTest, DoUpdateEnablesAnItemByWhetherSomeoneHandlesIt) {
    struct Row {
        UINT id;
        BOOL handled;
        int enabled;
    } rows[] = {
        {101, TRUE, 1},   // its update handler enabled it
        {102, FALSE, 1},  // passed on; a command handler exists, so it is enabled
        {103, FALSE, 1},  // no update handler, but a command handler
        {999, FALSE, 0},  // nobody handles it: greyed
    };
    host.enable101 = TRUE;
    // The probe starts at -1, so a row that expects 0 shows DoUpdate itself greyed the item (999,
    // which nobody handles) rather than simply leaving the starting value.
    for (const Row& r : rows) {
        TestCmdUI ui(r.id, -1);
        EXPECT_EQ(ui.DoUpdate(&host, TRUE), r.handled) << r.id;
        EXPECT_EQ(ui.enabled, r.enabled) << r.id;
    }
}

TEST_F(CmdRoutingTest, HandlerQueryAnswersWithoutCalling) {
    // A non-null AFX_CMDHANDLERINFO turns OnCmdMsg into a query: it reports whether a handler
    // exists for 104 (inside the range) and which target owns it, and g_calls stays empty because
    // nothing is called.
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_TRUE(host.OnCmdMsg(104, CN_COMMAND, nullptr, &info));
    EXPECT_EQ(info.pTarget, &host);
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(host.OnCmdMsg(400, CN_COMMAND, nullptr, &info));
}

TEST_F(CmdRoutingTest, NotifyReachesReflectionThenParentWithItsResult) {
    // idFrom 10 matches the host's ON_NOTIFY entry; with passOn TRUE the host's 5 is returned, and
    // with FALSE the button's 9 is returned.
    NMHDR nm{button.m_hWnd, 10, NM_CLICK};
    button.passOn = TRUE;
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 10, (LPARAM)&nm), 5);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"button:notify-reflect", "host:notify10"}));
    g_calls.clear();
    button.passOn = FALSE;
    button.notifyResult = 9;
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 10, (LPARAM)&nm), 9);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"button:notify-reflect"}));
}

// The profile and program folders are the test's own (GuiTest).
class WinAppDocuments : public GuiTest {};

// AddToRecentFileList does nothing while m_pRecentFileList is null; once the four-entry list
// exists, the latest path goes to index 0 and pushes the older one down. An empty path opens no
// document.
TEST_F(WinAppDocuments, RecentFilesGoToTheAppsListAndBadPathsOpenNothing) {
    CWinApp app("test");
    app.AddToRecentFileList("C:\\a.qdb"); // no list yet: nothing happens
    app.m_pRecentFileList = new CRecentFileList(0, "Recent", "File%d", 4);
    app.AddToRecentFileList("C:\\a.qdb");
    app.AddToRecentFileList("C:\\b.qdb");
    EXPECT_EQ((*app.m_pRecentFileList)[0], CString("C:\\b.qdb"));
    EXPECT_EQ((*app.m_pRecentFileList)[1], CString("C:\\a.qdb"));
    EXPECT_EQ(app.OpenDocumentFile(""), nullptr);
}
