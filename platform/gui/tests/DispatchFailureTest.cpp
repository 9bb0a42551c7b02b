#include "FrameTestSupport.h"
#include "GuiTestSupport.h"

#include "platform/base/Exception.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menu.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Menu 7101: one pop-up whose commands fail in each way a handler can, and one that works.
const ResMenuItem kMenuItems[] = {
    {0, MF_POPUP, 0, "文件(&F)"}, {1, 0, 301, "内存(&M)"},   {1, 0, 302, "越界(&R)"},
    {1, 0, 303, "拒绝访问(&D)"},  {1, 0, 304, "已告知(&U)"}, {1, 0, 305, "正常(&N)"},
    {1, 0, 306, "转交(&P)"},
};
const ResMenu kMenus[] = {{7101, kMenuItems, (int)(sizeof kMenuItems / sizeof kMenuItems[0])}};
const ResModule kModule = TestResources(nullptr, 0, kMenus, 1);

class CFailingFrame : public CFrameWnd {
public:
    std::vector<std::string> done;
    void OnOutOfMemory() {
        done.push_back("memory:begun");
        throw std::bad_alloc();
    }
    void OnOutOfRange() {
        done.push_back("range:begun");
        std::vector<int> none;
        done.push_back(std::to_string(none.at(3)));
    }
    void OnAccessDenied() {
        done.push_back("file:begun");
        AfxThrowFileException(CFileException::accessDenied, EACCES, "/home/u/a.sdr");
    }
    void OnAlreadyTold() {
        done.push_back("user:begun");
        AfxThrowUserException();
    }
    void OnWorking() { done.push_back("working"); }
    // Hands the work on to the failing command by a message of its own, and goes on after it.
    void OnPassOn() {
        done.push_back("outer:begun");
        SendMessage(WM_COMMAND, 301);
        done.push_back("outer:after");
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CFailingFrame, CFrameWnd)
ON_COMMAND(301, &CFailingFrame::OnOutOfMemory)
ON_COMMAND(302, &CFailingFrame::OnOutOfRange)
ON_COMMAND(303, &CFailingFrame::OnAccessDenied)
ON_COMMAND(304, &CFailingFrame::OnAlreadyTold)
ON_COMMAND(305, &CFailingFrame::OnWorking)
ON_COMMAND(306, &CFailingFrame::OnPassOn)
END_MESSAGE_MAP()

class DispatchFailureTest : public ScriptedUserTest {
protected:
    static void SetUpTestSuite() {
        GuiTest::SetUpTestSuite();
        AfxRegisterResources(&kModule);
    }
    void SetUp() override { InstallScriptedUser(IDOK); }
    void TearDown() override { RemoveScriptedUser(); }

    // Chooses the item from the menu bar's 文件 with the mouse, as a user does.
    static void ChooseFromMenu(CFrameWnd& frame, const QString& item) {
        auto* bar = frame.GetWidget()->findChild<QMenuBar*>();
        ASSERT_NE(nullptr, bar);
        ASSERT_FALSE(bar->actions().isEmpty());
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(bar->actions().first()).center());
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(nullptr, popup);
        QAction* chosen = nullptr;
        for (QAction* a : popup->actions())
            if (a->text().startsWith(item))
                chosen = a;
        ASSERT_NE(nullptr, chosen) << item.toStdString();
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(chosen).center());
        ASSERT_EQ(nullptr, QApplication::activePopupWidget());
    }
};

} // namespace

// A command whose handler throws fails alone: the user is told what went wrong once the command
// is over (nothing for an exception whose user was told already), and the program goes on taking
// commands from the same menu.
TEST_F(DispatchFailureTest, ACommandThatThrowsIsToldAndTheProgramGoesOn) {
    auto* pFrame = new CFailingFrame; // a frame deletes itself when it goes
    CFailingFrame& frame = *pFrame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300)));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(7101));
    ASSERT_TRUE(frame.SetMenu(&menu));
    frame.ShowWindow(SW_SHOW);
    frame.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.GetWidget()));

    struct Case {
        const char16_t* item;
        std::vector<std::string> done;
        const char* told; // null: nothing is said
    } cases[] = {
        {u"内存", {"memory:begun"}, "内存不足"},
        {u"越界", {"range:begun"}, "vector"},
        {u"拒绝访问", {"file:begun"}, "拒绝访问 /home/u/a.sdr"},
        {u"已告知", {"user:begun"}, nullptr},
        // A message sent on fails alone: its sender goes on.
        {u"转交", {"outer:begun", "memory:begun", "outer:after"}, "内存不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.done.front());
        shown.clear();
        frame.done.clear();
        ChooseFromMenu(frame, QString::fromUtf16(c.item));
        Pump();
        EXPECT_EQ(c.done, frame.done) << "the failing handler stopped there";
        if (c.told == nullptr) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(1u, shown.size());
            EXPECT_NE(-1, shown[0].text.Find(c.told)) << shown[0].text.GetString();
            EXPECT_EQ(UINT(MB_ICONEXCLAMATION), shown[0].type & MB_ICONMASK);
        }
        // The next command of the same menu runs as ever.
        shown.clear();
        frame.done.clear();
        ChooseFromMenu(frame, QString::fromUtf16(u"正常"));
        Pump();
        EXPECT_EQ(std::vector<std::string>{"working"}, frame.done);
        EXPECT_TRUE(shown.empty());
    }
    frame.DestroyWindow();
}

// What throws outside a window procedure (a timer's or a socket's callback, run by the event
// loop) is caught by the application's event delivery alike; the program's own texts are shown
// as they are, in GBK or in UTF-8.
TEST_F(DispatchFailureTest, AFailureOutsideAWindowIsToldAlike) {
    // Each failure is raised once the box of the one before has been shown: while a box waits to
    // be shown, further failures are deliberately not told on their own, so raising them on a
    // fixed spacing would test how late the event loop runs rather than how failures are told.
    const std::vector<std::function<void()>> failures = {
        [] { throw std::bad_alloc(); },
        [] { throw std::runtime_error("队列已满"); },
        [] { throw std::runtime_error(reinterpret_cast<const char*>(u8"无法连接")); },
    };
    for (size_t i = 0; i < failures.size(); ++i) {
        QTimer::singleShot(0, failures[i]);
        ASSERT_TRUE(WaitFor([&] { return shown.size() >= i + 1; })) << i;
    }
    Pump();
    ASSERT_EQ(3u, shown.size());
    EXPECT_NE(-1, shown[0].text.Find("内存不足")) << shown[0].text.GetString();
    EXPECT_NE(-1, shown[1].text.Find("队列已满")) << shown[1].text.GetString();
    EXPECT_NE(-1, shown[2].text.Find("无法连接")) << shown[2].text.GetString();

    // While one failure's box waits to be shown, a further failure shows none of its own. Both
    // calls are queued before the first failure queues its box, so the second fails while that
    // box waits, however late the loop runs.
    shown.clear();
    QObject* app = QCoreApplication::instance();
    QMetaObject::invokeMethod(app, [] { throw std::runtime_error("第一个"); }, Qt::QueuedConnection);
    QMetaObject::invokeMethod(app, [] { throw std::runtime_error("第二个"); }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
    Pump();
    ASSERT_EQ(1u, shown.size());
    EXPECT_NE(-1, shown[0].text.Find("第一个")) << shown[0].text.GetString();
}

namespace {

// While a failure's box is up (its own loop running), failures raised by the loop meanwhile (a
// view that fails each time it is painted under the box, say) show no box of their own, neither
// over it nor after it.
TEST_F(DispatchFailureTest, AFailureWhileABoxIsUpShowsNoBoxOfItsOwn) {
    QObject* app = QCoreApplication::instance();
    int raisedUnderTheBox = 0;
    MessageBoxHookScope answered([&](const MessageBoxCall& c) {
        shown.push_back(c);
        if (shown.size() == 1) {
            for (const char* text : {"框下的第一个", "框下的第二个"})
                QMetaObject::invokeMethod(
                    app,
                    [&raisedUnderTheBox, text] {
                        ++raisedUnderTheBox;
                        throw std::runtime_error(text);
                    },
                    Qt::QueuedConnection);
            WaitFor([&] { return raisedUnderTheBox == 2; });
            Pump();
        }
        return IDOK;
    });
    QMetaObject::invokeMethod(app, [] { throw std::runtime_error("最先的"); }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return !shown.empty(); }));
    EXPECT_EQ(raisedUnderTheBox, 2);
    Pump();
    ASSERT_EQ(1u, shown.size()) << shown.back().text.GetString();
    EXPECT_NE(-1, shown[0].text.Find("最先的")) << shown[0].text.GetString();
    // Once that box is closed, the next failure is told again.
    QMetaObject::invokeMethod(app, [] { throw std::runtime_error("之后的"); }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 2; }));
    EXPECT_NE(-1, shown[1].text.Find("之后的")) << shown[1].text.GetString();
}

} // namespace
