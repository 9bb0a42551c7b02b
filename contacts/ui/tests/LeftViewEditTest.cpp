// The address-book tree's editing driven offscreen over books written with the records library:
// deleting, cutting and pasting, drops with the keys held, field merges, links, contact cards and
// CSV imports.
#include "contacts/Person.h"
#include "contacts/SmsDoc.h"
#include "contacts/ui/DlgImportGroup.h"
#include "contacts/ui/DlgModifyPerson.h"
#include "contacts/ui/LeftView.h"
#include "contacts/ui/ViewPersonList.h"
#include "contacts/ui/tests/KeepingView.h"
#include "contacts/ui/tests/TreeFixture.h"
#include "platform/base/Gbk.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Frame.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/tests/CmdUIProbe.h"
#include "platform/gui/tests/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

// The right pane as far as the tree asks it: the view shown now.
class PaneOfOneView : public CIRightPaneHost {
public:
    // Each override except GetCurrentView does nothing with its arguments: creating reports zero
    // views, destroying and showing report success, and GetView has no window to give.
    int CreateViews(DWORD_PTR, CDocument*, int, CWnd*) override { return 0; }
    BOOL DestroyViews(DWORD_PTR, int, BOOL) override { return TRUE; }
    BOOL ShowView(int, DWORD_PTR, CDocument*, int, CWnd*) override { return TRUE; }
    CWnd* GetView(int, int) override { return nullptr; }
    // The tree gets the shown view only through this call. The cut test points it at a form that
    // can refuse to be left; nullptr means no view is shown.
    CView* GetCurrentView() override { return current; }
    // The pane does not own this view. TearDown clears it before the frame is torn down, so the
    // pane never hands back a window of a destroyed frame.
    CView* current = nullptr;
};

// Short names for the tree's drag-key flags. They are bit flags, so a case can hold several at
// once, as kCtrl | kAlt does in the drop table.
constexpr int kCtrl = DRAG_KEY_CTRL, kShift = DRAG_KEY_SHIFT, kAlt = DRAG_KEY_ALT;

class LeftViewEditTest : public ContactsTreeFixture<> {
protected:
    // Handed to OpenFrameAndTree in SetUp as the tree's right pane. As a member of the fixture it
    // lives as long as the tree does.
    PaneOfOneView pane;
    // The hook that was installed before SetUp, kept so that TearDown can put it back.
    CDocument::MessageHook oldDocHook = nullptr;
    // Pre-incremented for each book, so the books of one test are written to book1.sms, book2.sms
    // and so on, and never overwrite one another.
    int fileCounter = 0;

    void SetUp() override {
        // Installed before the frame opens, so every document message returns 1 at once and no
        // document prompt waits for a user.
        oldDocHook = CDocument::SetMessageHook([](LPCTSTR, UINT) { return 1; });
        OpenFrameAndTree(&pane, 300, 420);
    }
    void TearDown() override {
        // The view this points at is a child of the frame, which the base teardown takes down.
        // Clearing it first means nothing can ask the pane for it afterwards.
        pane.current = nullptr;
        ContactsTreeFixture::TearDown();
        // The hook is restored last, the reverse of the order used in SetUp.
        CDocument::SetMessageHook(oldDocHook);
    }
    // Whether the tree enables the command for the current item.
    BOOL Enabled(UINT id) { return Update(id).enabled; }
    // Opens a new book file named by its root group, filled by fill.
    CSmsDoc* OpenBook(const char* name, const std::function<void(_CGroup&)>& fill) {
        // The book is written to disk first and then opened through the tree, the way a user would
        // open it, so its items are built by the tree's own code.
        CString path = WriteBook("book" + std::to_string(++fileCounter) + ".sms", name, fill);
        // The cast gives null if the open fails or yields another kind of document. EXPECT rather
        // than ASSERT is used because the helper must return a value, so callers ASSERT on the
        // null.
        auto* open = dynamic_cast<CSmsDoc*>(view->OpenFile(path, FALSE));
        EXPECT_NE(open, nullptr);
        return open;
    }
    // 家: 家人 {王芳, 王强, 表亲 {李明}}, 同事 {赵敏}, 自己.
    CSmsDoc* OpenFamilyBook() { return OpenBook("家", FillFamily); }
    // 同学: 班级 {王小明}.
    CSmsDoc* OpenSchoolBook() {
        // A single group holding one contact, so a second open book has a group that can receive
        // pastes and drops.
        return OpenBook("同学", [](_CGroup& root) { Person(Group(&root, "班级"), "王小明"); });
    }
    static CGroupItem* Find(CSmsDoc* doc, const char* name, BOOL group) {
        // Gives null when no record has that name and kind. Callers test the result before using
        // it.
        return dynamic_cast<CGroupItem*>(
            doc->GetRootGroup().FindByName(name, group, FALSE, TRUE));
    }
    using ContactsTreeFixture::ItemOf;
    HTREEITEM ItemOf(CSmsDoc* doc, const char* name, BOOL group) {
        return ItemOf(Find(doc, name, group));
    }
    HTREEITEM RootItem(CSmsDoc* doc) { return ItemOf(&doc->GetRootGroup()); }
    // Subgroups come first, each bracketed, then the contents in list order. A group with subgroup
    // A and contact x gives {"[A]", "x"}, the form the expected values are written in.
    std::vector<std::string> Names(CGroup* group) {
        std::vector<std::string> out;
        for (POSITION pos = group->GetFirstSubgroupPosition(); pos != nullptr;)
            out.push_back("[" + std::string(group->GetNextSubgroup(pos)->GetName()) + "]");
        for (POSITION pos = group->GetFirstContentPosition(); pos != nullptr;)
            out.push_back(group->GetNextContent(pos)->GetName().GetString());
        return out;
    }
    // Strips the brackets that Names puts round groups, so "[家人]" becomes "家人" while contacts pass
    // unchanged. The result matches the tree's item texts, which carry no brackets.
    static std::vector<std::string> Plain(std::vector<std::string> names) {
        for (std::string& n : names)
            if (!n.empty() && n.front() == '[')
                n = n.substr(1, n.size() - 2);
        return names;
    }
    // The first virtual contact of the group.
    static _CPerson* LinkIn(CGroup* group) {
        // Only the group's own contents are searched, in list order, not its subgroups. The result
        // is nullptr if none of them is virtual.
        for (POSITION pos = group->GetFirstContentPosition(); pos != nullptr;) {
            auto* p = dynamic_cast<_CPerson*>(group->GetNextContent(pos));
            if (p != nullptr && p->IsVirtual())
                return p;
        }
        return nullptr;
    }
    std::vector<std::string> ItemTexts(HTREEITEM parent) { return Texts(parent); }
    // The scripted answers are forgotten before closing, so nothing left from the test answers the
    // closing questions by accident.
    BOOL CloseAll() {
        ForgetScript();
        return view->CloseAllFiles();
    }
};

} // namespace

TEST_F(LeftViewEditTest, DeleteAsksTheItemOrBookQuestionAndOnlyYesRemoves) {
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    // The root is expanded so that its items exist in the tree and can be selected by ItemOf.
    Tree().Expand(RootItem(doc), TVE_EXPAND);
    const std::string askItem = "您真的要删除该项吗？";
    // Each case selects a record, runs a delete command and scripts one answer to the question.
    // gone says whether the record must be missing afterwards.
    struct Case {
        const char* name;
        BOOL group;
        UINT command;
        int answer;
        bool gone;
    } cases[] = {
        {"自己", FALSE, CGroupTreeView::ID_DELETE, IDNO, false},
        {"自己", FALSE, CGroupTreeView::ID_DELETE, IDYES, true},
        {"家人", TRUE, CLeftView::ID_DELETE_CURRENT, IDNO, false},
        {"同事", TRUE, CLeftView::ID_DELETE_CURRENT, IDYES, true},
        {"王芳", FALSE, CLeftView::ID_TREE_DELETE, IDYES, true},
    };
    // The cases share one book and run in order. The first case refuses to delete 自己, and the
    // second then deletes it.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.command));
        Tree().SelectItem(ItemOf(doc, c.name, c.group));
        FocusTree();
        shown.clear();
        // One answer per case. The size check below shows that each command asks exactly one
        // question.
        answers = {c.answer};
        EXPECT_TRUE(Run(c.command));
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text.GetString(), askItem);
        EXPECT_EQ(Find(doc, c.name, c.group) == nullptr, c.gone);
        // After a removal the current item has moved to another item, not to one still named after
        // the deleted record.
        if (c.gone) {
            EXPECT_NE(Tree().GetItemText(view->GetCurrentItem()), c.name);
        }
    }
    // The book counts as modified because of the deletions answered Yes. That is what brings the
    // save question when the root is deleted below.
    EXPECT_TRUE(doc->IsModified());

    // Without the focus the tree leaves the delete to the list beside it.
    Tree().SelectItem(ItemOf(doc, "王强", FALSE));
    // The focus change is processed by the window system, so the test waits for it before it runs
    // the command.
    frame->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() != &Tree(); }));
    shown.clear();
    // FALSE means the tree did not handle the command, and no question was shown.
    EXPECT_FALSE(Run(CLeftView::ID_DELETE_CURRENT));
    EXPECT_TRUE(shown.empty());

    // A book's root: the closing question, then the save question of the modified book.
    Tree().SelectItem(RootItem(doc));
    FocusTree();
    shown.clear();
    // IDYES answers the closing question and IDNO declines to save, so the book closes unsaved and
    // no file is left open.
    answers = {IDYES, IDNO};
    EXPECT_TRUE(Run(CGroupTreeView::ID_DELETE));
    ASSERT_GE(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "即将关闭该通讯录文件。确定吗？");
    EXPECT_EQ(view->GetFileCount(), 0);
}

TEST_F(LeftViewEditTest, CutWaitsForTheSelectionToLeaveAndAFormWithEditsKeepsTheContact) {
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    Tree().Expand(RootItem(doc), TVE_EXPAND);
    // Created with new as a child of the frame, so the frame's teardown disposes of it. The pane
    // reports it as the shown view, and the tree consults it before the selection moves.
    auto* form = new CKeepingView;
    ASSERT_TRUE(form->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), frame, 0x7001, nullptr));
    pane.current = form;

    for (const char* name : {"自己", "家人"}) {
        SCOPED_TRACE(name);
        // Emptied at the start of each pass, so the clipboard holds only this pass's cut.
        view->GetClipboard().RemoveAll();
        const BOOL group = name == std::string("家人");
        // The form must let go while the test selects, otherwise the selection could not reach the
        // item at all.
        form->m_bKeep = FALSE;
        Tree().SelectItem(ItemOf(doc, name, group));
        FocusTree();
        // The form refuses to be left: nothing goes to the clipboard.
        form->m_bKeep = TRUE;
        HTREEITEM h = view->GetCurrentItem();
        Run(CGroupTreeView::ID_CUT);
        // The refused cut leaves the selection, the record, the clipboard and the modified flag
        // exactly as they were.
        EXPECT_EQ(view->GetCurrentItem(), h);
        EXPECT_NE(Find(doc, name, group), nullptr);
        EXPECT_TRUE(view->GetClipboard().IsEmpty());
        EXPECT_FALSE(doc->IsModified());
        // Let go: the selection has moved on before the record went to the clipboard.
        form->m_bKeep = FALSE;
        Run(CGroupTreeView::ID_CUT);
        EXPECT_EQ(Find(doc, name, group), nullptr);
        EXPECT_EQ(Names(&view->GetClipboard()),
                  (std::vector<std::string>{group ? "[家人]" : "自己"}));
        ASSERT_NE(view->GetCurrentItem(), nullptr);
        EXPECT_TRUE(Tree().IsValidItem(view->GetCurrentItem()));
        EXPECT_NE(Tree().GetItemText(view->GetCurrentItem()), name);
        EXPECT_TRUE(doc->IsModified());
        // Reset so that the next pass's check that a refused cut leaves the book unmodified starts
        // from a clean flag.
        doc->SetModifiedFlag(FALSE);
    }
    pane.current = nullptr;
}

TEST_F(LeftViewEditTest, CutOfABookRootEmptiesItAndPasteGivesItsRecordsToAGroupOfAnotherBook) {
    CSmsDoc* family = OpenFamilyBook();
    CSmsDoc* school = OpenSchoolBook();
    ASSERT_TRUE(family && school);
    Tree().SelectItem(RootItem(family));
    FocusTree();
    // Cutting a book's root does not close the book. The record that goes to the clipboard is a
    // group named as the book, holding everything the book had.
    Run(CGroupTreeView::ID_CUT);
    // The book stays open, empty; the clipboard holds a group named as the book with it all.
    EXPECT_EQ(view->GetFileCount(), 2);
    EXPECT_TRUE(family->GetRootGroup().IsEmpty());
    EXPECT_EQ(Tree().GetChildItem(RootItem(family)), nullptr);
    EXPECT_EQ(Names(&view->GetClipboard()), (std::vector<std::string>{"[家]"}));

    HTREEITEM hClass = ItemOf(school, "班级", TRUE);
    Tree().SelectItem(hClass);
    // The paste goes into the selected group of the other book, and the cut content leaves the
    // clipboard with it.
    Run(CGroupTreeView::ID_PASTE);
    EXPECT_TRUE(view->GetClipboard().IsEmpty());
    auto* pasted = dynamic_cast<_CGroup*>(Find(school, "家", TRUE));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(Names(pasted), (std::vector<std::string>{"[家人]", "[同事]", "自己"}));
    EXPECT_NE(Find(school, "李明", FALSE), nullptr);
    // The records are shown where they went, and the receiving book is modified.
    EXPECT_EQ(ItemTexts(hClass), (std::vector<std::string>{"家", "王小明"}));
    EXPECT_EQ(ItemTexts(ItemOf(pasted)), (std::vector<std::string>{"家人", "同事", "自己"}));
    EXPECT_TRUE(school->IsModified());
    EXPECT_TRUE(CloseAll());
}

TEST_F(LeftViewEditTest, DropsCopyMoveOrLinkByTheKeysHeld) {
    // Each case names the dragged record and the target, the keys held, the action the tree must
    // predict, and the group whose contents are checked afterwards.
    struct Case {
        const char* what;
        const char* source;
        BOOL sourceGroup;
        const char* target;
        BOOL targetGroup;
        int keys;
        CLeftView::DropAction action;
        // The names in the group named (the root for ""), groups in brackets.
        const char* group;
        std::vector<std::string> names;
    } cases[] = {
        {"Ctrl copies a group", "同事", TRUE, "家人", TRUE, kCtrl, CLeftView::DropCopy, "家人",
         {"[表亲]", "[同事]", "王芳", "王强"}},
        {"a plain drag moves a group", "同事", TRUE, "家人", TRUE, 0, CLeftView::DropMove, "",
         {"[家人]", "自己"}},
        {"Shift onto a group links a contact", "自己", FALSE, "家人", TRUE, kShift,
         CLeftView::DropLink, "家人", {"[表亲]", "王芳", "王强", "自己"}},
        {"a contact on a contact goes before it", "赵敏", FALSE, "王强", FALSE, 0,
         CLeftView::DropMove, "家人", {"[表亲]", "王芳", "赵敏", "王强"}},
        {"Shift puts a group beside the target", "表亲", TRUE, "同事", TRUE, kShift,
         CLeftView::DropMove, "", {"[家人]", "[同事]", "[表亲]", "自己"}},
        {"Alt with Ctrl copies", "自己", FALSE, "同事", TRUE, kCtrl | kAlt, CLeftView::DropCopy,
         "同事", {"赵敏", "自己"}},
    };
    // Each case opens a fresh copy of the family book and closes it at the end, so no case sees
    // another case's changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CSmsDoc* doc = OpenFamilyBook();
        ASSERT_NE(doc, nullptr);
        HTREEITEM hSource = ItemOf(doc, c.source, c.sourceGroup);
        HTREEITEM hTarget = ItemOf(doc, c.target, c.targetGroup);
        // The predicted action is compared before anything is dropped.
        EXPECT_EQ(view->GetDropAction(hSource, hTarget, c.keys), c.action);
        // With the fourth argument TRUE the drop is only tested. It must still report TRUE, and
        // the check after it shows the book is left unmodified.
        EXPECT_TRUE(view->DoDrop(hSource, hTarget, c.keys, TRUE, FALSE, nullptr));
        EXPECT_FALSE(doc->IsModified()) << "a test drops nothing";
        // The same call with FALSE performs the drop.
        EXPECT_TRUE(view->DoDrop(hSource, hTarget, c.keys, FALSE, FALSE, nullptr));
        // An empty group name in the case means the book's root.
        CGroup* group = *c.group ? dynamic_cast<CGroup*>(Find(doc, c.group, TRUE))
                                 : &doc->GetRootGroup();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(Names(group), c.names);
        EXPECT_EQ(ItemTexts(ItemOf(group)), Plain(c.names)) << "the items follow the records";
        EXPECT_TRUE(doc->IsModified());
        if (c.action == CLeftView::DropLink) {
            // The link is a virtual contact with the link overlay; the source stays.
            _CPerson* link = LinkIn(dynamic_cast<CGroup*>(Find(doc, "家人", TRUE)));
            ASSERT_NE(link, nullptr);
            EXPECT_TRUE(link->IsVirtual());
            EXPECT_EQ(link->GetVirtualSource(), Find(doc, "自己", FALSE));
            // The link's tree item carries overlay image 5 in its state.
            EXPECT_EQ(Tree().GetItemState(ItemOf(link), TVIS_OVERLAYMASK),
                      (UINT)INDEXTOOVERLAYMASK(5));
        }
        ASSERT_TRUE(CloseAll());
    }
}

// The keys reach the drop the way the user holds them: in the mouse events of a real drag.
TEST_F(LeftViewEditTest, MouseDragsWithCtrlShiftOrAltCopyLinkOrMerge) {
    // The mouse press and the first move carry no modifiers. The keys join only on the move onto
    // the target and on the release.
    auto drag = [&](HTREEITEM hSource, HTREEITEM hTarget, Qt::KeyboardModifiers keys) {
        CRect from, to;
        Tree().EnsureVisible(hSource);
        Tree().EnsureVisible(hTarget);
        Tree().GetItemRect(hSource, &from, TRUE);
        Tree().GetItemRect(hTarget, &to, TRUE);
        QWidget* w = Tree().GetWidget();
        // The key goes down once the drag has begun, as a user presses it on the way.
        SendMouse(w, QEvent::MouseButtonPress, from.CenterPoint(), Qt::LeftButton, Qt::LeftButton,
                  Qt::NoModifier);
        // This move of 8 pixels down from the press starts the drag, as the following assertion
        // checks.
        SendMouse(w, QEvent::MouseMove, from.CenterPoint() + CPoint(0, 8), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
        ASSERT_TRUE(view->GetDragHelper().IsDragging());
        SendMouse(w, QEvent::MouseMove, to.CenterPoint(), Qt::LeftButton, Qt::LeftButton, keys);
        // The target must be highlighted as the drop place before the button is released.
        EXPECT_EQ(Tree().GetDropHilightItem(), hTarget);
        SendMouse(w, QEvent::MouseButtonRelease, to.CenterPoint(), Qt::LeftButton, Qt::NoButton,
                  keys);
        EXPECT_FALSE(view->GetDragHelper().IsDragging());
        // Lets the events that the drop posted run before the test reads the book.
        Pump();
    };
    auto open = [&] {
        CSmsDoc* doc = OpenFamilyBook();
        // The root and 家人 are expanded so that every item the drags use exists and can be made
        // visible.
        Tree().Expand(RootItem(doc), TVE_EXPAND);
        Tree().Expand(ItemOf(doc, "家人", TRUE), TVE_EXPAND);
        FocusTree();
        return doc;
    };

    // Ctrl copies the group: the original stays at the root.
    CSmsDoc* doc = open();
    ASSERT_NE(doc, nullptr);
    drag(ItemOf(doc, "同事", TRUE), ItemOf(doc, "家人", TRUE), Qt::ControlModifier);
    EXPECT_EQ(Names(dynamic_cast<CGroup*>(Find(doc, "家人", TRUE))),
              (std::vector<std::string>{"[表亲]", "[同事]", "王芳", "王强"}));
    // The root still lists 同事, which shows that the group was copied rather than moved.
    EXPECT_EQ(Names(&doc->GetRootGroup()), (std::vector<std::string>{"[家人]", "[同事]", "自己"}));
    ASSERT_TRUE(CloseAll());

    // Shift links the contact into the group.
    doc = open();
    ASSERT_NE(doc, nullptr);
    drag(ItemOf(doc, "自己", FALSE), ItemOf(doc, "家人", TRUE), Qt::ShiftModifier);
    _CPerson* link = LinkIn(dynamic_cast<CGroup*>(Find(doc, "家人", TRUE)));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetVirtualSource(), Find(doc, "自己", FALSE));
    EXPECT_EQ(Names(&doc->GetRootGroup()), (std::vector<std::string>{"[家人]", "[同事]", "自己"}));
    // The caption keeps the current item's place in the book and gains the modified mark.
    const CString afterDrop = FrameTitle();
    EXPECT_NE(afterDrop.Find("（已修改）"), -1) << afterDrop.GetString();
    view->UpdateTitle();
    // Rebuilding the title gives the same text, so the caption after the drop already held what
    // UpdateTitle computes.
    EXPECT_STREQ(afterDrop, FrameTitle());
    EXPECT_NE(afterDrop.Find(" - 家"), -1) << afterDrop.GetString();
    ASSERT_TRUE(CloseAll());

    // Alt merges the chosen field of the target into the dragged contact.
    doc = open();
    ASSERT_NE(doc, nullptr);
    auto* fang = dynamic_cast<_CPerson*>(Find(doc, "王芳", FALSE));
    auto* qiang = dynamic_cast<_CPerson*>(Find(doc, "王强", FALSE));
    ASSERT_TRUE(fang && qiang);
    // 王强 is given a mobile number first, so the merge has something to carry over to 王芳.
    ASSERT_TRUE(qiang->SetFieldText(5, "13900000001", TRUE, 0, "\n", "-"));
    int dialogs = 0;
    onDialog = [&dialogs](CDialog& d) {
        ++dialogs;
        auto* dlg = dynamic_cast<CDlgModifyPerson*>(&d);
        ASSERT_NE(dlg, nullptr);
        CFieldTree& tree = dlg->GetFieldTree();
        // Every field is unticked first, then only field bit 128 is ticked, so the merge carries
        // just that field.
        tree.Tick(tree.GetPersonRoot(), FALSE);
        tree.Tick(tree.FindItem(1, 128), TRUE);
        dlg->CheckDlgButton(CDlgModifyPerson::IDC_IGNORE_NAME, TRUE);
        dlg->CheckRadioButton(CDlgModifyPerson::IDC_ADD, CDlgModifyPerson::IDC_ADD + 2,
                              CDlgModifyPerson::IDC_ADD);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    };
    drag(ItemOf(fang), ItemOf(qiang), Qt::AltModifier);
    // The merge asked its question exactly once.
    EXPECT_EQ(1, dialogs);
    CString mobile;
    fang->GetText(mobile, 5);
    EXPECT_STREQ("13900000001", mobile);
    // A merge changes fields only; the two contacts stay where they were in 家人.
    EXPECT_EQ(Names(dynamic_cast<CGroup*>(Find(doc, "家人", TRUE))),
              (std::vector<std::string>{"[表亲]", "王芳", "王强"}));
    ASSERT_TRUE(CloseAll());
}

TEST_F(LeftViewEditTest, ABookRootDroppedOnAGroupOfAnotherBookMovesEverythingIntoANewGroup) {
    CSmsDoc* family = OpenFamilyBook();
    CSmsDoc* school = OpenSchoolBook();
    ASSERT_TRUE(family && school);
    // A link inside the book travels with it.
    Tree().SelectItem(ItemOf(family, "王芳", FALSE));
    // A link of 王芳 is made before the move, so the move can show where that link ends up.
    Run(CLeftView::ID_MAKE_LINK);
    HTREEITEM hClass = ItemOf(school, "班级", TRUE);
    ASSERT_EQ(view->GetDropAction(RootItem(family), hClass, 0), CLeftView::DropMove);
    // The last argument pair is FALSE, FALSE, so the drop is performed and not only tested.
    EXPECT_TRUE(view->DoDrop(RootItem(family), hClass, 0, FALSE, FALSE, nullptr));
    EXPECT_TRUE(family->GetRootGroup().IsEmpty());
    // The emptied family book stays open beside the school book.
    EXPECT_EQ(view->GetFileCount(), 2);
    auto* moved = dynamic_cast<_CGroup*>(Find(school, "家", TRUE));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(Names(moved), (std::vector<std::string>{"[家人]", "[同事]", "自己"}));
    EXPECT_EQ(Names(dynamic_cast<CGroup*>(Find(school, "家人", TRUE))),
              (std::vector<std::string>{"[表亲]", "王芳", "王芳", "王强"}));
    EXPECT_EQ(ItemTexts(ItemOf(moved)), (std::vector<std::string>{"家人", "同事", "自己"}));
    // Both books are marked modified, the one emptied and the one that received the records.
    EXPECT_TRUE(family->IsModified());
    EXPECT_TRUE(school->IsModified());
    EXPECT_TRUE(CloseAll());
}

TEST_F(LeftViewEditTest, RefusedDropsChangeNothing) {
    CSmsDoc* family = OpenFamilyBook();
    CSmsDoc* school = OpenSchoolBook();
    ASSERT_TRUE(family && school);
    Tree().SelectItem(ItemOf(family, "自己", FALSE));
    Run(CLeftView::ID_MAKE_LINK);
    // The link of 自己 is made in 自己's own group, the root, so it is looked for there.
    _CPerson* link = LinkIn(&family->GetRootGroup());
    ASSERT_NE(link, nullptr);
    auto* work = dynamic_cast<CGroup*>(Find(family, "同事", TRUE));
    // 同事 is given the password and locked flags, so it can serve as the locked target in the cases
    // below.
    work->ModifyFlags(0, CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED);
    // Both flags are cleared so that each case can show that a refused drop leaves both books
    // unmodified.
    family->SetModifiedFlag(FALSE);
    school->SetModifiedFlag(FALSE);

    struct Case {
        const char* what;
        HTREEITEM source;
        HTREEITEM target;
        int keys;
    } cases[] = {
        {"onto its own descendant", ItemOf(family, "家人", TRUE), ItemOf(family, "表亲", TRUE),
         0},
        {"onto itself", ItemOf(family, "家人", TRUE), ItemOf(family, "家人", TRUE), 0},
        {"into a locked group", ItemOf(family, "王芳", FALSE), ItemOf(work), 0},
        {"copied into a locked group", ItemOf(family, "王芳", FALSE), ItemOf(work), kCtrl},
        {"linked into a locked group", ItemOf(family, "王芳", FALSE), ItemOf(work), kShift},
        {"a group onto a contact", ItemOf(family, "家人", TRUE), ItemOf(family, "自己", FALSE),
         0},
        {"a link into another book", ItemOf(link), ItemOf(school, "班级", TRUE), 0},
        {"a link copied into another book", ItemOf(link), ItemOf(school, "班级", TRUE), kCtrl},
        {"linked into another book", ItemOf(family, "王芳", FALSE), ItemOf(school, "班级", TRUE),
         kShift},
        {"a link linked again", ItemOf(link), ItemOf(family, "家人", TRUE), kShift},
        {"Shift with a contact on a contact", ItemOf(family, "王芳", FALSE),
         ItemOf(family, "王强", FALSE), kShift},
        {"merging a group", ItemOf(family, "家人", TRUE), ItemOf(family, "表亲", TRUE), kAlt},
        {"merging into a group", ItemOf(family, "王芳", FALSE), ItemOf(family, "家人", TRUE),
         kAlt},
        {"onto the top item", ItemOf(family, "王芳", FALSE), view->GetTopItem(), 0},
        {"the top item", view->GetTopItem(), ItemOf(family, "家人", TRUE), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.source, nullptr);
        ASSERT_NE(c.target, nullptr);
        // Every refused case must agree three ways: the predicted action is DropNone, the tested
        // drop fails and the performed drop fails.
        EXPECT_EQ(view->GetDropAction(c.source, c.target, c.keys), CLeftView::DropNone);
        EXPECT_FALSE(view->DoDrop(c.source, c.target, c.keys, TRUE, FALSE, nullptr));
        EXPECT_FALSE(view->DoDrop(c.source, c.target, c.keys, FALSE, FALSE, nullptr));
        EXPECT_FALSE(family->IsModified());
        EXPECT_FALSE(school->IsModified());
    }
    EXPECT_TRUE(onDialog == nullptr) << "no merge was asked";

    // While the tree is picking, nothing is dropped; afterwards the same drop goes through.
    HTREEITEM hSelf = ItemOf(family, "自己", FALSE), hFamily = ItemOf(family, "家人", TRUE);
    // While commands are off even a tested drop fails. Turning them back on lets the same tested
    // drop succeed, and because it is only tested, the book stays unchanged.
    view->EnableCommands(FALSE);
    EXPECT_FALSE(view->DoDrop(hSelf, hFamily, 0, TRUE, FALSE, nullptr));
    view->EnableCommands(TRUE);
    EXPECT_TRUE(view->DoDrop(hSelf, hFamily, 0, TRUE, FALSE, nullptr));
    EXPECT_TRUE(CloseAll());
}

TEST_F(LeftViewEditTest, TheContactListDropsByTheTreesRulesAndCutsAGroupWithItsContactsOnce) {
    CArray<int, int> fields, widths;
    // The list keeps pointers to these local arrays. They are reset to null at the end of the
    // test, before the arrays go out of scope.
    CViewPersonList::SetSharedColumnSettings(&fields, &widths);
    auto* list = new CViewPersonList;
    ASSERT_TRUE(list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 200, 300, 400), frame,
                             AFX_IDW_PANE_FIRST + 1, nullptr));
    // The list's owner is the tree view, which the list's drop queries and commands go to.
    list->SetOwner(view);
    list->OnInitialUpdate();
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    auto* work = dynamic_cast<CGroup*>(Find(doc, "同事", TRUE));
    // Locks 同事 so that the first query has a group that refuses a drop.
    work->ModifyFlags(0, CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED);

    // A row dropped with Shift onto a group links; onto a locked group nothing goes.
    auto query = [&](const char* source, const char* target, BOOL group, int keys) {
        // The query carries the dragged row's item, the hit item and the keys. The tree's answer
        // comes back as the message result, TRUE or FALSE.
        GROUPDROPQUERY q;
        q.hSource = ItemOf(doc, source, FALSE);
        q.hHit = ItemOf(doc, target, group);
        q.keyFlags = keys;
        return view->SendMessage(WM_GROUPVIEW_DROPQUERY, 0, (LPARAM)&q);
    };
    EXPECT_EQ(query("王强", "同事", TRUE, 0), FALSE);
    EXPECT_EQ(query("自己", "家人", TRUE, kShift), TRUE);
    // The answered query has also made the link, so a positive answer performs the drop as well as
    // allowing it.
    EXPECT_NE(LinkIn(dynamic_cast<CGroup*>(Find(doc, "家人", TRUE))), nullptr);
    // The same flags are taken off again, so the cut below meets no locked group.
    work->ModifyFlags(CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED, 0);

    // Every row of the book, sub-groups' contacts too, cut at once: each record goes once.
    Tree().SelectItem(RootItem(doc));
    // With every subnode shown for the root, the list holds the contacts of all the groups, more
    // than the three top-level records.
    view->OnCmdMsg(CLeftView::ID_SHOW_ALL_SUBNODES, CN_COMMAND, nullptr, nullptr);
    list->OnUpdate(nullptr, 0, nullptr);
    CListCtrl& rows = list->GetListCtrl();
    ASSERT_GT(rows.GetItemCount(), 3);
    for (int i = 0; i < rows.GetItemCount(); ++i)
        rows.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    frame->SetForegroundWindow();
    rows.SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &rows; }));
    // The rows of 家人's contacts were selected as well as the groups that hold them. Each record
    // still reaches the clipboard once, inside its own group.
    list->OnCmdMsg(CGroupTreeView::ID_CUT, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(doc->GetRootGroup().IsEmpty());
    EXPECT_EQ(Names(&view->GetClipboard()), (std::vector<std::string>{"[家人]", "[同事]", "自己"}));
    // 家人 on the clipboard also holds the link to 自己 that the Shift query made above.
    EXPECT_EQ(Names(dynamic_cast<CGroup*>(view->GetClipboard().FindByName("家人", TRUE, FALSE,
                                                                          FALSE))),
              (std::vector<std::string>{"[表亲]", "王芳", "王强", "自己"}));
    EXPECT_TRUE(CloseAll());
    CViewPersonList::SetSharedColumnSettings(nullptr, nullptr);
}

TEST_F(LeftViewEditTest, AltDropMergesTheChosenFieldsOfTheTargetIntoTheDraggedContact) {
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    auto* fang = dynamic_cast<_CPerson*>(Find(doc, "王芳", FALSE));
    auto* qiang = dynamic_cast<_CPerson*>(Find(doc, "王强", FALSE));
    ASSERT_TRUE(fang && qiang);
    ASSERT_TRUE(qiang->SetFieldText(5, "13900000001", TRUE, 0, "\n", "-"));
    ASSERT_TRUE(qiang->SetFieldText(13, "qiang@example.com", TRUE, 0, "\n", "-"));
    // Reads one field of a contact as a std::string, so it can be compared directly with literals.
    auto text = [](_CPerson* p, int field) {
        CString s;
        p->GetText(s, field);
        return std::string(s.GetString());
    };

    // The mobile number is chosen: 王芳 takes 王强's, nothing else changes.
    std::vector<DWORD> proposed;
    // Each call replaces the dialog handler. The handler records the field mask the dialog
    // proposed, ticks only fieldBit and picks the radio button scheme - 1 places after IDC_ADD, so
    // a scheme of 1 picks IDC_ADD itself.
    auto choose = [&](DWORD fieldBit, BOOL ignoreName, int scheme) {
        onDialog = [&proposed, fieldBit, ignoreName, scheme](CDialog& d) {
            auto* dlg = dynamic_cast<CDlgModifyPerson*>(&d);
            ASSERT_NE(dlg, nullptr);
            proposed.push_back(dlg->m_masks[0]);
            CFieldTree& tree = dlg->GetFieldTree();
            tree.Tick(tree.GetPersonRoot(), FALSE);
            tree.Tick(tree.FindItem(1, fieldBit), TRUE);
            dlg->CheckDlgButton(CDlgModifyPerson::IDC_IGNORE_NAME, ignoreName);
            dlg->CheckRadioButton(CDlgModifyPerson::IDC_ADD, CDlgModifyPerson::IDC_ADD + 2,
                                  CDlgModifyPerson::IDC_ADD + scheme - 1);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        };
    };
    choose(128, TRUE, _CPerson::MODE_APPEND);
    HTREEITEM hFang = ItemOf(fang), hQiang = ItemOf(qiang);
    EXPECT_EQ(view->GetDropAction(hFang, hQiang, kAlt), CLeftView::DropMerge);
    EXPECT_TRUE(view->DoDrop(hFang, hQiang, kAlt, FALSE, FALSE, nullptr));
    EXPECT_EQ(text(fang, 5), "13900000001");
    // Only the mobile was ticked, so 王强's e-mail is not copied and 王芳's stays empty.
    EXPECT_EQ(text(fang, 13), "");
    // The tree remembers the mask chosen in the dialog, 128, for the next merge.
    EXPECT_EQ(view->GetMergeMasks()[0], 128u);
    EXPECT_TRUE(doc->IsModified());

    // The next drop proposes that choice; cancelling changes nothing.
    doc->SetModifiedFlag(FALSE);
    onDialog = [&proposed](CDialog& d) {
        proposed.push_back(dynamic_cast<CDlgModifyPerson&>(d).m_masks[0]);
        d.EndDialog(IDCANCEL);
    };
    HTREEITEM hZhao = ItemOf(doc, "赵敏", FALSE);
    EXPECT_FALSE(view->DoDrop(hZhao, hQiang, kAlt, FALSE, FALSE, nullptr));
    // The first dialog proposed 0 and the second proposed the remembered 128. The cancelled drop
    // returns FALSE and leaves 赵敏 and the book unchanged.
    EXPECT_EQ(proposed, (std::vector<DWORD>{0u, 128u}));
    EXPECT_EQ(text(dynamic_cast<_CPerson*>(Find(doc, "赵敏", FALSE)), 5), "");
    EXPECT_FALSE(doc->IsModified());

    // With the switch set the last choice is used unasked.
    CLeftView::s_bMergeWithoutAsking = TRUE;
    onDialog = [](CDialog& d) {
        ADD_FAILURE() << "asked";
        d.EndDialog(IDCANCEL);
    };
    EXPECT_TRUE(view->DoDrop(hZhao, hQiang, kAlt, FALSE, FALSE, nullptr));
    CLeftView::s_bMergeWithoutAsking = FALSE;
    EXPECT_EQ(text(dynamic_cast<_CPerson*>(Find(doc, "赵敏", FALSE)), 5), "13900000001");

    // Two contacts dropped at once: one question serves both.
    proposed.clear();
    choose(128, TRUE, _CPerson::MODE_REPLACE);
    auto* self = dynamic_cast<_CPerson*>(Find(doc, "自己", FALSE));
    auto* ming = dynamic_cast<_CPerson*>(Find(doc, "李明", FALSE));
    // The first drop passes TRUE as its fifth argument and the second FALSE. With that pairing a
    // single dialog answers both drops.
    EXPECT_TRUE(view->DoDrop(ItemOf(self), hQiang, kAlt, FALSE, TRUE, nullptr));
    EXPECT_TRUE(view->DoDrop(ItemOf(ming), hQiang, kAlt, FALSE, FALSE, nullptr));
    // Only one proposal was recorded for the two drops.
    EXPECT_EQ(proposed.size(), 1u);
    EXPECT_EQ(text(self, 5), "13900000001");
    EXPECT_EQ(text(ming, 5), "13900000001");

    // A link dragged: its source takes the fields; a new name rebuilds the items, and the link
    // follows its source.
    Tree().SelectItem(hFang);
    Run(CLeftView::ID_MAKE_LINK);
    _CPerson* link = LinkIn(dynamic_cast<CGroup*>(Find(doc, "家人", TRUE)));
    ASSERT_NE(link, nullptr);
    // Field bit 1 with Replace, and the name is not ignored, so the target's name overwrites the
    // name of the link's source.
    choose(1, FALSE, _CPerson::MODE_REPLACE); // the name
    EXPECT_TRUE(view->DoDrop(ItemOf(link), ItemOf(doc, "李明", FALSE), kAlt, FALSE, FALSE,
                             nullptr));
    EXPECT_EQ(fang->GetName(), "李明");
    EXPECT_EQ(Tree().GetItemText(ItemOf(fang)), "李明");
    // The link still points at the same record, so its own item text follows the new name.
    EXPECT_EQ(link->GetVirtualSource(), fang);
    EXPECT_EQ(Tree().GetItemText(ItemOf(link)), "李明");
    EXPECT_EQ(text(fang, 5), "13900000001") << "only the name was chosen";
    EXPECT_TRUE(CloseAll());
}

// 增加 keeps the dragged contact's single values where the template has none; 替换 takes the
// template's values, empty ones too.
TEST_F(LeftViewEditTest, AnAltDropThatAddsKeepsTheBirthdayAndSexTheTemplateLacks) {
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    auto* fang = dynamic_cast<_CPerson*>(Find(doc, "王芳", FALSE));
    auto* self = dynamic_cast<_CPerson*>(Find(doc, "自己", FALSE)); // no birthday, sex unknown
    ASSERT_TRUE(fang && self);
    ASSERT_TRUE(self->SetFieldText(5, "13900000003", TRUE, 0, "\n", "-"));
    // The Append pass runs first. Each pass restores 王芳's birthday and sex, because the Replace
    // pass is expected to take them away.
    for (int scheme : {_CPerson::MODE_APPEND, _CPerson::MODE_REPLACE}) {
        SCOPED_TRACE(scheme);
        ASSERT_TRUE(fang->GetBirthday().SetBirthday(1988, 5, 20, FALSE, TRUE));
        fang->GetInfo().m_personal.nSex = 0;
        onDialog = [scheme](CDialog& d) {
            auto* dlg = dynamic_cast<CDlgModifyPerson*>(&d);
            ASSERT_NE(dlg, nullptr);
            CFieldTree& tree = dlg->GetFieldTree();
            tree.Tick(tree.GetPersonRoot(), FALSE);
            // Sex, birthday and mobile are ticked; the tree uses these three field bits.
            for (DWORD bit : {2u, 8u, 128u}) // sex, birthday, mobile
                tree.Tick(tree.FindItem(1, bit), TRUE);
            dlg->CheckRadioButton(CDlgModifyPerson::IDC_ADD, CDlgModifyPerson::IDC_ADD + 2,
                                  CDlgModifyPerson::IDC_ADD + scheme - 1);
            dlg->SendMessage(WM_COMMAND, IDOK, 0);
        };
        EXPECT_TRUE(view->DoDrop(ItemOf(fang), ItemOf(self), kAlt, FALSE, FALSE, nullptr));
        // 王芳 is looked up again after the drop rather than read through the earlier pointer.
        fang = dynamic_cast<_CPerson*>(Find(doc, "王芳", FALSE));
        ASSERT_NE(fang, nullptr);
        CString birthday, mobile;
        fang->GetText(birthday, 3);
        fang->GetText(mobile, 5);
        EXPECT_NE(mobile.Find("13900000003"), -1) << "the template's mobile is added";
        const bool kept = scheme == _CPerson::MODE_APPEND;
        EXPECT_EQ(fang->GetBirthday().IsValid() != FALSE, kept) << birthday.GetString();
        EXPECT_EQ(birthday.Find("1988") != -1, kept) << birthday.GetString();
        // Append keeps sex value 0. Replace gives 王芳 自己's sex, which becomes value 2.
        EXPECT_EQ(fang->GetInfo().m_personal.nSex, kept ? 0 : 2);
    }
    EXPECT_TRUE(CloseAll());
}

// Two books open: the dragged contact's book is the one changed, marked and saved with the
// merged fields; the book the fields were read from stays as it was.
TEST_F(LeftViewEditTest, AnAltDropOntoAContactOfAnotherBookChangesOnlyTheDraggedContactsBook) {
    CSmsDoc* family = OpenFamilyBook();
    CSmsDoc* school = OpenSchoolBook();
    ASSERT_TRUE(family && school);
    auto* fang = dynamic_cast<_CPerson*>(Find(family, "王芳", FALSE));
    auto* xiaoming = dynamic_cast<_CPerson*>(Find(school, "王小明", FALSE));
    ASSERT_TRUE(fang && xiaoming);
    ASSERT_TRUE(xiaoming->SetFieldText(5, "13900000002", TRUE, 0, "\n", "-"));
    onDialog = [](CDialog& d) {
        auto* dlg = dynamic_cast<CDlgModifyPerson*>(&d);
        ASSERT_NE(dlg, nullptr);
        CFieldTree& tree = dlg->GetFieldTree();
        tree.Tick(tree.GetPersonRoot(), FALSE);
        tree.Tick(tree.FindItem(1, 128), TRUE); // the mobile number
        dlg->CheckRadioButton(CDlgModifyPerson::IDC_ADD, CDlgModifyPerson::IDC_ADD + 2,
                              CDlgModifyPerson::IDC_ADD + (int)_CPerson::MODE_REPLACE - 1);
        dlg->SendMessage(WM_COMMAND, IDOK, 0);
    };
    HTREEITEM hFang = ItemOf(fang), hXiaoming = ItemOf(xiaoming);
    ASSERT_EQ(view->GetDropAction(hFang, hXiaoming, kAlt), CLeftView::DropMerge);
    EXPECT_TRUE(view->DoDrop(hFang, hXiaoming, kAlt, FALSE, FALSE, nullptr));
    CString mobile;
    fang->GetText(mobile, 5);
    EXPECT_STREQ(mobile, "13900000002");
    EXPECT_TRUE(family->IsModified());
    // The school book, whose contact the fields were read from, is not marked modified.
    EXPECT_FALSE(school->IsModified());

    const CString path = family->GetPathName();
    ASSERT_TRUE(family->OnSaveDocument(path));
    EXPECT_TRUE(CloseAll());
    // A separate document that is not shown in the tree reads the saved file back, so the check
    // looks at what was written to disk.
    CSmsDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    auto* saved =
        dynamic_cast<_CPerson*>(reopened.GetRootGroup().FindByName("王芳", FALSE, FALSE, TRUE));
    ASSERT_NE(saved, nullptr);
    saved->GetText(mobile, 5);
    EXPECT_STREQ(mobile, "13900000002");
}

TEST_F(LeftViewEditTest, LinksAreMadeInTheContactsGroupAndLeadBackToTheirSource) {
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    auto* self = Find(doc, "自己", FALSE);
    Tree().SelectItem(ItemOf(self));
    // A plain contact can be linked but has no source to go to.
    EXPECT_TRUE(Enabled(CLeftView::ID_MAKE_LINK));
    EXPECT_FALSE(Enabled(CLeftView::ID_GOTO_SOURCE));
    EXPECT_TRUE(Run(CLeftView::ID_MAKE_LINK));
    EXPECT_EQ(Names(&doc->GetRootGroup()),
              (std::vector<std::string>{"[家人]", "[同事]", "自己", "自己"}));
    EXPECT_TRUE(doc->IsModified());
    HTREEITEM hLink = nullptr;
    // The link is the root's child named 自己 that is not the source's item.
    for (HTREEITEM h = Tree().GetChildItem(RootItem(doc)); h; h = Tree().GetNextSiblingItem(h))
        if (h != ItemOf(self) && Tree().GetItemText(h) == "自己")
            hLink = h;
    ASSERT_NE(hLink, nullptr);
    Tree().SelectItem(hLink);
    // On the link the two commands swap: no link can be made to a link, and going to the source is
    // enabled.
    EXPECT_FALSE(Enabled(CLeftView::ID_MAKE_LINK)) << "no link to a link";
    EXPECT_TRUE(Enabled(CLeftView::ID_GOTO_SOURCE));
    EXPECT_TRUE(Run(CLeftView::ID_GOTO_SOURCE));
    EXPECT_EQ(view->GetCurrentItem(), ItemOf(self));

    // Its source gone, the link leads nowhere.
    EXPECT_TRUE(view->RemoveItem(ItemOf(self)));
    Tree().SelectItem(hLink);
    EXPECT_FALSE(Enabled(CLeftView::ID_GOTO_SOURCE));
    // The command is still handled and returns TRUE, but the selection stays on the link.
    EXPECT_TRUE(Run(CLeftView::ID_GOTO_SOURCE));
    EXPECT_EQ(view->GetCurrentItem(), hLink);
    EXPECT_TRUE(CloseAll());
}

TEST_F(LeftViewEditTest, ContactCardsGoOutAndComeBackAndADamagedCardIsSkipped) {
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    auto* fang = dynamic_cast<_CPerson*>(Find(doc, "王芳", FALSE));
    ASSERT_TRUE(fang->SetFieldText(5, "13900000002", TRUE, 0, "\n", "-"));
    // The card path is given to the save dialog through AnswerFiles, so the export writes to that
    // file.
    const CString card = Path("fang.psn");
    Tree().SelectItem(ItemOf(fang));
    AnswerFiles({card});
    EXPECT_TRUE(Run(CLeftView::ID_EXPORT_CARD));
    ASSERT_TRUE(std::filesystem::exists(card.GetString()));

    const CString damaged = Path("damaged.psn");
    // Forty repeated bytes that do not form a card, used to show that an import skips a file it
    // cannot read.
    std::ofstream(damaged.GetString(), std::ios::binary) << std::string(40, '\x33');
    HTREEITEM hWork = ItemOf(doc, "同事", TRUE);
    Tree().SelectItem(hWork);
    doc->SetModifiedFlag(FALSE);
    shown.clear();
    // Both files are chosen at once, the damaged one first. The count that is reported covers only
    // the card that could be read.
    AnswerFiles({damaged, card});
    EXPECT_TRUE(Run(CLeftView::ID_IMPORT_CARDS));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "成功导入1个联系人！");
    auto* work = dynamic_cast<CGroup*>(Find(doc, "同事", TRUE));
    EXPECT_EQ(Names(work), (std::vector<std::string>{"王芳", "赵敏"}));
    EXPECT_EQ(ItemTexts(hWork), (std::vector<std::string>{"王芳", "赵敏"}));
    auto* back = dynamic_cast<_CPerson*>(work->FindByName("王芳", FALSE, FALSE, FALSE));
    ASSERT_NE(back, nullptr);
    CString mobile;
    back->GetText(mobile, 5);
    EXPECT_EQ(mobile, "13900000002");
    // The card brings back the sex value 王芳 had, 0.
    EXPECT_EQ(back->GetInfo().m_personal.nSex, 0);
    EXPECT_TRUE(doc->IsModified());

    // A card opened by the shell joins the group of the current contact; a damaged one nothing.
    Tree().SelectItem(ItemOf(doc, "自己", FALSE));
    // AddContactFromFile returns the book that received the contact, or nullptr. The damaged card
    // leaves the root unchanged.
    EXPECT_EQ(view->AddContactFromFile(damaged), nullptr);
    EXPECT_EQ(Names(&doc->GetRootGroup()), (std::vector<std::string>{"[家人]", "[同事]", "自己"}));
    EXPECT_EQ(view->AddContactFromFile(card), doc);
    EXPECT_EQ(Names(&doc->GetRootGroup()),
              (std::vector<std::string>{"[家人]", "[同事]", "王芳", "自己"}));
    EXPECT_TRUE(CloseAll());

    // No book open: nothing to import into, and the user is told.
    shown.clear();
    // With no book open the card has nowhere to go. The single message shown tells the user so.
    EXPECT_EQ(view->AddContactFromFile(card), nullptr);
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(LeftViewEditTest, CsvImportShowsTheNewContactsAndTellsHowMany) {
    CSmsDoc* doc = OpenSchoolBook();
    ASSERT_NE(doc, nullptr);
    const CString csv = Path("class.csv");
    // The CSV text is turned from GBK to UTF-8 by GbkToUtf8 before it is written: a header and two
    // rows.
    std::ofstream(csv.GetString(), std::ios::binary)
        << GbkToUtf8("姓名,手机\n张三,13900000003\n李四,13900000004\n");
    HTREEITEM hClass = ItemOf(doc, "班级", TRUE);
    Tree().SelectItem(hClass);
    // The file dialog is answered with the CSV, and the import dialog that follows must be a
    // CDlgImportGroup; it is confirmed with OK.
    AnswerFiles({csv}, [](CDialog& d) {
        EXPECT_NE(dynamic_cast<CDlgImportGroup*>(&d), nullptr);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    });
    shown.clear();
    EXPECT_TRUE(Run(CLeftView::ID_IMPORT_CSV));
    ASSERT_EQ(shown.size(), 1u) << "the count is told once";
    EXPECT_EQ(shown.back().text, "成功导入2个联系人！");
    EXPECT_EQ(shown.back().type & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
    std::vector<std::string> items = ItemTexts(hClass);
    // Two imported contacts and the existing 王小明 make three items under 班级.
    EXPECT_EQ(items.size(), 3u);
    for (const char* name : {"张三", "李四", "王小明"})
        EXPECT_NE(std::find(items.begin(), items.end(), name), items.end()) << name;
    EXPECT_TRUE(doc->IsModified());

    // Characters GBK lacks (Hangul) come in as "?", and the user hears how many before the
    // count, down to a single one.
    struct Lossy {
        const char* hangul;
        const char* told;
    } lossyRows[] = {
        {"\xED\x95\x9C\xED\x95\x9C",
         "导入的联系人中有 2 个字符是 GBK 编码中没有的，本程序无法保存它们，已将它们替换为“?”。"},
        {"\xED\x95\x9C",
         "导入的联系人中有 1 个字符是 GBK 编码中没有的，本程序无法保存它们，已将它们替换为“?”。"},
    };
    // Both passes write to the same lossy.csv, overwriting it. The first row's name holds two
    // characters GBK lacks and the second row's holds one, as the expected messages count.
    for (const Lossy& r : lossyRows) {
        SCOPED_TRACE(r.told);
        const CString lossy = Path("lossy.csv");
        std::ofstream(lossy.GetString(), std::ios::binary)
            << GbkToUtf8("姓名,手机\n") << r.hangul << GbkToUtf8("明,13900000005\n");
        AnswerFiles({lossy}, [](CDialog& d) { d.SendMessage(WM_COMMAND, IDOK, 0); });
        shown.clear();
        EXPECT_TRUE(Run(CLeftView::ID_IMPORT_CSV));
        // The loss warning comes first and the count second, so exactly two messages are shown.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].text, r.told);
        EXPECT_EQ(shown[1].text, "成功导入1个联系人！");
    }

    // Cancelled: no count message.
    shown.clear();
    // With the script forgotten, the file dialog has no answer and the import is cancelled. Run
    // still returns TRUE, since the command was handled.
    ForgetScript();
    EXPECT_TRUE(Run(CLeftView::ID_IMPORT_CSV));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(CloseAll());
}

namespace {

// The main window's command route: the tree first, then the view beside it.
class CTreeThenList : public CCmdTarget {
public:
    // The route does not own either target; both must outlive it.
    CTreeThenList(CCmdTarget* pTree, CCmdTarget* pList) : m_pTree(pTree), m_pList(pList) {}
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pInfo) override {
        // Because of the short-circuit, the list sees a command only when the tree returns FALSE
        // for it.
        return m_pTree->OnCmdMsg(nID, nCode, pExtra, pInfo) ||
               m_pList->OnCmdMsg(nID, nCode, pExtra, pInfo);
    }

private:
    CCmdTarget* m_pTree;
    CCmdTarget* m_pList;
};

} // namespace

TEST_F(LeftViewEditTest, WithTheListFocusedItsSelectionCommandsPassTheTreeAndReachTheList) {
    CArray<int, int> fields, widths;
    CViewPersonList::SetSharedColumnSettings(&fields, &widths);
    auto* list = new CViewPersonList;
    ASSERT_TRUE(list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 200, 300, 400), frame,
                             AFX_IDW_PANE_FIRST + 1, nullptr));
    list->SetOwner(view);
    list->OnInitialUpdate();
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    CTreeThenList route(view, list);
    // Whether the menu item is enabled as the frame updates it (greyed when nobody handles it).
    auto enabled = [&](UINT id) { return MenuStateOf(&route, id).enabled; };

    Tree().SelectItem(ItemOf(doc, "家人", TRUE));
    list->OnUpdate(nullptr, 0, nullptr);
    CListCtrl& rows = list->GetListCtrl();
    ASSERT_GT(rows.GetItemCount(), 0);
    // The first row is both selected and focused, so the list's commands act on exactly that row.
    rows.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const std::string firstRow = rows.GetItemText(0, 0).GetString();
    frame->SetForegroundWindow();
    rows.SetFocus();
    // The focus has to be on the rows themselves before the tree will hand its selection commands
    // on to the list.
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &rows; }));

    // Ctrl+C copies the list's row, not the tree's group; Shift+Del, which the list has no use
    // for, is greyed rather than enabled for a tree that would not act; the group's mail is the
    // list's to decide (a mail to its selected rows).
    EXPECT_TRUE(enabled(CGroupTreeView::ID_COPY));
    EXPECT_TRUE(enabled(CGroupTreeView::ID_CUT));
    EXPECT_TRUE(enabled(CGroupTreeView::ID_DELETE));
    // Shift+Del has no handler in the list. The tree declines it while the list has the focus, so
    // it is greyed.
    EXPECT_FALSE(enabled(CLeftView::ID_DELETE_CURRENT));
    EXPECT_TRUE(enabled(CLeftView::ID_SEND_MAIL));
    EXPECT_TRUE(route.OnCmdMsg(CGroupTreeView::ID_COPY, CN_COMMAND, nullptr, nullptr));
    // The clipboard holds just the row's record, not the group 家人 that is selected in the tree.
    EXPECT_EQ(Plain(Names(&view->GetClipboard())), (std::vector<std::string>{firstRow}));
    // Del: the list asks about its row; No keeps everything.
    shown.clear();
    answers = {IDNO};
    EXPECT_TRUE(route.OnCmdMsg(CGroupTreeView::ID_DELETE, CN_COMMAND, nullptr, nullptr));
    // The one question shown is the list's question about its row. Answering No keeps 家人 and its
    // contents.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(Find(doc, "家人", TRUE), nullptr);

    // With the focus back in the tree, the tree acts on its own item again.
    FocusTree();
    EXPECT_TRUE(enabled(CLeftView::ID_DELETE_CURRENT));
    EXPECT_TRUE(enabled(CLeftView::ID_SEND_MAIL));
    EXPECT_TRUE(route.OnCmdMsg(CGroupTreeView::ID_COPY, CN_COMMAND, nullptr, nullptr));
    // With the tree focused, Copy takes the tree's selected group again.
    EXPECT_EQ(Names(&view->GetClipboard()), (std::vector<std::string>{"[家人]"}));
    // On a contact the tree keeps its mail and Shift+Del whatever has the focus.
    Tree().SelectItem(ItemOf(doc, "自己", FALSE));
    frame->SetForegroundWindow();
    rows.SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &rows; }));
    // On a contact the tree handles mail itself, even with the list focused.
    EXPECT_TRUE(enabled(CLeftView::ID_SEND_MAIL));
    EXPECT_TRUE(CloseAll());
    CViewPersonList::SetSharedColumnSettings(nullptr, nullptr);
}

TEST_F(LeftViewEditTest, ALabelEditEndsBeforeATreeCommandRunsButNotBeforeDel) {
    CSmsDoc* doc = OpenFamilyBook();
    ASSERT_NE(doc, nullptr);
    Tree().SelectItem(ItemOf(doc, "同事", TRUE));
    FocusTree();
    // Renaming opens the label editor on 同事.
    ASSERT_TRUE(Run(CLeftView::ID_BOOK_RENAME));
    CEdit* edit = Tree().GetEditControl();
    ASSERT_NE(edit, nullptr);
    // Del works on the label's text.
    edit->SetWindowText("TeamX");
    // Selects from offset 4 to the end, the single character after "Team", so that Del can remove
    // it.
    edit->SetSel(4, -1);
    // Del goes to the edit control, removing the selection, and leaves the edit open.
    Run(CGroupTreeView::ID_DELETE);
    ASSERT_NE(Tree().GetEditControl(), nullptr);
    // A command of the tree ends the edit first, keeping its text.
    Run(CLeftView::ID_SHOW_ALL_SUBNODES);
    EXPECT_EQ(Tree().GetEditControl(), nullptr);
    // The group now carries the edited text "Team", which shows that Del removed the selected "X"
    // and that ending the edit kept the text.
    EXPECT_NE(Find(doc, "Team", TRUE), nullptr);
    // The command that ended the edit was then carried out as well.
    EXPECT_TRUE(view->IsShowAllSubNodes());
    EXPECT_TRUE(CloseAll());
}
