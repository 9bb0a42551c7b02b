// A notebook as a whole in the running program: saved (alone, with others, as a copy) while its
// page has unconfirmed edits, the program closed with them, pages deleted from the page list, the
// commands the tool bar and the page list offer, a page dropped onto a group under a password, a
// group unlocked and a group locked again.
#include "notes/module/tests/NotesProgramFixture.h"

#include "notes/ui/NoteListView.h"
#include "platform/base/Gbk.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Menu.h"
#include "platform/gui/RtfFormat.h"
#include "shell/OutbarWnd.h"
#include "shell/RightPaneFrame.h"
#include "ui/DlgInputPassword.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <fstream>
#include <functional>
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
    // The text of a page (周报 unless named) in the notebook file as it is on disk now.
    static CString StoredReport(const CString& path, const char* name = "周报") {
        CWordPadDoc doc;
        if (!doc.OnOpenDocument(path))
            return "(unreadable)";
        CNoteContent* page = Page(&doc, name);
        return page != nullptr ? RtfRead(page->GetBodyText()).Text() : CString("(no page)");
    }
    // A notebook of group 工作 holding pages 周报 and 计划, and group 银行卡 under password
    // "secret" (and so locked once opened) holding page 卡号.
    CString WriteBankNotebook() {
        CWordPadDoc doc;
        doc.OnNewDocument();
        auto* work = new CNoteGroup("工作");
        work->AddContent(new CNoteContent("周报"), FALSE);
        work->AddContent(new CNoteContent("计划"), FALSE);
        doc.GetRootGroup().AddSubgroup(work, FALSE);
        auto* bank = new CNoteGroup("银行卡");
        bank->AddContent(new CNoteContent("卡号"), FALSE);
        bank->SetPassword("secret");
        bank->ModifyFlags(0, CGroup::FLAG_PASSWORD);
        doc.GetRootGroup().AddSubgroup(bank, FALSE);
        const CString path = PathOf("bank.ntp");
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    // The program with the notebook of WriteBankNotebook open and its root expanded.
    struct Bank {
        std::unique_ptr<CSmsApp> app;
        CMainFrame* frame = nullptr;
        CNoteTreeView* tree = nullptr;
        CWordPadDoc* doc = nullptr;
        CGroup* work = nullptr;
        CGroup* bank = nullptr;
        CNoteListView* list = nullptr; // the page list
    };
    Bank OpenBank() {
        Bank b;
        b.app = StartProgram({WriteBankNotebook()});
        b.tree = b.app != nullptr ? module.GetTree() : nullptr;
        if (b.tree == nullptr || b.tree->GetFileCount() != 1)
            return b;
        b.frame = b.app->GetMainFrame();
        b.doc = dynamic_cast<CWordPadDoc*>(b.tree->GetFileAt(0)->pDoc);
        CGroup& root = b.doc->GetRootGroup();
        b.work = dynamic_cast<CGroup*>(root.FindByName("工作", TRUE, FALSE, TRUE));
        b.bank = dynamic_cast<CGroup*>(root.FindByName("银行卡", TRUE, FALSE, TRUE));
        b.list = dynamic_cast<CNoteListView*>(b.frame->GetRightPane()->GetView(
            CNoteTreeView::ViewPageList, CNoteTreeView::kModuleKind));
        b.tree->GetTreeCtrl().Expand(b.tree->GetFileAt(0)->hItem, TVE_EXPAND);
        return b;
    }
    // Drags with the left button in the window, from one client point to another (which may lie
    // outside it, over another window): pressed, moved past the drag threshold, moved on and
    // released. dragging tells whether the window's drag began.
    static void DragWithMouse(QWidget* w, CPoint from, CPoint to,
                              const std::function<bool()>& dragging) {
        auto send = [w](QEvent::Type type, CPoint pt, Qt::MouseButtons buttons) {
            SendMouse(w, type, pt, Qt::LeftButton, buttons);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        send(QEvent::MouseMove, from + CPoint(0, 8), Qt::LeftButton);
        ASSERT_TRUE(dragging());
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
        Pump();
    }
    // Types into the editor through real key events.
    static void Type(CWordPadView* editor, const char* text) {
        editor->SetFocus();
        QTest::keyClicks(QApplication::focusWidget(), text);
        Pump();
    }
    // Whether the tree draws the modified mark "*" after the item of the notebook (in the blue of
    // a notebook that has a file).
    static bool StarShown(CNoteTreeView* tree, int nFile = 0) {
        CTreeCtrl& t = tree->GetTreeCtrl();
        CRect client, label;
        t.GetClientRect(&client);
        if (!t.GetItemRect(tree->GetFileAt(nFile)->hItem, &label, TRUE))
            return false;
        QImage img(client.Width(), client.Height(), QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            CDC dc;
            dc.AttachImage(&img);
            t.SendMessage(WM_PAINT, (WPARAM)dc.GetSafeHdc(), 0);
        }
        for (int y = std::max(0, (int)label.top); y < std::min(img.height(), (int)label.bottom);
             ++y)
            for (int x = (int)label.right; x < std::min(img.width(), (int)label.right + 30); ++x) {
                const QColor c = img.pixelColor(x, y);
                if (c.blue() > 200 && c.red() < 60 && c.green() < 60)
                    return true;
            }
        return false;
    }
};

// Saving a notebook whose page shown has unconfirmed edits asks first, as leaving the page does:
// 取消 writes nothing (neither the page nor another page's change confirmed before) and keeps the
// edits, 放弃 drops them and writes the rest, 确认 writes them into the file. Until one of those,
// the notebook counts as changed: 保存 is offered, the title says so and the tree marks the
// notebook with "*"; after it, the marks say what the file holds.
TEST_F(NotesBookTest, SavingAsksAboutThePagesUnconfirmedEditsFirst) {
    Open o = OpenPage("{\\rtf1 旧内容}", false);
    ASSERT_NE(o.page, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    const CString path = o.doc->GetPathName();
    ASSERT_FALSE(FileBytes(path).empty());
    // Page 计划 written and confirmed (leaving it, 确认): a change of the notebook's own that any
    // save writes.
    ASSERT_TRUE(SelectRecord(o.tree, Page(o.doc, "计划")));
    CWordPadView* editor = o.tree->GetEditor();
    ASSERT_NE(editor, nullptr);
    Type(editor, "plan");
    answers = {IDYES};
    ASSERT_TRUE(SelectRecord(o.tree, o.page));
    ASSERT_EQ(editor->GetPage(), o.page);
    ASSERT_TRUE(o.doc->IsModified());

    const struct {
        const char* what;
        Qt::KeyboardModifiers keys; // with S: 保存, or 全部保存 with Shift
        int answer;
        bool editsStay;
        bool written;
        const char* stored;
    } cases[] = {
        {"Ctrl+S, stay on the page", Qt::ControlModifier, IDCANCEL, true, false, "旧内容"},
        {"Ctrl+Shift+S (save all), discard", Qt::ControlModifier | Qt::ShiftModifier, IDNO, false,
         true, "旧内容"},
        {"Ctrl+S, confirm", Qt::ControlModifier, IDYES, false, true, "旧内容 typed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!editor->HasUnsavedEdits()) {
            editor->GetRichEditCtrl().SetSel(3, 3); // after the three characters
            Type(editor, " typed");
        }
        ASSERT_TRUE(editor->HasUnsavedEdits());
        // The page's edits alone mark the notebook, once its other change is saved.
        EXPECT_TRUE(Enabled(frame, CGroupTreeView::ID_FILE_SAVE));
        EXPECT_NE(Title(frame).Find("（已修改）"), -1) << (LPCTSTR)Title(frame);
        EXPECT_TRUE(StarShown(o.tree));

        const std::string before = FileBytes(path);
        answers = {c.answer};
        shown.clear();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, c.keys);
        Pump();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.Find("还没有确认"), -1) << (LPCTSTR)shown[0].text;
        EXPECT_EQ((bool)editor->HasUnsavedEdits(), c.editsStay);
        EXPECT_EQ(FileBytes(path) != before, c.written);
        EXPECT_EQ(StoredReport(path), c.stored);
        EXPECT_EQ(StoredReport(path, "计划"), c.written ? "plan" : "");
        if (!c.editsStay) {
            EXPECT_EQ(RtfRead(o.page->GetBodyText()).Text(), c.stored);
        }
        // What the marks say is what the file holds.
        EXPECT_EQ((bool)Enabled(frame, CGroupTreeView::ID_FILE_SAVE), !c.written);
        EXPECT_EQ(Title(frame).Find("（已修改）") != -1, !c.written) << (LPCTSTR)Title(frame);
        EXPECT_EQ(StarShown(o.tree), !c.written);
        EXPECT_EQ((bool)o.doc->IsModified(), !c.written);
    }
    EXPECT_TRUE(ExitProgram(*o.app));
}

// 全部保存 asks about the unconfirmed edits of the page shown before it writes any notebook: 取消
// leaves every file as it was, also that of a notebook listed before the page's whose change was
// ready to be written; 确认 then writes them all.
TEST_F(NotesBookTest, SaveAllWritesNoNotebookWhileTheUserStaysOnThePage) {
    const CString first = WriteNotebook("first.ntp"), second = WriteNotebook("second.ntp");
    auto app = StartProgram({first, second});
    ASSERT_NE(app, nullptr);
    CNoteTreeView* tree = module.GetTree();
    ASSERT_EQ(tree->GetFileCount(), 2);
    auto* firstDoc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(0)->pDoc);
    auto* secondDoc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(1)->pDoc);
    ASSERT_EQ(firstDoc->GetPathName(), first);
    for (int i = 0; i < 2; ++i) {
        auto* doc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(i)->pDoc);
        tree->GetTreeCtrl().Expand(tree->GetFileAt(i)->hItem, TVE_EXPAND);
        tree->GetTreeCtrl().Expand((HTREEITEM)Page(doc, "计划")->GetParent()->GetTreeItem(),
                                   TVE_EXPAND);
    }
    // The first notebook's page 计划 written and confirmed on the way to the second's 周报, which
    // is being written.
    ASSERT_TRUE(SelectRecord(tree, Page(firstDoc, "计划")));
    CWordPadView* editor = tree->GetEditor();
    ASSERT_NE(editor, nullptr);
    Type(editor, "plan");
    answers = {IDYES};
    ASSERT_TRUE(SelectRecord(tree, Page(secondDoc, "周报")));
    ASSERT_TRUE(firstDoc->IsModified());
    editor->GetRichEditCtrl().SetSel(3, 3);
    Type(editor, " typed");
    const std::string firstBytes = FileBytes(first), secondBytes = FileBytes(second);

    answers = {IDCANCEL};
    shown.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S,
                    Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("还没有确认"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_TRUE(FileBytes(first) == firstBytes) << "the first notebook was written";
    EXPECT_TRUE(FileBytes(second) == secondBytes) << "the second notebook was written";
    EXPECT_TRUE(firstDoc->IsModified());
    EXPECT_TRUE(editor->HasUnsavedEdits());

    answers = {IDYES};
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S,
                    Qt::ControlModifier | Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(StoredReport(first, "计划"), "plan");
    EXPECT_EQ(StoredReport(second), "旧内容 typed");
    EXPECT_FALSE(firstDoc->IsModified());
    EXPECT_FALSE(secondDoc->IsModified());
    EXPECT_TRUE(ExitProgram(*app));
}

// 另存为 asks about the unconfirmed edits of the page shown first, as 保存 does: 取消 opens no file
// dialog and writes nothing; 确认 writes them into the copy.
TEST_F(NotesBookTest, SaveAsAsksAboutThePagesUnconfirmedEditsFirst) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    o.editor->GetRichEditCtrl().SetSel(3, 3);
    Type(o.editor, " typed");
    const CString copy = PathOf("copy.ntp");
    int dialogs = 0;
    onDialog = [&](CDialog& d) {
        ++dialogs;
        if (auto* f = dynamic_cast<CFileDialog*>(&d)) {
            CStringArray chosen;
            chosen.Add(copy);
            f->Answer(chosen);
            f->EndDialog(IDOK);
        } else {
            d.EndDialog(IDCANCEL);
        }
    };
    for (int answer : {IDCANCEL, IDYES}) {
        SCOPED_TRACE(answer == IDCANCEL ? "stay on the page" : "confirm");
        answers = {answer};
        shown.clear();
        dialogs = 0;
        frame->SendMessage(WM_COMMAND, CGroupTreeView::ID_FILE_SAVE_AS); // 文件 > 另存为
        Pump();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.Find("还没有确认"), -1) << (LPCTSTR)shown[0].text;
        EXPECT_EQ(dialogs, answer == IDCANCEL ? 0 : 1);
        EXPECT_EQ((bool)o.editor->HasUnsavedEdits(), answer == IDCANCEL);
        EXPECT_EQ(StoredReport(copy), answer == IDCANCEL ? "(unreadable)" : "旧内容 typed");
    }
    onDialog = nullptr;
    answers = {IDNO};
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

// 退出 chosen from the tray icon's menu while the main window is hidden in the tray and the page
// shown has unconfirmed edits: the window comes back on the screen, the page in front, before the
// question about them; 取消 keeps the program running with the window shown.
TEST_F(NotesBookTest, ExitFromTheTrayBringsTheHiddenWindowBackBeforeAsking) {
    AfxSetTrayAvailableForTesting(1);
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    const HWND h = frame->m_hWnd;
    Type(o.editor, "abc");
    // A click on the icon (显示/隐藏主窗口) hides the window in the tray.
    AfxClickTrayIcon(h, 1, WM_LBUTTONDOWN);
    ASSERT_TRUE(WaitFor([&] { return !frame->IsWindowVisible(); }));

    bool windowShown = false, pageShown = false;
    whileShown = [&](const MessageBoxCall& c) {
        if (c.text.Find("还没有确认") == -1)
            return;
        windowShown = frame->IsWindowVisible() && !frame->IsIconic();
        pageShown = o.editor->IsWindowVisible() && o.editor->GetPage() == o.page;
    };
    // The icon's menu, answered with its item 退出.
    PopupMenuHook old = AfxSetPopupMenuHook([](HMENU hMenu, CWnd*, POINT, UINT) -> UINT {
        CMenu* menu = CMenu::FromHandle(hMenu);
        for (int i = 0; i < (int)menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString((UINT)i, text, MF_BYPOSITION);
            if (text.Find("退出") == 0)
                return menu->GetMenuItemID(i);
        }
        return 0;
    });
    answers = {IDCANCEL};
    shown.clear();
    AfxClickTrayIcon(h, 1, WM_RBUTTONUP);
    const bool asked = WaitFor([&] { return !shown.empty(); });
    AfxSetPopupMenuHook(old);
    whileShown = nullptr;
    ASSERT_TRUE(asked);
    Pump();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("还没有确认"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(pageShown);
    ASSERT_TRUE(::IsWindow(h));
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(o.editor->HasUnsavedEdits());
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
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
    Bank o = OpenBank();
    ASSERT_NE(o.bank, nullptr);
    CMainFrame* frame = o.frame;
    CNoteTreeView* tree = o.tree;
    CGroup* bank = o.bank;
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
    Bank o = OpenBank();
    ASSERT_NE(o.bank, nullptr);
    auto& [app, frame, tree, doc, work, bank, list] = o;
    CNoteContent* report = Page(doc, "周报");
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(bank->IsLocked());
    CTreeCtrl& treeCtrl = tree->GetTreeCtrl();
    treeCtrl.Expand((HTREEITEM)work->GetTreeItem(), TVE_EXPAND);
    ASSERT_TRUE(SelectRecord(tree, report));
    const CString titleBefore = Title(frame);

    auto drag = [&] {
        const HTREEITEM from = (HTREEITEM)report->GetTreeItem(), to = (HTREEITEM)bank->GetTreeItem();
        CRect a, b;
        ASSERT_TRUE(treeCtrl.GetItemRect(from, &a, TRUE));
        ASSERT_TRUE(treeCtrl.GetItemRect(to, &b, TRUE));
        DragWithMouse(treeCtrl.GetWidget(), a.CenterPoint(), b.CenterPoint(),
                      [&] { return (bool)tree->GetDragHelper().IsDragging(); });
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
// file list, a page) they are all greyed. 全部子节点 and the two mode buttons, which no view of
// the notebook takes, are greyed throughout, in 查看 too. The list's 删除当前选择 is greyed while
// no row is selected.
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
    const UINT kAllSubnodes = 484;                          // 全部子节点, in 查看 as well
    const UINT kModeAddressBook = 32773, kModeSms = 32801;  // 通讯录模式 and 短信模式
    const UINT viewButtons[] = {CGroupListView::ID_VIEW_LARGEICON,
                                CGroupListView::ID_VIEW_SMALLICON,
                                CGroupListView::ID_VIEW_LIST,
                                CGroupListView::ID_VIEW_DETAILS,
                                kSortAscending,
                                kSortDescending,
                                kAllSubnodes,
                                kModeAddressBook,
                                kModeSms};

    // The notebooks' file list and a page: nothing for the buttons, nor their menu items, to act
    // on.
    for (HTREEITEM h : {treeCtrl.GetRootItem(), (HTREEITEM)o.page->GetTreeItem()}) {
        SCOPED_TRACE(GbkToUtf8(treeCtrl.GetItemText(h).GetString()));
        clickItem(h);
        for (UINT id : viewButtons) {
            EXPECT_TRUE(greyed(id)) << id;
            EXPECT_FALSE(Enabled(frame, id)) << id;
        }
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
    for (UINT id : {kAllSubnodes, kModeAddressBook, kModeSms}) {
        EXPECT_TRUE(greyed(id)) << id << " the page list does not take it";
        EXPECT_FALSE(Enabled(frame, id)) << id;
    }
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

// A group locked again after it was shown keeps its pages to itself: when the selection later
// falls on it without its password (the group before it cut away with Ctrl+X), the page list
// shows none of its pages.
TEST_F(NotesBookTest, APageListShowsNothingOfAGroupLockedAgain) {
    Bank o = OpenBank();
    ASSERT_NE(o.bank, nullptr);
    ASSERT_NE(o.list, nullptr);
    auto& [app, frame, tree, doc, work, bank, list] = o;
    auto rows = [&] {
        CString text;
        for (int i = 0; i < list->GetListCtrl().GetItemCount(); ++i)
            text += "[" + list->GetListCtrl().GetItemText(i, 0) + "]";
        return text;
    };

    // Shown with its password, then locked again with 锁定.
    onDialog = [](CDialog& d) {
        if (auto* dlg = dynamic_cast<CDlgInputPassword*>(&d)) {
            dlg->m_strPassword = "secret";
            d.EndDialog(IDOK);
        } else {
            d.EndDialog(IDCANCEL);
        }
    };
    ASSERT_TRUE(SelectRecord(tree, bank));
    ASSERT_EQ(rows(), "[卡号]");
    onDialog = nullptr;
    frame->SendMessage(WM_COMMAND, CGroupTreeView::ID_LOCK);
    Pump();
    ASSERT_TRUE(bank->IsLocked());

    ASSERT_TRUE(SelectRecord(tree, work));
    ASSERT_EQ(rows(), "[周报][计划]");
    tree->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
    Pump();
    ASSERT_EQ(tree->GetTreeCtrl().GetSelectedItem(), (HTREEITEM)bank->GetTreeItem());
    EXPECT_TRUE(bank->IsLocked());
    EXPECT_TRUE(list->IsWindowVisible());
    EXPECT_EQ(rows(), "") << (LPCTSTR)rows();
    answers = {IDNO};
    EXPECT_TRUE(ExitProgram(*app));
}

// Rows of the page list dragged together onto a group under a password ask for it once for the
// whole drop: 取消 (or a wrong password) moves none of them, and the right one moves them all.
TEST_F(NotesBookTest, RowsDroppedTogetherOnALockedGroupAskForThePasswordOnce) {
    Bank o = OpenBank();
    ASSERT_NE(o.bank, nullptr);
    ASSERT_NE(o.list, nullptr);
    auto& [app, frame, tree, doc, work, bank, list] = o;
    CTreeCtrl& treeCtrl = tree->GetTreeCtrl();
    ASSERT_TRUE(SelectRecord(tree, work));
    CListCtrl& rows = list->GetListCtrl();
    QWidget* w = rows.GetWidget();

    int asked = 0;
    auto answerPassword = [&](const char* password) {
        onDialog = [&asked, password](CDialog& d) {
            auto* dlg = dynamic_cast<CDlgInputPassword*>(&d);
            if (dlg == nullptr || password == nullptr) {
                asked += dlg != nullptr;
                d.EndDialog(IDCANCEL);
                return;
            }
            ++asked;
            dlg->m_strPassword = password;
            d.EndDialog(IDOK);
        };
    };
    // Both rows selected with clicks (the second with Ctrl), then dragged by the first onto
    // 银行卡 in the tree.
    auto dragBoth = [&] {
        ASSERT_EQ(rows.GetItemCount(), 2);
        CPoint at[2];
        for (int i = 0; i < 2; ++i) {
            CRect rc;
            ASSERT_TRUE(rows.GetItemRect(i, &rc, LVIR_LABEL));
            at[i] = rc.CenterPoint();
        }
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(at[0].x, at[0].y));
        QTest::mouseClick(w, Qt::LeftButton, Qt::ControlModifier, QPoint(at[1].x, at[1].y));
        Pump();
        ASSERT_EQ(rows.GetSelectedCount(), 2u);
        CRect target;
        ASSERT_TRUE(treeCtrl.GetItemRect((HTREEITEM)bank->GetTreeItem(), &target, TRUE));
        CPoint over = target.CenterPoint();
        treeCtrl.ClientToScreen(&over);
        rows.ScreenToClient(&over);
        DragWithMouse(w, at[0], over, [&] { return (bool)list->GetDragHelper().IsDragging(); });
    };
    const struct {
        const char* what;
        const char* password; // null: 取消
        const char* told;     // the message after the question, if any
        int moved;
    } cases[] = {
        {"取消", nullptr, nullptr, 0},
        {"a wrong password", "wrong", "对不起，密码错误，您无权访问！", 0},
        {"the password", "secret", nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked = 0;
        shown.clear();
        answerPassword(c.password);
        dragBoth();
        EXPECT_EQ(asked, 1);
        ASSERT_EQ(shown.size(), c.told != nullptr ? 1u : 0u);
        if (c.told != nullptr) {
            EXPECT_EQ(shown[0].text, c.told);
        }
        EXPECT_EQ(bank->GetContentCount(FALSE, FALSE), 1 + c.moved);
        EXPECT_EQ(work->GetContentCount(FALSE, FALSE), 2 - c.moved);
        EXPECT_EQ((bool)bank->IsLocked(), c.moved == 0);
        EXPECT_EQ((bool)doc->IsModified(), c.moved > 0);
    }
    onDialog = nullptr;
    answers = {IDNO};
    EXPECT_TRUE(ExitProgram(*app));
}

} // namespace
