/*
 * Tests how the tool-tip control shows, hides and words its tips, for rectangle tools fed by
 * relayed messages and for window tools it watches itself. Each test starts from a fixture with a
 * recorder parent window and two rectangle tools on it. Id 1 has fixed text; id 2 gets its text
 * from the parent's TTN_NEEDTEXT handler each time it is shown. Mouse input reaches the tip either
 * through RelayEvent, as an owner forwards it, or, for tools added with TTF_SUBCLASS, straight
 * from the tool window's own Qt events.
 */
#include "NotifyRecorder.h"

#include "platform/gui/ListCtrl.h"
#include "platform/gui/ToolTipCtrl.h"

#include <QAbstractScrollArea>
#include <QApplication>

namespace {

class ToolTipCtrlTest : public GuiTest {
protected:
    CNotifyRecorder parent;
    CToolTipCtrl tips;
    void SetUp() override {
        ASSERT_TRUE(parent.CreateTop(300, 200));
        ASSERT_TRUE(tips.Create(&parent));
        // A 5 ms initial delay keeps each WaitFor short, yet it is long enough that the check
        // right after a move still sees no tip.
        tips.SetDelayTime(TTDT_INITIAL, 5);
        // The dialog's link: one rectangle with its own text; the rest asks when shown.
        ASSERT_TRUE(tips.AddTool(&parent, "打开主页", CRect(10, 10, 110, 30), 1));
        // LPSTR_TEXTCALLBACK stores no text. Each time this tip is shown, the control sends
        // TTN_NEEDTEXT to the parent, and the handler below fills szText for id 2 only.
        ASSERT_TRUE(tips.AddTool(&parent, LPSTR_TEXTCALLBACK, CRect(10, 50, 110, 70), 2));
        parent.handler = [](NMHDR* nm) -> LRESULT {
            if (nm->code == TTN_NEEDTEXT && nm->idFrom == 2)
                std::strcpy(reinterpret_cast<NMTTDISPINFO*>(nm)->szText, "保存\t更改");
            return 0;
        };
    }
    // Builds the mouse-move message an owner would pass on, with the point in both lParam and pt,
    // in the parent's client coordinates.
    void Move(int x, int y) {
        MSG m{parent.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {x, y}};
        tips.RelayEvent(&m);
    }
};

TEST_F(ToolTipCtrlTest, ATipShowsAfterRestingOnAToolAndGoesWhenLeaving) {
    EXPECT_EQ(tips.GetToolCount(), 2);
    Move(50, 20);
    EXPECT_FALSE(tips.IsTipShown()) << "not before the delay";
    ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); }));
    EXPECT_EQ(tips.GetShownText(), CString("打开主页"));
    CRect r;
    tips.GetWindowRect(&r);
    CPoint at(50, 20);
    parent.ClientToScreen(&at);
    // The tip's left edge lines up with the pointer's screen x, and its top is below the pointer.
    EXPECT_EQ(r.left, at.x);
    EXPECT_GT(r.top, at.y) << "below the pointer";

    // Moving onto the second tool asks its window for the text.
    parent.notes.clear();
    Move(50, 60);
    EXPECT_FALSE(tips.IsTipShown());
    ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); }));
    EXPECT_EQ(tips.GetShownText(), CString("保存\t更改"));
    // Going from tool 1 to tool 2 first pops the shown tip (TTN_POP) and then asks for the new
    // text, so exactly these two codes are recorded, in this order.
    ASSERT_EQ(parent.Codes(), (std::vector<UINT>{TTN_POP, TTN_NEEDTEXT}));
    EXPECT_EQ(parent.notes[1].As<NMHDR>().hwndFrom, tips.m_hWnd);
    EXPECT_EQ(parent.notes[1].As<NMHDR>().idFrom, 2u);

    // (200, 150) lies outside both tool rectangles, so the tip goes at once and pumping events
    // brings no new one.
    Move(200, 150);
    EXPECT_FALSE(tips.IsTipShown());
    Pump();
    EXPECT_FALSE(tips.IsTipShown()) << "nothing under the pointer";
}

TEST_F(ToolTipCtrlTest, ClicksInactiveTipsAndTextChanges) {
    Move(50, 20);
    ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); }));
    // A relayed button press hides the shown tip, even though the pointer stays on the tool.
    MSG click{parent.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(50, 20), 0, {50, 20}};
    tips.RelayEvent(&click);
    EXPECT_FALSE(tips.IsTipShown());

    tips.UpdateTipText("访问网站", &parent, 1);
    CString text;
    tips.GetText(text, &parent, 1);
    EXPECT_EQ(text, CString("访问网站"));
    // TTM_GETTEXT keeps to the buffer it is given (80 bytes when no size is given), in whole
    // characters.
    {
        char buffer[200];
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = parent.m_hWnd;
        ti.uId = 1;
        ti.lpszText = buffer;
        // The 6 passed in wParam is the buffer size the control must keep to, and only whole
        // characters are copied. Going by these results, the text takes two bytes per character:
        // "访问" plus its terminator is 5 bytes, and a third character would need 7.
        tips.SendMessage(TTM_GETTEXT, 6, (LPARAM)&ti);
        EXPECT_STREQ(buffer, "访问");
        CString longText('a', 150);
        tips.UpdateTipText(longText, &parent, 1);
        // Filling with 'x' first means that a missing terminator would make strlen run past 79.
        std::memset(buffer, 'x', sizeof buffer);
        // wParam 0 falls back to the 80-byte default. Of the 150 'a's, 79 fit, and the last byte
        // holds the terminator.
        tips.SendMessage(TTM_GETTEXT, 0, (LPARAM)&ti);
        EXPECT_EQ(std::strlen(buffer), 79u);
        // Puts the short text back, because the tip shown further down is expected to read "访问网站".
        tips.UpdateTipText("访问网站", &parent, 1);
    }

    // While the control is inactive, relayed moves show nothing. The loop pumps for 50 ms, well
    // past the 5 ms delay, before checking.
    tips.Activate(FALSE);
    Move(52, 21);
    Pump();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        Pump();
    EXPECT_FALSE(tips.IsTipShown());
    tips.Activate(TRUE);
    Move(53, 22);
    ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); }));
    EXPECT_EQ(tips.GetShownText(), CString("访问网站"));
    ASSERT_TRUE(tips.SaveScreenshot(ScreenPath("tool-tip").c_str()));

    // Deleting the tool whose tip is showing also hides the tip, and the count drops from 2 to 1.
    tips.DelTool(&parent, 1);
    EXPECT_FALSE(tips.IsTipShown());
    EXPECT_EQ(tips.GetToolCount(), 1);
}

// A window that keeps a note of the mouse messages it gets.
class MouseNotes : public CWnd {
public:
    std::vector<UINT> seen;
    // Records every message in the mouse range and then passes it on unchanged, so the test can
    // tell whether the tip's watching takes messages away from the window.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST)
            seen.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// With TTF_IDISHWND, uId holds the tool window's handle. TTF_SUBCLASS makes the tip watch that
// window's mouse messages itself, so no RelayEvent call is needed.
TEST_F(ToolTipCtrlTest, SubclassedToolsSeeTheirWindowsMouseWithoutRelaying) {
    MouseNotes tool, plain;
    ASSERT_TRUE(
        tool.Create(nullptr, "tool", WS_CHILD | WS_VISIBLE, CRect(150, 10, 250, 60), &parent, 5));
    ASSERT_TRUE(plain.Create(nullptr, "plain", WS_CHILD | WS_VISIBLE, CRect(150, 100, 250, 150),
                             &parent, 6));
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = parent.m_hWnd;
    ti.uId = (UINT_PTR)tool.m_hWnd;
    ti.lpszText = const_cast<LPSTR>("联系人");
    ASSERT_TRUE(tips.SendMessage(TTM_ADDTOOL, 0, (LPARAM)&ti));
    // Added without TTF_SUBCLASS, this tool only hears what is relayed, and nothing is relayed
    // here.
    ASSERT_TRUE(tips.AddTool(&plain, "不转发"));

    SendMouse(tool.GetWidget(), QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); }));
    EXPECT_EQ(tips.GetShownText(), CString("联系人"));
    EXPECT_EQ(tool.seen, (std::vector<UINT>{WM_MOUSEMOVE})) << "the window still gets it";
    // Leaving the window or pressing a button takes the tip away.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tool.GetWidget(), &leave);
    EXPECT_FALSE(tips.IsTipShown());
    SendMouse(tool.GetWidget(), QEvent::MouseMove, QPoint(22, 20), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); }));
    SendMouse(tool.GetWidget(), QEvent::MouseButtonPress, QPoint(22, 20), Qt::LeftButton,
              Qt::LeftButton);
    EXPECT_FALSE(tips.IsTipShown());
    // The release pairs with the press above, so no button is left held for the steps that follow.
    SendMouse(tool.GetWidget(), QEvent::MouseButtonRelease, QPoint(22, 20), Qt::LeftButton,
              Qt::NoButton);

    // A tool without the flag hears only what the owner relays.
    SendMouse(plain.GetWidget(), QEvent::MouseMove, QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 50)
        Pump();
    EXPECT_FALSE(tips.IsTipShown());

    // A deleted tool, or a tip that is gone, no longer watches the window.
    tips.DelTool(&parent, (UINT_PTR)tool.m_hWnd);
    SendMouse(tool.GetWidget(), QEvent::MouseMove, QPoint(24, 20), Qt::NoButton, Qt::NoButton);
    t.restart();
    while (t.elapsed() < 50)
        Pump();
    EXPECT_FALSE(tips.IsTipShown());
    // The tool is added back and then the tip window is destroyed. The move after that must still
    // reach the tool window as a plain WM_MOUSEMOVE.
    tips.AddTool(&ti);
    tips.DestroyWindow();
    SendMouse(tool.GetWidget(), QEvent::MouseMove, QPoint(26, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(tool.seen.back(), (UINT)WM_MOUSEMOVE);
}

// Controls hear the pointer pass over them only when they track the mouse, a list in its
// viewport: a subclassed tool on a button or a list shows its tip all the same.
TEST_F(ToolTipCtrlTest, SubclassedButtonsAndListsShowTheirTipsWhenThePointerPasses) {
    CButton button;
    CListCtrl list;
    ASSERT_TRUE(button.Create("按钮", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, CRect(150, 10, 250, 40),
                              &parent, 7));
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(150, 60, 290, 190), &parent, 8));
    // Both tools are subclassed window tools, each with its own text.
    for (CWnd* w : {(CWnd*)&button, (CWnd*)&list}) {
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = parent.m_hWnd;
        ti.uId = (UINT_PTR)w->m_hWnd;
        ti.lpszText = const_cast<LPSTR>(w == &button ? "按一下" : "拖进来");
        ASSERT_TRUE(tips.AddTool(&ti));
    }
    QWidget* listArea = list.GetWidget();
    // A list's mouse events arrive at its scroll area's viewport, not at the outer widget, so the
    // move and the Leave are sent there.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(listArea))
        listArea = area->viewport();
    const std::pair<QWidget*, const char*> cases[] = {{button.GetWidget(), "按一下"},
                                                      {listArea, "拖进来"}};
    // For each control, a move shows that control's tip and a Leave event hides it again at once.
    for (const auto& [w, text] : cases) {
        SendMouse(w, QEvent::MouseMove, QPointF(5, 5), Qt::NoButton, Qt::NoButton);
        ASSERT_TRUE(WaitFor([&] { return tips.IsTipShown(); })) << text;
        EXPECT_EQ(tips.GetShownText(), CString(text));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(w, &leave);
        EXPECT_FALSE(tips.IsTipShown());
    }
}

} // namespace
