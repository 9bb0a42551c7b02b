/*
 * Drives the group tree view through whole user scenarios and checks the results. The fixture
 * opens a frame and a tree, answers message boxes and dialogs from scripted lists, and hands the
 * view a PaneRecorder that logs each pane call as a string. Each test writes card books into a
 * temporary directory with CTestBookDoc, opens them in the view, and then acts on it through
 * commands (Run/Update), tree calls, synthetic mouse and key events or direct messages. It then
 * checks the tree items, the group model, modified flags, the frame title and the recorded pane
 * calls. Items are looked up by name across a whole book, so names within one book are kept
 * distinct.
 */
#include "core/tests/GroupTestRecords.h"
#include "platform/base/File.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommCtrl.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "ui/GroupTreeView.h"
#include "ui/tests/CardTreeView.h"
#include "ui/tests/TreeViewFixture.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Fixture shared by every test. The pane recorder and the temporary directory are members, so each
// test starts with no books and an empty call log.
class GroupTreeViewTest : public TreeViewFixture<CCardTreeView> {
protected:
    // Logs the view's pane calls as strings such as "create 1 7"; tests compare whole strings by
    // position or take the last one.
    PaneRecorder pane;
    // QTemporaryDir removes its directory when the fixture is destroyed, so books written by one
    // test never reach the next.
    QTemporaryDir dir;

    // Runs before each test: the frame is 360x420 and the tree 340x380 inside it, and the paint
    // test renders an image of that tree size.
    void SetUp() override {
        // Any prompt the test has not scripted is answered No, so an unexpected save-or-close
        // question declines instead of blocking.
        InstallScriptedUser(IDNO);
        // ASSERT_NO_FATAL_FAILURE stops SetUp here if the frame could not be opened, so OpenTree
        // never runs without a frame.
        ASSERT_NO_FATAL_FAILURE(OpenFrame(360, 420));
        OpenTree(&pane, 340, 380);
    }
    // name is GBK, as every text of the program.
    CString Path(const char* name) {
        // Joins with a forward slash onto the Qt directory path converted by AfxFromQt. The result
        // is what OpenFile and the file dialog answers receive.
        return AfxFromQt(dir.path()) + "/" + name;
    }
    // Writes a card book: fill builds its root.
    CString WriteBook(const char* name, const std::function<void(CTestFolder&)>& fill) {
        // The root is named after the file, so a book written as "甲簿" both saves to "甲簿.tcb" and
        // shows the label "甲簿" under the top item.
        CTestBookDoc doc;
        doc.m_root.SetName(name);
        fill(doc.m_root);
        CString path = Path((std::string(name) + ".tcb").c_str());
        // EXPECT rather than ASSERT: a failed save is reported but the path is still returned, and
        // the later OpenFile of it then fails on its own.
        EXPECT_TRUE(doc.OnSaveDocument(path));
        return path;
    }
    static CTestFolder* Folder(CGroup* parent, const char* name) {
        // Allocated with new and not freed here; the pointer is returned so callers can keep
        // adding children below it.
        auto* g = new CTestFolder(name);
        parent->AddSubgroup(g);
        return g;
    }
    static CTestCard* Card(CGroup* parent, const char* name) {
        auto* c = new CTestCard(name);
        parent->AddContent(c);
        return c;
    }
    // The cast relies on every document in these tests being written and read as a CTestBookDoc.
    static CTestBookDoc* Book(CQuillmarBaseDoc* doc) { return static_cast<CTestBookDoc*>(doc); }
    // The record stores its tree item as an integer; the clipboard test expects it to be 0 once a
    // record has no item in the tree.
    static HTREEITEM Item(CGroupItem* n) { return (HTREEITEM)n->GetTreeItem(); }
    // The standard library of the tests: a book with a group holding three cards of its own and
    // two more below, one with none of its own and four below, and an empty one.
    CString WriteStandardBook(const char* name) {
        // Item counts the tests rely on: 家人 has 3 cards of its own and 2 in 表亲, 5 in all. 工作 has
        // none of its own and 4 in 团队. 空组 has nothing. 私密 is locked with password "abc", 日记 has
        // password "xyz" but is not locked, and one card sits directly in the root.
        return WriteBook(name, [](CTestFolder& root) {
            CTestFolder* family = Folder(&root, "家人");
            for (const char* n : {"爸爸", "妈妈", "姐姐"})
                Card(family, n);
            CTestFolder* cousins = Folder(family, "表亲");
            Card(cousins, "表哥");
            Card(cousins, "表妹");
            CTestFolder* work = Folder(&root, "工作");
            CTestFolder* team = Folder(work, "团队");
            for (const char* n : {"甲", "乙", "丙", "丁"})
                Card(team, n);
            Folder(&root, "空组");
            CTestFolder* secret = Folder(&root, "私密");
            secret->SetPassword("abc");
            // Both flags are passed to ModifyFlags, so 私密 opens locked. 日记 below gets only the
            // password flag, which is what lets the first test tell overlay 1 from overlay 2.
            secret->ModifyFlags(0, CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED);
            CTestFolder* diary = Folder(&root, "日记");
            diary->SetPassword("xyz");
            diary->ModifyFlags(0, CGroup::FLAG_PASSWORD);
            Card(&root, "自己");
        });
    }
    CGroup* FindGroup(CGroup* root, const char* name) {
        // Differs from FindCard only in FindByName's second argument, which selects groups here
        // and contents there; each cast depends on that choice. Tests compare the result with
        // nullptr to check that a name has left a group.
        return static_cast<CGroup*>(root->FindByName(name, TRUE, FALSE, TRUE));
    }
    CContent* FindCard(CGroup* root, const char* name) {
        return static_cast<CContent*>(root->FindByName(name, FALSE, FALSE, TRUE));
    }
};

} // namespace

// Two saved books are opened and one new book is created, and they must appear under the top item
// in that order. The locked and password overlays, the current file, the title and the pane calls
// made by selection are checked as well.
TEST_F(GroupTreeViewTest, OpensSavedAndNewFilesUnderTheTopItemAndShowsMarksAndCounts) {
    CString a = WriteStandardBook("通讯录");
    CString b = WriteBook("同学", [](CTestFolder& root) { Card(&root, "小明"); });
    CQuillmarBaseDoc* docA = view->OpenFile(a, FALSE);
    ASSERT_NE(docA, nullptr);
    ASSERT_NE(view->OpenFile(b, FALSE), nullptr);
    // A new file: the label edit ends with the proposed name.
    Run(CGroupTreeView::ID_FILE_NEW);
    ASSERT_NE(Tree().GetEditControl(), nullptr);
    // FALSE accepts the edit as it stands, so the new file keeps the name the view proposed.
    Tree().EndEditLabelNow(FALSE);
    ASSERT_EQ(view->GetFileCount(), 3);
    EXPECT_EQ(Texts(view->GetTopItem()),
              (std::vector<std::string>{"通讯录", "同学", "新卡片簿"}));
    CGroupTreeView::CFileInfo* fresh = view->GetFileAt(2);
    // A file never saved has its display name in strPath and an empty document path, and starts
    // modified.
    EXPECT_EQ(fresh->strPath, "新卡片簿");
    EXPECT_TRUE(fresh->pDoc->GetPathName().IsEmpty());
    EXPECT_TRUE(fresh->pDoc->IsModified());
    // The two opened files are created in the pane with ids 1 and 2, in opening order.
    EXPECT_EQ(pane.calls[0], "create 1 7");
    EXPECT_EQ(pane.calls[1], "create 2 7");

    // The locked group shows overlay 1 and the password group overlay 2.
    CGroup* rootA = &Book(docA)->m_root;
    EXPECT_EQ(Tree().GetItemState(Item(FindGroup(rootA, "私密")), TVIS_OVERLAYMASK),
              INDEXTOOVERLAYMASK(1));
    EXPECT_EQ(Tree().GetItemState(Item(FindGroup(rootA, "日记")), TVIS_OVERLAYMASK),
              INDEXTOOVERLAYMASK(2));

    // Selecting a group of the first file makes it current and shows its pane view.
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    Tree().Expand(Item(FindGroup(rootA, "家人")), TVE_EXPAND);
    Tree().Expand(Item(FindGroup(rootA, "工作")), TVE_EXPAND);
    // Selecting the group makes its file current and leaves the pane's show call as the last
    // recorded one; the title then joins file and group names with a backslash.
    Tree().SelectItem(Item(FindGroup(rootA, "家人")));
    EXPECT_EQ(view->GetCurrentFile(), view->GetFileAt(0));
    EXPECT_EQ(pane.calls.back(), "show 2 1 7");
    EXPECT_EQ(FrameTitle(), "墨川 - 测试卡片 - 通讯录\\家人");
    // A saved file made modified: the title says so.
    view->SendMessage(WM_GROUPVIEW_MODIFIED);
    EXPECT_EQ(FrameTitle(), "墨川 - 测试卡片 - 通讯录\\家人（已修改）");
    Screenshot("group-tree-three-files");

    // The top item lists the files through the fixed view.
    Tree().SelectItem(view->GetTopItem());
    EXPECT_EQ(pane.calls.back(), "show 1 0 2");
    // Before showing the top item's view the view asks the pane with "get 1 2", so the second to
    // last call is checked along with the last.
    EXPECT_EQ(pane.calls[pane.calls.size() - 2], "get 1 2");
}

TEST_F(GroupTreeViewTest, DrawsStarsFileCountAndItemCounts) {
    // Counts go through the same text the tree draws; this checks what each item would show.
    CString a = WriteStandardBook("通讯录");
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = &Book(doc)->m_root;
    struct Row {
        const char* group;
        const char* text; // null: none
    } rows[] = {{"家人", "(3/5)"}, {"工作", "(0/4)"}, {"空组", nullptr}, {"表亲", "(2)"}};
    for (const Row& r : rows) {
        CGroup* g = FindGroup(root, r.group);
        CString text;
        // FormatItemCount is the same formatting the tree draws, so checking its output stands in
        // for reading text off the screen.
        BOOL has = FormatItemCount(g->GetContentCount(FALSE, TRUE), g->GetContentCount(TRUE, TRUE),
                                   text);
        EXPECT_EQ(has, r.text != nullptr) << r.group;
        if (r.text != nullptr) {
            EXPECT_EQ(text, r.text);
        }
    }
    // Painted: the count colour, the red star of a file never saved and the blue file count.
    Run(CGroupTreeView::ID_FILE_NEW);
    Tree().EndEditLabelNow(FALSE);
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    // Renders the tree into a white image by sending WM_PAINT with the image's device context in
    // wParam. It then counts pixels close to the count colour, to pure red and to pure blue; the
    // counts are returned in that order.
    auto colours = [&] {
        QImage img(340, 380, QImage::Format_ARGB32);
        img.fill(Qt::white);
        {
            CDC dc;
            dc.AttachImage(&img);
            Tree().SendMessage(WM_PAINT, (WPARAM)dc.GetSafeHdc(), 0);
        }
        int counts = 0, red = 0, blue = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                QColor c = img.pixelColor(x, y);
                // Glyph edges are blended: a pixel counts when it is mostly the colour.
                auto near = [&](int r, int g, int b) {
                    // Sum of the three channel distances must be below 50. For example
                    // (0xE0,0x40,0x2D) is 12 from the count colour and is counted, while a mid
                    // grey is far from all three colours.
                    return std::abs(c.red() - r) + std::abs(c.green() - g) +
                               std::abs(c.blue() - b) < 50;
                };
                counts += near(0xD4, 0x40, 0x2D);
                red += near(0xFF, 0, 0);
                blue += near(0, 0, 0xFF);
            }
        return std::vector<int>{counts, red, blue};
    };
    // With counts on, the new unsaved file and an expanded book, all three colours must appear
    // somewhere in the painted tree.
    std::vector<int> on = colours();
    EXPECT_GT(on[0], 0);
    EXPECT_GT(on[1], 0);
    EXPECT_GT(on[2], 0);
    // ID_SHOW_COUNTS toggles: the first run turns counts off and clears the check mark, and the
    // second turns them back on.
    Run(CGroupTreeView::ID_SHOW_COUNTS);
    EXPECT_FALSE(view->IsShowingCounts());
    EXPECT_EQ(Update(CGroupTreeView::ID_SHOW_COUNTS).check, 0);
    // Only the count colour is checked after hiding counts; the red star and the blue file count
    // are not affected by this switch.
    EXPECT_EQ(colours()[0], 0);
    Run(CGroupTreeView::ID_SHOW_COUNTS);
    EXPECT_EQ(Update(CGroupTreeView::ID_SHOW_COUNTS).check, 1);
}

// Ids of new files are reused last in first out. The third file gets id 3, is closed, and the next
// new file takes 3 again while the one after it gets 4.
TEST_F(GroupTreeViewTest, FileIdsComeBackLastInFirstOut) {
    for (int i = 0; i < 3; ++i) {
        Run(CGroupTreeView::ID_FILE_NEW);
        Tree().EndEditLabelNow(FALSE);
    }
    ASSERT_EQ(view->GetFileCount(), 3);
    EXPECT_EQ(Texts(view->GetTopItem()),
              (std::vector<std::string>{"新卡片簿", "新卡片簿1", "新卡片簿2"}));
    EXPECT_EQ(view->GetFileAt(2)->nFileId, 3);
    // New files start modified, so closing one prompts about saving; No discards it.
    answers = {IDNO};
    EXPECT_TRUE(view->CloseFile(view->GetFileAt(2), FALSE, TRUE));
    // The pane is told to destroy the pane of id 3 when that file closes.
    EXPECT_EQ(pane.calls.back(), "destroy 3 7 1");
    Run(CGroupTreeView::ID_FILE_NEW);
    Tree().EndEditLabelNow(FALSE);
    Run(CGroupTreeView::ID_FILE_NEW);
    Tree().EndEditLabelNow(FALSE);
    EXPECT_EQ(view->GetFileAt(2)->nFileId, 3);
    EXPECT_EQ(view->GetFileAt(3)->nFileId, 4);
}

// The names of five long file names do not fit the open buffer, so the view shows a message and
// opens the file dialog again; all five are opened in the end.
TEST_F(GroupTreeViewTest, OpenAsksAgainWithABiggerBufferWhenTheNamesDoNotFit) {
    std::vector<CString> paths;
    for (int i = 0; i < 5; ++i) {
        std::string name = "一个名字很长很长的测试卡片簿文件" + std::to_string(i);
        paths.push_back(WriteBook(name.c_str(), [](CTestFolder&) {}));
    }
    int dialogs = 0;
    AnswerFiles(paths);
    // The previous dialog handler, set by AnswerFiles, is copied before onDialog is replaced, so
    // the counting wrapper still answers each dialog with the files.
    auto answer = onDialog;
    onDialog = [&](CDialog& d) {
        ++dialogs;
        answer(d);
    };
    // In GBK each name is 16 two-byte characters plus a digit and ".tcb", 37 bytes, so 185 bytes
    // for five. With the directory path and separators the selection exceeds 200.
    view->m_nOpenBufferSize = 200;
    // A null path makes OpenFile ask the user with the file dialog.
    view->OpenFile(nullptr, FALSE);
    EXPECT_GE(dialogs, 2);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].text, "由于选择的文件较多，缓存不够，请重新选择!");
    EXPECT_EQ(view->GetFileCount(), 5);
}

// Opening a path that differs only in the case of the file name returns the already open document.
// No second file is added, and one exclamation message is shown.
TEST_F(GroupTreeViewTest, AFileOpenUnderAnotherSpellingOfItsPathIsNotOpenedTwice) {
    CString a = WriteBook("Book", [](CTestFolder& root) { Card(&root, "甲"); });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    ASSERT_NE(doc, nullptr);
    CString other = a;
    // Only the file name part is changed, so the directory spelling stays the same as in the first
    // open.
    other.Replace("Book.tcb", "BOOK.TCB");
    EXPECT_EQ(view->OpenFile(other, FALSE), doc);
    EXPECT_EQ(view->GetFileCount(), 1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "文件" + DisplayPathFromProgramPath(other) + "已经被打开！")
        << "the path in the form the system writes it";
    EXPECT_EQ(shown[0].type & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION);
}

// A three-byte file and a 300-byte file of one repeated byte both fail to open: no file is added
// and the last message names the path.
TEST_F(GroupTreeViewTest, DamagedAndShortFilesOpenNothing) {
    MessageRecorder documentMessages;
    struct Row {
        const char* name;
        QByteArray bytes;
    } rows[] = {{"short.tcb", QByteArray("abc")},
                {"damaged.tcb", QByteArray(300, '\x7f')}};
    for (const Row& r : rows) {
        QFile f(dir.filePath(r.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(r.bytes);
        f.close();
        // Cleared per row so only messages from this file are gathered. The failure text may come
        // either from the document's messages or from a message box, so both are merged and the
        // last one is checked.
        shown.clear();
        EXPECT_EQ(view->OpenFile(Path(r.name), FALSE), nullptr);
        EXPECT_EQ(view->GetFileCount(), 0);
        std::vector<std::string> all = documentMessages.Messages();
        for (const MessageBoxCall& c : shown)
            all.push_back(c.text.GetString());
        ASSERT_FALSE(all.empty()) << r.name;
        EXPECT_EQ(all.back(), "打开文档失败。\n" + std::string(Path(r.name))) << r.name;
    }
    // No item was left under the top item by either failed open.
    EXPECT_EQ(Tree().GetChildItem(view->GetTopItem()), nullptr);
}

// Save As to another path writes the copy but leaves the open file on its own path and still
// modified. A plain save then clears the flag and the title suffix.
TEST_F(GroupTreeViewTest, SaveAsElsewhereKeepsTheFileOnItsPathAndModified) {
    CString a = WriteBook("原件", [](CTestFolder& root) { Card(&root, "甲"); });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    Tree().SelectItem(view->GetFileAt(0)->hItem);
    view->SendMessage(WM_GROUPVIEW_MODIFIED);
    ASSERT_TRUE(doc->IsModified());
    CString copy = Path("副本.tcb");
    AnswerFiles({copy});
    Run(CGroupTreeView::ID_FILE_SAVE_AS);
    // The temporary CFileStatus only receives the status; the test needs nothing but the return
    // value showing the copy exists.
    EXPECT_TRUE(CFile::GetStatus(copy, *std::make_unique<CFileStatus>()));
    EXPECT_EQ(doc->GetPathName(), a);
    EXPECT_EQ(view->GetFileAt(0)->strPath, a);
    // The file itself was not written: still modified, and the title says so.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(FrameTitle().Find("（已修改）") >= 0);
    // A plain save writes it and clears both.
    EXPECT_TRUE(Update(CGroupTreeView::ID_FILE_SAVE).enabled);
    Run(CGroupTreeView::ID_FILE_SAVE);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_LT(FrameTitle().Find("（已修改）"), 0);
    EXPECT_FALSE(Update(CGroupTreeView::ID_FILE_SAVE).enabled);

    // Save as of a file never saved gives it the path.
    Run(CGroupTreeView::ID_FILE_NEW);
    Tree().EndEditLabelNow(FALSE);
    CGroupTreeView::CFileInfo* fresh = view->GetFileAt(1);
    Tree().SelectItem(fresh->hItem);
    CString saved = Path("新的.tcb");
    AnswerFiles({saved});
    Run(CGroupTreeView::ID_FILE_SAVE_AS);
    EXPECT_EQ(fresh->pDoc->GetPathName(), saved);
    EXPECT_EQ(fresh->strPath, saved);
    EXPECT_FALSE(fresh->pDoc->IsModified());
}

// A close that asks to save, with a save that fails, keeps the file open and modified.
TEST_F(GroupTreeViewTest, AFailedSaveLeavesTheFileOpenAndModified) {
    Run(CGroupTreeView::ID_FILE_NEW);
    Tree().EndEditLabelNow(FALSE);
    CGroupTreeView::CFileInfo* info = view->GetFileAt(0);
    Card(view->GetRootGroup(info->pDoc), "甲");
    Tree().SelectItem(info->hItem);
    // The new file has no path, so saving asks for one through the file dialog.
    AnswerFiles({Path("失败.tcb")});
    // The static makes the next save fail; it is set back to -1 right after the close because it
    // would otherwise persist into later tests.
    CTestBookDoc::s_nFailAfterChildren = 0;
    // Closing asks to save; the save fails, so the file stays.
    answers = {IDYES};
    Run(CGroupTreeView::ID_FILE_CLOSE);
    CTestBookDoc::s_nFailAfterChildren = -1;
    EXPECT_EQ(view->GetFileCount(), 1);
    EXPECT_TRUE(info->pDoc->IsModified());
}

// DoDrop with an item and a target, checked for refused drops, placing beside with Shift, copying
// with Ctrl and moving between files.
TEST_F(GroupTreeViewTest, DropsCopyMoveAndPlaceBesideTheTarget) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) {
        CTestFolder* x = Folder(&root, "阿");
        Folder(x, "阿子");
        Folder(&root, "波");
        Folder(&root, "次");
        Card(&root, "卡一");
        Card(&root, "卡二");
    });
    CString b = WriteBook("乙簿", [](CTestFolder& root) { Folder(&root, "外"); });
    CQuillmarBaseDoc* docA = view->OpenFile(a, FALSE);
    CQuillmarBaseDoc* docB = view->OpenFile(b, FALSE);
    CGroup* rootA = view->GetRootGroup(docA);
    CGroup* rootB = view->GetRootGroup(docB);
    HTREEITEM x = Item(FindGroup(rootA, "阿"));
    HTREEITEM xChild = Item(FindGroup(rootA, "阿子"));
    HTREEITEM bo = Item(FindGroup(rootA, "波"));
    HTREEITEM ci = Item(FindGroup(rootA, "次"));
    HTREEITEM card1 = Item(FindCard(rootA, "卡一"));

    // Refused: onto itself, onto a group below it, a content placed beside.
    EXPECT_FALSE(view->DoDrop(x, x, 0, TRUE, FALSE, nullptr));
    EXPECT_FALSE(view->DoDrop(x, xChild, 0, TRUE, FALSE, nullptr));
    // A card with Shift would be placed beside a group and is refused.
    EXPECT_FALSE(view->DoDrop(card1, bo, DRAG_KEY_SHIFT, TRUE, FALSE, nullptr));
    // The same refusal holds when the drop is actually performed, and 阿 stays under the root.
    EXPECT_FALSE(view->DoDrop(x, xChild, 0, FALSE, FALSE, nullptr));
    EXPECT_EQ(FindGroup(rootA, "阿")->GetParent(), rootA);
    EXPECT_TRUE(view->DoDrop(x, bo, DRAG_KEY_SHIFT, TRUE, FALSE, nullptr));

    // Shift with the right key: after the target, in the target's parent.
    EXPECT_TRUE(view->DoDrop(ci, bo, DRAG_KEY_SHIFT, FALSE, FALSE, nullptr));
    EXPECT_EQ(ChildNames(*rootA)[0], "阿");
    std::vector<std::string> names = ChildNames(*rootA);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"阿", "波", "次"}));
    // Left Shift: before it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, 50, 0, 0);
    // The Shift press goes to the tree's widget so the view sees the left Shift down during the
    // drop; the release at 372 stops it from affecting later drops.
    QCoreApplication::sendEvent(Tree().GetWidget(), &press);
    // The handle is read again from the group record after the earlier drop instead of being
    // reused.
    ci = Item(FindGroup(rootA, "次"));
    EXPECT_TRUE(view->DoDrop(ci, Item(FindGroup(rootA, "阿")), DRAG_KEY_SHIFT, FALSE, FALSE,
                             nullptr));
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, 50, 0, 0);
    QCoreApplication::sendEvent(Tree().GetWidget(), &release);
    names = ChildNames(*rootA);
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 3),
              (std::vector<std::string>{"次", "阿", "波"}));

    // Ctrl copies into the other file; only the target file is modified.
    docA->SetModifiedFlag(FALSE);
    EXPECT_TRUE(view->DoDrop(Item(FindGroup(rootA, "阿")), Item(FindGroup(rootB, "外")),
                             DRAG_KEY_CTRL, FALSE, FALSE, nullptr));
    EXPECT_TRUE(docB->IsModified());
    EXPECT_FALSE(docA->IsModified());
    // The copy takes the subgroup 阿子 along, and the original stays in A.
    EXPECT_NE(FindGroup(rootB, "阿子"), nullptr);
    EXPECT_NE(FindGroup(rootA, "阿子"), nullptr);
    // A move between files marks both.
    docB->SetModifiedFlag(FALSE);
    // Dropped on the file item of B, the card goes into B's root and leaves A.
    EXPECT_TRUE(view->DoDrop(Item(FindCard(rootA, "卡二")), view->GetFileAt(1)->hItem, 0, FALSE,
                             FALSE, nullptr));
    EXPECT_TRUE(docA->IsModified());
    EXPECT_TRUE(docB->IsModified());
    EXPECT_EQ(FindCard(rootA, "卡二"), nullptr);
    EXPECT_NE(FindCard(rootB, "卡二"), nullptr);
    // A content dropped on a content goes before it.
    EXPECT_TRUE(view->DoDrop(Item(FindCard(rootB, "卡二")), Item(FindCard(rootA, "卡一")), 0,
                             FALSE, FALSE, nullptr));
    EXPECT_EQ(ChildNames(*rootA).back(), "卡一");
    EXPECT_EQ(ChildNames(*rootA)[ChildNames(*rootA).size() - 2], "卡二");
}

// TVN_BEGINDRAG starts the drag helper. A mouse move highlights 波, and the button release moves
// the card into it and marks the file.
TEST_F(GroupTreeViewTest, DraggingInsideTheTreeHighlightsAndDrops) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) {
        Folder(&root, "阿");
        Folder(&root, "波");
        Card(&root, "卡一");
    });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    HTREEITEM card = Item(FindCard(root, "卡一"));
    HTREEITEM bo = Item(FindGroup(root, "波"));
    CRect rc, rt;
    Tree().GetItemRect(card, &rc, TRUE);
    Tree().GetItemRect(bo, &rt, TRUE);
    NMTREEVIEW nm{};
    nm.itemNew.hItem = card;
    // The drag starts at the centre of the card's label, in tree client coordinates, as are the
    // points of the mouse messages below.
    nm.ptDrag = rc.CenterPoint();
    AfxSendNotify(&Tree(), &nm.hdr, TVN_BEGINDRAG);
    CTreeCtrlDragDropHelper& drag = view->GetDragHelper();
    ASSERT_TRUE(drag.IsDragging());
    drag.OnMessage(WM_MOUSEMOVE, 0, MAKELPARAM(rt.CenterPoint().x, rt.CenterPoint().y));
    EXPECT_EQ(Tree().GetDropHilightItem(), bo);
    EXPECT_EQ(drag.GetCursorState(), DRAG_CURSOR_NORMAL);
    Screenshot("group-tree-drop-highlight");
    drag.OnMessage(WM_LBUTTONUP, 0, MAKELPARAM(rt.CenterPoint().x, rt.CenterPoint().y));
    EXPECT_EQ(ChildNames(*FindGroup(root, "波")), std::vector<std::string>{"卡一"});
    EXPECT_TRUE(doc->IsModified());
    // Another window taking the mouse ends a drag of the tree.
    AfxSendNotify(&Tree(), &nm.hdr, TVN_BEGINDRAG);
    ASSERT_TRUE(drag.IsDragging());
    // Taking the mouse capture with the frame ends the tree's drag.
    frame->SetCapture();
    EXPECT_FALSE(drag.IsDragging());
    ReleaseCapture();
    // The other view of a drop: a list asks the tree by message.
    GROUPDROPQUERY q;
    q.pt = rt.CenterPoint();
    // wParam 1 asks for the hit item; the view returns 1 and writes the hit item into hHit.
    EXPECT_EQ(view->SendMessage(WM_GROUPVIEW_DROPQUERY, 1, (LPARAM)&q), 1);
    EXPECT_EQ(q.hHit, bo);
}

// Cut, copy and paste of a group through the clipboard, and cutting a whole file root.
TEST_F(GroupTreeViewTest, ClipboardCutCopyAndPaste) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) {
        CTestFolder* x = Folder(&root, "阿");
        Card(x, "卡一");
        Folder(&root, "波");
    });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    // Copy and cut act only while the tree has focus, so focus is given first.
    FocusTree();
    Tree().SelectItem(Item(FindGroup(root, "阿")));
    // Copy and cut act only while the tree has the focus.
    EXPECT_TRUE(Update(CGroupTreeView::ID_COPY).enabled);
    Run(CGroupTreeView::ID_CUT);
    // Cut removes the group from the book at once and marks the file.
    EXPECT_EQ(FindGroup(root, "阿"), nullptr);
    EXPECT_TRUE(doc->IsModified());
    // Cut records keep no handle of the items that went.
    CGroup* cut = static_cast<CGroup*>(view->GetClipboard().GetHead());
    EXPECT_EQ(cut->GetTreeItem(), 0u);
    EXPECT_EQ(static_cast<CContent*>(cut->GetContentList().GetHead())->GetTreeItem(), 0u);

    Tree().SelectItem(Item(FindGroup(root, "波")));
    EXPECT_TRUE(Update(CGroupTreeView::ID_PASTE).enabled);
    Run(CGroupTreeView::ID_PASTE);
    // Paste puts the cut group under the selected group 波.
    EXPECT_EQ(FindGroup(root, "阿")->GetParent(), FindGroup(root, "波"));
    // The clipboard is empty now: a second paste is disabled.
    EXPECT_FALSE(Update(CGroupTreeView::ID_PASTE).enabled);

    // Cutting a whole file root moves its children out but leaves the file unmodified.
    doc->SetModifiedFlag(FALSE);
    Tree().SelectItem(view->GetFileAt(0)->hItem);
    Run(CGroupTreeView::ID_CUT);
    EXPECT_TRUE(root->IsEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Tree().GetChildItem(view->GetFileAt(0)->hItem), nullptr);
    // After the paste 波 is the root's only child, so cutting the root puts exactly one group on
    // the clipboard.
    EXPECT_EQ(view->GetClipboard().GetSubgroupCount(), 1);
}

// While a label is edited, paste and delete act on the edit's text; the tree and the clipboard are
// untouched.
TEST_F(GroupTreeViewTest, WhileALabelIsEditedTheClipboardKeysWorkOnItsText) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) {
        Folder(&root, "阿");
        Card(&root, "卡一");
    });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    FocusTree();
    Tree().SelectItem(Item(FindCard(root, "卡一")));
    Run(CGroupTreeView::ID_COPY);
    ASSERT_FALSE(view->IsClipboardEmpty());
    Tree().SelectItem(Item(FindGroup(root, "阿")));
    Run(CGroupTreeView::ID_RENAME);
    CEdit* edit = Tree().GetEditControl();
    ASSERT_NE(edit, nullptr);
    // The paste goes into the edit control: the edit stays open, the clipboard keeps its card and
    // 阿 gets no child.
    Run(CGroupTreeView::ID_PASTE);
    EXPECT_NE(Tree().GetEditControl(), nullptr);
    EXPECT_FALSE(view->IsClipboardEmpty());
    EXPECT_TRUE(FindGroup(root, "阿")->IsEmpty());
    // Del clears the selected text of the label, not the item.
    edit->SetWindowText("阿组");
    edit->SetSel(0, -1);
    Run(CGroupTreeView::ID_DELETE);
    CString text;
    edit->GetWindowText(text);
    EXPECT_EQ(text, "");
    EXPECT_NE(FindGroup(root, "阿"), nullptr);
    EXPECT_TRUE(Update(CGroupTreeView::ID_PASTE).enabled);
    // TRUE cancels the edit, so the label returns to 阿 despite the text typed into the edit.
    Tree().EndEditLabelNow(TRUE);
    EXPECT_EQ(Tree().GetItemText(Item(FindGroup(root, "阿"))), "阿");
}

// After a delete the selection moves to the next sibling that is not locked, or else to the
// parent. Deleting a file root asks about closing.
TEST_F(GroupTreeViewTest, DeleteSelectsTheNextUnlockedSiblingOrTheParent) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) {
        Folder(&root, "阿");
        CTestFolder* locked = Folder(&root, "波");
        locked->SetPassword("p");
        locked->ModifyFlags(0, CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED);
        Folder(&root, "次");
    });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    FocusTree();
    Tree().SelectItem(Item(FindGroup(root, "阿")));
    answers = {IDYES};
    Run(CGroupTreeView::ID_DELETE);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().text, "您真的要删除该项吗？");
    // 阿's next sibling 波 is locked, so the selection skips to 次.
    EXPECT_EQ(view->GetCurrentItem(), Item(FindGroup(root, "次")));
    answers = {IDYES};
    Run(CGroupTreeView::ID_DELETE);
    // 次 has no later sibling, and the earlier one 波 is locked, so the file item is selected.
    EXPECT_EQ(view->GetCurrentItem(), view->GetFileAt(0)->hItem);
    EXPECT_EQ(ChildNames(*root), std::vector<std::string>{"波"});
    EXPECT_TRUE(doc->IsModified());
    // A file root asks about closing.
    answers = {IDNO};
    // The file item is now selected, so delete asks about closing it; No keeps the file open.
    Run(CGroupTreeView::ID_DELETE);
    EXPECT_EQ(shown.back().text, "即将关闭该文件。确定码？");
    EXPECT_EQ(view->GetFileCount(), 1);
}

// The password dialog gates selection of a locked group; the test covers unlocking, locking and
// setting a new password.
TEST_F(GroupTreeViewTest, PasswordsLockAndUnlockGroups) {
    CString a = WriteStandardBook("通讯录");
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    HTREEITEM secret = Item(FindGroup(root, "私密"));
    // A wrong password keeps it locked and the selection where it was. (The file is selected
    // first: a tree that gets the focus back with nothing selected selects its first item.)
    Tree().SelectItem(view->GetFileAt(0)->hItem);
    HTREEITEM before = view->GetCurrentItem();
    ASSERT_NE(nullptr, before);
    // The dialog handler fills the dialog's edit 1009 and confirms with IDOK, as a user would.
    onDialog = [](CDialog& d) {
        d.SetDlgItemText(1009, "错的");
        d.SendMessage(WM_COMMAND, IDOK);
    };
    Tree().SelectItem(secret);
    EXPECT_EQ(view->GetCurrentItem(), before);
    EXPECT_EQ(shown.back().text, "对不起，密码错误，您无权访问！");
    EXPECT_TRUE(FindGroup(root, "私密")->IsLocked());
    // The right one unlocks it (overlay 2) without marking the file.
    CString caption;
    onDialog = [&](CDialog& d) {
        d.GetWindowText(caption);
        d.SetDlgItemText(1009, "abc");
        d.SendMessage(WM_COMMAND, IDOK);
    };
    Tree().SelectItem(secret);
    // The dialog caption carries the group name in brackets.
    EXPECT_EQ(caption, "输入口令[私密]");
    EXPECT_EQ(view->GetCurrentItem(), secret);
    EXPECT_FALSE(FindGroup(root, "私密")->IsLocked());
    EXPECT_EQ(Tree().GetItemState(secret, TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(2));
    // Unlocking with the right password changes only the lock state and shows overlay 2; it does
    // not mark the file modified.
    EXPECT_FALSE(doc->IsModified());
    // Lock: collapsed, overlay 1, the parent selected.
    EXPECT_TRUE(Update(CGroupTreeView::ID_LOCK).enabled);
    Run(CGroupTreeView::ID_LOCK);
    EXPECT_TRUE(FindGroup(root, "私密")->IsLocked());
    EXPECT_EQ(Tree().GetItemState(secret, TVIS_OVERLAYMASK), INDEXTOOVERLAYMASK(1));
    // Locking collapses the group, shows overlay 1 and moves the selection to its parent, here the
    // file item.
    EXPECT_EQ(view->GetCurrentItem(), view->GetFileAt(0)->hItem);
    // A new password on a group without one marks the file.
    Tree().SelectItem(Item(FindGroup(root, "空组")));
    // The same text goes into edits 1009 and 1007 before confirming.
    onDialog = [](CDialog& d) {
        d.SetDlgItemText(1009, "new");
        d.SetDlgItemText(1007, "new");
        d.SendMessage(WM_COMMAND, IDOK);
    };
    Run(CGroupTreeView::ID_PASSWORD);
    EXPECT_TRUE(FindGroup(root, "空组")->GetFlags() & CGroup::FLAG_PASSWORD);
    EXPECT_TRUE(FindGroup(root, "空组")->CheckPassword("new"));
    EXPECT_EQ(Tree().GetItemState(Item(FindGroup(root, "空组")), TVIS_OVERLAYMASK),
              INDEXTOOVERLAYMASK(2));
    // Setting a password, unlike unlocking, changes the book and marks the file.
    EXPECT_TRUE(doc->IsModified());
    Screenshot("group-tree-locks");
}

// The popup hook records the first item id of each menu shown, and returns 0 so no command runs. A
// right click on a card, a group, a file and the top item gives one menu each, and a locked group
// gives none.
TEST_F(GroupTreeViewTest, TheContextMenuFollowsTheClickedKind) {
    CString a = WriteStandardBook("通讯录");
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    std::vector<UINT> firstItems;
    QImage groupMenu;
    AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT, UINT) {
        CMenu* m = CMenu::FromHandle(hMenu);
        firstItems.push_back(m->GetMenuItemID(0));
        // The second menu shown belongs to the group 家人 and is rendered for the screenshot.
        if (firstItems.size() == 2)
            groupMenu = AfxRenderPopupMenu(hMenu, view, 0);
        return 0u;
    });
    for (HTREEITEM h : {Item(FindCard(root, "自己")), Item(FindGroup(root, "家人")),
                        view->GetFileAt(0)->hItem, view->GetTopItem()}) {
        CRect rc;
        Tree().GetItemRect(h, &rc, TRUE);
        Tree().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON,
                           MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    }
    // A locked group: nothing at all.
    CRect rc;
    Tree().GetItemRect(Item(FindGroup(root, "私密")), &rc, TRUE);
    Tree().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    AfxSetPopupMenuHook(nullptr);
    // Four ids for five clicks: the click on the locked group showed no menu.
    EXPECT_EQ(firstItems, (std::vector<UINT>{453, 456, 57603, 57600}));
    // The group's menu, over the tree with the group selected.
    Tree().SelectItem(Item(FindGroup(root, "家人")));
    CRect group;
    Tree().GetItemRect(Item(FindGroup(root, "家人")), &group, TRUE);
    Screenshot("group-tree-context-menu", &groupMenu, QPoint(group.CenterPoint().x, group.CenterPoint().y));
}

// Shift+F10 and the menu key show the menu of the selected item. A right click after them still
// shows just one menu, and the keyboard's menu appears at the item on screen.
TEST_F(GroupTreeViewTest, ShiftF10AndTheMenuKeyShowTheSelectedItemsMenuAtTheItem) {
    CString a = WriteStandardBook("通讯录");
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    struct Shown {
        UINT first;
        CPoint at;
    };
    std::vector<Shown> shown;
    AfxSetPopupMenuHook([&](HMENU hMenu, CWnd*, POINT pt, UINT) {
        shown.push_back({CMenu::FromHandle(hMenu)->GetMenuItemID(0), pt});
        return 0u;
    });
    QWidget* keys = Tree().GetWidget();
    HTREEITEM family = Item(FindGroup(root, "家人"));
    Tree().SelectItem(family);
    QTest::keyClick(keys, Qt::Key_F10, Qt::ShiftModifier);
    Tree().SelectItem(Item(FindCard(root, "自己")));
    QTest::keyClick(keys, Qt::Key_Menu);
    // The right button still shows one menu, not a second one as well.
    CRect rc;
    Tree().GetItemRect(family, &rc, TRUE);
    Tree().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(rc.CenterPoint().x, rc.CenterPoint().y));
    AfxSetPopupMenuHook(nullptr);
    ASSERT_EQ(3u, shown.size());
    // The same first ids the previous test sees for a group and for a card: 456 for 家人, 453 for
    // 自己, then 456 again for the right click.
    EXPECT_EQ(456u, shown[0].first);
    EXPECT_EQ(453u, shown[1].first);
    EXPECT_EQ(456u, shown[2].first);
    // The keyboard's menu opens at the item, on screen, not at the corner of the screen.
    CRect screenItem = rc;
    Tree().ClientToScreen(&screenItem);
    EXPECT_GE(shown[0].at.x, screenItem.left);
    EXPECT_LE(shown[0].at.x, screenItem.right);
    EXPECT_GE(shown[0].at.y, screenItem.top);
    // One pixel of slack at the bottom of the item rectangle.
    EXPECT_LE(shown[0].at.y, screenItem.bottom + 1);
}

// For each kind of item (top, file, group, card) some commands must be enabled and some disabled.
// A busy view then rejects every command until it is idle again.
TEST_F(GroupTreeViewTest, CommandsFollowTheCurrentItemsKind) {
    CString a = WriteStandardBook("通讯录");
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    struct Row {
        HTREEITEM item;
        std::vector<UINT> on, off;
    } rows[] = {
        {view->GetTopItem(),
         {CGroupTreeView::ID_FILE_SAVE_ALL, CGroupTreeView::ID_FILE_CLOSE_ALL},
         {CGroupTreeView::ID_NEW_GROUP, CGroupTreeView::ID_MOVE_UP, CGroupTreeView::ID_FILE_CLOSE,
          CGroupTreeView::ID_RENAME}},
        {view->GetFileAt(0)->hItem,
         {CGroupTreeView::ID_OPEN_FOLDER, CGroupTreeView::ID_PASSWORD,
          CGroupTreeView::ID_FILE_CLOSE, CGroupTreeView::ID_MOVE_UP},
         {CGroupTreeView::ID_NEW_GROUP_AFTER, CGroupTreeView::ID_FILE_SAVE,
          CGroupTreeView::ID_LOCK}},
        {Item(FindGroup(root, "日记")),
         {CGroupTreeView::ID_NEW_GROUP_BEFORE, CGroupTreeView::ID_LOCK,
          CGroupTreeView::ID_RESORT_GROUPS},
         {CGroupTreeView::ID_NEW_CONTENT_AFTER, CGroupTreeView::ID_OPEN_FOLDER,
          CGroupTreeView::ID_PASTE}},
        {Item(FindCard(root, "自己")),
         {CGroupTreeView::ID_NEW_CONTENT_AFTER, CGroupTreeView::ID_RENAME},
         {CGroupTreeView::ID_COLLAPSE_ALL, CGroupTreeView::ID_PASSWORD}},
    };
    for (const Row& r : rows) {
        Tree().SelectItem(r.item);
        for (UINT id : r.on)
            EXPECT_TRUE(Update(id).enabled) << id << " on " << Tree().GetItemText(r.item);
        for (UINT id : r.off)
            EXPECT_FALSE(Update(id).enabled) << id << " on " << Tree().GetItemText(r.item);
    }
    // Busy: no command at all until idle again.
    view->SendMessage(WM_VIEW_BUSY, 100);
    EXPECT_FALSE(view->OnCmdMsg(CGroupTreeView::ID_FILE_NEW, CN_COMMAND, nullptr, nullptr));
    view->SendMessage(WM_VIEW_BUSY, 102);
    TestCmdUI ui = Update(CGroupTreeView::ID_FILE_NEW);
    // After 102 the update handler sets the enable state again; m_bEnableChanged shows it did.
    EXPECT_TRUE(ui.m_bEnableChanged);
}

// New groups and cards open a label edit at once. The name typed is kept, a cancelled new card
// gets the default name, and renaming re-sorts the group.
TEST_F(GroupTreeViewTest, NewGroupsAndCardsAreEditedInPlace) {
    Run(CGroupTreeView::ID_FILE_NEW);
    Tree().EndEditLabelNow(FALSE);
    CGroupTreeView::CFileInfo* info = view->GetFileAt(0);
    CGroup* root = view->GetRootGroup(info->pDoc);
    Tree().SelectItem(info->hItem);
    Run(CGroupTreeView::ID_NEW_GROUP);
    ASSERT_NE(Tree().GetEditControl(), nullptr);
    Tree().GetEditControl()->SetWindowText("朋友");
    Tree().EndEditLabelNow(FALSE);
    ASSERT_NE(FindGroup(root, "朋友"), nullptr);
    // The new group becomes the current item.
    EXPECT_EQ(view->GetCurrentItem(), Item(FindGroup(root, "朋友")));
    // A cancelled new card still gets the default name.
    Run(CGroupTreeView::ID_NEW_CONTENT);
    Tree().EndEditLabelNow(TRUE);
    EXPECT_EQ(ChildNames(*FindGroup(root, "朋友")), std::vector<std::string>{"新卡片"});
    // A card inserted after the current card.
    Tree().SelectItem(Item(FindCard(root, "新卡片")));
    Run(CGroupTreeView::ID_NEW_CONTENT_AFTER);
    Tree().GetEditControl()->SetWindowText("阿");
    Tree().EndEditLabelNow(FALSE);
    // ID_NEW_CONTENT_AFTER puts the card right after the current card.
    EXPECT_EQ(ChildNames(*FindGroup(root, "朋友")), (std::vector<std::string>{"新卡片", "阿"}));
    // Rename re-sorts.
    Tree().SelectItem(Item(FindCard(root, "阿")));
    Run(CGroupTreeView::ID_RENAME);
    Tree().GetEditControl()->SetWindowText("啊");
    Tree().EndEditLabelNow(FALSE);
    // After the rename 啊 sorts before 新卡片, and the rename marks the file in the title.
    EXPECT_EQ(ChildNames(*FindGroup(root, "朋友")), (std::vector<std::string>{"啊", "新卡片"}));
    EXPECT_TRUE(FrameTitle().Find("（已修改）") >= 0);
}

namespace {

// A list of the right pane that answers the tree's drop query with the tree item of its group.
class ListStandIn : public CView {
public:
    // Tree item the list reports as hit. The test sets it to 阿's item.
    HTREEITEM groupItem = nullptr;
    // Counts drop queries, so the last test can show that a point outside the list asks nothing.
    int queries = 0;
    void OnDraw(CDC*) override {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_GROUPVIEW_DROPQUERY) {
            ++queries;
            auto* q = reinterpret_cast<GROUPDROPQUERY*>(lParam);
            q->hHit = groupItem;
            // hHit is always filled. The return value is the item only when wParam is nonzero, and
            // 0 otherwise.
            return wParam != 0 ? (LRESULT)groupItem : 0;
        }
        return CView::WindowProc(message, wParam, lParam);
    }
};

} // namespace

// A drag that leaves the tree over the pane's list drops on the group the list reports. A point
// outside the list asks nothing.
TEST_F(GroupTreeViewTest, ADragLeavingTheTreeDropsOnTheGroupListOfThePane) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) {
        Folder(&root, "阿");
        Card(&root, "卡一");
    });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    auto* list = new ListStandIn;
    // The list covers x 200 to 340 of the frame, overlapping the right part of the tree's area.
    ASSERT_TRUE(list->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 0, 340, 380), frame,
                             AFX_IDW_PANE_FIRST + 1, nullptr));
    list->groupItem = Item(FindGroup(root, "阿"));
    // The view finds the list through the pane's current view.
    pane.current = list;
    HWND hWnd = nullptr;
    DRAGITEM target = 0;
    // A point of the list in the tree's client coordinates.
    CPoint pt(20, 20);
    list->ClientToScreen(&pt);
    // The list point (20,20) is taken to screen and then to tree client coordinates, which is what
    // DropOnListView expects.
    Tree().ScreenToClient(&pt);
    HTREEITEM card = Item(FindCard(root, "卡一"));
    // TRUE only asks: it returns the list's window and the reported group item without moving
    // anything.
    EXPECT_TRUE(view->DropOnListView(card, pt.x, pt.y, 0, TRUE, hWnd, target, FALSE));
    EXPECT_EQ(hWnd, list->m_hWnd);
    EXPECT_EQ(target, (DRAGITEM)list->groupItem);
    // The same call with FALSE moves the card into 阿.
    EXPECT_TRUE(view->DropOnListView(card, pt.x, pt.y, 0, FALSE, hWnd, target, FALSE));
    EXPECT_EQ(ChildNames(*FindGroup(root, "阿")), std::vector<std::string>{"卡一"});
    // Outside the list: nothing is asked.
    int asked = list->queries;
    EXPECT_FALSE(view->DropOnListView(card, -500, -500, 0, TRUE, hWnd, target, FALSE));
    EXPECT_EQ(list->queries, asked);
    // The pane's pointer is cleared before the window is destroyed, so the view never reaches a
    // destroyed list.
    pane.current = nullptr;
    list->DestroyWindow();
}

// Save All writes every modified file, and Close All asks once before closing.
TEST_F(GroupTreeViewTest, SaveAllWritesModifiedFilesAndCloseAllAsksFirst) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) { Card(&root, "卡一"); });
    CString b = WriteBook("乙簿", [](CTestFolder& root) { Card(&root, "卡二"); });
    CQuillmarBaseDoc* docA = view->OpenFile(a, FALSE);
    CQuillmarBaseDoc* docB = view->OpenFile(b, FALSE);
    Card(view->GetRootGroup(docB), "卡三");
    docB->SetModifiedFlag(TRUE);
    EXPECT_TRUE(Update(CGroupTreeView::ID_FILE_SAVE_ALL).enabled);
    Run(CGroupTreeView::ID_FILE_SAVE_ALL);
    EXPECT_FALSE(docA->IsModified());
    EXPECT_FALSE(docB->IsModified());
    CTestBookDoc reread;
    // Reading B back from disk shows that 卡三 was written, not only that the flag was cleared.
    ASSERT_TRUE(reread.OnOpenDocument(b));
    EXPECT_EQ(ChildNames(reread.m_root), (std::vector<std::string>{"卡二", "卡三"}));

    // No: nothing closes. Yes: all close, none asked about saving (none modified).
    answers = {IDNO};
    Run(CGroupTreeView::ID_FILE_CLOSE_ALL);
    EXPECT_EQ(shown.back().text, "您真的想关闭所有已打开的测试卡片文件吗？");
    EXPECT_EQ(shown.back().caption, "关闭全部文件");
    EXPECT_EQ(view->GetFileCount(), 2);
    answers = {IDYES};
    size_t before = shown.size();
    Run(CGroupTreeView::ID_FILE_CLOSE_ALL);
    EXPECT_EQ(view->GetFileCount(), 0);
    // Exactly one more message, the confirmation: no file was modified after Save All, so none was
    // asked about saving.
    EXPECT_EQ(shown.size(), before + 1);
    EXPECT_FALSE(Update(CGroupTreeView::ID_FILE_CLOSE_ALL).enabled);
    // With no file open, Close All is disabled and the top item is current.
    EXPECT_EQ(view->GetCurrentItem(), view->GetTopItem());
}

// A real mouse press, move and release on the tree's widget moves a card into a group.
TEST_F(GroupTreeViewTest, AMouseDragMovesACardIntoAGroup) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) {
        Folder(&root, "阿");
        Card(&root, "卡一");
    });
    CQuillmarBaseDoc* doc = view->OpenFile(a, FALSE);
    CGroup* root = view->GetRootGroup(doc);
    Tree().Expand(view->GetFileAt(0)->hItem, TVE_EXPAND);
    // The tree needs focus so the synthetic mouse events reach its drag handling.
    FocusTree();
    CRect from, to;
    Tree().GetItemRect(Item(FindCard(root, "卡一")), &from, TRUE);
    Tree().GetItemRect(Item(FindGroup(root, "阿")), &to, TRUE);
    QWidget* w = Tree().GetWidget();
    SendMouse(w, QEvent::MouseButtonPress, from.CenterPoint(), Qt::LeftButton, Qt::LeftButton);
    // Moving 8 pixels up with the button held starts the drag before the pointer heads to the
    // target.
    SendMouse(w, QEvent::MouseMove, from.CenterPoint() + CPoint(0, -8), Qt::LeftButton,
              Qt::LeftButton);
    ASSERT_TRUE(view->GetDragHelper().IsDragging());
    SendMouse(w, QEvent::MouseMove, to.CenterPoint(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(Tree().GetDropHilightItem(), Item(FindGroup(root, "阿")));
    SendMouse(w, QEvent::MouseButtonRelease, to.CenterPoint(), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(view->GetDragHelper().IsDragging());
    EXPECT_EQ(ChildNames(*FindGroup(root, "阿")), std::vector<std::string>{"卡一"});
}

// A file root dropped into another file becomes a group named after that file. The source file
// stays open, emptied and modified.
TEST_F(GroupTreeViewTest, AFileRootDroppedIntoAnotherFileBecomesAGroupThere) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) { Folder(&root, "阿"); });
    CString b = WriteBook("乙簿", [](CTestFolder& root) {
        CTestFolder* x = Folder(&root, "波");
        Card(x, "卡一");
        Card(&root, "卡二");
    });
    CQuillmarBaseDoc* docA = view->OpenFile(a, FALSE);
    CQuillmarBaseDoc* docB = view->OpenFile(b, FALSE);
    CGroup* rootA = view->GetRootGroup(docA);
    CGroup* rootB = view->GetRootGroup(docB);
    HTREEITEM hB = view->GetFileAt(1)->hItem;
    // Not into itself or below.
    EXPECT_FALSE(view->DoDrop(hB, Item(FindGroup(rootB, "波")), 0, TRUE, FALSE, nullptr));
    EXPECT_TRUE(view->DoDrop(hB, Item(FindGroup(rootA, "阿")), 0, FALSE, FALSE, nullptr));
    // The file stays open, empty, with its root picture; its children live in a new group.
    EXPECT_EQ(view->GetFileCount(), 2);
    EXPECT_TRUE(rootB->IsEmpty());
    // The file item loses its children but keeps the file picture kFileImage.
    EXPECT_EQ(Tree().GetChildItem(hB), nullptr);
    int image = -1, sel = -1;
    Tree().GetItemImage(hB, image, sel);
    EXPECT_EQ(image, kFileImage);
    CGroup* moved = FindGroup(rootA, "乙簿");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->GetParent(), FindGroup(rootA, "阿"));
    // The new group in A takes B's group and card in B's order.
    EXPECT_EQ(ChildNames(*moved), (std::vector<std::string>{"波", "卡二"}));
    EXPECT_TRUE(docA->IsModified());
    EXPECT_TRUE(docB->IsModified());
}

// Messages other views send to the tree (select, set text, busy) and the view's file lookups.
TEST_F(GroupTreeViewTest, MessagesAndFileLookupsOfOtherViews) {
    CString a = WriteBook("甲簿", [](CTestFolder& root) { Card(&root, "卡一"); });
    CString b = WriteBook("乙簿", [](CTestFolder&) {});
    CString c = WriteBook("丙簿", [](CTestFolder&) {});
    CQuillmarBaseDoc* docA = view->OpenFile(a, FALSE);
    CQuillmarBaseDoc* docB = view->OpenFile(b, FALSE);
    CQuillmarBaseDoc* docC = view->OpenFile(c, FALSE);
    CGroup* rootA = view->GetRootGroup(docA);
    // Another view selects an item by message; 0 means the top item.
    HTREEITEM card = Item(FindCard(rootA, "卡一"));
    // lParam carries the tree item, and the record becomes the document's current object.
    view->SendMessage(WM_GROUPVIEW_SELECTITEM, 0, (LPARAM)card);
    EXPECT_EQ(view->GetCurrentItem(), card);
    EXPECT_EQ(docA->GetCurrentObject(), FindCard(rootA, "卡一"));
    view->SendMessage(WM_GROUPVIEW_SETTEXT, 0, (LPARAM) "新名字");
    EXPECT_EQ(Tree().GetItemText(card), "新名字");
    // Move up from the card selects its parent, the file item of A.
    Run(CGroupTreeView::ID_MOVE_UP);
    EXPECT_EQ(view->GetCurrentItem(), view->GetFileAt(0)->hItem);
    view->SendMessage(WM_GROUPVIEW_SELECTITEM, 0, 0);
    EXPECT_EQ(view->GetCurrentItem(), view->GetTopItem());

    // Indexes start at 0, so 2 is the last of three files; 3 and -1 are rejected.
    EXPECT_TRUE(view->SelectFileByIndex(2));
    EXPECT_EQ(view->GetCurrentDocument(), docC);
    EXPECT_FALSE(view->SelectFileByIndex(3));
    EXPECT_FALSE(view->SelectFileByIndex(-1));
    EXPECT_EQ(view->FindDocumentOfGroup(view->GetRootGroup(docB)), docB);
    CStringList names;
    EXPECT_EQ(view->GetOpenFiles(names, FALSE), 3);
    EXPECT_EQ(names.GetHead(), "甲簿");
    // The next file that is not locked, wrapping round.
    view->GetRootGroup(docA)->SetPassword("p");
    view->GetRootGroup(docA)->ModifyFlags(0, CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED);
    // A is locked. Starting at C (index 2) the search wraps past A to B, and from B it reaches C.
    EXPECT_EQ(view->FindNextUnlockedFile(view->GetFileAt(2)), view->GetFileAt(1));
    EXPECT_EQ(view->FindNextUnlockedFile(view->GetFileAt(1)), view->GetFileAt(2));

    // A record form confirmed its edit: the renamed record goes to its sorted place.
    Card(view->GetRootGroup(docB), "甲");
    Card(view->GetRootGroup(docB), "乙");
    HTREEITEM hB = view->GetFileAt(1)->hItem;
    // The two cards were added to B's model after it was opened, so their tree items are made
    // here, at the end under B's file item.
    view->GetGroupHelper().InsertChildren(hB, view->GetRootGroup(docB), TVI_LAST, 3);
    CContent* first = FindCard(view->GetRootGroup(docB), "甲");
    Tree().SelectItem(Item(first));
    first->SetName("赵");
    // The model name changed without the tree being told; the busy message with these arguments
    // makes the view re-sort the card into its place. 赵 now sorts after 乙, and the selection stays
    // on the same item.
    view->SendMessage(WM_VIEW_BUSY, 102, 32821);
    EXPECT_EQ(ChildNames(*view->GetRootGroup(docB)), (std::vector<std::string>{"乙", "赵"}));
    EXPECT_EQ(view->GetCurrentItem(), Item(first));
}
