// Where a click leaves the keyboard: what takes no focus itself - a dialog's background, a spin's
// arrows, a label - leaves it with the control that had it.
#include "GuiTestSupport.h"

#include "platform/gui/Controls.h"
#include "platform/gui/TreeCtrl.h"

#include <QTest>
#include <vector>

namespace {

enum {
    IDD_PAGE = 7440,
    IDC_VALUE = 7441,
    IDC_SPIN,
    IDC_LABEL,
    IDD_TOP = 7430,
    IDC_TOP_EDIT = 7431
};
enum : UINT { ID_CONFIRM = 7450 };

class ClickFocusTest : public GuiTest {
protected:
    void SetUp() override {
        ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'E', ID_CONFIRM}};
        frame.m_hAccel = CreateAcceleratorTable(keys, 1);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP | WS_VISIBLE, 0, 0, 500, 300,
                                   nullptr, nullptr));
        // A window that takes the focus on a click holds the page, as a view holds its form.
        ASSERT_TRUE(view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300,
                                  frame.m_hWnd, nullptr));
        ASSERT_TRUE(page.Create(IDD_PAGE, &view));
        page.SetWindowPos(nullptr, 10, 10, 300, 200, SWP_NOZORDER | SWP_SHOWWINDOW);
        spin = static_cast<CSpinButtonCtrl*>(page.GetDlgItem(IDC_SPIN));
        spin->SetRange(0, 100);
        spin->SetPos(5);
        frame.SetForegroundWindow();
        Pump();
    }
    void TearDown() override {
        page.DestroyWindow();
        frame.DestroyWindow();
        DestroyAcceleratorTable(frame.m_hAccel);
    }
    static void Click(CWnd* wnd, CPoint at) {
        QTest::mouseClick(wnd->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(at.x, at.y));
        Pump();
    }
    static CString Text(CWnd* wnd) {
        CString s;
        wnd->GetWindowText(s);
        return s;
    }
    // A click that takes no focus, and the position the spin has after it (5 before).
    struct NoFocusClick {
        const char* what;
        CWnd* wnd;
        CPoint at;
        int spinPos;
    };
    // On a label and on each of the spin's arrows.
    std::vector<NoFocusClick> LabelAndSpinClicks() {
        CWnd* label = page.GetDlgItem(IDC_LABEL);
        CRect spinRect, labelRect;
        spin->GetClientRect(&spinRect);
        label->GetClientRect(&labelRect);
        return {
            {"the spin's upper arrow", spin, CPoint(spinRect.CenterPoint().x, 2), 6},
            {"the spin's lower arrow", spin, CPoint(spinRect.CenterPoint().x, spinRect.bottom - 2),
             5},
            {"a label", label, labelRect.CenterPoint(), 5},
        };
    }
    CAcceleratedWnd frame; // stands in for the main window and its keys
    CWnd view;
    CDialog page;
    CSpinButtonCtrl* spin = nullptr;
};

TEST_F(ClickFocusTest, AClickOnAPagesBackgroundOrSpinLeavesTheKeysWithTheEdit) {
    CWnd* edit = page.GetDlgItem(IDC_VALUE);
    CRect pageRect;
    page.GetClientRect(&pageRect);
    std::vector<NoFocusClick> cases = LabelAndSpinClicks();
    cases.insert(cases.begin(), {"an empty point of the page", &page,
                                 CPoint(pageRect.right - 20, pageRect.bottom - 20), 5});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->SetWindowText("");
        AfxGotoDlgCtrl(edit);
        Pump();
        ASSERT_EQ(CWnd::GetFocus(), edit);
        frame.commands.clear();

        Click(c.wnd, c.at);
        EXPECT_EQ(spin->GetPos(), c.spinPos);
        EXPECT_EQ(CWnd::GetFocus(), edit);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(frame.commands, std::vector<UINT>{ID_CONFIRM}) << "the frame's key works";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        EXPECT_EQ(Text(edit), "7") << "a digit goes into the edit";
    }
}

// With the keyboard outside the page - in a tree beside the window that holds the page, as the
// main window's tree sits beside a form - a click on a label or on a spin's arrows is a click in
// that window: it takes the keyboard, as a click on its background does, and the frame's keys
// still work. The tree keeps it only while the click is in the tree's own window.
TEST_F(ClickFocusTest, AClickOnALabelOrASpinWithTheKeysInATreeGivesThemToThePagesWindow) {
    CTreeCtrl tree;
    ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASLINES | TVS_SHOWSELALWAYS,
                            CRect(400, 0, 500, 300), &frame, 7460));
    const HTREEITEM first = tree.InsertItem("一");
    tree.InsertItem("二");
    CWnd* edit = page.GetDlgItem(IDC_VALUE);
    for (const auto& c : LabelAndSpinClicks()) {
        SCOPED_TRACE(c.what);
        edit->SetWindowText("");
        tree.SelectItem(first);
        tree.SetFocus();
        Pump();
        ASSERT_EQ(CWnd::GetFocus(), &tree);
        frame.commands.clear();

        Click(c.wnd, c.at);
        EXPECT_EQ(spin->GetPos(), c.spinPos);
        EXPECT_EQ(CWnd::GetFocus(), &view);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
        EXPECT_EQ(frame.commands, std::vector<UINT>{ID_CONFIRM}) << "the frame's key works";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_7);
        Pump();
        EXPECT_EQ(tree.GetSelectedItem(), first) << "the tree took a key";
        EXPECT_EQ(Text(edit), "") << "the edit took a key";
    }
    tree.DestroyWindow();
}

// A dialog window's background is no focus target either: its control keeps the keyboard.
TEST_F(ClickFocusTest, AClickOnADialogWindowsBackgroundLeavesTheKeysWithItsControl) {
    CDialog dlg;
    ASSERT_TRUE(dlg.Create(IDD_TOP, &frame));
    dlg.ShowWindow(SW_SHOW);
    dlg.SetForegroundWindow();
    CWnd* edit = dlg.GetDlgItem(IDC_TOP_EDIT);
    AfxGotoDlgCtrl(edit);
    Pump();
    ASSERT_EQ(CWnd::GetFocus(), edit);
    CRect rc;
    dlg.GetClientRect(&rc);
    Click(&dlg, CPoint(rc.right - 5, rc.bottom - 5));
    EXPECT_EQ(CWnd::GetFocus(), edit);
    QTest::keyClicks(QApplication::focusWidget(), "42");
    EXPECT_EQ(Text(edit), "42");
    dlg.DestroyWindow();
}

} // namespace
