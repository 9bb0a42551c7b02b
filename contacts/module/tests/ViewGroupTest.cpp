// A group's view beside the address-book tree: the page caption with the group's counts, one
// icon per contact, the box list beside it, the commands that move the tree, and the
// registration of the book's views.
#include "contacts/ContactGroup.h"
#include "contacts/Person.h"
#include "contacts/SmsDoc.h"
#include "contacts/module/ContactsModule.h"
#include "contacts/module/ViewGroup.h"
#include "contacts/ui/LeftView.h"
#include "contacts/ui/ViewInvalidVirtualItem.h"
#include "contacts/ui/ViewPerson.h"
#include "contacts/ui/ViewPersonsBox.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menu.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "shell/RightPaneFrame.h"
#include "sms/Sms.h"
#include "sms/SmsBox.h"
#include "ui/ContentView.h"
#include "platform/gui/tests/CmdUIProbe.h"
#include "ui/tests/TreeViewFixture.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture that builds a frame with the address-book tree on the left and a group view on the
// right, both showing the same saved book, with the view's commands reporting to the tree.
class ViewGroupTest : public GuiTest {
protected:
    test_folders::TempDir dir;
    CFrameWnd* frame = nullptr;
    CLeftView* tree = nullptr;
    CViewGroup* view = nullptr;
    CSmsDoc* doc = nullptr;
    HWND hView = nullptr;

    void SetUp() override {
        // Every message box is answered No, so no prompt can block a test.
        AfxSetMessageBoxHook([](const MessageBoxCall&) { return IDNO; });
        ASSERT_NE(frame = NewTestFrame(1100, 400, "墨川"), nullptr);
        ASSERT_NE(tree = NewTestTree<CLeftView>(frame, nullptr, CRect(0, 0, 200, 380)), nullptr);
        // 家人 holds three contacts and two groups, 空组 nothing.
        CSmsDoc book;
        _CGroup& root = book.GetRootGroup();
        root.SetName("通讯录");
        auto* family = new _CGroup("家人");
        root.AddSubgroup(family);
        root.AddSubgroup(new _CGroup("空组"));
        family->AddSubgroup(new _CGroup("表亲"));
        family->AddSubgroup(new _CGroup("堂亲"));
        // Each of the three contacts gets one read message in its box 0, so the totals row later
        // reads 3 messages, 3 read and 0 unread.
        for (const char* name : {"王芳", "王强", "李梅"}) {
            auto* p = new _CPerson(name);
            family->AddContent(p);
            auto* sms = new _CSms("你好");
            sms->SetState(_CSms::STATE_READ);
            p->GetSmsBox(0)->AddSms(sms);
        }
        CString path = (dir.str() + "/book.sms").c_str();
        // The book is saved to disk and then opened through the tree, so the document the view
        // shows is the one the tree owns and lists as its file.
        ASSERT_TRUE(book.OnSaveDocument(path));
        doc = dynamic_cast<CSmsDoc*>(tree->OpenFile(path, FALSE));
        ASSERT_NE(doc, nullptr);

        // The view is built from a context naming its class and the tree's document, as a child
        // pane placed right of the tree, which ends at x 200.
        CCreateContext context;
        context.m_pNewViewClass = RUNTIME_CLASS(CViewGroup);
        context.m_pCurrentDoc = doc;
        view = dynamic_cast<CViewGroup*>(CView::CreateFromContext(
            &context, frame, AFX_IDW_PANE_FIRST + 1, WS_CHILD | WS_VISIBLE,
            CRect(200, 0, 1090, 380)));
        ASSERT_NE(view, nullptr);
        hView = view->GetSafeHwnd();
        // The notify window is the tree, which is how ID_OPEN and ID_GO_UP move the tree's
        // selection and how focus is handed back to it.
        view->SetNotifyWnd(tree);
        view->OnInitialUpdate();
    }
    void TearDown() override {
        // The view leaves the book before the tree closes it, and the book stays the tree's, as
        // the right pane does it.
        if (view != nullptr && ::IsWindow(hView)) {
            // Auto-delete is switched off only while the view is destroyed, so that losing its
            // last view does not delete a document the tree still holds; the old value is put back
            // afterwards.
            const BOOL bAutoDelete = doc->m_bAutoDelete;
            doc->m_bAutoDelete = FALSE;
            view->DestroyWindow();
            doc->m_bAutoDelete = bAutoDelete;
        }
        if (frame != nullptr && frame->m_hWnd != nullptr)
            frame->DestroyWindow();
        AfxSetMessageBoxHook(nullptr);
    }
    // Searches the whole book by name; the result is null when nothing is found or the match is
    // not a group.
    _CGroup* Group(const char* name) {
        return dynamic_cast<_CGroup*>(doc->GetRootGroup().FindByName(name, TRUE, FALSE, TRUE));
    }
    // The view redraws for whatever the document reports as its current object, so that object is
    // set before the views are told to update.
    void Show(CObject* pObject) {
        doc->SetCurrentObject(pObject);
        doc->UpdateAllViews(nullptr);
    }
};

TEST_F(ViewGroupTest, TheCaptionCountsTheGroupAndTheIconsAndBoxRowsFollowIt) {
    _CGroup* family = Group("家人");
    ASSERT_NE(family, nullptr);
    Show(family);
    // The caption counts direct members only: 家人 holds 3 contacts and 2 subgroups, which gives
    // "家人(3人+2组)".
    EXPECT_EQ(view->GetOutbar().GetFolderCaption(0), "家人(3人+2组)");
    CContentView* icons = view->GetContentView();
    ASSERT_NE(icons, nullptr);
    ASSERT_EQ(icons->GetItemCount(), 3);
    // The icons are not in insertion order: 李梅, added last, is shown first.
    EXPECT_EQ(icons->GetItem(0)->strCaption, "李梅");
    EXPECT_TRUE(icons->IsIconLayout());
    CListCtrl& box = view->GetPersonsBox()->GetListCtrl();
    // The box list has one row per contact, rows 0 to 2, plus a totals row at index 3.
    ASSERT_EQ(box.GetItemCount(), 4);
    EXPECT_EQ(box.GetItemText(3, 0), "总计: 3人");
    EXPECT_EQ(box.GetItemText(3, 1), "3条(已读3条，未读0条)");

    // Selecting an icon selects the contact's row beside it.
    icons->SetCurSel(2);
    // The icon index and the box row index match, so selecting icon 2 selects row 2.
    EXPECT_EQ(view->GetPersonsBox()->GetSelectedRow(), 2);
    EXPECT_EQ(box.GetNextItem(-1, LVNI_SELECTED), 2);
    QDir().mkpath(QUILLMAR_SCREENS_DIR);
    Pump();
    EXPECT_TRUE(frame->SaveScreenshot(ScreenPath("contacts-group-view").c_str()));

    // The captions of the other shapes; a contact as current object changes nothing.
    struct Case {
        _CGroup* group;
        const char* caption;
    } cases[] = {{Group("空组"), "空组(空)"}, {&doc->GetRootGroup(), "通讯录(2组)"}};
    // A count of zero is left out of the caption: the empty group reads "(空)", and the root, with
    // 0 contacts and 2 groups, reads "(2组)".
    for (const Case& c : cases) {
        Show(c.group);
        EXPECT_EQ(view->GetOutbar().GetFolderCaption(0), c.caption);
    }
    // The root was shown last and holds no contacts directly, so no icons are left.
    EXPECT_EQ(icons->GetItemCount(), 0);
    _CGroup* cousins = Group("表亲");
    cousins->AddContent(new _CPerson("赵六"));
    // GetCaption works on a group that is not being shown: 表亲 now holds one contact and no
    // subgroups.
    EXPECT_EQ(CViewGroup::GetCaption(cousins), "表亲(1人)");
    // A contact as current object leaves the caption of the last group shown.
    Show(family->FindByName("王芳", FALSE, TRUE, TRUE));
    EXPECT_EQ(view->GetOutbar().GetFolderCaption(0), "通讯录(2组)");
}

TEST_F(ViewGroupTest, CommandsOpenTheIconsContactAndGoUpInTheTree) {
    _CGroup* family = Group("家人");
    ASSERT_NE(family, nullptr);
    Show(family);
    CTreeCtrl& ctrl = tree->GetTreeCtrl();
    // Reads the enabled state the view reports for a command through the update probe, without
    // sending the command.
    auto enabled = [this](UINT id) { return UpdateOf(view, id).enabled; };
    // Without a selected or hot icon there is nothing to open; without the message windows no SMS
    // is offered.
    EXPECT_FALSE(enabled(CViewGroup::ID_OPEN));
    EXPECT_FALSE(enabled(CViewGroup::ID_SEND_EMAIL));
    EXPECT_TRUE(enabled(CViewGroup::ID_GO_UP));
    view->GetContentView()->SetCurSel(1);
    EXPECT_TRUE(enabled(CViewGroup::ID_OPEN));
    EXPECT_FALSE(enabled(CViewGroup::ID_SEND_SMS));

    // Icon 1 is 王芳, so opening it selects her item in the tree.
    view->SendMessage(WM_COMMAND, CViewGroup::ID_OPEN, 0);
    _CPerson* wang = dynamic_cast<_CPerson*>(family->FindByName("王芳", FALSE, TRUE, TRUE));
    ASSERT_NE(wang, nullptr);
    EXPECT_EQ(ctrl.GetSelectedItem(), (HTREEITEM)wang->GetTreeItem());

    // Opening moved the current object to the contact, so the group is shown again before going
    // up.
    Show(family);
    view->SendMessage(WM_COMMAND, CViewGroup::ID_GO_UP, 0);
    EXPECT_EQ(ctrl.GetSelectedItem(), (HTREEITEM)doc->GetRootGroup().GetTreeItem());

    // The view hands the focus back to the tree that had it.
    frame->SetForegroundWindow();
    tree->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &ctrl; }));
    view->SetFocus();
    EXPECT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &ctrl; }));

    view->SendMessage(WM_COMMAND, CViewGroup::ID_SMALL_ICONS, 0);
    EXPECT_FALSE(view->GetContentView()->IsIconLayout());
    view->SendMessage(WM_COMMAND, CViewGroup::ID_LARGE_ICONS, 0);
    EXPECT_TRUE(view->GetContentView()->IsIconLayout());
}

TEST_F(ViewGroupTest, TheIconMenuActsOnTheIconUnderTheCursor) {
    _CGroup* family = Group("家人");
    ASSERT_NE(family, nullptr);
    Show(family);
    CContentView* icons = view->GetContentView();
    std::vector<UINT> firstItems;
    // Records the first item of each menu that pops up; the first menu answers ID_OPEN, and every
    // later one is dismissed with 0.
    AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT, UINT) {
        firstItems.push_back(CMenu::FromHandle(hMenu)->GetMenuItemID(0));
        return firstItems.size() == 1 ? (UINT)CViewGroup::ID_OPEN : 0u;
    });
    auto rightClick = [&](CPoint client) {
        icons->ClientToScreen(&client);
        icons->SendMessage(WM_CONTEXTMENU, (WPARAM)icons->GetSafeHwnd(),
                           MAKELPARAM(client.x, client.y));
    };
    // Over 王强's icon: the contact menu, and 打开 opens 王强.
    rightClick(icons->GetImageRect(2).CenterPoint());
    CRect rc;
    icons->GetClientRect(&rc);
    // The bottom-right corner of the icon area has no icon, so this menu is the view's own, which
    // starts with ID_LARGE_ICONS.
    rightClick(CPoint(rc.right - 3, rc.bottom - 3));
    // Outside the icons no menu of this view shows.
    view->SendMessage(WM_CONTEXTMENU, (WPARAM)view->GetSafeHwnd(), MAKELPARAM(5, 5));
    AfxSetPopupMenuHook(nullptr);
    // Two entries only: the right-click on the view outside the icons showed no menu.
    EXPECT_EQ(firstItems, (std::vector<UINT>{CViewGroup::ID_SEND_SMS, CViewGroup::ID_LARGE_ICONS}));
    auto* wang = dynamic_cast<_CPerson*>(family->FindByName("王强", FALSE, TRUE, TRUE));
    ASSERT_NE(wang, nullptr);
    // The chosen command arrives as a posted message.
    EXPECT_TRUE(WaitFor(
        [&] { return tree->GetTreeCtrl().GetSelectedItem() == (HTREEITEM)wang->GetTreeItem(); }));
}

// Registration maps each tree view kind of an address book to the class the right pane creates for
// it.
TEST(ContactsModuleViewsTest, EveryBookViewIsRegistered) {
    CContactsModule module;
    module.RegisterViews();
    const int kind = CRightPaneFrame::KindAddressBook;
    EXPECT_EQ(CRightPaneFrame::GetViewClass(kind, CLeftView::ViewPerson), RUNTIME_CLASS(CViewPerson));
    EXPECT_EQ(CRightPaneFrame::GetViewClass(kind, CLeftView::ViewGroup), RUNTIME_CLASS(CViewGroup));
    EXPECT_EQ(CRightPaneFrame::GetViewClass(kind, CLeftView::ViewInvalidVirtual),
              RUNTIME_CLASS(CViewInvalidVirtualItem));
    module.OnExit(nullptr);
}

} // namespace
