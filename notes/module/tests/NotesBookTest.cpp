// A notebook as a whole in the running program: saved while its page has unconfirmed edits, the
// program closed with them, pages deleted from the page list, the commands the tool bar and the
// page list offer, and a page dropped onto a group under a password.
#include "notes/module/tests/NotesProgramFixture.h"

#include "notes/ui/NoteListView.h"
#include "platform/base/Gbk.h"
#include "platform/gui/Menu.h"
#include "platform/gui/RtfFormat.h"
#include "shell/OutbarWnd.h"
#include "shell/RightPaneFrame.h"
#include "ui/DlgInputPassword.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <fstream>
#include <iterator>
#include <map>

namespace {

class NotesBookTest : public NotesProgramFixture {
protected:
    std::string FileBytes(const CString& path) const {
        std::ifstream in(path.GetString(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static CString Title(CWnd* frame) {
        CString title;
        frame->GetWindowText(title);
        return title;
    }
    // The program started on locked.ntp: group 工作 holding page 周报, and group 银行卡 under the
    // password "secret" holding page 卡号; page stays null when any step failed.
    Open StartWithLockedNotebook() {
        Open o;
        {
            CWordPadDoc doc;
            doc.OnNewDocument();
            auto* work = new CNoteGroup("工作");
            work->AddContent(new CNoteContent("周报"), FALSE);
            doc.GetRootGroup().AddSubgroup(work, FALSE);
            auto* bank = new CNoteGroup("银行卡");
            bank->AddContent(new CNoteContent("卡号"), FALSE);
            bank->SetPassword("secret");
            bank->ModifyFlags(0, CGroup::FLAG_PASSWORD);
            doc.GetRootGroup().AddSubgroup(bank, FALSE);
            if (!doc.OnSaveDocument(PathOf("locked.ntp")))
                return o;
        }
        o.app = StartProgram({PathOf("locked.ntp")});
        if (!o.app || (o.tree = module.GetTree()) == nullptr || o.tree->GetFileCount() != 1)
            return o;
        o.doc = dynamic_cast<CWordPadDoc*>(o.tree->GetFileAt(0)->pDoc);
        o.page = o.doc != nullptr ? Page(o.doc, "周报") : nullptr;
        return o;
    }
    static CGroup* Bank(CWordPadDoc* doc) {
        return dynamic_cast<CGroup*>(doc->GetRootGroup().FindByName("银行卡", TRUE, FALSE, TRUE));
    }
    // The text of page 周报 in the notebook file as it is on disk now.
    static CString StoredReport(const CString& path) {
        CWordPadDoc doc;
        if (!doc.OnOpenDocument(path))
            return "(unreadable)";
        CNoteContent* page = Page(&doc, "周报");
        return page != nullptr ? RtfRead(page->GetBodyText()).Text() : CString("(no page)");
    }
};

// Saving a notebook whose page shown has unconfirmed edits asks first, as leaving the page does:
// 取消 writes nothing and keeps the edits, 放弃 drops them and leaves the file as it was, 确认
// writes them into the file. Until one of those, the notebook counts as changed: 保存 is offered
// and the title says so; after it, the marks say what the file holds.
TEST_F(NotesBookTest, SavingAsksAboutThePagesUnconfirmedEditsFirst) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    const CString path = o.doc->GetPathName();
    const std::string onDisk = FileBytes(path);
    ASSERT_FALSE(onDisk.empty());
    EXPECT_FALSE(Enabled(frame, CGroupTreeView::ID_FILE_SAVE));

    const struct {
        const char* what;
        Qt::KeyboardModifiers keys; // with S: 保存, or 全部保存 with Shift
        int answer;
        bool editsStay;
        const char* stored;
    } cases[] = {
        {"Ctrl+S, stay on the page", Qt::ControlModifier, IDCANCEL, true, "旧内容"},
        {"Ctrl+Shift+S (save all), discard", Qt::ControlModifier | Qt::ShiftModifier, IDNO, false,
         "旧内容"},
        {"Ctrl+S, confirm", Qt::ControlModifier, IDYES, false, "旧内容 typed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!o.editor->HasUnsavedEdits()) {
            o.editor->GetRichEditCtrl().SetSel(3, 3); // after the three characters
            o.editor->SetFocus();
            QTest::keyClicks(QApplication::focusWidget(), " typed");
            Pump();
        }
        ASSERT_TRUE(o.editor->HasUnsavedEdits());
        EXPECT_TRUE(Enabled(frame, CGroupTreeView::ID_FILE_SAVE));
        EXPECT_NE(Title(frame).Find("（已修改）"), -1) << (LPCTSTR)Title(frame);

        answers = {c.answer};
        shown.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, c.keys);
        Pump();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.Find("还没有确认"), -1) << (LPCTSTR)shown[0].text;
        EXPECT_EQ((bool)o.editor->HasUnsavedEdits(), c.editsStay);
        EXPECT_EQ(StoredReport(path), c.stored);
        if (!c.editsStay) {
            EXPECT_EQ(RtfRead(o.page->GetBodyText()).Text(), c.stored);
        }
        // What the marks say is what the file holds.
        EXPECT_EQ((bool)Enabled(frame, CGroupTreeView::ID_FILE_SAVE), c.editsStay);
        EXPECT_EQ(Title(frame).Find("（已修改）") != -1, c.editsStay) << (LPCTSTR)Title(frame);
        EXPECT_EQ((bool)o.doc->IsModified(), false);
    }
    EXPECT_NE(FileBytes(path), onDisk);
    EXPECT_TRUE(ExitProgram(*o.app));
}

// At the program's close the question about the page's unconfirmed edits comes while the page is
// in front, named in the title, also when another folder was in front.
TEST_F(NotesBookTest, TheQuestionAtCloseComesWithThePageInFront) {
    CInfoModule info;
    AfxRegisterShellModule(&info);
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    o.editor->SetFocus();
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    Pump();
    frame->SendMessage(WM_COMMAND, 32834); // 信息大全, Ctrl+5
    Pump();
    ASSERT_EQ(frame->GetOutbar()->GetSelFolder(), (int)FolderInfo);

    CString titleAsked;
    bool pageShown = false;
    int folderAsked = -1;
    whileShown = [&](const MessageBoxCall& c) {
        if (c.text.Find("还没有确认") == -1)
            return;
        titleAsked = Title(frame);
        pageShown = o.editor->IsWindowVisible() && o.editor->GetPage() == o.page;
        folderAsked = frame->GetOutbar()->GetSelFolder();
    };
    answers = {IDYES, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
    whileShown = nullptr;
    EXPECT_NE(titleAsked.Find("周报"), -1) << (LPCTSTR)titleAsked;
    EXPECT_TRUE(pageShown);
    EXPECT_EQ(folderAsked, (int)FolderNotes);
}

// The page list deletes its selected rows as the other lists do, after asking: with Del, Shift+Del
// and 删除当前选择, in every mode; No keeps them.
TEST_F(NotesBookTest, ThePageListDeletesTheSelectedRowsAfterAsking) {
    const struct {
        const char* what;
        UINT mode; // the view command that sets the list's mode
        Qt::KeyboardModifiers keys;
        bool fromMenu;
    } cases[] = {
        {"icons, Del", CGroupListView::ID_VIEW_LARGEICON, Qt::NoModifier, false},
        {"list, Shift+Del", CGroupListView::ID_VIEW_LIST, Qt::ShiftModifier, false},
        {"small icons, the menu's delete", CGroupListView::ID_VIEW_SMALLICON, Qt::NoModifier,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Open o = OpenPage("{\\rtf1 旧内容}", false);
        ASSERT_NE(o.page, nullptr);
        CMainFrame* frame = o.app->GetMainFrame();
        CGroup* work = o.page->GetParent();
        ASSERT_TRUE(SelectRecord(o.tree, work));
        auto* list = dynamic_cast<CNoteListView*>(
            frame->GetRightPane()->GetView(CNoteTreeView::ViewPageList, CNoteTreeView::kModuleKind));
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(list->IsWindowVisible());
        list->SendMessage(WM_COMMAND, c.mode);
        Pump();
        CListCtrl& rows = list->GetListCtrl();
        ASSERT_EQ(rows.GetItemCount(), 2);

        // A click on 周报's row, then the key or the menu's command; No first, then Yes.
        for (int answer : {IDNO, IDYES}) {
            int row = -1;
            for (int i = 0; i < rows.GetItemCount(); ++i)
                if (rows.GetItemText(i, 0) == "周报")
                    row = i;
            ASSERT_GE(row, 0);
            CRect rc;
            ASSERT_TRUE(rows.GetItemRect(row, &rc, LVIR_LABEL));
            QTest::mouseClick(rows.GetWidget(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
            Pump();
            ASSERT_EQ(rows.GetSelectedCount(), 1u);
            EXPECT_TRUE(Enabled(frame, CNoteTreeView::ID_NOTE_DELETE)) << "删除当前选择 is greyed";
            answers = {answer};
            shown.clear();
            if (c.fromMenu)
                frame->SendMessage(WM_COMMAND, CNoteTreeView::ID_NOTE_DELETE);
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, c.keys);
            Pump();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text, "您真的要删除所有选择的项吗？");
            const bool kept = work->FindByName("周报", FALSE, TRUE, TRUE) != nullptr;
            EXPECT_EQ(kept, answer == IDNO);
            EXPECT_EQ(rows.GetItemCount(), answer == IDNO ? 2 : 1);
        }
        EXPECT_TRUE(o.doc->IsModified());
        answers = {IDNO};
        EXPECT_TRUE(ExitProgram(*o.app));
    }
}

// A group unlocked while the page list shows it as a row, by opening it in the tree with a click
// on its button, is drawn unlocked in the list at once (with the password mark, no more the lock).
TEST_F(NotesBookTest, AGroupUnlockedInTheTreeIsDrawnUnlockedInTheListAtOnce) {
    Open o = StartWithLockedNotebook();
    ASSERT_NE(o.page, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    CNoteTreeView* tree = o.tree;
    CGroup* bank = Bank(o.doc);
    ASSERT_NE(bank, nullptr);
    CTreeCtrl& treeCtrl = tree->GetTreeCtrl();
    const HTREEITEM hRoot = tree->GetFileAt(0)->hItem, hBank = (HTREEITEM)bank->GetTreeItem();
    treeCtrl.Expand(hRoot, TVE_EXPAND);
    CRect rc;
    ASSERT_TRUE(treeCtrl.GetItemRect(hRoot, &rc, TRUE));
    QTest::mouseClick(treeCtrl.GetWidget(), Qt::LeftButton, {},
                      QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
    Pump();
    auto* list = dynamic_cast<CNoteListView*>(
        frame->GetRightPane()->GetView(CNoteTreeView::ViewPageList, CNoteTreeView::kModuleKind));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsWindowVisible());
    CListCtrl& rows = list->GetListCtrl();
    auto bankOverlay = [&]() -> UINT {
        for (int i = 0; i < rows.GetItemCount(); ++i)
            if (rows.GetItemText(i, 0) == "银行卡")
                return rows.GetItemState(i, LVIS_OVERLAYMASK);
        return ~0u;
    };
    ASSERT_EQ(bankOverlay(), (UINT)INDEXTOOVERLAYMASK(1)) << "drawn locked";

    // The button before the group's name, found as the tree finds it.
    ASSERT_TRUE(treeCtrl.GetItemRect(hBank, &rc, TRUE));
    QPoint button(-1, -1);
    for (int x = 0; x < rc.left && button.x() < 0; ++x) {
        UINT flags = 0;
        if (treeCtrl.HitTest(CPoint(x, rc.CenterPoint().y), &flags) == hBank &&
            (flags & TVHT_ONITEMBUTTON))
            button = QPoint(x, rc.CenterPoint().y);
    }
    ASSERT_GE(button.x(), 0) << "the group shows its button";
    onDialog = [](CDialog& d) {
        auto* dlg = dynamic_cast<CDlgInputPassword*>(&d);
        if (dlg == nullptr) {
            d.EndDialog(IDCANCEL);
            return;
        }
        dlg->m_strPassword = "secret";
        d.EndDialog(IDOK);
    };
    QTest::mouseClick(treeCtrl.GetWidget(), Qt::LeftButton, {}, button);
    Pump();
    onDialog = nullptr;
    ASSERT_FALSE(bank->IsLocked());
    EXPECT_EQ(treeCtrl.GetSelectedItem(), hRoot) << "the list still shows the notebook";
    EXPECT_EQ(bankOverlay(), (UINT)INDEXTOOVERLAYMASK(2)) << "drawn with its password, unlocked";
    answers = {IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A page dragged onto a group under a password asks for the password before anything of the
// group shows; 取消 leaves the page where it was and the window as it was. With the password the
// page goes in.
TEST_F(NotesBookTest, APageDroppedOnALockedGroupAsksForThePasswordFirst) {
    Open o = StartWithLockedNotebook();
    ASSERT_NE(o.page, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    CNoteTreeView* tree = o.tree;
    CWordPadDoc* doc = o.doc;
    CNoteContent* report = o.page;
    CGroup* bank = Bank(doc);
    ASSERT_NE(bank, nullptr);
    ASSERT_TRUE(bank->IsLocked());
    CTreeCtrl& treeCtrl = tree->GetTreeCtrl();
    treeCtrl.Expand(tree->GetFileAt(0)->hItem, TVE_EXPAND);
    treeCtrl.Expand((HTREEITEM)report->GetParent()->GetTreeItem(), TVE_EXPAND);
    ASSERT_TRUE(SelectRecord(tree, report));
    const CString titleBefore = Title(frame);

    auto drag = [&] {
        const HTREEITEM from = (HTREEITEM)report->GetTreeItem(), to = (HTREEITEM)bank->GetTreeItem();
        CRect a, b;
        ASSERT_TRUE(treeCtrl.GetItemRect(from, &a, TRUE));
        ASSERT_TRUE(treeCtrl.GetItemRect(to, &b, TRUE));
        QWidget* w = treeCtrl.GetWidget();
        auto send = [&](QEvent::Type type, CPoint pt, Qt::MouseButtons buttons) {
            QPointF local(pt.x, pt.y);
            QMouseEvent e(type, local, w->mapToGlobal(local), Qt::LeftButton, buttons,
                          Qt::NoModifier);
            QCoreApplication::sendEvent(w, &e);
        };
        send(QEvent::MouseButtonPress, a.CenterPoint(), Qt::LeftButton);
        send(QEvent::MouseMove, a.CenterPoint() + CPoint(0, 8), Qt::LeftButton);
        ASSERT_TRUE(tree->GetDragHelper().IsDragging());
        send(QEvent::MouseMove, b.CenterPoint(), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, b.CenterPoint(), Qt::NoButton);
        Pump();
    };
    // What the window shows while the password is asked for, and the answer given.
    CString titleAsked;
    bool bankShown = true;
    int asked = 0;
    auto answerPassword = [&](const char* password) {
        onDialog = [&, password](CDialog& d) {
            auto* dlg = dynamic_cast<CDlgInputPassword*>(&d);
            if (dlg == nullptr) {
                d.EndDialog(IDCANCEL);
                return;
            }
            ++asked;
            titleAsked = Title(frame);
            bankShown = false;
            if (CWnd* pane = frame->GetRightPane()->GetView(CNoteTreeView::ViewPageList,
                                                             CNoteTreeView::kModuleKind))
                if (auto* list = dynamic_cast<CNoteListView*>(pane); list->IsWindowVisible())
                    for (int i = 0; i < list->GetListCtrl().GetItemCount(); ++i)
                        bankShown = bankShown || list->GetListCtrl().GetItemText(i, 0) == "卡号";
            if (password == nullptr) {
                d.EndDialog(IDCANCEL);
                return;
            }
            dlg->m_strPassword = password;
            d.EndDialog(IDOK);
        };
    };

    answerPassword(nullptr);
    drag();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(bankShown);
    EXPECT_EQ(titleAsked.Find("银行卡"), -1) << (LPCTSTR)titleAsked;
    EXPECT_EQ(report->GetParent()->GetName(), "工作");
    EXPECT_TRUE(bank->IsLocked());
    EXPECT_EQ(Title(frame), titleBefore);
    EXPECT_EQ(treeCtrl.GetSelectedItem(), (HTREEITEM)report->GetTreeItem());
    EXPECT_FALSE(doc->IsModified());

    asked = 0;
    answerPassword("secret");
    drag();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(report->GetParent(), bank);
    EXPECT_FALSE(bank->IsLocked());
    EXPECT_TRUE(doc->IsModified());
    onDialog = nullptr;
    answers = {IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// The tool bar's view buttons serve the list in front: on the page list 详细资料 is greyed as the
// list's own menu greys it (the list shows pages as icons or lines only), and a click on it
// leaves the list as it was, while 列表 switches it; where no list is in front (the notebooks'
// file list, a page) they are all greyed. The list's 删除当前选择 is greyed while no row is
// selected.
TEST_F(NotesBookTest, TheToolBarAndThePageListsMenuGreyWhatDoesNothingThere) {
    Open o = OpenPage("{\\rtf1 旧内容}", false);
    ASSERT_NE(o.page, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    CTreeCtrl& treeCtrl = o.tree->GetTreeCtrl();
    CToolBar& tools = frame->GetToolBar();
    auto click = [](CWnd& wnd, const CRect& rc, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(wnd.GetWidget(), button, Qt::NoModifier,
                          QPoint(rc.CenterPoint().x, rc.CenterPoint().y));
        Pump();
    };
    auto clickItem = [&](HTREEITEM h) {
        CRect rc;
        treeCtrl.EnsureVisible(h);
        ASSERT_TRUE(treeCtrl.GetItemRect(h, &rc, TRUE));
        click(treeCtrl, rc);
        ASSERT_EQ(treeCtrl.GetSelectedItem(), h);
        o.app->OnIdle(0); // the tool bar follows the commands
    };
    auto button = [&](UINT id) {
        CRect rc;
        tools.GetItemRect(tools.CommandToIndex(id), &rc);
        return rc;
    };
    auto greyed = [&](UINT id) {
        return (tools.GetButtonStyle(tools.CommandToIndex(id)) & TBBS_DISABLED) != 0;
    };
    const UINT kSortAscending = 423, kSortDescending = 424; // the tool bar's 升序 and 降序
    const UINT listButtons[] = {CGroupListView::ID_VIEW_LARGEICON,
                                CGroupListView::ID_VIEW_SMALLICON,
                                CGroupListView::ID_VIEW_LIST,
                                CGroupListView::ID_VIEW_DETAILS,
                                kSortAscending,
                                kSortDescending};

    // The notebooks' file list and a page: nothing for the buttons to act on.
    for (HTREEITEM h : {treeCtrl.GetRootItem(), (HTREEITEM)o.page->GetTreeItem()}) {
        SCOPED_TRACE(GbkToUtf8(treeCtrl.GetItemText(h).GetString()));
        clickItem(h);
        for (UINT id : listButtons)
            EXPECT_TRUE(greyed(id)) << id;
    }

    clickItem((HTREEITEM)o.page->GetParent()->GetTreeItem());
    auto* list = dynamic_cast<CNoteListView*>(
        frame->GetRightPane()->GetView(CNoteTreeView::ViewPageList, CNoteTreeView::kModuleKind));
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->IsWindowVisible());
    CListCtrl& rows = list->GetListCtrl();
    ASSERT_EQ(rows.GetItemCount(), 2);
    EXPECT_TRUE(greyed(CGroupListView::ID_VIEW_DETAILS));
    EXPECT_FALSE(greyed(CGroupListView::ID_VIEW_LIST));
    click(tools, button(CGroupListView::ID_VIEW_LIST));
    EXPECT_EQ(list->GetViewMode(), CGroupListView::ModeList);
    click(tools, button(CGroupListView::ID_VIEW_DETAILS));
    EXPECT_EQ(list->GetViewMode(), CGroupListView::ModeList) << "详细资料 does nothing here";

    // The list's menu, on an empty part of the list and then on a row clicked.
    std::map<UINT, bool> enabled;
    PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT, UINT) -> UINT {
        CMenu* menu = CMenu::FromHandle(hMenu);
        enabled.clear();
        for (int i = 0; i < (int)menu->GetMenuItemCount(); ++i)
            enabled[menu->GetMenuItemID(i)] =
                !(menu->GetMenuState(i, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
        return 0u;
    });
    CRect all, last;
    rows.GetClientRect(&all);
    ASSERT_TRUE(rows.GetItemRect(rows.GetItemCount() - 1, &last, LVIR_BOUNDS));
    click(rows, CRect(all.left, last.bottom + 20, all.right, all.bottom), Qt::RightButton);
    EXPECT_EQ(rows.GetSelectedCount(), 0u);
    ASSERT_FALSE(enabled.empty()) << "the list's menu opened";
    EXPECT_FALSE(enabled[CNoteTreeView::ID_NOTE_DELETE]) << "删除当前选择 with no row selected";
    EXPECT_FALSE(enabled[CGroupListView::ID_VIEW_DETAILS]);
    EXPECT_TRUE(enabled[CGroupListView::ID_VIEW_LARGEICON]);
    enabled.clear();
    ASSERT_TRUE(rows.GetItemRect(0, &last, LVIR_LABEL));
    click(rows, last);
    click(rows, last, Qt::RightButton);
    EXPECT_EQ(rows.GetSelectedCount(), 1u);
    EXPECT_TRUE(enabled[CNoteTreeView::ID_NOTE_DELETE]) << "a row selected";
    AfxSetPopupMenuHook(old);
    answers = {IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

} // namespace
