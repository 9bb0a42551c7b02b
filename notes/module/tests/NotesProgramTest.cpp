// The notes in the running program: the "日常记事" folder with its notebooks, a page written and
// formatted in the editor, confirmed, discarded, saved and opened again; unsaved edits that are
// never left silently; a page holding objects shown read-only; a damaged notebook refused.
#include <gtest/gtest.h>

#include <functional>

#include "notes/WordPadDoc.h"

#include "notes/module/NotesModule.h"
#include "links/ui/tests/ShownProgress.h"
#include "notes/ui/BrowseFileView.h"
#include "notes/ui/DlgExportRtftxt.h"
#include "notes/ui/DlgParaFormat.h"
#include "notes/ui/NoteListView.h"
#include "notes/ui/NoteFrame.h"
#include "notes/ui/NoteTreeView.h"
#include "notes/ui/WordPadView.h"
#include "platform/base/File.h"
#include "platform/base/Gbk.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/FindReplaceDialog.h"
#include "platform/gui/Menu.h"
#include "platform/gui/RtfFormat.h"
#include "platform/gui/ShellServices.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/WndProc.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "shell/OutbarWnd.h"
#include "shell/RightPaneFrame.h"
#include "notes/module/tests/NotesProgramFixture.h"
#include "shell/tests/ProgramRun.h"
#include "testsupport/EmptyPoint.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QMenu>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QFontDialog>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <csignal>
#include <sys/resource.h>
#include <memory>

namespace {

class NotesProgramTest : public NotesProgramFixture {
protected:
    std::vector<std::string> docMessages;

    // Ends the program whose main window is h if a check stopped the test before its exit: the
    // window closes without saving (or, in an editing mode that refuses to close, is destroyed)
    // and the program's exit runs, so that no window is left to call into a deleted program and
    // the tests after this one start as they should.
    void EndIfStillRunning(CSmsApp& app, HWND h) {
        if (!::IsWindow(h))
            return;
        answers.clear(); // the fallback: nothing is saved
        CMainFrame* frame = app.GetMainFrame();
        if (frame != nullptr)
            frame->CloseForExit();
        if (::IsWindow(h))
            CWnd::FromHandle(h)->DestroyWindow();
        Pump();
        app.ExitInstance();
    }
    // Types text into the editor through real key events.
    static void Type(CWordPadView* view, const QString& text) {
        view->SetFocus();
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(w, text);
        Pump();
    }
    // Clicks the middle of the character at n of the editor's text with the mouse.
    static void ClickCharacter(CRichEditCtrl& edit, long n) {
        auto* qt = qobject_cast<QTextEdit*>(edit.GetWidget());
        ASSERT_NE(qt, nullptr);
        const CPoint a = edit.GetCharPos(n), b = edit.GetCharPos(n + 1);
        const QPoint at((a.x + b.x) / 2, a.y + qt->fontMetrics().height() / 2);
        QTest::mouseClick(qt->viewport(), Qt::LeftButton, {}, qt->viewport()->mapFrom(qt, at));
        Pump();
    }
    // Types any text, Chinese included, into a box through key events that carry their text.
    static void TypeText(QWidget* w, const QString& text) {
        for (QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(w, c.toLatin1());
            else
                QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    static void SaveScreen(CWnd* wnd, const char* name) {
        QDir().mkpath(QUILLMAR_SCREENS_DIR);
        Pump();
        EXPECT_TRUE(wnd->SaveScreenshot(ScreenPath(name).c_str()));
    }
};

TEST_F(NotesProgramTest, APageWrittenFormattedConfirmedAndSavedOpensAgainIntact) {
    CString path = WriteNotebook("book.ntp");
    auto app = StartProgram();
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    frame->SendMessage(WM_COMMAND, 32836); // 日常记事, Ctrl+3
    Pump();
    CNoteTreeView* tree = module.GetTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_NE(frame->OpenFileByExtension(path), nullptr);
    auto* doc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(0)->pDoc);
    ASSERT_NE(doc, nullptr);
    tree->GetTreeCtrl().Expand(tree->GetFileAt(0)->hItem, TVE_EXPAND);
    CNoteContent* page = Page(doc, "周报");
    ASSERT_NE(page, nullptr);
    tree->GetTreeCtrl().Expand((HTREEITEM)page->GetParent()->GetTreeItem(), TVE_EXPAND);
    ASSERT_TRUE(SelectRecord(tree, page));

    CWordPadView* editor = tree->GetEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetPage(), page);
    EXPECT_EQ(editor->GetRichEditCtrl().GetTextLength(), 6); // bytes, as the control counts
    EXPECT_FALSE(editor->HasUnsavedEdits());

    // Written at the end, the new words made bold and 10.5 points from the format bar.
    editor->GetRichEditCtrl().SetSel(3, 3); // after the three characters
    Type(editor, QString::fromUtf8(" new"));
    EXPECT_TRUE(editor->HasUnsavedEdits());
    editor->GetRichEditCtrl().SetSel(4, 7);
    editor->OnCharBold();
    auto* noteFrame = dynamic_cast<CNoteFrame*>(editor->GetParentFrame());
    ASSERT_NE(noteFrame, nullptr);
    noteFrame->GetFormatBar().m_sizeBox.SetWindowText("10.5");
    EXPECT_TRUE(noteFrame->GetFormatBar().ApplySize());
    editor->GetRichEditCtrl().SetSel(4, 7);
    EXPECT_EQ(editor->GetCharFormatSelection().yHeight, 210);
    SaveScreen(frame, "notes-editor");

    // Ctrl+E through the main window's keys confirms.
    EXPECT_FALSE(doc->IsModified());
    frame->SendMessage(WM_COMMAND, CNoteFrame::ID_CONFIRM);
    Pump();
    EXPECT_FALSE(editor->HasUnsavedEdits());
    EXPECT_TRUE(doc->IsModified());
    RichTextDoc stored = RtfRead(page->GetBodyText());
    EXPECT_EQ(stored.Text(), "旧内容 new") << GbkToUtf8(page->GetBodyText().GetString());
    ASSERT_TRUE(tree->SaveFile(tree->GetFileAt(0), FALSE));
    EXPECT_TRUE(ExitProgram(*app));
    app.reset();

    // Started again with the file on the command line, the page is intact.
    auto again = StartProgram({path});
    ASSERT_NE(again, nullptr);
    CNoteTreeView* tree2 = module.GetTree();
    ASSERT_NE(tree2, nullptr);
    ASSERT_EQ(tree2->GetFileCount(), 1);
    auto* doc2 = dynamic_cast<CWordPadDoc*>(tree2->GetFileAt(0)->pDoc);
    CNoteContent* page2 = Page(doc2, "周报");
    ASSERT_NE(page2, nullptr);
    RichTextDoc reread = RtfRead(page2->GetBodyText());
    ASSERT_EQ(reread.paragraphs.size(), 1u);
    EXPECT_EQ(reread.Text(), "旧内容 new");
    bool boldNew = false;
    for (const RichRun& run : reread.paragraphs[0].runs)
        if (run.text == "new")
            boldNew = run.format.bold && run.format.sizeTwips == 210;
    EXPECT_TRUE(boldNew);
    EXPECT_TRUE(ExitProgram(*again));
}

TEST_F(NotesProgramTest, UnsavedEditsAreNeverLeftSilently) {
    CString path = WriteNotebook("book.ntp");
    auto app = StartProgram({path});
    ASSERT_NE(app, nullptr);
    CNoteTreeView* tree = module.GetTree();
    ASSERT_NE(tree, nullptr);
    auto* doc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(0)->pDoc);
    CNoteContent* report = Page(doc, "周报");
    CNoteContent* plan = Page(doc, "计划");
    tree->GetTreeCtrl().Expand(tree->GetFileAt(0)->hItem, TVE_EXPAND);
    tree->GetTreeCtrl().Expand((HTREEITEM)report->GetParent()->GetTreeItem(), TVE_EXPAND);
    ASSERT_TRUE(SelectRecord(tree, report));
    CWordPadView* editor = tree->GetEditor();
    ASSERT_NE(editor, nullptr);

    // Stay: the selection does not move and the edits are still there.
    Type(editor, "abc");
    answers = {IDCANCEL};
    EXPECT_FALSE(SelectRecord(tree, plan));
    EXPECT_EQ(editor->GetPage(), report);
    EXPECT_TRUE(editor->HasUnsavedEdits());
    // Discard: the page keeps its stored text and the next page is shown.
    answers = {IDNO};
    EXPECT_TRUE(SelectRecord(tree, plan));
    EXPECT_EQ(report->GetBodyText(), "{\\rtf1 旧内容}");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(editor->GetPage(), plan);
    // Confirm: the edits go into the page they were made on, not into the page selected next.
    Type(editor, "xyz");
    answers = {IDYES};
    EXPECT_TRUE(SelectRecord(tree, report));
    EXPECT_EQ(RtfRead(plan->GetBodyText()).Text(), "xyz");
    EXPECT_TRUE(doc->IsModified());

    // Closing the notebook asks too; staying keeps it open.
    Type(editor, "!");
    shown.clear();
    answers = {IDCANCEL};
    EXPECT_FALSE(tree->CloseFile(tree->GetFileAt(0), FALSE, TRUE));
    ASSERT_EQ(tree->GetFileCount(), 1);
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown[0].text.Find("还没有确认"), -1);

    // At exit: discard the page, do not save the notebook.
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*app));
}

// Staying on the page at the program's close leaves the page in front with its edits: the trees
// that closed their files before the question do not keep the pane or the title. When another
// folder was in front, the notes' folder comes forward with the page.
TEST_F(NotesProgramTest, ACloseCancelledAtThePageLeavesThePageInFront) {
    CInfoModule info;
    AfxRegisterShellModule(&info);
    for (bool fromInfo : {false, true}) {
        Open o = OpenPage();
        ASSERT_NE(o.editor, nullptr);
        Type(o.editor, "abc");
        auto* main = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
        ASSERT_NE(main, nullptr);
        if (fromInfo) {
            main->SendMessage(WM_COMMAND, 32834); // 信息大全, Ctrl+5
            Pump();
            ASSERT_EQ(main->GetOutbar()->GetSelFolder(), (int)FolderInfo);
        }
        answers = {IDCANCEL};
        shown.clear();
        main->SendMessage(WM_CLOSE);
        EXPECT_EQ(shown.size(), 1u) << "staying on the page ends the close";
        Pump();
        ASSERT_TRUE(::IsWindow(main->m_hWnd));
        EXPECT_EQ(main->GetOutbar()->GetSelFolder(), (int)FolderNotes) << fromInfo;
        CString title;
        main->GetWindowText(title);
        EXPECT_NE(title.Find("周报"), -1) << (LPCTSTR)title;
        EXPECT_TRUE(o.editor->IsWindowVisible()) << fromInfo;
        EXPECT_EQ(o.editor->GetPage(), o.page);
        EXPECT_TRUE(o.editor->HasUnsavedEdits());
        answers = {IDNO, IDNO};
        EXPECT_TRUE(ExitProgram(*o.app));
    }
}

TEST_F(NotesProgramTest, ADiscardKeepsTheNotebooksMarkAndARenameKeepsThePagesEdits) {
    CString path = WriteNotebook("book.ntp");
    auto app = StartProgram({path});
    ASSERT_NE(app, nullptr);
    CNoteTreeView* tree = module.GetTree();
    auto* doc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(0)->pDoc);
    CNoteContent* report = Page(doc, "周报");
    CNoteContent* plan = Page(doc, "计划");
    tree->GetTreeCtrl().Expand(tree->GetFileAt(0)->hItem, TVE_EXPAND);
    tree->GetTreeCtrl().Expand((HTREEITEM)report->GetParent()->GetTreeItem(), TVE_EXPAND);
    ASSERT_TRUE(SelectRecord(tree, plan));
    CWordPadView* editor = tree->GetEditor();
    auto* noteFrame = dynamic_cast<CNoteFrame*>(editor->GetParentFrame());
    // Another page's confirmed edit marks the notebook.
    Type(editor, "plan");
    noteFrame->EndEdit(TRUE);
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(SelectRecord(tree, report));
    Type(editor, "tmp");

    // No keeps the edits and the commands.
    answers = {IDNO};
    app->GetMainFrame()->SendMessage(WM_COMMAND, CNoteFrame::ID_DISCARD);
    EXPECT_TRUE(editor->HasUnsavedEdits());
    // Yes: the page shows its stored text and the notebook stays marked for the other page.
    answers = {IDYES};
    app->GetMainFrame()->SendMessage(WM_COMMAND, CNoteFrame::ID_DISCARD);
    EXPECT_FALSE(editor->HasUnsavedEdits());
    EXPECT_EQ(editor->GetRichEditCtrl().GetTextLength(), 6); // bytes, as the control counts
    EXPECT_TRUE(doc->IsModified());

    // On a notebook that was not modified, discard leaves it unmodified.
    ASSERT_TRUE(tree->SaveFile(tree->GetFileAt(0), FALSE));
    EXPECT_FALSE(doc->IsModified());
    Type(editor, "again");
    answers = {IDYES};
    noteFrame->SendMessage(WM_COMMAND, CNoteFrame::ID_DISCARD);
    EXPECT_FALSE(doc->IsModified());

    // The tree stays usable while a page is edited. The page renamed there (and so moved to its
    // sorted place, before 计划) keeps the text typed into it, with no question; the rename is a
    // change of the notebook that a discard of the page's text leaves marked, to be saved.
    Type(editor, "more");
    CTreeCtrl& treeCtrl = tree->GetTreeCtrl();
    shown.clear();
    app->GetMainFrame()->SendMessage(WM_COMMAND, CGroupTreeView::ID_RENAME);
    ASSERT_NE(treeCtrl.GetEditControl(), nullptr);
    treeCtrl.GetEditControl()->SetWindowText("报告");
    treeCtrl.EndEditLabelNow(FALSE);
    Pump();
    ASSERT_EQ(report->GetName(), "报告");
    EXPECT_EQ(treeCtrl.GetNextSiblingItem((HTREEITEM)report->GetTreeItem()),
              (HTREEITEM)plan->GetTreeItem()) << "moved to its sorted place";
    EXPECT_EQ(treeCtrl.GetSelectedItem(), (HTREEITEM)report->GetTreeItem());
    EXPECT_EQ(editor->GetPage(), report);
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(doc->IsModified());
    ASSERT_TRUE(editor->HasUnsavedEdits()) << "the text typed is still there";
    EXPECT_EQ(editor->GetRichEditCtrl().GetTextLength(), 10);
    // Sorting the pages again keeps it too.
    app->GetMainFrame()->SendMessage(WM_COMMAND, CGroupTreeView::ID_RESORT_CONTENTS);
    Pump();
    EXPECT_EQ(editor->GetPage(), report);
    EXPECT_EQ(treeCtrl.GetSelectedItem(), (HTREEITEM)report->GetTreeItem());
    EXPECT_EQ(editor->GetRichEditCtrl().GetTextLength(), 10);
    answers = {IDYES};
    noteFrame->SendMessage(WM_COMMAND, CNoteFrame::ID_DISCARD);
    EXPECT_FALSE(editor->HasUnsavedEdits());
    EXPECT_TRUE(doc->IsModified()) << "the rename is kept for the save";
    answers = {IDNO};
    EXPECT_TRUE(ExitProgram(*app));
}

// Text typed into a page that stored no text starts in the editor's default format: face string
// 903, 10 points, no effects, the automatic colour; there is no font of that name on this
// system, and the text is drawn in its fixed-pitch face. A stored page keeps the formats it was
// stored with, its paragraphs their settings, and text typed into it continues them.
TEST_F(NotesProgramTest, NewTextStartsInTheDefaultFormatAndAStoredPageKeepsItsOwn) {
    RichTextDoc stored;
    RichCharFormat big;
    big.face = "Arial";
    big.charset = 0;
    big.sizeTwips = 280;
    big.bold = true;
    RichCharFormat small;
    small.face = "楷体_GB2312";
    small.sizeTwips = 180;
    small.italic = true;
    small.autoColor = false;
    small.color = RGB(200, 0, 0);
    stored.paragraphs.resize(2);
    stored.paragraphs[0].runs = {{"Big", big}};
    stored.paragraphs[0].align = RichAlignCenter;
    stored.paragraphs[1].runs = {{"小字", small}};
    stored.paragraphs[1].leftIndentTwips = 720;
    Open o = OpenPage(RtfWrite(stored));
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& edit = o.editor->GetRichEditCtrl();
    EXPECT_FALSE(o.editor->HasUnsavedEdits());

    struct Expected {
        const char* face;
        long twips;
        DWORD effects; // among bold, italic, underline, strikeout, protected, automatic colour
        COLORREF color;
    };
    auto expectFormat = [&](long from, long to, const Expected& e, const char* what) {
        edit.SetSel(from, to);
        const CHARFORMAT2 cf = o.editor->GetCharFormatSelection();
        const DWORD asked = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE |
                            CFM_STRIKEOUT | CFM_COLOR | CFM_OFFSET;
        EXPECT_EQ(cf.dwMask & asked, asked) << what << ": one format over the range";
        EXPECT_STREQ(cf.szFaceName, e.face) << what;
        EXPECT_EQ(cf.yHeight, e.twips) << what;
        EXPECT_EQ(cf.yOffset, 0) << what;
        const DWORD effects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT |
                              CFE_PROTECTED | CFE_AUTOCOLOR;
        EXPECT_EQ(cf.dwEffects & effects, e.effects) << what;
        if (!(e.effects & CFE_AUTOCOLOR)) {
            EXPECT_EQ(cf.crTextColor & 0xFFFFFF, e.color) << what;
        }
    };
    const Expected bigShown{"Arial", 280, CFE_BOLD | CFE_AUTOCOLOR, 0};
    const Expected smallShown{"楷体_GB2312", 180, CFE_ITALIC, RGB(200, 0, 0)};
    const Expected typedNew{"Fixedsys", 200, CFE_AUTOCOLOR, 0};

    // The stored page: its runs and paragraphs as stored; typing after "Big" continues it.
    auto paragraphAt = [&](long n) {
        edit.SetSel(n, n);
        return o.editor->GetParaFormatSelection();
    };
    // Positions in bytes, as the control counts: "Big", the paragraph's end, "小字".
    expectFormat(0, 3, bigShown, "stored Big");
    expectFormat(4, 8, smallShown, "stored 小字");
    EXPECT_EQ(paragraphAt(0).wAlignment, PFA_CENTER);
    EXPECT_EQ(paragraphAt(4).dxStartIndent, 720);
    edit.SetSel(3, 3);
    Type(o.editor, "ger");
    expectFormat(0, 6, bigShown, "typed after Big");
    // Left without its edits.
    answers = {IDNO};
    ASSERT_TRUE(SelectRecord(o.tree, Page(o.doc, "计划")));
    ASSERT_EQ(o.editor->GetPage(), Page(o.doc, "计划"));

    // The empty page: what is typed there, with real keys and Chinese from the input method,
    // takes the default format.
    Type(o.editor, "abc ");
    for (QChar ch : QString::fromUtf8("中文")) {
        QInputMethodEvent commit;
        commit.setCommitString(QString(ch));
        QApplication::sendEvent(QApplication::focusWidget(), &commit);
    }
    Pump();
    expectFormat(0, 8, typedNew, "typed into the empty page");
    EXPECT_EQ(paragraphAt(8).wAlignment, PFA_LEFT);
    EXPECT_EQ(paragraphAt(8).dxStartIndent, 0);
    // No font of that name here: the face drawn is the system's fixed-pitch one, whose letters
    // are all alike wide.
    auto* text = qobject_cast<QTextEdit*>(edit.GetWidget());
    ASSERT_NE(text, nullptr);
    QTextCursor at(text->document());
    at.setPosition(1);
    const QFontMetricsF drawn(at.charFormat().font());
    EXPECT_EQ(drawn.horizontalAdvance('i'), drawn.horizontalAdvance('W'))
        << QFontInfo(at.charFormat().font()).family().toStdString();

    // Confirmed, the page stores the text in that format.
    o.app->GetMainFrame()->SendMessage(WM_COMMAND, CNoteFrame::ID_CONFIRM);
    Pump();
    RichTextDoc plan = RtfRead(Page(o.doc, "计划")->GetBodyText());
    ASSERT_EQ(plan.paragraphs.size(), 1u);
    ASSERT_FALSE(plan.paragraphs[0].runs.empty());
    for (const RichRun& run : plan.paragraphs[0].runs) {
        EXPECT_EQ(run.format.face, "Fixedsys");
        EXPECT_EQ(run.format.sizeTwips, 200);
        EXPECT_FALSE(run.format.bold || run.format.italic || run.format.underline ||
                     run.format.strike);
        EXPECT_TRUE(run.format.autoColor);
    }
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// What the note frame hears through its window: the editing notices and their answers.
std::vector<std::pair<WPARAM, LRESULT>> g_frameNotices;

LRESULT RecordFrameNotice(HWND h, UINT m, WPARAM w, LPARAM l) {
    const LRESULT answer = AfxCallPreviousWndProc(&RecordFrameNotice, h, m, w, l);
    if (m == WM_VIEW_BUSY)
        g_frameNotices.push_back({w, answer});
    return answer;
}

// The editor tells its frame once that an edit began (WM_VIEW_BUSY 100), at the first change of
// the page, and again only once that edit was confirmed or discarded. The frame takes the notice
// and keeps it to itself: the tree is not greyed nor the program put into an editing mode, and leaving the
// page still asks about the edits. An edit that only formats (no change notice) is heard of at
// the next showing of the bold state, as the page's menu shows it.
TEST_F(NotesProgramTest, TheFrameHearsOnceThatAnEditBeganAndTheTreeStaysUsable) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    auto* noteFrame = dynamic_cast<CNoteFrame*>(o.editor->GetParentFrame());
    ASSERT_NE(noteFrame, nullptr);
    g_frameNotices.clear();
    ASSERT_TRUE(AfxHookWndProc(noteFrame->m_hWnd, &RecordFrameNotice));
    using Notices = std::vector<std::pair<WPARAM, LRESULT>>;
    CMainFrame* main = o.app->GetMainFrame();
    // A check that stops the test part-way still ends the program before the program goes.
    struct EndsTheProgram {
        std::function<void()> end;
        ~EndsTheProgram() { end(); }
    } ends{[this, &o, h = main->GetSafeHwnd()] { EndIfStillRunning(*o.app, h); }};
    auto openPageMenu = [&] {
        int menus = 0;
        PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU, CWnd*, POINT, UINT) -> UINT {
            ++menus;
            return 0u;
        });
        o.editor->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        Pump();
        AfxSetPopupMenuHook(old);
        EXPECT_EQ(menus, 1);
    };

    // Showing the page and its menu is no edit.
    openPageMenu();
    EXPECT_EQ(g_frameNotices, Notices{});
    // Something else marks the notebook after the page was shown: the edit begins on a
    // modified notebook, which stays so.
    o.doc->SetModifiedFlag(TRUE);
    o.editor->GetRichEditCtrl().SetSel(3, 3);
    Type(o.editor, "a");
    EXPECT_EQ(g_frameNotices, (Notices{{100, 1}}));
    Type(o.editor, "bc");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    openPageMenu();
    EXPECT_EQ(g_frameNotices, (Notices{{100, 1}})) << "once an edit";
    // The tree and the other folders stay as they were.
    EXPECT_TRUE(o.tree->IsWindowEnabled());
    EXPECT_TRUE(o.tree->GetParent()->IsWindowEnabled());
    EXPECT_FALSE(main->IsBusy());

    // Discarded: the notebook stays marked.
    answers = {IDYES};
    main->SendMessage(WM_COMMAND, CNoteFrame::ID_DISCARD);
    Pump();
    EXPECT_FALSE(o.editor->HasUnsavedEdits());
    EXPECT_TRUE(o.doc->IsModified());
    ASSERT_TRUE(o.tree->SaveFile(o.tree->GetFileAt(0), FALSE));
    ASSERT_FALSE(o.doc->IsModified());

    // The next edit is heard of again; leaving the page asks about it.
    g_frameNotices.clear();
    Type(o.editor, "x");
    ASSERT_EQ(g_frameNotices.size(), 1u);
    EXPECT_EQ(g_frameNotices[0], (std::pair<WPARAM, LRESULT>{100, 1}));
    shown.clear();
    answers = {IDCANCEL};
    EXPECT_FALSE(SelectRecord(o.tree, Page(o.doc, "计划")));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("还没有确认"), -1);
    answers = {IDYES};
    ASSERT_TRUE(SelectRecord(o.tree, Page(o.doc, "计划")));
    ASSERT_TRUE(SelectRecord(o.tree, o.page));

    // A size from the format bar changes no text: the notice comes with the page's menu.
    g_frameNotices.clear();
    o.editor->GetRichEditCtrl().SetSel(0, 2);
    noteFrame->GetFormatBar().m_sizeBox.SetWindowText("12");
    EXPECT_TRUE(noteFrame->GetFormatBar().ApplySize());
    Pump();
    ASSERT_TRUE(o.editor->HasUnsavedEdits());
    EXPECT_EQ(g_frameNotices, Notices{});
    openPageMenu();
    EXPECT_EQ(g_frameNotices, (Notices{{100, 1}}));
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

TEST_F(NotesProgramTest, APageWithObjectsOpensReadOnlyAndIsNeverRewritten) {
    const CString body = "{\\rtf1 text {\\pict\\pngblip 89504e47}}";
    CString path = WriteNotebook("book.ntp", body);
    auto app = StartProgram({path});
    ASSERT_NE(app, nullptr);
    CNoteTreeView* tree = module.GetTree();
    auto* doc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(0)->pDoc);
    CNoteContent* report = Page(doc, "周报");
    tree->GetTreeCtrl().Expand(tree->GetFileAt(0)->hItem, TVE_EXPAND);
    tree->GetTreeCtrl().Expand((HTREEITEM)report->GetParent()->GetTreeItem(), TVE_EXPAND);
    shown.clear();
    ASSERT_TRUE(SelectRecord(tree, report));
    CWordPadView* editor = tree->GetEditor();
    EXPECT_TRUE(editor->IsKeptReadOnly());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("只读"), -1);
    Type(editor, "typed");
    EXPECT_FALSE(editor->HasUnsavedEdits());
    EXPECT_FALSE(editor->StoreEdits());
    EXPECT_EQ(report->GetBodyText(), body);
    EXPECT_TRUE(ExitProgram(*app));
}

TEST_F(NotesProgramTest, ADamagedNotebookAddsNoRoot) {
    CString path = PathOf("bad.ntp");
    std::ofstream((LPCTSTR)path, std::ios::binary) << std::string("\x3c\x00\x01\x00garbage-garbage", 19);
    auto app = StartProgram();
    ASSERT_NE(app, nullptr);
    CDocument::SetMessageHook([](LPCTSTR, UINT) { return 1; });
    CNoteTreeView* tree = module.GetTree();
    ASSERT_NE(tree, nullptr);
    shown.clear();
    EXPECT_EQ(app->GetMainFrame()->OpenFileByExtension(path), nullptr);
    EXPECT_EQ(tree->GetFileCount(), 0);
    CDocument::SetMessageHook(nullptr);
    EXPECT_TRUE(ExitProgram(*app));
}

// A click on an empty part of the format bar leaves the keyboard in the page: the next letter is
// written into it and Ctrl+E confirms.
TEST_F(NotesProgramTest, AClickOnAnEmptyPartOfTheFormatBarLeavesTheKeysInThePage) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    o.app->GetMainFrame()->SetForegroundWindow();
    auto* noteFrame = dynamic_cast<CNoteFrame*>(o.editor->GetParentFrame());
    ASSERT_NE(noteFrame, nullptr);
    o.editor->GetRichEditCtrl().SetSel(3, 3); // after the three characters
    Type(o.editor, "a");
    QWidget* editor = QApplication::focusWidget();
    QWidget* bar = noteFrame->GetFormatBar().GetWidget();
    const QPoint empty = test_gui::EmptyPointOf(bar);
    ASSERT_GE(empty.x(), 0);
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, empty);
    Pump();
    EXPECT_EQ(QApplication::focusWidget(), editor);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::ControlModifier);
    Pump();
    EXPECT_FALSE(o.editor->HasUnsavedEdits()) << "Ctrl+E confirmed";
    EXPECT_EQ(RtfRead(o.page->GetBodyText()).Text(), "旧内容ab");
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// The export writes the whole page or the selection only, as plain text or as RTF.
TEST_F(NotesProgramTest, ExportWritesTheChosenRangeInTheChosenFormat) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    struct Case {
        const char* file;
        int format; // 0 RTF, 1 text
        int range;  // 0 the selection, 1 all
        CString text;
    };
    const Case cases[] = {
        {"all.txt", 1, 1, "旧内容"},
        {"part.txt", 1, 0, "内容"},
        {"all.rtf", 0, 1, "旧内容"},
        {"part.rtf", 0, 0, "内容"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        o.editor->GetRichEditCtrl().SetSel(1, 3);
        const CString path = PathOf(c.file);
        AnswerFileDialog(path, c.format, c.range);
        answers = {IDOK};
        shown.clear();
        o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "恭喜您，导出成功！\n导出的文件：" + DisplayPathFromProgramPath(path));
        std::ifstream in((LPCTSTR)path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (c.format == 1) {
            EXPECT_EQ(CString(bytes.c_str()), c.text);
            continue;
        }
        EXPECT_EQ(bytes.rfind("{\\rtf", 0), 0u) << bytes;
        // Read back as RTF, the file holds the chosen text.
        o.editor->SetStreamText(SF_RTF, CString(bytes.c_str()));
        EXPECT_EQ(o.editor->GetStreamText(SF_TEXT), c.text);
        o.editor->SetStreamText(SF_TEXT, "旧内容");
    }
    ForgetScript();
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

TEST_F(NotesProgramTest, ExportAsksBeforeReplacingAndAFailedWriteLeavesNothing) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    const CString path = PathOf("out.txt");
    std::ofstream((LPCTSTR)path) << "keep";

    // No at the replace question: the dialog stays and the file keeps its text.
    answers = {IDNO};
    AnswerFileDialog(path, 1);
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
    ASSERT_GE(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("已经存在"), -1);
    for (const auto& m : shown)
        EXPECT_EQ(m.text.Find("导出成功"), -1);
    std::ifstream in((LPCTSTR)path);
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "keep");

    // Yes: replaced with the page's text and the success message.
    answers = {IDYES, IDOK};
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "恭喜您，导出成功！\n导出的文件：" + DisplayPathFromProgramPath(path));
    std::ifstream in2((LPCTSTR)path);
    std::string text((std::istreambuf_iterator<char>(in2)), {});
    EXPECT_EQ(CString(text.c_str()), "旧内容");

    // An empty name is refused with its message.
    answers = {IDOK};
    AnswerFileDialog("", 0);
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "您没有输入文件名！请重新输入。");

    // The disk fills up during the write: the failure is told and no partial file stays.
    o.editor->SetStreamText(SF_TEXT, CString('x', 300000));
    const CString big = PathOf("big.rtf");
    AnswerFileDialog(big, 0);
    shown.clear();
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("导出失败"), -1);
    CFileStatus st;
    EXPECT_FALSE(CFile::GetStatus(big, st));
    ForgetScript();
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// 导出文件 offers a whole path: the user's home (then the folder of the last export), the page's
// title made fit for a file name, and the format's extension, which follows the format while the
// name is the one offered. A name typed without a folder is written in that folder, never where
// the program was started; a file there is replaced only after the question.
TEST_F(NotesProgramTest, ExportOffersAWholePathAndWritesWhereTheBoxSays) {
    const std::string home = folders.dir.str() + GbkToUtf8("/用户");
    QDir().mkpath(QString::fromStdString(home));
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(home));
    // The folder as the box shows it: the system's form of the path, in the program's text.
    const CString homeGbk = DisplayPathFromProgramPath(ProgramPathFromOsPath(home));
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    o.page->SetName("周报/第1周:草稿?");
    const QString cwdBefore = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString(folders.dir.str()));

    // Clicks a radio of the dialog and answers what the name box shows then.
    auto click = [](CDialog& d, int nID) {
        QTest::mouseClick(d.GetDlgItem(nID)->GetWidget(), Qt::LeftButton);
        CString name;
        d.GetDlgItemText(CDlgExportRtftxt::IDC_FILE, name);
        return name;
    };
    auto pressOk = [](CDialog& d) {
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
        HWND h = d.m_hWnd;
        QTimer::singleShot(0, [h] {
            if (auto* open = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h)))
                open->EndDialog(IDCANCEL);
        });
    };
    std::vector<CString> names;
    onDialog = [&](CDialog& d) {
        if (dynamic_cast<CDlgExportRtftxt*>(&d) == nullptr) {
            d.EndDialog(IDCANCEL);
            return;
        }
        names.push_back(click(d, CDlgExportRtftxt::IDC_RTF));
        names.push_back(click(d, CDlgExportRtftxt::IDC_TXT));
        names.push_back(click(d, CDlgExportRtftxt::IDC_RTF));
        // A name of the user's own, without a folder, stays when the format changes.
        QWidget* box = d.GetDlgItem(CDlgExportRtftxt::IDC_FILE)->GetWidget();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        TypeText(box, QString::fromUtf8(u8"本周笔记.txt"));
        names.push_back(click(d, CDlgExportRtftxt::IDC_TXT));
        names.push_back(click(d, CDlgExportRtftxt::IDC_RTF));
        pressOk(d);
    };
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
    const std::vector<CString> expected = {
        homeGbk + "/周报第1周草稿.rtf", homeGbk + "/周报第1周草稿.txt",
        homeGbk + "/周报第1周草稿.rtf", "本周笔记.txt", "本周笔记.txt"};
    EXPECT_EQ(names, expected);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text,
              "恭喜您，导出成功！\n导出的文件：" + DisplayPathFromProgramPath(homeGbk + "/本周笔记.txt"));
    {
        std::ifstream in(home + "/" + GbkToUtf8("本周笔记.txt"), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.rfind("{\\rtf", 0), 0u) << "written in the folder shown, as RTF";
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QString::fromUtf8(u8"本周笔记.txt"))));

    // Into another folder by a whole path: the next export offers that folder.
    const std::string other = folders.dir.str() + GbkToUtf8("/导出");
    QDir().mkpath(QString::fromStdString(other));
    const CString otherGbk = DisplayPathFromProgramPath(ProgramPathFromOsPath(other));
    names.clear();
    onDialog = [&](CDialog& d) {
        CString offered;
        d.GetDlgItemText(CDlgExportRtftxt::IDC_FILE, offered);
        names.push_back(offered);
        d.SetDlgItemText(CDlgExportRtftxt::IDC_FILE, otherGbk + "/一.txt");
        click(d, CDlgExportRtftxt::IDC_TXT);
        pressOk(d);
    };
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], homeGbk + "/周报第1周草稿.rtf");
    EXPECT_TRUE(QFile::exists(QString::fromStdString(other + "/" + GbkToUtf8("一.txt"))));

    // The file offered exists: No keeps it, Yes replaces it.
    const std::string existing = other + "/" + GbkToUtf8("周报第1周草稿.txt");
    std::ofstream(existing) << "keep";
    for (int answer : {IDNO, IDYES}) {
        names.clear();
        onDialog = [&](CDialog& d) {
            CString offered;
            d.GetDlgItemText(CDlgExportRtftxt::IDC_FILE, offered);
            names.push_back(offered);
            pressOk(d);
        };
        answers = {answer, IDOK};
        shown.clear();
        o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_EXPORT);
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], otherGbk + "/周报第1周草稿.txt");
        ASSERT_GE(shown.size(), 1u);
        EXPECT_EQ(shown[0].text,
                  "文件 " + DisplayPathFromProgramPath(otherGbk + "/周报第1周草稿.txt") +
                      " 已经存在。要替换它吗？");
        std::ifstream in(existing);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        if (answer == IDNO) {
            EXPECT_EQ(shown.size(), 1u);
            EXPECT_EQ(text, "keep");
        } else {
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].text, "恭喜您，导出成功！\n导出的文件：" +
                                         DisplayPathFromProgramPath(otherGbk + "/周报第1周草稿.txt"));
            EXPECT_EQ(CString(text.c_str()), "旧内容");
        }
    }
    // The import takes a bare name in the same folder.
    std::ofstream(other + "/" + GbkToUtf8("二.txt"), std::ios::binary) << "外来的文字";
    AnswerFileDialog("二.txt", 1, 1);
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(o.editor->GetStreamText(SF_TEXT), "外来的文字");
    QDir::setCurrent(cwdBefore);
    qputenv("HOME", oldHome);
    ForgetScript();
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// Importing as RTF: a file without the RTF header (random bytes) is refused with its message
// and the page stays as it was; a table's cells come in apart, a line per row.
TEST_F(NotesProgramTest, ImportRefusesAFileThatIsNotRtfAndKeepsATablesCellsApart) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    const CString before = o.editor->GetStreamText(SF_TEXT);
    ASSERT_EQ(before, "旧内容");
    const BOOL modifiedBefore = o.editor->GetRichEditCtrl().GetModify();

    std::mt19937 random(7);
    std::string noise(4096, '\0');
    for (char& c : noise)
        c = (char)(random() & 0xff);
    noise[0] = '{'; // braces and words alone do not make RTF
    const CString noisePath = PathOf("random.rtf");
    std::ofstream((LPCTSTR)noisePath, std::ios::binary) << noise;
    answers = {IDOK};
    AnswerFileDialog(noisePath, 0);
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("不是 RTF 格式"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_EQ(o.editor->GetStreamText(SF_TEXT), before);
    EXPECT_EQ(o.editor->GetRichEditCtrl().GetModify(), modifiedBefore);

    // A table as a word processor writes it.
    const CString tablePath = PathOf("table.rtf");
    std::ofstream((LPCTSTR)tablePath, std::ios::binary)
        << "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}}\n"
           "\\trowd\\trql\\cellx2000\\cellx4000\n"
           "\\pard\\plain\\intbl{\\b 姓名}\\cell\\pard\\plain\\intbl 城市\\cell\\row\n"
           "\\trowd\\trql\\cellx2000\\cellx4000\n"
           "\\pard\\plain\\intbl 张三\\cell\\pard\\plain\\intbl 北京\\cell\\row\n"
           "\\pard\\plain 表格之后的一行。\\par}";
    AnswerFileDialog(tablePath, 0);
    shown.clear();
    o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(o.editor->GetStreamText(SF_TEXT), "姓名\t城市\r\n张三\t北京\r\n表格之后的一行。");
    ForgetScript();
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A character GBK lacks never turns into "?" in the page unseen: pasted as text or as another
// program's RTF, or typed, it is taken out of the page at once and named to the user, so the
// page confirmed holds what was shown; an imported file says how many it could not keep.
TEST_F(NotesProgramTest, CharactersGbkLacksAreTakenOutOfThePageAndAnImportCountsThem) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& ctrl = o.editor->GetRichEditCtrl();
    auto* qt = qobject_cast<QTextEdit*>(ctrl.GetWidget());
    ASSERT_NE(qt, nullptr);
    struct Row {
        const char* name;
        const char* format; // of the clipboard; null: a key typed
        QByteArray data;
        const char* kept;     // the page's text after it
        const char16_t* told; // the characters named
    } rows[] = {
        {"plain text", "text/plain", QStringLiteral(u"罕见字：朱镕基 陶喆 㐀字").toUtf8(),
         "旧内容罕见字：朱镕基 陶喆 字", u"㐀"},
        {"RTF of another program", "text/rtf",
         QByteArray("{\\rtf1\\ansi\\uc1 A\\u13312?B\\u-10179?\\u-8704?C}"),
         "旧内容罕见字：朱镕基 陶喆 字ABC", u"㐀 😀"},
        {"a key", nullptr, QStringLiteral(u"😀").toUtf8(), "旧内容罕见字：朱镕基 陶喆 字ABC",
         u"😀"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        answers.clear();
        shown.clear();
        ctrl.SetFocus();
        ctrl.SetSel(-1, -1);
        QTextCursor end = qt->textCursor();
        end.movePosition(QTextCursor::End);
        qt->setTextCursor(end);
        if (r.format != nullptr) {
            auto* data = new QMimeData;
            data->setData(r.format, r.data);
            QGuiApplication::clipboard()->setMimeData(data);
            QTest::keyClick(qt, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::sendKeyEvent(QTest::Click, qt, Qt::Key_unknown, QString::fromUtf8(r.data),
                                Qt::NoModifier);
        }
        EXPECT_EQ(o.editor->GetStreamText(SF_TEXT), r.kept);
        EXPECT_EQ(qt->toPlainText(), QString::fromUtf8(GbkToUtf8(r.kept)))
            << "the page shows what it keeps";
        ASSERT_TRUE(WaitFor([&] { return !shown.empty(); })) << "the user is told";
        const QString told = QString::fromStdU16String(shown[0].shown);
        // Each named, in the order they came (with its code where no font here draws it).
        qsizetype at = 0;
        for (const QString& name : QString::fromUtf16(r.told).split(u' ')) {
            at = told.indexOf(name, at);
            EXPECT_GE(at, 0) << name.toStdString() << " in " << told.toStdString();
        }
        EXPECT_FALSE(told.contains(QStringLiteral(u"镕")));
    }
    o.app->GetMainFrame()->SendMessage(WM_COMMAND, CNoteFrame::ID_CONFIRM);
    Pump();
    EXPECT_EQ(RtfRead(o.page->GetBodyText()).Text(), "旧内容罕见字：朱镕基 陶喆 字ABC");

    // A file of another program with characters GBK lacks, one of them beyond the basic plane:
    // its other text comes in, and the notice counts them, down to a single one.
    struct Import {
        const char* rtf;
        const char* told;
    } imports[] = {
        {"{\\rtf1\\ansi\\ansicpg936\\uc1 字\\u13312?字\\u-10179?\\u-8704?。\\par}",
         "2 个 GBK 编码中没有的字符"},
        {"{\\rtf1\\ansi\\ansicpg936\\uc1 字\\u13312?字。\\par}", "1 个 GBK 编码中没有的字符"},
    };
    for (const Import& i : imports) {
        SCOPED_TRACE(i.told);
        const CString path = PathOf("rare.rtf");
        std::ofstream((LPCTSTR)path, std::ios::binary) << i.rtf;
        AnswerFileDialog(path, 0);
        answers = {IDOK};
        shown.clear();
        o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
        ASSERT_EQ(shown.size(), 1u) << "said once";
        EXPECT_NE(shown[0].text.Find(i.told), -1) << GbkToUtf8(shown[0].text.GetString());
        EXPECT_EQ(o.editor->GetStreamText(SF_TEXT), "字字。");
    }
    ForgetScript();
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A long page, or a long file imported, is read with the progress window. Stopped, whether early
// or past its half, the page is shown empty and read-only and is never stored back,
// so a save keeps what it holds; an import stopped leaves the page as it was, with its unsaved
// edit. Left alone, both read whole.
TEST_F(NotesProgramTest, ALongReadCanBeStoppedAndNothingIsLost) {
    constexpr int kLines = 60000;
    std::string body = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int i = 0; i < kLines; ++i)
        body += (i == 100 ? "{\\b 粗体行}" : "第" + std::to_string(i) + "行") + "\\par\n";
    body += "}";
    const CString file = PathOf("long.rtf");
    std::ofstream((LPCTSTR)file, std::ios::binary) << body;
    Open o = OpenPage(CString(body.c_str()), false);
    ASSERT_NE(o.page, nullptr);
    const CString path = PathOf("book.ntp");
    CNoteTreeView* tree = o.tree;
    CWordPadDoc* doc = o.doc;
    CNoteContent* report = o.page;
    CNoteContent* plan = Page(doc, "计划");

    // Stops the next read from the progress window, by Escape or by its 取消; with laidOut, once
    // the bar is past its half, where most of the text is in. A key typed into typeInto
    // first, while the window is up, is not for the page: it goes nowhere.
    CString caption;
    bool stopped = false;
    int stoppedAt = -1;
    auto stopNextRead = [&](bool escape, bool laidOut = false, QWidget* typeInto = nullptr) {
        stopped = false;
        auto* poll = new QTimer;
        poll->setInterval(5);
        QObject::connect(poll, &QTimer::timeout, [&, poll, escape, laidOut, typeInto] {
            CDlgSendSmsProgress* dlg = ReadingProgress();
            if (dlg == nullptr || (laidOut && dlg->GetRecipientBar().GetPos() <= 50))
                return;
            stoppedAt = dlg->GetRecipientBar().GetPos();
            if (typeInto != nullptr)
                QTest::keyClick(typeInto, Qt::Key_X);
            poll->stop();
            poll->deleteLater();
            dlg->GetWindowText(caption);
            if (escape)
                QTest::keyClick(dlg->GetWidget(), Qt::Key_Escape);
            else
                QTest::mouseClick(dlg->GetDlgItem(IDCANCEL)->GetWidget(), Qt::LeftButton);
            stopped = true;
        });
        poll->start();
    };

    // The page's reading stopped.
    stopNextRead(true);
    shown.clear();
    ASSERT_TRUE(SelectRecord(tree, report));
    CWordPadView* editor = tree->GetEditor();
    ASSERT_TRUE(stopped);
    EXPECT_STREQ("读取页面", caption);
    EXPECT_EQ(nullptr, ReadingProgress());
    EXPECT_EQ(editor->GetPage(), report);
    EXPECT_TRUE(editor->IsUnread());
    EXPECT_TRUE(editor->IsKeptReadOnly());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("没有读完"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_EQ(editor->GetRichEditCtrl().GetTextLength(), 0);
    Type(editor, "typed");
    EXPECT_EQ(editor->GetRichEditCtrl().GetTextLength(), 0);
    EXPECT_FALSE(editor->HasUnsavedEdits());
    EXPECT_FALSE(editor->StoreEdits());
    // A save writes the page as it is stored.
    doc->SetModifiedFlag(TRUE);
    ASSERT_TRUE(tree->SaveFile(tree->GetFileAt(0), FALSE));
    {
        CWordPadDoc reread;
        ASSERT_TRUE(reread.OnOpenDocument(path));
        EXPECT_EQ(Page(&reread, "周报")->GetBodyText(), CString(body.c_str()));
    }

    // Stopped past its half, the same.
    ASSERT_TRUE(SelectRecord(tree, plan));
    stopNextRead(false, true);
    shown.clear();
    ASSERT_TRUE(SelectRecord(tree, report));
    ASSERT_TRUE(stopped);
    EXPECT_GT(stoppedAt, 50);
    EXPECT_EQ(nullptr, ReadingProgress());
    EXPECT_TRUE(editor->IsUnread());
    EXPECT_TRUE(editor->IsKeptReadOnly());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("没有读完"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_EQ(editor->GetRichEditCtrl().GetTextLength(), 0);
    EXPECT_FALSE(editor->StoreEdits());

    // Chosen again and left alone, the page reads whole and can be edited.
    ASSERT_TRUE(SelectRecord(tree, plan));
    ASSERT_TRUE(SelectRecord(tree, report));
    EXPECT_FALSE(editor->IsUnread());
    EXPECT_FALSE(editor->IsKeptReadOnly());
    EXPECT_EQ(editor->GetRichEditCtrl().GetLineCount(), kLines);
    EXPECT_EQ(nullptr, ReadingProgress());

    // An import stopped leaves the page with its unsaved edit; left alone it reads the file.
    ASSERT_TRUE(SelectRecord(tree, plan));
    Type(editor, "abc");
    ASSERT_TRUE(editor->HasUnsavedEdits());
    stopNextRead(false);
    shown.clear();
    AnswerFileDialog(file, 0);
    editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
    EXPECT_TRUE(stopped);
    EXPECT_STREQ("导入文件", caption);
    EXPECT_TRUE(shown.empty()) << "a stop the user asked for is not reported";
    EXPECT_EQ(editor->GetStreamText(SF_TEXT), "abc");
    EXPECT_TRUE(editor->HasUnsavedEdits());
    EXPECT_FALSE(editor->IsUnread());
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape past half" : "取消 past half");
        stopNextRead(escape, true, editor->GetWidget());
        AnswerFileDialog(file, 0);
        editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
        ASSERT_TRUE(stopped);
        EXPECT_GT(stoppedAt, 50);
        EXPECT_TRUE(shown.empty());
        EXPECT_EQ(editor->GetStreamText(SF_TEXT), "abc");
        EXPECT_TRUE(editor->HasUnsavedEdits());
        long from = -1, to = -1;
        editor->GetRichEditCtrl().GetSel(from, to);
        EXPECT_EQ(from, 3) << "the caret stays where the edit left it";
        EXPECT_EQ(to, 3);
    }
    AnswerFileDialog(file, 0);
    editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
    EXPECT_EQ(editor->GetRichEditCtrl().GetLineCount(), kLines);
    EXPECT_EQ(editor->GetStreamText(SF_TEXT).Left(5), "第0行");
    ForgetScript();
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A link typed into the middle of a long page is found as it is typed and opens when clicked.
TEST_F(NotesProgramTest, ALinkTypedIntoTheMiddleOfALongPageOpensWhenClicked) {
    constexpr int kLines = 40000;
    std::string body = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int i = 0; i < kLines; ++i)
        body += "第" + std::to_string(i) + "行\\par\n";
    body += "}";
    std::vector<std::string> opened;
    ShellOpenHook oldHook = AfxSetShellOpenHook([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    Open o = OpenPage(CString(body.c_str()));
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& ctrl = o.editor->GetRichEditCtrl();
    auto* qt = qobject_cast<QTextEdit*>(ctrl.GetWidget());
    ASSERT_NE(qt, nullptr);
    const long line = (long)qt->document()->toPlainText().indexOf(AfxToQt(CString("第20000行")));
    ASSERT_GT(line, 0);
    ctrl.SetSel(line + 3, line + 3);
    Type(o.editor, " http://example.com/middle ");
    const long link = line + 4;
    ClickCharacter(ctrl, link + 5);
    EXPECT_EQ(opened, std::vector<std::string>{"http://example.com/middle"});
    // Where no program opens such links, the click tells the user so.
    AfxSetShellOpenHook([](const std::string&) { return false; });
    shown.clear();
    answers = {IDOK};
    ClickCharacter(ctrl, link + 5);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("没有可以打开此类链接的程序"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_NE(shown[0].text.Find("http://example.com/middle"), -1) << (LPCTSTR)shown[0].text;
    AfxSetShellOpenHook(oldHook);
    ForgetScript();
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// Edits at the end of the line before a link, and across that line's end, leave the link marked
// whole and opening from its first character to its last.
TEST_F(NotesProgramTest, ALinkAfterALineEndStaysWholeThroughEditsAtThatLineEnd) {
    Open o = OpenPage("{\\rtf1 one two \\par www.example.org/next\\par three}");
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& ctrl = o.editor->GetRichEditCtrl();
    auto* qt = qobject_cast<QTextEdit*>(ctrl.GetWidget());
    ASSERT_NE(qt, nullptr);
    std::vector<std::string> opened;
    ShellOpenHook oldHook = AfxSetShellOpenHook([&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    const std::string url = "www.example.org/next";
    const long length = (long)url.size();
    struct Case {
        const char* label;
        long from, to;    // the selection the keys go to
        const char* keys; // typed there (empty: the key below)
        Qt::Key key;
        long link; // where the link then starts
    } cases[] = {
        {"a character typed at the end of the line before", 8, 8, "x", Qt::Key_unknown, 10},
        {"a new line made there", 8, 8, "", Qt::Key_Return, 10},
        {"the line end deleted", 8, 8, "", Qt::Key_Delete, 8},
        {"the line end taken back from the link's start", 9, 9, "", Qt::Key_Backspace, 8},
        {"a selection across the line end deleted", 4, 9, "", Qt::Key_Delete, 4},
        {"a selection across the line end typed over", 4, 9, ",", Qt::Key_unknown, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ctrl.SetWindowText("one two \r\nwww.example.org/next\r\nthree");
        Pump();
        o.editor->SetFocus();
        ctrl.SetSel(c.from, c.to);
        if (*c.keys)
            Type(o.editor, c.keys);
        else {
            QTest::keyClick(QApplication::focusWidget(), c.key);
            Pump();
        }
        CString text;
        ctrl.GetTextRange(c.link, c.link + length, text);
        ASSERT_EQ(text, CString(url.c_str()));
        std::vector<std::pair<int, int>> marked;
        for (const QTextEdit::ExtraSelection& mark : qt->extraSelections())
            marked.push_back({mark.cursor.selectionStart(), mark.cursor.selectionEnd()});
        EXPECT_EQ(marked,
                  (std::vector<std::pair<int, int>>{{(int)c.link, (int)(c.link + length)}}));
        for (long at : {c.link, c.link + length - 1}) {
            opened.clear();
            ClickCharacter(ctrl, at);
            EXPECT_EQ(opened, std::vector<std::string>{"http://" + url})
                << "a click on character " << at;
        }
    }
    AfxSetShellOpenHook(oldHook);
    ForgetScript();
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A page of many megabytes takes long to parse before its paragraphs can be counted: its
// progress window is up, with the wait cursor, before that, and a stop asked for then is heard
// though the page has too few paragraphs to show the window by their count.
TEST_F(NotesProgramTest, AVeryLongPageShowsItsProgressBeforeItIsParsed) {
    constexpr int kLines = 20000;
    std::string body = "{\\rtf1\\ansi\\ansicpg936 ";
    for (int i = 0; i < kLines; ++i)
        body += "第" + std::to_string(i) + "行 " + std::string(120, 'w') + "\\par\n";
    body += "}";
    ASSERT_GT(body.size(), 2u * 1024 * 1024);
    Open o = OpenPage(CString(body.c_str()), false);
    ASSERT_NE(o.page, nullptr);
    CNoteContent* plan = Page(o.doc, "计划");

    bool seen = false;
    CString caption;
    ProgressShowWatch watch;
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        CDlgSendSmsProgress* dlg = ReadingProgress();
        if (dlg == nullptr)
            return;
        poll->stop();
        poll->deleteLater();
        seen = true;
        dlg->GetWindowText(caption);
        QTest::keyClick(dlg->GetWidget(), Qt::Key_Escape);
    });
    poll->start();
    shown.clear();
    ASSERT_TRUE(SelectRecord(o.tree, o.page));
    CWordPadView* editor = o.tree->GetEditor();
    ASSERT_TRUE(seen);
    EXPECT_STREQ("读取页面", caption);
    // The window came up with the wait cursor already on: the parse that follows serves no
    // events, and a parse quick enough may be over before the poll above first runs.
    EXPECT_TRUE(watch.seen);
    EXPECT_EQ(watch.cursor, Qt::WaitCursor);
    EXPECT_TRUE(editor->IsUnread());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.Find("没有读完"), -1) << (LPCTSTR)shown[0].text;
    EXPECT_EQ(nullptr, QApplication::overrideCursor());

    // Left alone, it reads whole and nothing of the window or the cursor stays.
    ASSERT_TRUE(SelectRecord(o.tree, plan));
    ASSERT_TRUE(SelectRecord(o.tree, o.page));
    EXPECT_FALSE(editor->IsUnread());
    EXPECT_NE(editor->GetStreamText(SF_TEXT).Find("第19999行"), -1);
    EXPECT_EQ(nullptr, ReadingProgress());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    ForgetScript();
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// LibreOffice, when installed, as an independent reader and writer of the editor's rich text.
TEST_F(NotesProgramTest, LibreOfficeReadsTheExportAndItsRtfImports) {
    QString office = QStandardPaths::findExecutable("soffice");
    if (office.isEmpty())
        FAIL() << "LibreOffice is not installed (scripts/install-deps.sh installs it)";
    Open o = OpenPage("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                      "\\f0 第一行 \\b bold\\b0\\par 第二行}");
    ASSERT_NE(o.editor, nullptr);
    QTemporaryDir dir;
    auto convert = [&](const QString& input, const QString& filter) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        p.setProcessEnvironment(env);
        p.start(office, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless",
                         "--convert-to", filter, "--outdir", dir.path(), input});
        return p.waitForFinished(180000) && p.exitCode() == 0;
    };
    // The export, read by Writer, gives the page's text.
    const CString rtfPath = (dir.path().toStdString() + "/note.rtf").c_str();
    ASSERT_TRUE(o.editor->ExportToFile(rtfPath, SF_RTF));
    ASSERT_TRUE(convert(dir.filePath("note.rtf"), "txt:Text (encoded):UTF8"));
    QFile txt(dir.filePath("note.txt"));
    ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(txt.readAll()).remove(QChar(0xFEFF)).remove('\r').trimmed();
    EXPECT_EQ(text, QString::fromUtf8(u8"第一行 bold\n第二行")) << text.toStdString();

    // An RTF Writer made from HTML imports with its text, bold, italic and colour.
    QFile html(dir.filePath("made.html"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write(reinterpret_cast<const char*>(u8"<html><body><p>普通 <b>粗体</b> <i>斜体</i> "
               u8"<font color=\"#ff0000\">红色</font></p></body></html>"));
    html.close();
    ASSERT_TRUE(convert(dir.filePath("made.html"), "rtf:Rich Text Format"));
    const CString made = (dir.path().toStdString() + "/made.rtf").c_str();
    ASSERT_TRUE(o.editor->ImportFromFile(made, SF_RTF));
    RichTextDoc doc = RtfRead(o.editor->GetStreamText(SF_RTF));
    bool bold = false, italic = false, red = false;
    for (const RichParagraph& para : doc.paragraphs)
        for (const RichRun& run : para.runs) {
            bold |= run.text.Find("粗体") >= 0 && run.format.bold;
            italic |= run.text.Find("斜体") >= 0 && run.format.italic;
            red |= run.text.Find("红色") >= 0 && !run.format.autoColor &&
                   run.format.color == RGB(255, 0, 0);
        }
    EXPECT_NE(doc.Text().Find("普通"), -1);
    EXPECT_TRUE(bold);
    EXPECT_TRUE(italic);
    EXPECT_TRUE(red);

    // Writer's table: each row a line of its cells with tabs between, the text after the
    // table a line of its own.
    QFile table(dir.filePath("table.html"));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(reinterpret_cast<const char*>(
        u8"<html><body><table border=\"1\"><tr><td>姓名</td><td>城市</td></tr>"
        u8"<tr><td>张三</td><td>北京</td></tr></table><p>表格之后的一行。</p></body></html>"));
    table.close();
    ASSERT_TRUE(convert(dir.filePath("table.html"), "rtf:Rich Text Format"));
    const CString tableRtf = (dir.path().toStdString() + "/table.rtf").c_str();
    ASSERT_TRUE(o.editor->ImportFromFile(tableRtf, SF_RTF));
    CString lines = o.editor->GetStreamText(SF_TEXT);
    EXPECT_NE(lines.Find("姓名\t城市\r\n张三\t北京\r\n"), -1) << (LPCTSTR)lines;
    EXPECT_NE(lines.Find("\r\n表格之后的一行。"), -1) << (LPCTSTR)lines;
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// Documents of other editors: RTF that LibreOffice Writer makes from a web page, and RTF from
// Pandoc's writer, with a bulleted list, a numbered list, a table with header cells and a
// picture. The lists keep their bullets and numbers as text, the table's rows stay at the left
// where the table is, and the user is told once that the picture was left out.
TEST_F(NotesProgramTest, DocumentsOfOtherEditorsKeepTheirListsAndTablesAndSayWhatWasLeftOut) {
    const QString office = QStandardPaths::findExecutable("soffice");
    const QString pandoc = QStandardPaths::findExecutable("pandoc");
    ASSERT_FALSE(office.isEmpty()) << "LibreOffice is installed by scripts/install-deps.sh";
    ASSERT_FALSE(pandoc.isEmpty()) << "Pandoc is installed by scripts/install-deps.sh";
    QTemporaryDir dir;
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(dir.filePath("dot.png")));
    auto write = [&](const char* name, const char* utf8) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(utf8);
    };
    write("page.html", reinterpret_cast<const char*>(
                           u8"<html><head><meta charset=\"utf-8\"></head><body><p>列表之前</p>"
                           u8"<ul><li>苹果</li><li>香蕉</li></ul><ol><li>第一步</li><li>第二步</li></ol>"
                           u8"<table border=\"1\"><tr><th>姓名</th><th>城市</th></tr>"
                           u8"<tr><td>张三</td><td>北京</td></tr></table>"
                           u8"<p>图片：<img src=\"dot.png\" width=\"20\" height=\"20\"></p><p>结束</p>"
                           u8"</body></html>"));
    write("page.md", reinterpret_cast<const char*>(
                         u8"列表之前\n\n- 苹果\n- 香蕉\n\n1. 第一步\n2. 第二步\n\n"
                         u8"| 姓名 | 城市 |\n|------|------|\n| 张三 | 北京 |\n\n"
                         u8"图片：![点](dot.png)\n\n结束\n"));
    auto run = [&](const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(dir.path());
        p.start(program, args);
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    };
    ASSERT_TRUE(run(office, {"-env:UserInstallation=file://" + dir.filePath("profile"),
                             "--headless", "--convert-to", "rtf:Rich Text Format", "--outdir",
                             dir.path(), dir.filePath("page.html")}));
    ASSERT_TRUE(run(pandoc, {"-s", "-t", "rtf", "-o", "pandoc.rtf", "page.md"}));

    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    for (const char* file : {"page.rtf", "pandoc.rtf"}) {
        SCOPED_TRACE(file);
        const CString path = ProgramPathFromOsPath(dir.filePath(file).toStdString());
        AnswerFileDialog(path, 0, 1);
        answers = {IDOK};
        shown.clear();
        o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_IMPORT);
        ASSERT_EQ(shown.size(), 1u) << "said once";
        EXPECT_NE(shown[0].text.Find("1 张图片"), -1) << GbkToUtf8(shown[0].text.GetString());
        EXPECT_NE(shown[0].text.Find("没有导入"), -1);

        const RichTextDoc doc = RtfRead(o.editor->GetStreamText(SF_RTF));
        std::vector<CString> lines;
        const RichParagraph* header = nullptr;
        for (const RichParagraph& p : doc.paragraphs) {
            CString line = p.Text();
            line.Trim();
            lines.push_back(line);
            if (line.Find("姓名") >= 0)
                header = &p;
        }
        auto has = [&](const char* text) {
            return std::find(lines.begin(), lines.end(), CString(text)) != lines.end();
        };
        std::string all;
        for (const CString& l : lines)
            all += GbkToUtf8(l.GetString()) + " | ";
        for (const char* text : {"列表之前", "●\t苹果", "●\t香蕉", "1.\t第一步", "2.\t第二步",
                                 "姓名\t城市", "张三\t北京", "图片：", "结束"})
            EXPECT_TRUE(has(text)) << GbkToUtf8(text) << " in " << all;
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->align, RichAlignLeft) << "the header row stays where the table is";
    }
    ForgetScript();
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

} // namespace

namespace {

// The file list of the right pane, shown for a tree's top item.
TEST_F(NotesProgramTest, TheFileListRemembersEachTreesChoice) {
    CString first = WriteNotebook("a.ntp");
    CString second = WriteNotebook("b.ntp");
    auto app = StartProgram({first, second});
    ASSERT_NE(app, nullptr);
    CNoteTreeView* tree = module.GetTree();
    ASSERT_EQ(tree->GetFileCount(), 2);
    tree->GetTreeCtrl().SelectItem(tree->GetTopItem());
    Pump();
    auto* files = dynamic_cast<CBrowseFileView*>(
        app->GetMainFrame()->GetRightPane()->GetView(1, CRightPaneFrame::KindFixed));
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(app->GetMainFrame()->GetRightPane()->GetCurrentWnd(), files);
    CListCtrl& list = files->GetListCtrl();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(files->GetSlot(), CBrowseFileView::SlotNotes);
    EXPECT_EQ(list.GetItemText(1, 1), second);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    // Enter with nothing selected does nothing.
    files->SendMessage(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(tree->GetTreeCtrl().GetSelectedItem(), tree->GetTopItem());
    QDir().mkpath(QUILLMAR_SCREENS_DIR);
    EXPECT_TRUE(app->GetMainFrame()->SaveScreenshot(ScreenPath("notes-file-list").c_str()));

    // The second file chosen is remembered for this tree; Enter opens it.
    list.SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(files->GetRemembered(CBrowseFileView::SlotNotes), 1);
    files->SendMessage(WM_KEYDOWN, VK_RETURN);
    Pump();
    EXPECT_EQ(tree->GetTreeCtrl().GetSelectedItem(), tree->GetFileAt(1)->hItem);
    // Back at the top item the choice is selected again.
    tree->GetTreeCtrl().SelectItem(tree->GetTopItem());
    Pump();
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);

    // A remembered entry beyond the files now open is forgotten.
    answers = {IDNO};
    ASSERT_TRUE(tree->CloseFile(tree->GetFileAt(1), FALSE, TRUE));
    files->Refill();
    EXPECT_EQ(list.GetItemCount(), 1);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(files->GetRemembered(CBrowseFileView::SlotNotes), -1);
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*app));
}

} // namespace

namespace {

// Pictures of the notes' windows with their texts, for a person to look at.
TEST_F(NotesProgramTest, ScreensShowTheNotesWindows) {
    QDir().mkpath(QUILLMAR_SCREENS_DIR);
    CString second = WriteNotebook("second.ntp");
    CString first;
    {
        CWordPadDoc doc;
        doc.OnNewDocument();
        doc.GetRootGroup().SetName("日记");
        auto* locked = new CNoteGroup("私人");
        locked->SetPassword("secret");
        locked->ModifyFlags(0, CGroup::FLAG_PASSWORD);
        doc.GetRootGroup().AddSubgroup(locked, FALSE);
        auto* work = new CNoteGroup("工作");
        for (const char* name : {"周一", "周二", "周三"})
            work->AddContent(new CNoteContent(name), FALSE);
        doc.GetRootGroup().AddSubgroup(work, FALSE);
        first = PathOf("diary.ntp");
        ASSERT_TRUE(doc.OnSaveDocument(first));
    }
    auto app = StartProgram({first, second});
    ASSERT_NE(app, nullptr);
    CMainFrame* frame = app->GetMainFrame();
    CNoteTreeView* tree = module.GetTree();
    ASSERT_EQ(tree->GetFileCount(), 2);
    for (int i = 0; i < 2; ++i)
        tree->GetTreeCtrl().Expand(tree->GetFileAt(i)->hItem, TVE_EXPAND);
    auto* doc = dynamic_cast<CWordPadDoc*>(tree->GetFileAt(0)->pDoc);
    CGroup* work = dynamic_cast<CGroup*>(doc->GetRootGroup().FindByName("工作", TRUE, FALSE, TRUE));
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(SelectRecord(tree, work));
    tree->GetTreeCtrl().Expand((HTREEITEM)work->GetTreeItem(), TVE_EXPAND);
    Pump();
    EXPECT_TRUE(frame->SaveScreenshot(ScreenPath("notes-tree-and-page-list").c_str()));

    POSITION pos = work->GetFirstContentPosition();
    auto* page = static_cast<CNoteContent*>(work->GetNextContent(pos));
    ASSERT_TRUE(SelectRecord(tree, page));
    CWordPadView* editor = tree->GetEditor();
    ASSERT_NE(editor, nullptr);
    editor->SetStreamText(
        SF_RTF, "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                "{\\colortbl;\\red200\\green0\\blue0;\\red255\\green255\\blue0;}"
                "\\f0\\fs24 \\cf1 红色的字\\cf0  \\highlight2 高亮\\highlight0  H\\sub 2\\nosupersub O "
                "x\\super 2\\nosupersub  \\strike 删除线\\strike0 \\par "
                "\\b 粗体\\b0  \\i 斜体\\i0  \\ul 下划线\\ulnone\\par 链接 https://www.example.org/ \\par}");
    Pump();
    EXPECT_TRUE(frame->SaveScreenshot(ScreenPath("notes-editor-formats").c_str()));
    editor->SendMessage(WM_COMMAND, CWordPadView::ID_READ_ONLY);
    Pump();
    EXPECT_TRUE(editor->IsReadOnly());
    EXPECT_TRUE(frame->SaveScreenshot(ScreenPath("notes-editor-read-only").c_str()));
    editor->SendMessage(WM_COMMAND, CWordPadView::ID_READ_ONLY);

    // The export, import and paragraph dialogs.
    for (auto [id, name] : {std::pair<UINT, const char*>{CWordPadView::ID_EXPORT, "notes-export-483"},
                            {CWordPadView::ID_IMPORT, "notes-import-497"},
                            {CWordPadView::ID_FORMAT_PARA, "notes-paragraph-4960"}}) {
        bool grabbed = false;
        onDialog = [&grabbed, name = name](CDialog& d) {
            Pump();
            grabbed = d.SaveScreenshot(ScreenPath(name).c_str());
            d.EndDialog(IDCANCEL);
        };
        editor->SendMessage(WM_COMMAND, id);
        EXPECT_TRUE(grabbed) << name;
    }
    ForgetScript();
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*app));
}

} // namespace

namespace {

TEST_F(NotesProgramTest, TheFormatBarShowsAndSetsTheSelectionsFormat) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    auto* noteFrame = dynamic_cast<CNoteFrame*>(o.editor->GetParentFrame());
    CFormatBar& bar = noteFrame->GetFormatBar();
    o.editor->GetRichEditCtrl().SetSel(0, 3);
    bar.SyncFromOwner();
    CString size, face;
    bar.m_sizeBox.GetWindowText(size);
    bar.m_fontBox.GetWindowText(face);
    EXPECT_EQ(size, "10");
    EXPECT_EQ(face, "宋体");

    // Refused sizes: the message, and the text keeps its format.
    struct Case {
        const char* text;
        const char* message; // null: nothing said
        long twips;          // the selection's size afterwards
    } cases[] = {
        {"abc", "This is not a valid number.", 200},
        {"0.5", "The number must be between 1 and 1638.", 200},
        {"1639", "The number must be between 1 and 1638.", 200},
        {"", nullptr, 200},
        {"10.5", nullptr, 210},
        {"1", nullptr, 20},
    };
    for (const Case& c : cases) {
        shown.clear();
        bar.m_sizeBox.SetWindowText(c.text);
        bar.ApplySize();
        if (c.message != nullptr) {
            ASSERT_EQ(shown.size(), 1u) << c.text;
            EXPECT_EQ(shown[0].text, c.message);
        } else {
            EXPECT_TRUE(shown.empty()) << c.text;
        }
        o.editor->GetRichEditCtrl().SetSel(0, 3);
        EXPECT_EQ(o.editor->GetCharFormatSelection().yHeight, c.twips) << c.text;
    }
    // The size shown afterwards is the selection's, never an entry that only begins with it.
    bar.SyncFromOwner();
    bar.m_sizeBox.GetWindowText(size);
    EXPECT_EQ(size, "1");

    // While the size box has the focus, what is typed there stays.
    bar.m_sizeBox.SetFocus();
    Pump();
    bar.m_sizeBox.SetWindowText("2");
    bar.SyncFromOwner();
    bar.m_sizeBox.GetWindowText(size);
    EXPECT_EQ(size, "2");

    // A face applied from the box reaches the selection, cut to a whole character.
    o.editor->SetFocus();
    bar.m_fontBox.SetWindowText("微软雅黑微软雅黑微软雅黑微软雅黑");
    bar.ApplyFace();
    o.editor->GetRichEditCtrl().SetSel(0, 3);
    EXPECT_STREQ(o.editor->GetCharFormatSelection().szFaceName, "微软雅黑微软雅黑微软雅黑微软雅");
    answers = {IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A size the box refuses, typed and confirmed with Enter, is said once (the message takes the
// focus from the box, which must not read the same text again), and the box then shows the last
// size it accepted.
TEST_F(NotesProgramTest, ARefusedSizeIsSaidOnceAndTheBoxShowsTheLastSizeAgain) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    auto* noteFrame = dynamic_cast<CNoteFrame*>(o.editor->GetParentFrame());
    ASSERT_NE(noteFrame, nullptr);
    CFormatBar& bar = noteFrame->GetFormatBar();
    o.editor->GetRichEditCtrl().SetSel(0, 3);
    bar.SyncFromOwner();
    // The message box as the desktop shows it: a window that takes the focus while it is up
    // and gives it back when it closes.
    AfxSetMessageBoxHook([this](const MessageBoxCall& c) {
        shown.push_back(c);
        QWidget* had = QApplication::focusWidget();
        QWidget box;
        box.setFocusPolicy(Qt::StrongFocus);
        box.show();
        box.activateWindow();
        box.setFocus();
        Pump();
        box.close();
        if (had != nullptr) {
            had->activateWindow();
            had->setFocus();
        }
        Pump();
        return IDOK;
    });
    auto* combo = qobject_cast<QComboBox*>(bar.m_sizeBox.GetWidget());
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(combo->lineEdit(), nullptr);
    struct Case {
        const char* typed;
        const char* message;
    } cases[] = {{"abc", "This is not a valid number."},
                 {"0.5", "The number must be between 1 and 1638."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
        Pump();
        ASSERT_TRUE(combo->lineEdit()->hasFocus());
        QTest::keyClick(combo->lineEdit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(combo->lineEdit(), c.typed);
        shown.clear();
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        Pump();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, c.message);
        CString size;
        bar.m_sizeBox.GetWindowText(size);
        EXPECT_EQ(size, "10") << "the last size accepted";
        o.editor->GetRichEditCtrl().SetSel(0, 3);
        EXPECT_EQ(o.editor->GetCharFormatSelection().yHeight, 200);
        // Leaving the box now applies what it shows, and says nothing.
        shown.clear();
        o.editor->SetFocus();
        Pump();
        EXPECT_TRUE(shown.empty());
    }
    InstallScriptedUser(IDNO);
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

TEST_F(NotesProgramTest, CtrlFAndCtrlHFindAndReplaceInThePage) {
    Open o = OpenPage("{\\rtf1 \\'d6\\'dc\\'b1\\'a8 one two one}");
    ASSERT_NE(o.editor, nullptr);
    o.editor->SetFocus();
    o.editor->GetRichEditCtrl().SetSel(0, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    Pump();
    CFindReplaceDialog* dlg = o.editor->GetFindReplaceDialog();
    ASSERT_NE(dlg, nullptr) << "Ctrl+F opens the find dialog over the page";
    EXPECT_TRUE(dlg->IsFindOnly());
    QWidget* what = dlg->GetDlgItem(CFindReplaceDialog::IDC_FINDWHAT)->GetWidget();
    QTest::keyClicks(what, "one");
    shown.clear();
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(what, Qt::Key_Return);
        Pump();
    }
    ASSERT_EQ(shown.size(), 1u) << "two matches, then the end of the search";
    EXPECT_EQ(shown[0].text, "查找完毕。");

    // Ctrl+H: the replace dialog takes the find dialog's place; replacing marks the page edited.
    o.editor->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_H, Qt::ControlModifier);
    Pump();
    dlg = o.editor->GetFindReplaceDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(dlg->IsFindOnly());
    QTest::keyClicks(dlg->GetDlgItem(CFindReplaceDialog::IDC_REPLACEWITH)->GetWidget(), "1");
    QTest::mouseClick(dlg->GetDlgItem(CFindReplaceDialog::IDC_REPLACEALL)->GetWidget(),
                      Qt::LeftButton);
    Pump();
    CString text;
    o.editor->GetRichEditCtrl().GetWindowText(text);
    EXPECT_EQ(text, "周报 1 two 1");
    EXPECT_TRUE(o.editor->HasUnsavedEdits());
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

TEST_F(NotesProgramTest, TheFontBoxDropsWithItsMarksAndTheSizeListFollowsTheFace) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    auto* noteFrame = dynamic_cast<CNoteFrame*>(o.editor->GetParentFrame());
    CFormatBar& bar = noteFrame->GetFormatBar();
    auto* fontBox = qobject_cast<QComboBox*>(bar.m_fontBox.GetWidget());
    auto* sizeBox = qobject_cast<QComboBox*>(bar.m_sizeBox.GetWidget());
    ASSERT_TRUE(fontBox && sizeBox);
    ASSERT_GT(bar.m_fontBox.GetCount(), 0);
    EXPECT_GE(CFontComboBox::GetRowHeight(bar.m_fontBox), 15);

    // Every entry carries its face; a face in two scripts shows each with its script.
    const CString cjk = "WenQuanYi Micro Hei";
    int chinese = bar.m_fontBox.FindStringExact(-1, cjk + " (中文 GB2312)");
    for (int i = 0; i < bar.m_fontBox.GetCount(); ++i) {
        CString text;
        bar.m_fontBox.GetLBText(i, text);
        const auto* item = reinterpret_cast<const CFontItem*>(bar.m_fontBox.GetItemData(i));
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(text.Find(item->face), 0) << i;
    }
    if (chinese >= 0) {
        EXPECT_GE(bar.m_fontBox.FindStringExact(-1, cjk + " (西方)"), 0);
    }

    // Dropped with the keyboard, the list draws each outline face's mark at its left edge.
    o.editor->GetRichEditCtrl().SetSel(0, 3);
    bar.m_fontBox.SetFocus();
    Pump();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::AltModifier);
    Pump();
    ASSERT_TRUE(fontBox->view()->isVisible()) << "Alt+Down drops the list";
    QAbstractItemView* list = fontBox->view();
    const int row = chinese >= 0 ? chinese : 0;
    list->scrollTo(list->model()->index(row, 0));
    Pump();
    QImage popup = list->viewport()->grab().toImage();
    QRect rowRect = list->visualRect(list->model()->index(row, 0));
    int inked = 0;
    for (int y = rowRect.top(); y <= rowRect.bottom(); ++y)
        for (int x = rowRect.left(); x < rowRect.left() + 16; ++x) {
            QColor c = popup.pixelColor(x, y);
            if (c.blue() > c.red() + 60 || c.red() > c.blue() + 100)
                ++inked;
        }
    EXPECT_GT(inked, 4) << "the outline-font mark";
    // The picture of the window with its list dropped.
    {
        QImage shot = noteFrame->GetTopLevelFrame()->GetWidget()->grab().toImage();
        QPainter p(&shot);
        QWidget* top = noteFrame->GetTopLevelFrame()->GetWidget();
        QPoint at = top->mapFromGlobal(list->window()->mapToGlobal(QPoint(0, 0)));
        p.drawImage(at, list->window()->grab().toImage());
        p.end();
        EXPECT_TRUE(shot.save(QString::fromStdString(ScreenPath("notes-font-box-dropped"))));
    }
    // A click on an entry applies its face to the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowRect.center());
    Pump();
    EXPECT_FALSE(list->isVisible());
    const auto* chosen = reinterpret_cast<const CFontItem*>(bar.m_fontBox.GetItemData(row));
    o.editor->GetRichEditCtrl().SetSel(0, 3);
    EXPECT_EQ(CString(o.editor->GetCharFormatSelection().szFaceName), chosen->face);

    // Dropping the size list refills it for the face; a refused size says so and the last
    // size accepted comes back.
    bar.SyncFromOwner();
    bar.m_sizeBox.SetFocus();
    Pump();
    bar.m_sizeBox.SetWindowText("abc");
    shown.clear();
    // Down, without Alt, drops the closed list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    Pump();
    EXPECT_TRUE(sizeBox->view()->isVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "This is not a valid number.");
    EXPECT_EQ(bar.m_sizeBox.GetCount(), 16) << "an outline face has the standard sizes";
    CString size;
    bar.m_sizeBox.GetWindowText(size);
    EXPECT_EQ(size, "10");
    EXPECT_EQ(bar.m_sizeBox.GetItemData(bar.m_sizeBox.FindStringExact(-1, "72")), 1440u);
    QTest::keyClick(sizeBox->view(), Qt::Key_Escape);
    Pump();
    // Up drops the font box's closed list too, and leaves the face shown as it was.
    bar.m_fontBox.SetFocus();
    Pump();
    CString face;
    bar.m_fontBox.GetWindowText(face);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    Pump();
    EXPECT_TRUE(fontBox->view()->isVisible());
    QTest::keyClick(fontBox->view(), Qt::Key_Escape);
    Pump();
    CString faceAfter;
    bar.m_fontBox.GetWindowText(faceAfter);
    EXPECT_EQ(faceAfter, face);

    // The context menu as it opens.
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(CWordPadView::kContextMenuId));
    QImage menuImage = AfxRenderPopupMenu(menu.GetSubMenu(0)->m_hMenu, noteFrame, 2);
    EXPECT_FALSE(menuImage.isNull());
    EXPECT_TRUE(menuImage.save(QString::fromStdString(ScreenPath("notes-menu-101"))));
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

TEST_F(NotesProgramTest, ComingBackFromAnotherFolderShowsNothingOfIt) {
    // Before any item of the notebooks was chosen, and with a notebook's item current.
    CInfoModule info;
    AfxRegisterShellModule(&info);
    for (bool withBook : {false, true}) {
        auto app = withBook ? StartProgram({WriteNotebook("book.ntp")}) : StartProgram();
        ASSERT_NE(app, nullptr);
        CMainFrame* frame = app->GetMainFrame();
        CRightPaneFrame* pane = frame->GetRightPane();
        frame->SendMessage(WM_COMMAND, 32834); // 信息大全, Ctrl+5
        Pump();
        CWnd* infoList = pane->GetCurrentWnd();
        ASSERT_NE(infoList, nullptr);
        frame->SendMessage(WM_COMMAND, 32836); // 日常记事, Ctrl+3
        Pump();
        CNoteTreeView* tree = module.GetTree();
        ASSERT_NE(tree, nullptr);
        EXPECT_NE(pane->GetCurrentWnd(), infoList) << withBook;
        EXPECT_NE(tree->GetCurrentItem(), nullptr) << withBook;
        if (!withBook) {
            EXPECT_EQ(pane->GetCurrentWnd(), pane->GetView(1, CRightPaneFrame::KindFixed));
        }
        CString title;
        frame->GetWindowText(title);
        EXPECT_EQ(title.Find("信息大全"), -1) << (LPCTSTR)title;
        EXPECT_TRUE(ExitProgram(*app));
    }
}

} // namespace

// The font box's entries: a face offered in several scripts shows once per script, each with its
// script; a face in one script shows its name alone.
TEST(FormatBarFacesTest, AFaceInSeveralScriptsShowsEachWithItsScript) {
    std::vector<CFontItem> fonts(4);
    fonts[0].face = "文泉驿正黑";
    fonts[0].script = "中文 GB2312";
    fonts[1].face = "文泉驿正黑";
    fonts[1].script = "西方";
    fonts[2].face = "DejaVu Sans";
    fonts[2].script = "西方";
    fonts[3].face = "Symbolic";
    fonts[3].script = "";
    std::vector<CFontItem> twice = {fonts[3], fonts[3]};
    auto shown = CFontComboBox::ListFaces(fonts);
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].first, "文泉驿正黑 (中文 GB2312)");
    EXPECT_EQ(shown[1].first, "文泉驿正黑 (西方)");
    EXPECT_EQ(shown[2].first, "DejaVu Sans");
    EXPECT_EQ(shown[3].first, "Symbolic");
    // Without a script name the duplicates keep the bare name.
    auto bare = CFontComboBox::ListFaces(twice);
    EXPECT_EQ(bare[0].first, "Symbolic");
    EXPECT_EQ(bare[1].second.face, "Symbolic");
}

// A right click in the page, or Shift+F10, opens the page's own menu (colour, highlight, bold
// and the rest), not the text box's plain one.
TEST_F(NotesProgramTest, ARightClickInThePageOpensItsFormatMenu) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    std::vector<UINT> firstIds;
    bool hasColour = false;
    PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT, UINT) -> UINT {
        CMenu* m = CMenu::FromHandle(hMenu);
        firstIds.push_back(m->GetMenuItemID(0));
        hasColour = hasColour || m->GetMenuState(CWordPadView::ID_CHAR_COLOR, MF_BYCOMMAND) != (UINT)-1;
        return 0u;
    });
    QWidget* edit = o.editor->GetRichEditCtrl().GetWidget();
    auto* area = qobject_cast<QAbstractScrollArea*>(edit);
    QWidget* target = area != nullptr ? area->viewport() : edit;
    const QPoint at(20, 10);
    QTest::mouseClick(target, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &menu);
    Pump();
    EXPECT_EQ(firstIds.size(), 1u) << "one menu for the right click";
    EXPECT_TRUE(hasColour);
    // Shift+F10 from the keyboard.
    o.editor->SetFocus();
    hasColour = false;
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(firstIds.size(), 2u);
    EXPECT_TRUE(hasColour);
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<QMenu*>(w) != nullptr) << "no plain text-box menu";
    AfxSetPopupMenuHook(old);
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

namespace {

// One entry of a pop-up as it is shown: its text, command, and whether it is greyed or ticked.
struct ShownEntry {
    CString text;
    UINT id;
    bool enabled;
    bool checked;
    bool operator==(const ShownEntry& o) const {
        return text == o.text && id == o.id && enabled == o.enabled && checked == o.checked;
    }
};

std::vector<ShownEntry> ShownEntries(HMENU hMenu) {
    std::vector<ShownEntry> entries;
    CMenu* menu = CMenu::FromHandle(hMenu);
    for (int i = 0; i < (int)menu->GetMenuItemCount(); ++i) {
        ShownEntry e;
        menu->GetMenuString(i, e.text, MF_BYPOSITION);
        e.id = menu->GetMenuItemID(i);
        const UINT state = menu->GetMenuState(i, MF_BYPOSITION);
        e.enabled = !(state & (MF_GRAYED | MF_DISABLED));
        e.checked = (state & MF_CHECKED) != 0;
        if (state & MF_SEPARATOR)
            e = ShownEntry{"", 0, true, false};
        entries.push_back(e);
    }
    return entries;
}

} // namespace

// The page's menu, entry by entry, as a right click and Shift+F10 show it over a selection with
// text on the clipboard: the editing entries, the character effects and colours, the font,
// bullet and paragraph entries, the object entries greyed (the editor keeps no objects), then the
// page's own entries.
TEST_F(NotesProgramTest, ThePageMenuHoldsEveryEntryAndShiftF10ShowsTheSame) {
    QGuiApplication::clipboard()->setText("剪贴板");
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    std::vector<std::vector<ShownEntry>> menus;
    PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd* pOwner, POINT, UINT) -> UINT {
        if (menus.empty()) {
            QDir().mkpath(QUILLMAR_SCREENS_DIR);
            AfxRenderPopupMenu(hMenu, pOwner).save(QString::fromStdString(ScreenPath("notes-page-menu")));
        }
        menus.push_back(ShownEntries(hMenu));
        return 0u;
    });
    o.editor->SetFocus();
    o.editor->GetRichEditCtrl().SetSel(0, 2);
    QWidget* viewport = qobject_cast<QAbstractScrollArea*>(o.editor->GetRichEditCtrl().GetWidget())
                            ->viewport();
    const CPoint inSelection = o.editor->GetRichEditCtrl().GetCharPos(1);
    const QPoint inViewport = viewport->mapFrom(o.editor->GetRichEditCtrl().GetWidget(),
                                                QPoint(inSelection.x + 3, inSelection.y + 5));
    QTest::mouseClick(viewport->window()->windowHandle(), Qt::RightButton, Qt::NoModifier,
                      viewport->mapTo(viewport->window(), inViewport));
    Pump();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    Pump();
    AfxSetPopupMenuHook(old);
    ASSERT_EQ(menus.size(), 2u);
    const ShownEntry sep{"", 0, true, false};
    const std::vector<ShownEntry> expected = {
        {"撤消(&U)\tCtrl+Z", ID_EDIT_UNDO, false, false},
        {"重复(&R)\tCtrl+Y", ID_EDIT_REDO, false, false},
        sep,
        {"剪切(&T)", ID_EDIT_CUT, true, false},
        {"复制(&C)", ID_EDIT_COPY, true, false},
        {"复制纯文本(&E)", CWordPadView::ID_COPY_PLAIN, true, false},
        {"粘贴(&P)", ID_EDIT_PASTE, true, false},
        sep,
        {"粗体(&B)", CWordPadView::ID_CHAR_BOLD, true, false},
        {"斜体(&I)", CWordPadView::ID_CHAR_ITALIC, true, false},
        {"下划线(&U)", CWordPadView::ID_CHAR_UNDERLINE, true, false},
        {"删除线(&S)", CWordPadView::ID_STRIKEOUT, true, false},
        {"下标(&U)", CWordPadView::ID_SUBSCRIPT, true, false},
        {"上标(&S)", CWordPadView::ID_SUPERSCRIPT, true, false},
        sep,
        {"颜色(&C)...", CWordPadView::ID_CHAR_COLOR, true, false},
        {"取消颜色(&A)", CWordPadView::ID_AUTO_COLOR, true, false},
        {"高亮(&B)...", CWordPadView::ID_HIGHLIGHT, true, false},
        {"取消高亮(&K)", CWordPadView::ID_NO_HIGHLIGHT, true, false},
        sep,
        {"字体(&F)...", CWordPadView::ID_FORMAT_FONT, true, false},
        {"项目符号样式(&B)", CWordPadView::ID_BULLET, true, false},
        {"段落(&A)...", CWordPadView::ID_FORMAT_PARA, true, false},
        sep,
        {"对象属性(&R)", CWordPadView::ID_OBJECT_PROPERTIES, false, false},
        {"对象(&O)", CWordPadView::ID_OBJECT_VERBS, false, false},
        sep,
        {"自动侦察URL(&A)", CWordPadView::ID_AUTO_URL, true, true},
        {"只读(&L)\tF11", CWordPadView::ID_READ_ONLY, true, false},
        {"自动换行(&W)", CWordPadView::ID_WORD_WRAP, true, true},
        sep,
        {"导出文件(&E)...", CWordPadView::ID_EXPORT, true, false},
        {"导入文件(&I)...", CWordPadView::ID_IMPORT, true, false},
    };
    for (const auto& shownMenu : menus) {
        ASSERT_EQ(shownMenu.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(shownMenu[i] == expected[i])
                << i << ": " << GbkToUtf8(shownMenu[i].text.GetString()) << " " << shownMenu[i].id
                << " enabled " << shownMenu[i].enabled << " checked " << shownMenu[i].checked;
    }
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

namespace {

// Runs one entry of the page's menu, opened by Shift+F10, as a person picks it.
void PickFromPageMenu(CWordPadView* editor, UINT nID, std::vector<ShownEntry>* pShown = nullptr) {
    PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT, UINT) -> UINT {
        if (pShown != nullptr)
            *pShown = ShownEntries(hMenu);
        return nID;
    });
    editor->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
    AfxSetPopupMenuHook(old);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

bool Checked(const std::vector<ShownEntry>& entries, UINT nID) {
    for (const ShownEntry& e : entries)
        if (e.id == nID)
            return e.checked;
    return false;
}

} // namespace

// 字体: the dialog opens on the selection's format and what is chosen is applied; on a selection
// of two sizes, choosing only another face leaves each its size.
TEST_F(NotesProgramTest, TheFontEntryOpensTheDialogOnTheSelectionAndAppliesTheChoice) {
    Open o = OpenPage("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\\f0\\fs24 "
                      "\\'be\\'c9\\b \\'c4\\'da\\'c8\\'dd\\b0}");
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& edit = o.editor->GetRichEditCtrl();
    edit.SetSel(0, 1); // 旧: 12 points, not bold, the automatic colour
    CString face;
    INT size = -1;
    BOOL autoColour = FALSE;
    onDialog = [&](CDialog& d) {
        auto* dlg = dynamic_cast<CFontDialog*>(&d);
        if (dlg == nullptr) {
            d.EndDialog(IDCANCEL);
            return;
        }
        face = dlg->GetFaceName();
        size = dlg->GetSize();
        autoColour = dlg->m_bAutoColor;
        LOGFONT lf = dlg->m_lf;
        std::strcpy(lf.lfFaceName, "黑体");
        lf.lfHeight = -32; // 24 points
        lf.lfWeight = 700;
        lf.lfUnderline = 1;
        lf.lfStrikeOut = 1;
        dlg->Answer(lf, RGB(255, 0, 0));
    };
    PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_FONT);
    EXPECT_EQ(face, "宋体");
    EXPECT_EQ(size, 120);
    EXPECT_TRUE(autoColour);
    edit.SetSel(0, 1);
    CHARFORMAT2 cf = o.editor->GetCharFormatSelection();
    EXPECT_STREQ(cf.szFaceName, "黑体");
    EXPECT_EQ(cf.yHeight, 480);
    EXPECT_EQ(cf.dwEffects & (CFE_BOLD | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_ITALIC),
              (DWORD)(CFE_BOLD | CFE_UNDERLINE | CFE_STRIKEOUT));
    EXPECT_FALSE(cf.dwEffects & CFE_AUTOCOLOR);
    EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
    edit.SetSel(1, 3);
    EXPECT_STREQ(o.editor->GetCharFormatSelection().szFaceName, "宋体") << "only the selection";
    EXPECT_TRUE(o.editor->HasUnsavedEdits());

    // All three: two sizes, two weights. Only the face is chosen: each keeps its size and
    // weight; the colour chosen last time is left as each has it too.
    edit.SetSel(0, 3);
    onDialog = [&](CDialog& d) {
        auto* dlg = dynamic_cast<CFontDialog*>(&d);
        ASSERT_NE(dlg, nullptr);
        size = dlg->GetSize();
        LOGFONT lf = dlg->m_lf;
        std::strcpy(lf.lfFaceName, "楷体");
        const COLORREF colour = dlg->m_cf.rgbColors;
        const BOOL bAuto = dlg->m_bAutoColor;
        dlg->Answer(lf, colour);
        dlg->m_bAutoColor = bAuto;
    };
    PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_FONT);
    EXPECT_EQ(size, 0) << "no size shown for a selection of two";
    struct Expect {
        long from, to, twips;
        bool bold, red;
    };
    for (const Expect& e : {Expect{0, 1, 480, true, true}, Expect{1, 3, 240, true, false}}) {
        edit.SetSel(e.from, e.to);
        cf = o.editor->GetCharFormatSelection();
        EXPECT_STREQ(cf.szFaceName, "楷体") << e.from;
        EXPECT_EQ(cf.yHeight, e.twips) << e.from;
        EXPECT_EQ((cf.dwEffects & CFE_BOLD) != 0, e.bold) << e.from;
        EXPECT_EQ(!(cf.dwEffects & CFE_AUTOCOLOR) && cf.crTextColor == RGB(255, 0, 0), e.red)
            << e.from;
    }
    // Cancelled, nothing changes.
    onDialog = nullptr;
    const CString before = o.editor->GetStreamText(SF_RTF);
    PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_FONT);
    EXPECT_EQ(o.editor->GetStreamText(SF_RTF), before);
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// 字体 → 确定 with nothing changed, in the desktop's dialog, leaves the page as it was, unedited:
// leaving the program then asks nothing. On text of two faces and two sizes the dialog opens with
// no face and no size shown.
TEST_F(NotesProgramTest, TheFontDialogLeftAsItOpenedChangesNothing) {
    Open o = OpenPage("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 宋体;}{\\f1\\fnil\\fcharset134 "
                      "黑体;}}\\f0\\fs24 旧\\f1\\fs32 内容}");
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& edit = o.editor->GetRichEditCtrl();
    const CString before = o.editor->GetStreamText(SF_RTF);
    AfxSetModalDialogHook(nullptr); // the desktop's dialog itself
    struct Case {
        long from, to;
        bool faceShown;
        const char* size; // shown
    } cases[] = {{0, -1, false, ""}, {0, 1, true, "12"}, {1, 3, true, "16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        edit.SetSel(c.from, c.to);
        QStringList boxes;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dlg = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (dlg == nullptr)
                return;
            poll.stop();
            for (QLineEdit* e : dlg->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly))
                boxes << e->text();
            dlg->accept();
        });
        poll.start();
        QTimer giveUp; // a dialog never seen is closed in the end
        giveUp.setSingleShot(true);
        QObject::connect(&giveUp, &QTimer::timeout, [] {
            if (QWidget* w = QApplication::activeModalWidget())
                w->close();
        });
        giveUp.start(30000);
        o.editor->SendMessage(WM_COMMAND, CWordPadView::ID_FORMAT_FONT);
        ASSERT_EQ(boxes.size(), 3) << "the face, style and size boxes";
        EXPECT_EQ(!boxes[0].isEmpty(), c.faceShown);
        EXPECT_EQ(boxes[2], QString(c.size));
        EXPECT_FALSE(o.editor->HasUnsavedEdits());
        EXPECT_EQ(o.editor->GetStreamText(SF_RTF), before);
    }
    InstallScriptedUser(IDNO);
    shown.clear();
    EXPECT_TRUE(ExitProgram(*o.app));
    EXPECT_TRUE(shown.empty()) << "no edits to confirm";
}

// 项目符号样式 puts bullets on the selected paragraphs and takes them off again; 段落 shows the
// paragraphs' indents and alignment and sets what is typed into it, refusing what is no length.
TEST_F(NotesProgramTest, TheBulletAndParagraphEntriesFormatTheSelectedParagraphs) {
    // 一 二 三 四, 四 indented a quarter of an inch on both sides
    Open o = OpenPage(
        "{\\rtf1 \\'d2\\'bb\\par \\'b6\\'fe\\par \\'c8\\'fd\\par \\li360\\ri360 \\'cb\\'c4}");
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& edit = o.editor->GetRichEditCtrl();
    auto bullets = [&] {
        std::string marks;
        for (long line : {0L, 2L, 4L}) {
            edit.SetSel(line, line);
            const PARAFORMAT& pf = o.editor->GetParaFormatSelection();
            marks += (pf.dwMask & PFM_NUMBERING) && pf.wNumbering == PFN_BULLET ? '*' : '-';
        }
        return marks;
    };
    edit.SetSel(0, 3); // from 一 into 二
    std::vector<ShownEntry> entries;
    PickFromPageMenu(o.editor, CWordPadView::ID_BULLET, &entries);
    EXPECT_FALSE(Checked(entries, CWordPadView::ID_BULLET));
    EXPECT_EQ(bullets(), "**-");
    edit.SetSel(0, 3);
    PickFromPageMenu(o.editor, CWordPadView::ID_BULLET, &entries);
    EXPECT_TRUE(Checked(entries, CWordPadView::ID_BULLET)) << "ticked over bulleted paragraphs";
    EXPECT_EQ(bullets(), "---");

    // The paragraph dialog, worked with the keyboard and the mouse.
    struct Seen {
        CString left, right, first, align;
    } seen;
    auto typeInto = [](CDialog& d, int nID, const char* text) {
        QWidget* w = d.GetDlgItem(nID)->GetWidget();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        TypeText(w, QString::fromStdString(GbkToUtf8(text)));
    };
    auto answerPara = [&](const char* left, const char* right, const char* first, int alignDown) {
        onDialog = [&, left, right, first, alignDown](CDialog& d) {
            if (dynamic_cast<CDlgParaFormat*>(&d) == nullptr) {
                d.EndDialog(IDCANCEL);
                return;
            }
            d.GetDlgItemText(CDlgParaFormat::IDC_LEFT, seen.left);
            d.GetDlgItemText(CDlgParaFormat::IDC_RIGHT, seen.right);
            d.GetDlgItemText(CDlgParaFormat::IDC_FIRST, seen.first);
            d.GetDlgItemText(CDlgParaFormat::IDC_ALIGN, seen.align);
            if (left != nullptr)
                typeInto(d, CDlgParaFormat::IDC_LEFT, left);
            if (right != nullptr)
                typeInto(d, CDlgParaFormat::IDC_RIGHT, right);
            if (first != nullptr)
                typeInto(d, CDlgParaFormat::IDC_FIRST, first);
            QWidget* align = d.GetDlgItem(CDlgParaFormat::IDC_ALIGN)->GetWidget();
            for (int i = 0; i < alignDown; ++i)
                QTest::keyClick(align, Qt::Key_Down);
            QTest::mouseClick(d.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
            HWND h = d.m_hWnd;
            QTimer::singleShot(0, [h] {
                if (auto* open = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(h)))
                    open->EndDialog(IDCANCEL);
            });
        };
    };
    edit.SetSel(2, 2); // in 二
    answerPara("2 厘米", "1", "-0.5", 1);
    shown.clear();
    PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_PARA);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(seen.left, "0 厘米");
    EXPECT_EQ(seen.right, "0 厘米");
    EXPECT_EQ(seen.first, "0 厘米");
    EXPECT_EQ(seen.align, "左对齐");
    edit.SetSel(2, 2);
    PARAFORMAT pf = o.editor->GetParaFormatSelection();
    EXPECT_NEAR(pf.dxStartIndent + pf.dxOffset, 1134, 1) << "2 cm";
    EXPECT_NEAR(-pf.dxOffset, -283, 1) << "the first line half a centimetre out";
    EXPECT_NEAR(pf.dxRightIndent, 567, 1);
    EXPECT_EQ(pf.wAlignment, PFA_CENTER);
    edit.SetSel(0, 0);
    EXPECT_EQ(o.editor->GetParaFormatSelection().wAlignment, PFA_LEFT) << "only its paragraph";

    // Opened again it shows what it set; OK without a change keeps it exactly.
    edit.SetSel(2, 2);
    const PARAFORMAT set = o.editor->GetParaFormatSelection();
    answerPara(nullptr, nullptr, nullptr, 0);
    PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_PARA);
    EXPECT_EQ(seen.left, "2 厘米");
    EXPECT_EQ(seen.right, "1 厘米");
    EXPECT_EQ(seen.first, "-0.5 厘米");
    EXPECT_EQ(seen.align, "居中");
    edit.SetSel(2, 2);
    pf = o.editor->GetParaFormatSelection();
    EXPECT_EQ(pf.dxStartIndent, set.dxStartIndent);
    EXPECT_EQ(pf.dxOffset, set.dxOffset);
    EXPECT_EQ(pf.dxRightIndent, set.dxRightIndent);

    // Over paragraphs that differ the boxes are empty, and left so change nothing.
    edit.SetSel(0, 3);
    answerPara(nullptr, nullptr, nullptr, 0);
    PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_PARA);
    EXPECT_EQ(seen.left, "");
    EXPECT_EQ(seen.align, "");
    edit.SetSel(2, 2);
    EXPECT_EQ(o.editor->GetParaFormatSelection().wAlignment, PFA_CENTER);
    edit.SetSel(0, 0);
    EXPECT_EQ(o.editor->GetParaFormatSelection().wAlignment, PFA_LEFT);

    // What is no length is refused, and the dialog stays.
    for (const char* bad : {"abc", "1 英寸", "99"}) {
        edit.SetSel(4, 4);
        answerPara(bad, nullptr, nullptr, 0);
        shown.clear();
        PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_PARA);
        ASSERT_EQ(shown.size(), 1u) << bad;
        EXPECT_NE(shown[0].text.Find("不是有效的缩进"), -1) << bad;
        edit.SetSel(4, 4);
        pf = o.editor->GetParaFormatSelection();
        EXPECT_EQ(pf.dxStartIndent + pf.dxOffset, 0) << bad;
    }

    // Only the alignment changed leaves the indents exactly as they were, though the boxes show
    // them rounded to hundredths of a centimetre: those set here and those read in alike.
    edit.SetSel(2, 2);
    answerPara("0.1764", "0.1764", "0", 0);
    PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_PARA);
    struct Kept {
        const char* label;
        long at;
        long indent; // left and right, in twips
        const char* shown;
    } kept[] = {
        {"set in the dialog", 2, 100, "0.18 厘米"},
        {"read from the page", 6, 360, "0.64 厘米"},
    };
    for (const Kept& k : kept) {
        SCOPED_TRACE(k.label);
        edit.SetSel(k.at, k.at);
        const PARAFORMAT before = o.editor->GetParaFormatSelection();
        ASSERT_EQ(before.dxStartIndent, k.indent);
        ASSERT_EQ(before.dxOffset, 0);
        ASSERT_EQ(before.dxRightIndent, k.indent);
        answerPara(nullptr, nullptr, nullptr, 1);
        PickFromPageMenu(o.editor, CWordPadView::ID_FORMAT_PARA);
        EXPECT_EQ(seen.left, k.shown);
        EXPECT_EQ(seen.right, k.shown);
        edit.SetSel(k.at, k.at);
        pf = o.editor->GetParaFormatSelection();
        EXPECT_NE(pf.wAlignment, before.wAlignment);
        EXPECT_EQ(pf.dxStartIndent, k.indent);
        EXPECT_EQ(pf.dxOffset, 0);
        EXPECT_EQ(pf.dxRightIndent, k.indent);
    }
    ForgetScript();
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// Ctrl+B, Ctrl+I and Ctrl+U on a selection made with the keys: each toggles its effect as the
// menu's entry does, the menu shows it ticked, Ctrl+Z takes each back; in read-only text they
// change nothing.
TEST_F(NotesProgramTest, CtrlBIAndUToggleTheSelectionsEffectsAndCtrlZUndoesThem) {
    Open o = OpenPage("{\\rtf1 one two}");
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& edit = o.editor->GetRichEditCtrl();
    o.editor->SetFocus();
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyClick(w, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(w, Qt::Key_Right, Qt::ShiftModifier);
    Pump();
    long from = -1, to = -1;
    edit.GetSel(from, to);
    ASSERT_EQ(from, 0);
    ASSERT_EQ(to, 3);
    auto effects = [&] {
        edit.SetSel(0, 3);
        const CHARFORMAT2 cf = o.editor->GetCharFormatSelection();
        std::string s;
        s += (cf.dwEffects & CFE_BOLD) ? 'B' : '-';
        s += (cf.dwEffects & CFE_ITALIC) ? 'I' : '-';
        s += (cf.dwEffects & CFE_UNDERLINE) ? 'U' : '-';
        edit.SetSel(4, 7);
        const CHARFORMAT2 rest = o.editor->GetCharFormatSelection();
        if (rest.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE))
            s += " (and the rest)";
        edit.SetSel(0, 3);
        return s;
    };
    auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = Qt::ControlModifier) {
        QTest::keyClick(QApplication::focusWidget(), k, m);
        Pump();
    };
    key(Qt::Key_B);
    EXPECT_EQ(effects(), "B--");
    std::vector<ShownEntry> entries;
    PickFromPageMenu(o.editor, 0, &entries);
    EXPECT_TRUE(Checked(entries, CWordPadView::ID_CHAR_BOLD)) << "the menu follows";
    EXPECT_FALSE(Checked(entries, CWordPadView::ID_CHAR_ITALIC));
    EXPECT_TRUE(o.editor->HasUnsavedEdits());
    key(Qt::Key_I);
    key(Qt::Key_U);
    EXPECT_EQ(effects(), "BIU");
    PickFromPageMenu(o.editor, 0, &entries);
    EXPECT_TRUE(Checked(entries, CWordPadView::ID_CHAR_ITALIC));
    EXPECT_TRUE(Checked(entries, CWordPadView::ID_CHAR_UNDERLINE));
    key(Qt::Key_B);
    EXPECT_EQ(effects(), "-IU") << "a second Ctrl+B takes bold off";
    for (const char* after : {"BIU", "BI-", "B--", "---"}) {
        key(Qt::Key_Z);
        EXPECT_EQ(effects(), after);
    }
    CString text;
    edit.GetWindowText(text);
    EXPECT_EQ(text, "one two");
    // The clipboard keys work once, as undo does.
    QGuiApplication::clipboard()->setText("!");
    edit.SetSel(7, 7);
    key(Qt::Key_V);
    edit.GetWindowText(text);
    EXPECT_EQ(text, "one two!");
    key(Qt::Key_Z);
    edit.GetWindowText(text);
    EXPECT_EQ(text, "one two");

    // Read-only (F11): the keys change nothing.
    key(Qt::Key_F11, Qt::NoModifier);
    ASSERT_TRUE(o.editor->IsReadOnly());
    key(Qt::Key_B);
    key(Qt::Key_U);
    EXPECT_EQ(effects(), "---");
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

namespace {

// A selection made with the mouse, then a right click: inside the selection the menu's 粗体
// makes exactly the selected words bold; outside it the click moves the caret there first, as a
// left click would.
TEST_F(NotesProgramTest, ARightClickInsideTheSelectionKeepsItForTheMenu) {
    Open o = OpenPage("{\\rtf1 one two three four five}");
    ASSERT_NE(o.editor, nullptr);
    CRichEditCtrl& edit = o.editor->GetRichEditCtrl();
    QWidget* widget = edit.GetWidget();
    auto* area = qobject_cast<QAbstractScrollArea*>(widget);
    ASSERT_NE(area, nullptr);
    QWidget* viewport = area->viewport();
    // The middle of the character at n, in the viewport.
    auto at = [&](long n) {
        const CPoint a = edit.GetCharPos(n), b = edit.GetCharPos(n + 1);
        return viewport->mapFrom(widget, QPoint((a.x + b.x) / 2, a.y + 5));
    };
    auto rightClickPicks = [&](QPoint p, UINT pick) {
        int menus = 0;
        PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU, CWnd*, POINT, UINT) -> UINT {
            ++menus;
            return pick;
        });
        // Through the window, as the desktop delivers it: the press, the menu it asks for,
        // then the release.
        QWidget* top = viewport->window();
        QWindow* window = top->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint inWindow = viewport->mapTo(top, p);
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, inWindow);
        Pump();
        AfxSetPopupMenuHook(old);
        EXPECT_EQ(menus, 1);
    };
    // "two three" selected: a click before its first letter, Shift and a click after its last.
    o.editor->SetFocus();
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at(4) - QPoint(3, 0));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, at(12) + QPoint(3, 0));
    Pump();
    long start = -1, end = -1;
    edit.GetSel(start, end);
    ASSERT_EQ(start, 4);
    ASSERT_EQ(end, 13);

    rightClickPicks(at(8), CWordPadView::ID_CHAR_BOLD);
    edit.GetSel(start, end);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 13);
    for (auto [from, to, bold] : {std::tuple{0L, 4L, false}, {4L, 13L, true}, {13L, 18L, false}}) {
        edit.SetSel(from, to);
        const CHARFORMAT2 cf = o.editor->GetCharFormatSelection();
        EXPECT_EQ((cf.dwMask & CFM_BOLD) && (cf.dwEffects & CFE_BOLD), bold) << from << "-" << to;
    }

    // Outside the selection: the caret goes to the click, the selection is gone.
    edit.SetSel(4, 13);
    rightClickPicks(at(15), 0);
    edit.GetSel(start, end);
    EXPECT_EQ(start, end);
    EXPECT_GE(start, 15);
    EXPECT_LE(start, 16);
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

} // namespace

namespace {

// The group's menu in the notebook tree, worked from the keyboard with nothing on the
// clipboard: P is shared by 新建页 and the greyed 粘贴, so it only moves to 新建页, which Return
// then runs.
TEST_F(NotesProgramTest, AMenuLetterSharedWithAGreyedItemOnlyMovesToTheOtherOne) {
    QGuiApplication::clipboard()->clear();
    Open o = OpenPage();
    ASSERT_NE(o.tree, nullptr);
    CGroup* work = o.page->GetParent();
    ASSERT_NE(work, nullptr);
    const int pages = work->GetContentCount(FALSE, TRUE);
    CTreeCtrl& treeCtrl = o.tree->GetTreeCtrl();
    CRect rc;
    ASSERT_TRUE(treeCtrl.GetItemRect((HTREEITEM)work->GetTreeItem(), &rc, TRUE));
    bool pasteGreyed = false;
    int pagesAfterLetter = -1;
    QObject context;
    QTimer::singleShot(50, &context, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr)
            return;
        // The items are drawn by the tree, so 粘贴 is found by its place in the group's menu.
        CMenu menu;
        if (menu.LoadMenu(4950))
            if (CMenu* group = menu.GetSubMenu(1))
                for (int i = 0; i < (int)group->GetMenuItemCount() && i < popup->actions().size(); ++i)
                    if (group->GetMenuItemID(i) == ID_EDIT_PASTE)
                        pasteGreyed = !popup->actions()[i]->isEnabled();
        QTest::keyClicks(popup, "p");
        Pump();
        pagesAfterLetter = work->GetContentCount(FALSE, TRUE);
        if (QApplication::activePopupWidget() == popup)
            QTest::keyClick(popup, Qt::Key_Return);
    });
    QTimer::singleShot(2000, &context, [] {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    });
    const CPoint at = rc.CenterPoint();
    QTest::mouseClick(treeCtrl.GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(at.x, at.y));
    Pump();
    if (treeCtrl.GetEditControl() != nullptr)
        treeCtrl.EndEditLabelNow(FALSE);
    Pump();
    EXPECT_TRUE(pasteGreyed);
    EXPECT_EQ(pagesAfterLetter, pages) << "the letter alone makes nothing";
    EXPECT_EQ(work->GetContentCount(FALSE, TRUE), pages + 1);
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A right click on the group while the page shown has unconfirmed changes asks first: staying
// on the page shows no menu (the group's commands would act on the page still selected); leaving
// it shows the group's menu with the group selected.
TEST_F(NotesProgramTest, ARightClickOnAGroupThatTheUserStaysAwayFromShowsNoMenu) {
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    CGroup* work = o.page->GetParent();
    ASSERT_NE(work, nullptr);
    CTreeCtrl& treeCtrl = o.tree->GetTreeCtrl();
    const HTREEITEM group = (HTREEITEM)work->GetTreeItem();
    CRect rc;
    ASSERT_TRUE(treeCtrl.GetItemRect(group, &rc, TRUE));
    const CPoint at = rc.CenterPoint();
    int menus = 0;
    PopupMenuHook old = AfxSetPopupMenuHook([&](HMENU, CWnd*, POINT, UINT) -> UINT {
        ++menus;
        return 0;
    });
    Type(o.editor, "abc");
    struct Step {
        int answer;
        int menus;
        HTREEITEM selected;
    };
    const Step steps[] = {{IDCANCEL, 0, (HTREEITEM)o.page->GetTreeItem()}, {IDNO, 1, group}};
    for (const Step& step : steps) {
        answers = {step.answer};
        shown.clear();
        menus = 0;
        QTest::mouseClick(treeCtrl.GetWidget(), Qt::RightButton, Qt::NoModifier, QPoint(at.x, at.y));
        Pump();
        ASSERT_EQ(shown.size(), 1u) << step.answer;
        EXPECT_NE(shown[0].text.Find("还没有确认"), -1);
        EXPECT_EQ(menus, step.menus) << step.answer;
        EXPECT_EQ(treeCtrl.GetSelectedItem(), step.selected) << step.answer;
    }
    AfxSetPopupMenuHook(old);
    answers = {IDNO, IDNO, IDNO};
    EXPECT_TRUE(ExitProgram(*o.app));
}

// A page made with 新建页 and named in the tree takes what the user types once they move on to it,
// with a click into the pane (on the page list, which gives way to the page) or with Tab: the name
// is kept, the page shown, and the keys and a paste go into the page, neither to the tree nor to
// the list clicked.
TEST_F(NotesProgramTest, ANewPageTakesTheKeysAfterAClickIntoThePaneOrTab) {
    for (bool click : {true, false}) {
        SCOPED_TRACE(click ? "a click into the pane" : "Tab");
        Open o = OpenPage("{\\rtf1 旧内容}", false);
        ASSERT_NE(o.page, nullptr);
        CMainFrame* frame = o.app->GetMainFrame();
        CGroup* work = o.page->GetParent();
        ASSERT_TRUE(SelectRecord(o.tree, work));
        auto* list = dynamic_cast<CNoteListView*>(frame->GetRightPane()->GetCurrentView());
        ASSERT_NE(list, nullptr);
        frame->SendMessage(WM_COMMAND, CNoteTreeView::ID_NOTE_NEW_PAGE);
        Pump();
        CEdit* label = o.tree->GetTreeCtrl().GetEditControl();
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(QApplication::focusWidget(), label->GetWidget());
        QTest::keyClicks(label->GetWidget(), "Meeting");
        MoveOnFromLabel(label->GetWidget(), list->GetWidget(), click);
        Pump();
        auto* made = dynamic_cast<CNoteContent*>(work->FindByName("Meeting", FALSE, TRUE, FALSE));
        ASSERT_NE(made, nullptr);
        CWordPadView* editor = o.tree->GetEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetPage(), made);
        EXPECT_TRUE(editor->IsWindowVisible());

        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        QTest::keyClicks(keys, "abc");
        QGuiApplication::clipboard()->setText("xyz");
        QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
        Pump();
        CString text;
        editor->GetRichEditCtrl().GetWindowText(text);
        EXPECT_EQ(text, "abcxyz");
        EXPECT_EQ(made->GetName(), "Meeting");
        answers = {IDNO, IDNO, IDNO};
        EXPECT_TRUE(ExitProgram(*o.app));
    }
}

} // namespace
