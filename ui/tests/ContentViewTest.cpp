/*
 * Drives a CContentView child of a popup owner through direct calls and synthesized mouse, key,
 * wheel and timer messages, and checks its layout geometry, hit testing, selection, owner
 * notifications, scrolling and lifetime. Each test gets a fresh owner and view from SetUp, with
 * 32-pixel images set as list 1 for the icon layout and 16-pixel images as list 0 for the row
 * layout. TearDown destroys the owner, and the view goes with it. OwnerWnd keeps every
 * WM_CONTENTVIEW_NOTIFY the view sends, so tests can compare both the code and its packed
 * argument. Hit folds the hit kind and the item index into one integer, so one comparison checks
 * both.
 */
#include "platform/gui/tests/GuiTestSupport.h"
#include "ui/ContentView.h"
#include "ui/tests/TestImages.h"

#include <QDir>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The owner: keeps the notifications it gets.
class OwnerWnd : public CWnd {
public:
    // Kept in arrival order: the notify code from wParam and its payload from lParam.
    std::vector<std::pair<WPARAM, LPARAM>> notes;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Recorded before the base class sees it, and then still passed on so default handling
        // continues.
        if (message == WM_CONTENTVIEW_NOTIFY)
            notes.push_back({wParam, lParam});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Sets the caller's flag from its destructor, so a test can see the object was deleted without
// keeping a pointer to it.
class CountedContentView : public CContentView {
public:
    explicit CountedContentView(bool* pDeleted) : m_pDeleted(pDeleted) {}
    ~CountedContentView() override { *m_pDeleted = true; }

private:
    bool* m_pDeleted;
};

// Eight captions; Fill cycles through them with i % 8, so item 8 repeats item 0's name.
const char* const kNames[] = {"张三", "李四", "王五", "赵六", "孙七", "周八", "吴九", "郑十"};

class ContentViewTest : public GuiTest {
protected:
    OwnerWnd owner;
    CContentView* view = nullptr; // deletes itself with its window
    // icons serves the icon layout and rows the row layout; the right double click test expects
    // GetImageList to return &rows after switching away from icons.
    CImageList icons, rows;

    void SetUp() override {
        // A borderless popup, so its client area is the same 140 by 260 that the view fills.
        ASSERT_TRUE(owner.CreateEx(0, nullptr, "通讯组", WS_POPUP | WS_VISIBLE,
                                   CRect(100, 100, 240, 360), nullptr, 0));
        // Six images each; Fill picks them with i % 6.
        MakeFigureImageList(icons, 32, 6);
        MakeFigureImageList(rows, 16, 6);
        view = new CContentView;
        ASSERT_TRUE(view->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 140, 260), &owner, 1));
        view->SetImageList(&icons, 1);
        view->SetImageList(&rows, 0);
        // In the foreground so the tests that wait for the view's keyboard focus can succeed.
        owner.SetForegroundWindow();
    }
    void TearDown() override {
        // Guarded because the lifetime test has already destroyed the owner.
        if (owner.m_hWnd != nullptr)
            owner.DestroyWindow();
    }
    // The item data is i + 1, so every filled item carries a non-null value (item 0 holds 1).
    void Fill(int n) {
        for (int i = 0; i < n; ++i)
            view->AddItem(i % 6, i % 6, kNames[i % 8], (void*)(INT_PTR)(i + 1));
    }
    // Sent synchronously, with the client point packed into lParam as the mouse messages expect.
    LRESULT Mouse(UINT message, CPoint pt, WPARAM keys = 0) {
        return view->SendMessage(message, keys, MAKELPARAM(pt.x, pt.y));
    }
    // The release carries no MK_LBUTTON, as a real button-up would.
    void Click(CPoint pt) {
        Mouse(WM_LBUTTONDOWN, pt, MK_LBUTTON);
        Mouse(WM_LBUTTONUP, pt);
    }
    int Hit(CPoint pt) {
        // Starts at -2, which no expected value uses (they are -1 or an item index), so an index
        // HitTest left unwritten shows up as a mismatch.
        int index = -2;
        int hit = view->HitTest(pt, &index);
        // For example, an image hit on item 2 gives 1 * 100 + 2 = 102, and the up button with
        // index -1 gives 3 * 100 - 1 = 299.
        return hit * 100 + index;
    }
    // The arrow buttons are squares with this side.
    static int Side() { return GetSystemMetrics(SM_CXVSCROLL); }
};

} // namespace

TEST_F(ContentViewTest, ItemsSitInTheirLayoutAndHitTestsFindImagesCaptionsAndButtons) {
    Fill(16);
    CRect content;
    view->GetContentRect(&content);
    // A 5-pixel inset on the left, top and right; none at the bottom.
    EXPECT_EQ(content, CRect(5, 5, 135, 260));
    struct Case {
        BOOL icon;
        int first; // rows scrolled
        int index;
        CRect image;
    } cases[] = {
        {TRUE, 0, 0, CRect(54, 5, 86, 37)},   {TRUE, 0, 2, CRect(54, 109, 86, 141)},
        {TRUE, 2, 2, CRect(54, 5, 86, 37)},   {FALSE, 0, 0, CRect(5, 5, 21, 21)},
        {FALSE, 0, 3, CRect(5, 68, 21, 84)},  {FALSE, 1, 3, CRect(5, 47, 21, 63)},
    };
    for (const Case& c : cases) {
        view->SetIconLayout(c.icon);
        // Scrolling up by the current first visible row returns to the top, so each case starts at
        // row 0 whatever the previous case left.
        view->ScrollLines(view->GetFirstVisible(), FALSE, FALSE);
        view->ScrollLines(c.first, TRUE, FALSE);
        SCOPED_TRACE(testing::Message() << c.icon << " " << c.first << " " << c.index);
        EXPECT_EQ(view->GetImageRect(c.index), c.image);
        CRect caption = view->GetCaptionRect(c.index);
        if (c.icon) {
            // Icon captions sit 3 pixels under the image and are centered on the content; row
            // captions start 2 pixels right of the image and are centered on its height.
            EXPECT_EQ(caption.top, c.image.bottom + 3);
            EXPECT_NEAR(caption.CenterPoint().x, content.CenterPoint().x, 1);
        } else {
            EXPECT_EQ(caption.left, c.image.right + 2);
            EXPECT_NEAR(caption.CenterPoint().y, c.image.CenterPoint().y, 1);
        }
        EXPECT_EQ(Hit(c.image.CenterPoint()), 100 + c.index);
        EXPECT_EQ(Hit(caption.CenterPoint()), 200 + c.index);
    }
    // Background, and the buttons in the content's right-hand corners.
    view->SetIconLayout(TRUE);
    // With 16 items in the icon layout, one row scrolled leaves rows both above and below, so both
    // buttons must show.
    view->ScrollLines(1, TRUE, FALSE);
    ASSERT_TRUE(view->IsUpButtonShown());
    ASSERT_TRUE(view->IsDownButtonShown());
    EXPECT_EQ(view->GetUpButtonRect(), CRect(135 - Side(), 5, 135, 5 + Side()));
    // The down button's bottom is at 255, five pixels above the content's bottom at 260.
    EXPECT_EQ(view->GetDownButtonRect(), CRect(135 - Side(), 255 - Side(), 135, 255));
    // A point in the left margin, beside item 0's image: kind 0 with index -1.
    EXPECT_EQ(Hit(CPoint(10, 30)), -1);
    // Kind 3 is the up button and kind 4 the down button, both with index -1.
    EXPECT_EQ(Hit(view->GetUpButtonRect().CenterPoint()), 300 - 1);
    EXPECT_EQ(Hit(view->GetDownButtonRect().CenterPoint()), 400 - 1);
}

TEST_F(ContentViewTest, WithoutAnImageListItemsHaveNoSizeAndNoClickHitsThem) {
    view->SetImageList(nullptr, 0);
    view->SetImageList(nullptr, 1);
    // Both lists are cleared before any item exists, so every item is sized from no images.
    Fill(3);
    EXPECT_EQ(view->GetItemSize(), CSize(0, 0));
    for (BOOL icon : {FALSE, TRUE}) {
        view->SetIconLayout(icon);
        // (5, 5) is where item 0's image would begin in the row layout, yet nothing is hit; clicks
        // there must neither select nor notify.
        for (CPoint pt : {CPoint(5, 5), CPoint(8, 8), CPoint(70, 10), CPoint(20, 30)}) {
            EXPECT_EQ(Hit(pt), -1) << pt.x << "," << pt.y;
            Click(pt);
        }
    }
    EXPECT_EQ(view->GetCurSel(), -1);
    EXPECT_TRUE(owner.notes.empty());
    // An empty list is no better than none.
    CImageList empty;
    // A valid list created with no images and no room to grow.
    empty.Create(32, 32, ILC_COLOR32 | ILC_MASK, 0, 0);
    view->SetImageList(&empty, 1);
    EXPECT_EQ(view->GetItemSize(), CSize(0, 0));
}

TEST_F(ContentViewTest, InsertClampsTheIndexAndSelectionClampsAndTellsTheOwner) {
    Fill(5);
    struct Case {
        int index;
        int expected;
    } inserts[] = {{-3, 0}, {99, 6}, {2, 2}};
    for (const Case& c : inserts)
        EXPECT_EQ(view->InsertItem(c.index, 0, 0, "新", nullptr), c.expected) << c.index;
    EXPECT_EQ(view->GetItemCount(), 8);
    // Row 0 is the item inserted at -3, and the first filled item has moved to row 1.
    EXPECT_EQ(CString(view->GetItem(0)->strCaption), "新");
    EXPECT_EQ(CString(view->GetItem(1)->strCaption), "张三");
    // One past the end and -1 both give null.
    EXPECT_EQ(view->GetItem(8), nullptr);
    EXPECT_EQ(view->GetItem(-1), nullptr);
    EXPECT_EQ(view->GetItemData(8), nullptr);

    // Index 9 of 8 selects the last one; the owner hears new and old in one word.
    EXPECT_EQ(view->SetCurSel(9), -1);
    EXPECT_EQ(view->GetCurSel(), 7);
    ASSERT_EQ(owner.notes.size(), 1u);
    EXPECT_EQ(owner.notes[0].first, (WPARAM)CContentView::NotifySelChanged);
    // The new index goes in the high word and the old in the low word, so an old -1 shows as
    // 0xFFFF.
    EXPECT_EQ(owner.notes[0].second, (LPARAM)((7 << 16) | 0xFFFF));
    // The same selection again says nothing.
    EXPECT_EQ(view->SetCurSel(7), 7);
    ASSERT_EQ(owner.notes.size(), 1u);
    EXPECT_EQ(view->SetCurSel(3), 7);
    EXPECT_EQ(owner.notes.back().second, (LPARAM)((3 << 16) | 7));
    // An item inserted above keeps the selection on its item.
    void* selected = view->GetItemData(3);
    // Inserted at row 0, above the selected row 3.
    view->InsertItem(0, 0, 0, "又一个", nullptr);
    EXPECT_EQ(view->GetCurSel(), 4);
    EXPECT_EQ(view->GetItemData(4), selected);
}

TEST_F(ContentViewTest, CaptionsOutliveTheTextsTheyWereMadeFrom) {
    // A contact renamed or deleted while shown: the text handed in changes or goes away.
    auto name = std::make_unique<CString>("欧阳修");
    // Both captions come from texts that change or disappear right after being added.
    view->AddItem(0, 0, *name, nullptr);
    CString renamed("司马光");
    view->AddItem(1, 1, renamed, nullptr);
    name.reset();
    renamed = "改了名字的联系人";
    EXPECT_EQ(CString(view->GetItem(0)->strCaption), "欧阳修");
    EXPECT_EQ(CString(view->GetItem(1)->strCaption), "司马光");
    // Painting and hit testing read the captions.
    view->SetIconLayout(TRUE);
    EXPECT_TRUE(view->GetCaptionRect(0).Width() > 0);
    // Forces a paint that reads the captions after their source texts are gone; Pump lets it run.
    view->UpdateWindow();
    Pump();
}

TEST_F(ContentViewTest, HeldArrowButtonsScrollEveryTickAndStopAtTheEnd) {
    // Eight items, one per icon row, with five fitting, so the first visible row can go no further
    // than 8 - 5 = 3.
    Fill(8);
    view->SetIconLayout(TRUE); // five rows fit
    EXPECT_FALSE(view->IsUpButtonShown());
    EXPECT_TRUE(view->IsDownButtonShown());
    CPoint down = view->GetDownButtonRect().CenterPoint();
    // A press scrolls one row at once, before any timer tick.
    Mouse(WM_LBUTTONDOWN, down, MK_LBUTTON);
    EXPECT_EQ(view->GetFirstVisible(), 1);
    EXPECT_TRUE(view->IsDownButtonPushed());
    EXPECT_TRUE(view->IsAutoScrolling());
    // The press also gives the view the keyboard focus.
    EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == view; }));
    // The ticks of the 200 ms timer, sent here so the test needs not wait for them.
    std::vector<int> firsts;
    for (int i = 0; i < 4; ++i) {
        view->SendMessage(WM_TIMER, CContentView::TimerAutoScroll);
        firsts.push_back(view->GetFirstVisible());
    }
    // Two ticks reach the last possible first row of 3; the later ticks change nothing.
    EXPECT_EQ(firsts, (std::vector<int>{2, 3, 3, 3}));
    // At the end the down button went away, lost its pushed look and the timer stopped.
    EXPECT_FALSE(view->IsDownButtonShown());
    EXPECT_FALSE(view->IsDownButtonPushed());
    EXPECT_FALSE(view->IsAutoScrolling());
    EXPECT_TRUE(view->IsUpButtonShown());
    // The hold ended on its own already; this release only lets go of the button.
    Mouse(WM_LBUTTONUP, down);

    // The up button, released before the end: the timer stops with the release.
    CPoint up = view->GetUpButtonRect().CenterPoint();
    Mouse(WM_LBUTTONDOWN, up, MK_LBUTTON);
    // From 3, the press on up scrolls one row at once.
    EXPECT_EQ(view->GetFirstVisible(), 2);
    EXPECT_TRUE(view->IsUpButtonPushed());
    Mouse(WM_LBUTTONUP, up);
    EXPECT_FALSE(view->IsUpButtonPushed());
    EXPECT_FALSE(view->IsAutoScrolling());
    // Another window taking the mouse ends the hold as a release would.
    Mouse(WM_LBUTTONDOWN, up, MK_LBUTTON);
    ASSERT_TRUE(view->IsAutoScrolling());
    // The owner taking the capture must end the hold, with no button release sent.
    owner.SetCapture();
    EXPECT_FALSE(view->IsUpButtonPushed());
    EXPECT_FALSE(view->IsAutoScrolling());
    ReleaseCapture();
    // Only the press itself scrolled (2 to 1); no tick ran during the hold.
    EXPECT_EQ(view->GetFirstVisible(), 1);
    view->ScrollLines(1, TRUE, FALSE);
    // A late tick after the hold ended does not scroll: first stays at 2.
    view->SendMessage(WM_TIMER, CContentView::TimerAutoScroll);
    EXPECT_EQ(view->GetFirstVisible(), 2);

    // Wheel, keys, and a downward step limited to what is left below.
    struct Step {
        UINT message;
        WPARAM wParam;
        int first;
    } steps[] = {
        {WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 1},  {WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)-240), 3},
        {WM_KEYDOWN, VK_PRIOR, 0},              {WM_KEYDOWN, VK_NEXT, 3},
        {WM_KEYDOWN, VK_UP, 2},                 {WM_KEYDOWN, VK_DOWN, 3},
        {WM_KEYDOWN, VK_DOWN, 3},
    };
    for (const Step& s : steps) {
        view->SendMessage(s.message, s.wParam, 0);
        EXPECT_EQ(view->GetFirstVisible(), s.first) << s.message << " " << s.wParam;
    }
    // Returns the rows actually scrolled: 10 up from 3 moves 3, and 10 down from 0 moves 3.
    EXPECT_EQ(view->ScrollLines(10, FALSE, TRUE), 3);
    EXPECT_EQ(view->ScrollLines(10, TRUE, TRUE), 3);
    // The selection never follows the keys.
    EXPECT_EQ(view->GetCurSel(), -1);

    // A taller window: the rows left empty at the bottom pull the items down.
    view->MoveWindow(0, 0, 140, 420);
    EXPECT_EQ(view->GetFirstVisible(), 0);
    EXPECT_FALSE(view->IsUpButtonShown());
    EXPECT_FALSE(view->IsDownButtonShown());
    view->MoveWindow(0, 0, 140, 260);
    view->ScrollLines(2, TRUE, FALSE);
    // Starts a hold that DeleteAllItems has to end.
    Mouse(WM_LBUTTONDOWN, view->GetDownButtonRect().CenterPoint(), MK_LBUTTON);
    view->DeleteAllItems();
    EXPECT_EQ(view->GetFirstVisible(), 0);
    EXPECT_FALSE(view->IsUpButtonShown());
    EXPECT_FALSE(view->IsDownButtonShown());
    EXPECT_FALSE(view->IsDownButtonPushed());
    EXPECT_FALSE(view->IsAutoScrolling());
    // Lets go of the button still down since the press above.
    Mouse(WM_LBUTTONUP, CPoint(1, 1));
}

TEST_F(ContentViewTest, ClicksSelectImagesDoubleClicksActivateAndTheHotItemFollowsTheMouse) {
    Fill(4);
    view->SetIconLayout(TRUE);
    // A caption selects nothing; an image selects its item.
    Click(view->GetCaptionRect(1).CenterPoint());
    EXPECT_EQ(view->GetCurSel(), -1);
    Click(view->GetImageRect(1).CenterPoint());
    EXPECT_EQ(view->GetCurSel(), 1);
    ASSERT_EQ(owner.notes.size(), 1u);
    EXPECT_EQ(owner.notes[0].second, (LPARAM)((1 << 16) | 0xFFFF));
    // A double click on the image sends NotifyActivated with the item index as lParam.
    Mouse(WM_LBUTTONDBLCLK, view->GetImageRect(1).CenterPoint(), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, view->GetImageRect(1).CenterPoint());
    ASSERT_EQ(owner.notes.size(), 2u);
    EXPECT_EQ(owner.notes[1], std::make_pair((WPARAM)CContentView::NotifyActivated, (LPARAM)1));
    // A double click on a caption activates nothing.
    Mouse(WM_LBUTTONDBLCLK, view->GetCaptionRect(2).CenterPoint(), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, view->GetCaptionRect(2).CenterPoint());
    EXPECT_EQ(owner.notes.size(), 2u);

    // Hot tracking: over an image only, and not while a button is held.
    Mouse(WM_MOUSEMOVE, view->GetImageRect(2).CenterPoint());
    EXPECT_EQ(view->GetHotItem(), 2);
    Mouse(WM_MOUSEMOVE, view->GetCaptionRect(2).CenterPoint());
    EXPECT_EQ(view->GetHotItem(), -1);
    // A press on the background near the bottom-left, held through the following move, so hot
    // tracking must stay off.
    Mouse(WM_LBUTTONDOWN, CPoint(8, 250), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, view->GetImageRect(0).CenterPoint(), MK_LBUTTON);
    EXPECT_EQ(view->GetHotItem(), -1);
    Mouse(WM_LBUTTONUP, view->GetImageRect(0).CenterPoint());
    // Once released, the same move makes item 0 hot.
    Mouse(WM_MOUSEMOVE, view->GetImageRect(0).CenterPoint());
    EXPECT_EQ(view->GetHotItem(), 0);

    // The right button: down takes the focus, a double click switches the layout.
    owner.SetFocus();
    Mouse(WM_RBUTTONDOWN, CPoint(8, 8), MK_RBUTTON);
    Mouse(WM_RBUTTONUP, CPoint(8, 8));
    EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == view; }));
    // Switches from the icon layout to the row layout, which uses list 0.
    Mouse(WM_RBUTTONDBLCLK, CPoint(8, 8), MK_RBUTTON);
    EXPECT_FALSE(view->IsIconLayout());
    EXPECT_EQ(view->GetImageList(), &rows);
}

TEST_F(ContentViewTest, TheObjectGoesAwayWithItsWindow) {
    bool deleted = false;
    // Created with new and never deleted by the test: the window's end must delete it.
    auto* counted = new CountedContentView(&deleted);
    ASSERT_TRUE(counted->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &owner, 2));
    counted->AddItem(0, 0, "临时", nullptr);
    counted->DestroyWindow();
    EXPECT_TRUE(deleted);
    // With its parent as well.
    deleted = false;
    counted = new CountedContentView(&deleted);
    ASSERT_TRUE(counted->Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &owner, 2));
    // Destroying the owner destroys the child window and so the object; TearDown then finds no
    // owner window left.
    owner.DestroyWindow();
    EXPECT_TRUE(deleted);
}

TEST_F(ContentViewTest, ScreenshotsOfBothLayoutsWithHotSelectedAndBothButtons) {
    QDir().mkpath(QUILLMAR_SCREENS_DIR);
    for (BOOL icon : {TRUE, FALSE}) {
        view->DeleteAllItems();
        // The row layout needs 16 items (pitch 21) to overflow the view; the icon layout overflows
        // with 8 (pitch 52).
        Fill(icon ? 8 : 16);
        view->SetIconLayout(icon);
        // One row scrolled so that both buttons are painted.
        view->ScrollLines(1, TRUE, FALSE);
        ASSERT_TRUE(view->IsUpButtonShown());
        ASSERT_TRUE(view->IsDownButtonShown());
        view->SetCurSel(2);
        Mouse(WM_MOUSEMOVE, view->GetImageRect(3).CenterPoint());
        ASSERT_EQ(view->GetHotItem(), 3);
        // Lets the paint run before the owner is captured.
        Pump();
        ASSERT_TRUE(owner.SaveScreenshot(
            ScreenPath(icon ? "content-view-icons" : "content-view-rows").c_str()));
    }
}
