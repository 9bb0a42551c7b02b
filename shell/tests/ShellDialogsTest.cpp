#include "links/ServiceAddress.h"
#include "platform/gui/ShellServices.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "shell/AboutDlg.h"
#include "shell/DlgNoticeBoard.h"
#include "ui/DlgViewInfo.h"
#include "testsupport/NetTestEnv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using test_net::Reply;
using Kind = test_net::Reply::Kind;
using namespace std::chrono_literals;

namespace {

// Control ids read by the tests: the text box that both the board and the viewer use, and the
// about box's three links.
enum { IDC_INFO_TEXT = 1006, IDC_LINK_HOME = 1233, IDC_LINK_SUPPORT = 1234, IDC_LINK_SMS = 1240 };

// The page the board requests, relative to the service base address; replies are set and requests
// checked per page.
const char* const kBoardPage = "Profiles/board.htm";

class NoticeBoardTest : public GuiTest {
protected:
    test_net::NetTestEnv env;
    // Its address becomes the service base address in SetUp, so the board's fetch reaches it
    // instead of a real service.
    test_net::ServiceStandIn server;

    void SetUp() override {
        // If the server could not listen, the test stops here instead of timing out on every wait.
        ASSERT_TRUE(server.IsListening());
        ASSERT_TRUE(SetServiceBaseAddress(server.BaseAddress().c_str()));
    }
    // Passes nullptr so the address set in SetUp does not outlive this fixture.
    void TearDown() override { SetServiceBaseAddress(nullptr); }

    // An empty text box means no result has been shown yet; the waits poll for it to turn
    // non-empty.
    static CString Text(CDialog& dlg) {
        CString s;
        dlg.GetDlgItemText(IDC_INFO_TEXT, s);
        return s;
    }
    // Opens the board and waits until its text is in; false when none came in time.
    bool OpenAndWait(CDlgNoticeBoard& dlg, CString& text) {
        if (!dlg.Create(CDlgNoticeBoard::IDD))
            return false;
        dlg.ShowWindow(SW_SHOW);
        bool arrived = WaitFor([&] { return !Text(dlg).IsEmpty(); }, 10000);
        // The text is read even when the wait failed, so the caller can report what was there.
        text = Text(dlg);
        return arrived;
    }
};

TEST_F(NoticeBoardTest, ShowsFirstThenFetchesTheBoardOnAWorker) {
    CDlgNoticeBoard dlg;
    ASSERT_TRUE(dlg.Create(CDlgNoticeBoard::IDD));
    dlg.ShowWindow(SW_SHOW);
    // Right after showing, the timer runs and the server has seen nothing: the fetch starts after
    // the dialog is up, not inside Create.
    EXPECT_TRUE(dlg.IsTimerRunning());
    EXPECT_FALSE(dlg.IsFetching()) << "nothing is fetched before the dialog is up";
    EXPECT_TRUE(server.Requests().empty());
    ASSERT_TRUE(WaitFor([&] { return !Text(dlg).IsEmpty(); }, 10000));
    // Once the text is shown the timer is stopped, so the board polls no further.
    EXPECT_FALSE(dlg.IsTimerRunning());
    EXPECT_EQ(Text(dlg), "欢迎使用墨川！\r\n服务器运行正常。");
    dlg.SaveScreenshot(ScreenPath("notice-board").c_str());

    auto requests = server.Requests();
    // Exactly one GET, with the program's agent name: a successful fetch is not repeated.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].page, kBoardPage);
    EXPECT_EQ(requests[0].Header("User-Agent"), GetHttpAgentName());
    dlg.DestroyWindow();
}

TEST_F(NoticeBoardTest, AnyFailureShowsTheNetworkError) {
    struct Row {
        const char* name;
        Reply reply;
    } rows[] = {
        {"status 500", Reply::Text("内部错误", 500)},
        {"dropped connection", Reply::Of(Kind::Close)},
        {"reply cut short", Reply::Of(Kind::CutShort, std::string(4000, 'x'))},
    };
    // A fresh dialog per row, so one row's result cannot carry over to the next.
    for (const Row& r : rows) {
        server.SetReply(kBoardPage, r.reply);
        CDlgNoticeBoard dlg;
        CString text;
        ASSERT_TRUE(OpenAndWait(dlg, text)) << r.name;
        EXPECT_EQ(text, CDlgNoticeBoard::kNetworkError) << r.name;
        if (std::string(r.name) == "status 500")
            dlg.SaveScreenshot(ScreenPath("notice-board-network-error").c_str());
        dlg.DestroyWindow();
    }

    // No server at all.
    server.Stop();
    // With the server stopped the connection is refused, and the board shows the same error text
    // as for a bad reply.
    CDlgNoticeBoard dlg;
    CString text;
    ASSERT_TRUE(OpenAndWait(dlg, text));
    EXPECT_EQ(text, CDlgNoticeBoard::kNetworkError);
    dlg.DestroyWindow();
}

// A server that never answers keeps the request waiting for minutes: the dialog stays usable
// meanwhile, and closing it drops the request instead of waiting for it.
TEST_F(NoticeBoardTest, ASilentServerFreezesNothingAndTheDialogMayClose) {
    // The server takes the request but never answers it.
    server.SetReply(kBoardPage, Reply::Of(Kind::Silent));
    // Kept on the heap so it can be deleted while its request is still under way.
    auto* dlg = new CDlgNoticeBoard;
    ASSERT_TRUE(dlg->Create(CDlgNoticeBoard::IDD));
    dlg->ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return dlg->IsFetching() == TRUE; }));
    ASSERT_TRUE(server.WaitForRequests(1, 10s));

    // The silence lasts until the receive time-out; the loop runs on meanwhile, the request
    // still under way.
    Pump();
    // After the events were pumped the fetch is still running and no text is shown, so the wait
    // did not block the loop.
    EXPECT_TRUE(dlg->IsFetching()) << "the event loop keeps running";
    EXPECT_TRUE(Text(*dlg).IsEmpty());

    dlg->DestroyWindow();
    delete dlg;
    // Checked after delete: the server sees the connection dropped within 10s instead of being
    // kept to the time-out.
    EXPECT_TRUE(server.WaitForAbandoned(1, 10s)) << "the request was given up";
}

TEST_F(NoticeBoardTest, ClosingAfterTheReplyCameButBeforeItWasShownIsSafe) {
    server.SetReply(kBoardPage, Reply::Text("迟到的公告"));
    auto* dlg = new CDlgNoticeBoard;
    ASSERT_TRUE(dlg->Create(CDlgNoticeBoard::IDD));
    // Never shown, so nothing but the worker acts on the reply.
    ASSERT_TRUE(WaitFor([&] { return dlg->IsFetching() == TRUE; }));
    ASSERT_TRUE(server.WaitForRequests(1, 10s));
    // Let the worker finish but close before the dialog polls it.
    QElapsedTimer t;
    t.start();
    // A sleep rather than a pump: no events run, so the worker can finish while the dialog has not
    // yet taken its result.
    while (t.elapsed() < 200)
        std::this_thread::sleep_for(10ms);
    dlg->DestroyWindow();
    delete dlg;
    // Runs whatever is still queued after the delete; the test passes if this does not crash.
    Pump();
}

class ShellDialogsTest : public GuiTest {
protected:
    static CString LinkUrl(CDialog& d, int id) {
        auto* link = dynamic_cast<CHyperLink*>(d.GetDlgItem(id));
        // A control that is not a CHyperLink yields "(no link)", so the mismatch appears in the
        // failure message instead of a null dereference.
        return link != nullptr ? link->GetLinkUrl() : CString("(no link)");
    }
    void TearDown() override {
        // A hook left behind would run in the next test's DoModal.
        AfxSetModalDialogHook(nullptr);
        AfxSetShellOpenHook(nullptr);
    }
};

TEST_F(ShellDialogsTest, InformationViewerShowsTheTextUnderTheCallersCaption) {
    struct Row {
        const char* title;
        const char* caption;
    } rows[] = {{"", "查看信息"}, {"群组信息", "群组信息"}};
    for (const Row& r : rows) {
        CDlgViewInfo dlg;
        dlg.m_strTitle = r.title;
        dlg.m_strText = "张三 <zhang@example.com>\r\n李四 <li@example.com>";
        CString caption, text;
        BOOL readOnly = FALSE;
        AfxSetModalDialogHook([&](CDialog& d) {
            d.GetWindowText(caption);
            d.GetDlgItemText(IDC_INFO_TEXT, text);
            readOnly = (d.GetDlgItem(IDC_INFO_TEXT)->GetStyle() & ES_READONLY) != 0;
            if (*r.title)
                d.SaveScreenshot(ScreenPath("view-info").c_str());
            // Clicking OK ends DoModal with IDOK once the values have been read.
            d.GetDlgItem(IDOK)->SendMessage(BM_CLICK);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(caption, r.caption);
        EXPECT_EQ(text, dlg.m_strText);
        EXPECT_TRUE(readOnly);
    }
}

TEST_F(ShellDialogsTest, AboutBoxScrollsItsCreditsAndStopsOnEveryWayOut) {
    std::vector<std::string> opened;
    AfxSetShellOpenHook([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    struct Row {
        int button;
        INT_PTR result;
    } rows[] = {{IDOK, IDOK}, {IDCANCEL, IDCANCEL}, {CAboutDlg::IDC_ECARD_LOGIN, 1021}};
    for (const Row& r : rows) {
        CAboutDlg dlg;
        BOOL scrolling = FALSE;
        CString home, sms, support;
        AfxSetModalDialogHook([&](CDialog& d) {
            auto& about = static_cast<CAboutDlg&>(d);
            // Both the box and its credits control must report scrolling while the box is up.
            scrolling = about.IsScrolling() && about.GetCredits().IsScrolling();
            EXPECT_GT(about.GetCredits().GetLineCount(), 5);
            home = LinkUrl(d, IDC_LINK_HOME);
            sms = LinkUrl(d, IDC_LINK_SMS);
            support = LinkUrl(d, IDC_LINK_SUPPORT);
            if (r.button == IDOK) {
                // 120 ticks advance the credits before the screenshot, so the picture shows them
                // mid-scroll.
                for (int i = 0; i < 120; ++i)
                    about.GetCredits().Tick();
                about.GetCredits().Invalidate();
                Pump();
                d.SaveScreenshot(ScreenPath("about-box").c_str());
            }
            // The box has no Cancel button: Escape and the close box send the command.
            if (r.button == IDCANCEL)
                d.SendMessage(WM_COMMAND, IDCANCEL);
            else
                d.GetDlgItem(r.button)->SendMessage(BM_CLICK);
            // Checked inside the hook, right after the button: each way out stops the scrolling
            // before DoModal returns.
            EXPECT_FALSE(about.GetCredits().IsScrolling());
            EXPECT_FALSE(about.IsScrolling());
        });
        EXPECT_EQ(dlg.DoModal(), r.result);
        EXPECT_TRUE(scrolling);
        EXPECT_EQ(home, GetServiceBaseAddress());
        EXPECT_EQ(sms, GetServiceUrl("sms/"));
        EXPECT_EQ(support.Left(7), "mailto:");
    }
    // The shell-open hook records each URL; reading the links' targets opens none of them.
    EXPECT_TRUE(opened.empty()) << "nothing opened without a click on a link";
}

// The about box's button to the e-card log-in is named as the menus name that log-in, with the
// same letter: Alt+E ends the box for the log-in.
TEST_F(ShellDialogsTest, AboutBoxNamesTheECardLogInAsTheMenusDo) {
    CAboutDlg dlg;
    CString text;
    // Owns the fallback timer, so the timer goes away with it at the end of the test.
    QObject context;
    AfxSetModalDialogHook([&](CDialog& d) {
        d.GetDlgItemText(CAboutDlg::IDC_ECARD_LOGIN, text);
        // Should the letter do nothing, the box ends as OK would.
        HWND box = d.GetSafeHwnd();
        // After 2000 ms the box ends with IDOK. A letter that does nothing then fails the check
        // below instead of hanging DoModal.
        QTimer::singleShot(2000, &context, [box] {
            if (auto* open = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(box)))
                open->EndDialog(IDOK);
        });
        CWnd* ok = d.GetDlgItem(IDOK);
        d.GotoDlgCtrl(ok);
        // The key goes to the focused widget, or to OK's widget when Qt reports no focus.
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : ok->GetWidget();
        QTest::keyClick(from, Qt::Key_E, Qt::AltModifier);
    });
    // The result the e-card button gives, as in the rows of the test above.
    EXPECT_EQ(dlg.DoModal(), 1021);
    AfxSetModalDialogHook(nullptr);
    // The label carries the &E marker that makes Alt+E its access key.
    EXPECT_EQ(text, "登录电子名片(&E)...");
}

} // namespace
