// The contact list beside the address-book tree: its columns from damaged settings, sorting by
// header clicks with groups kept together, and cells of fields with several values.
#include "contacts/Person.h"
#include "contacts/PersonFields.h"
#include "contacts/SmsDoc.h"
#include "contacts/tests/ContactsTestSupport.h"
#include "contacts/ui/LeftView.h"
#include "contacts/ui/PageCfgPsnFields.h"
#include "contacts/ui/PersonListColumns.h"
#include "contacts/ui/ViewPersonList.h"
#include "ui/tests/SortArrowPixels.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Frame.h"
#include "platform/gui/HeaderCtrl.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/CmdUIProbe.h"
#include "ui/tests/TreeViewFixture.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Ints(const CArray<int, int>& a) {
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(a[i]);
    return v;
}
CArray<int, int>* Array(std::vector<int> v, CArray<int, int>& a) {
    a.RemoveAll();
    for (int x : v)
        a.Add(x);
    return &a;
}

// Each row feeds a stored column list to ValidPersonColumns and expects the cleaned list. Traced
// for the long row {0, 46, 99, -1, 5, 5, 45, 1 << 30}: 46, 99, -1 and 1 << 30 are dropped, as is
// the second 5, which leaves {0, 5, 45}. So 45 is accepted here while 46 is not. When no entry
// survives, the nine defaults come back, the same as for an empty list.
TEST(PersonListColumnsTest, StoredListsOfAnyShapeGiveUsableColumnsAndWidths) {
    // The nine default fields. The first row expects them for an empty stored list, and the last
    // row expects them when every stored entry is rejected.
    const std::vector<int> defaults = {PF_NAME,         PF_MOBILE,     PF_PAGER,
                                       PF_EMAIL,        PF_QQ,         PF_HOME_PHONE,
                                       PF_OFFICE_PHONE, PF_DORM_PHONE, PF_BIRTHDAY};
    // stored is copied into the input array; want is the column list expected from
    // ValidPersonColumns.
    struct Row {
        std::vector<int> stored, want;
    } rows[] = {
        {{}, defaults},
        {{0, 5, 3}, {0, 5, 3}},
        {{5, 0}, {0, 5}},                                 // the name leads
        {{7}, {0, 7}},                                    // and is there even when not stored
        {{0, 46, 99, -1, 5, 5, 45, 1 << 30}, {0, 5, 45}}, // out of the table, repeated
        {{46, -3, 1 << 30}, defaults},                   // nothing usable at all
    };
    // Fresh arrays are made for each row, so no row starts from another row's output.
    for (const Row& r : rows) {
        CArray<int, int> stored, fields;
        ValidPersonColumns(*Array(r.stored, stored), fields);
        EXPECT_EQ(Ints(fields), r.want);
    }

    // Reused for every width row; Array clears it before each fill.
    CArray<int, int> widths;
    // stored is the widths array, indexed by field number; want is the width PersonColumnWidth
    // must return for that field.
    struct Width {
        std::vector<int> stored;
        int field, want;
    } widthRows[] = {
        {{}, PF_NAME, 120},         {{}, PF_SEX, 40},
        {{}, PF_BIRTHDAY, 98},      {{}, PF_MODIFIED, 130},
        {{}, PF_MOBILE, 100},       {{200, -1, 0}, PF_NAME, 200},
        {{200, -1, 0}, PF_SEX, 40}, {{200, -1, 0}, PF_NICKNAME, 100}, // 0 is no width
        {{200}, PF_BIRTHDAY, 98},   {{55}, -1, 100},                  // short list, bad field
        {{1 << 30}, PF_NAME, 120},  {{-7}, PF_NAME, 120},             // damaged widths
    };
    // The rows show widths are read by field index: {200, -1, 0} gives PF_NAME 200. An entry of 0,
    // a negative, a huge value, an index past the stored list's end, or a field of -1 falls back
    // to a per-field default. For example, PF_BIRTHDAY gets 98 from {200}, and field -1 gets 100.
    for (const Width& w : widthRows)
        EXPECT_EQ(PersonColumnWidth(Array(w.stored, widths), w.field), w.want)
            << "field " << w.field;
    // A null widths array behaves like an empty one, giving the name column its default of 120.
    EXPECT_EQ(PersonColumnWidth(nullptr, PF_NAME), 120);
}

// Builds a frame holding the tree, and creates the list beside it on demand through MakeList.
// fields and widths are the column settings that every list made here reads and writes. They are
// registered in SetUp and unregistered in TearDown.
class ViewPersonListTest : public GuiTest {
protected:
    // Holds the .sms files that the tests save and then reopen through the tree.
    test_folders::TempDir dir;
    CFrameWnd* frame = nullptr;
    CLeftView* tree = nullptr;
    CViewPersonList* view = nullptr;
    CSmsDoc* doc = nullptr;
    // The shared column list and per-field widths. A test can fill fields before MakeList to
    // choose the columns the list starts with.
    CArray<int, int> fields, widths;

    void SetUp() override {
        // Every message box is answered IDNO, so no question blocks the run. A confirmation such
        // as the delete question is refused unless a test installs another hook.
        AfxSetMessageBoxHook([](const MessageBoxCall&) { return IDNO; });
        // An ASSERT inside the helper only leaves the helper, so ASSERT_NO_FATAL_FAILURE is what
        // stops SetUp when the frame or tree can't be made.
        ASSERT_NO_FATAL_FAILURE(OpenFrameAndTree());
        // Registered before any list exists, because MakeList's OnInitialUpdate builds the columns
        // from these arrays and writes them back.
        CViewPersonList::SetSharedColumnSettings(&fields, &widths);
    }
    // The frame with the tree on its left, room for the list beside it.
    void OpenFrameAndTree() {
        // Each assignment sits inside the ASSERT, so the member is set and checked in one step.
        // The tree takes x 0 to 200, and the list later fills x 200 to 1170.
        ASSERT_NE(frame = NewTestFrame(1180, 360, "墨川"), nullptr);
        ASSERT_NE(tree = NewTestTree<CLeftView>(frame, nullptr, CRect(0, 0, 200, 340)), nullptr);
    }
    // A test may destroy the frame itself and set frame to null, so the frame is destroyed only if
    // its window still exists.
    void TearDown() override {
        if (frame != nullptr && frame->m_hWnd != nullptr)
            frame->DestroyWindow();
        // Unregistering here keeps a later list from reaching the arrays of a fixture that has
        // been torn down.
        CViewPersonList::SetSharedColumnSettings(nullptr, nullptr);
        AfxSetMessageBoxHook(nullptr);
    }
    // Creates the list as a child of the frame, to the right of the tree. The tree is set as its
    // owner before OnInitialUpdate builds the columns.
    void MakeList() {
        view = new CViewPersonList;
        ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(200, 0, 1170, 340),
                                 frame, AFX_IDW_PANE_FIRST + 1, nullptr));
        view->SetOwner(tree);
        view->OnInitialUpdate();
    }
    CListCtrl& List() { return view->GetListCtrl(); }
    // Creates a contact, adds each mobile number in the given order, and adds the contact to g.
    // With no mobiles, the contact has an empty mobile field.
    static _CPerson* Person(_CGroup* g, const char* name, std::vector<const char*> mobiles = {}) {
        auto* p = new _CPerson(name);
        for (const char* m : mobiles)
            contacts_test::AddValue(p->GetInfo().m_personal.mobiles, m);
        g->AddContent(p);
        return p;
    }
    // A book with two groups and four contacts in its root, shown in the list.
    void OpenBook() {
        CSmsDoc book;
        _CGroup& root = book.GetRootGroup();
        root.SetName("通讯录");
        root.AddSubgroup(new _CGroup("乙组"));
        root.AddSubgroup(new _CGroup("甲组"));
        Person(&root, "张三", {"13900000003"});
        // 李四 has three numbers, and 赵六 below has none; the sort and cell tests rely on both.
        Person(&root, "李四", {"13900000001", "13700000000", "13800000000"});
        Person(&root, "王五", {"13900000002"});
        Person(&root, "赵六");
        CString path = (dir.str() + "/book.sms").c_str();
        ASSERT_TRUE(book.OnSaveDocument(path));
        doc = dynamic_cast<CSmsDoc*>(tree->OpenFile(path, FALSE));
        ASSERT_NE(doc, nullptr);
        // Selecting the file's tree item makes the book's root the shown group. This view is not
        // attached to the document, so OnUpdate is called directly to fill it.
        tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
        view->OnUpdate(nullptr, 0, nullptr);
    }
    // Collects the text of column col for every row, top to bottom.
    std::vector<std::string> Column(int col) {
        std::vector<std::string> out;
        for (int i = 0; i < List().GetItemCount(); ++i)
            out.push_back(List().GetItemText(i, col).GetString());
        return out;
    }
    // Reads each header's text into a 64-byte buffer. A longer text is cut, and a list without a
    // header gives an empty vector.
    std::vector<std::string> Headers() {
        std::vector<std::string> out;
        CHeaderCtrl* h = List().GetHeaderCtrl();
        for (int i = 0; h != nullptr && i < h->GetItemCount(); ++i) {
            char text[64] = {};
            HDITEM item{};
            item.mask = HDI_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof text;
            h->GetItem(i, &item);
            out.push_back(text);
        }
        return out;
    }
    // The arrow painted on a column's header: 1 pointing up (ascending), -1 down, 0 none.
    int SortArrow(int col) {
        HDITEM item{};
        item.mask = HDI_FORMAT | HDI_IMAGE;
        List().GetHeaderCtrl()->GetItem(col, &item);
        if (item.fmt & HDF_IMAGE) {
            EXPECT_TRUE(item.fmt & HDF_BITMAP_ON_RIGHT) << "the arrow goes at the right edge";
        }
        return HeaderArrowDirection(*List().GetHeaderCtrl(), col);
    }
    // A header click as the list reports it to its parent, which hands it back to the view.
    void ClickHeader(int col) {
        NMLISTVIEW nm{};
        nm.hdr.hwndFrom = view->m_hWnd;
        nm.hdr.idFrom = (UINT_PTR)view->GetDlgCtrlID();
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iItem = -1;
        nm.iSubItem = col;
        frame->SendMessage(WM_NOTIFY, nm.hdr.idFrom, (LPARAM)&nm);
    }
};

} // namespace

// With no stored columns, the list shows the nine default headers in order. It writes them back to
// fields, and stores a resized width under its field number.
TEST_F(ViewPersonListTest, NoStoredColumnsGiveTheNineDefaultsAndTheyAreKeptBack) {
    MakeList();
    EXPECT_EQ(Headers(), (std::vector<std::string>{"姓名", "手机", "小灵通/传呼", "E-mail", "QQ",
                                                   "家庭电话", "办公电话", "宿舍电话", "生日"}));
    EXPECT_EQ(List().GetColumnWidth(0), 120);
    // The birthday column shows a birthday whole: its solar and lunar dates and star sign.
    CBirthday birthday;
    ASSERT_TRUE(birthday.SetBirthday(1988, 5, 20, FALSE, TRUE));
    CString text;
    birthday.GetDisplayText(text);
    CClientDC dc(&List());
    CFont* font = List().GetFont();
    // The list's font is selected into the DC so the measured width matches what the cell draws,
    // and the old font is restored afterwards.
    CFont* old = font != nullptr ? dc.SelectObject(font) : nullptr;
    EXPECT_GE(List().GetColumnWidth(8), (int)dc.GetTextExtent(text).cx + 8) << text.GetString();
    if (font != nullptr)
        dc.SelectObject(old);
    // MakeList started with fields empty, so nine entries here show the list wrote its columns
    // back.
    EXPECT_EQ(fields.GetSize(), 9) << "the columns shown become the stored list";
    List().SetColumnWidth(1, 150);
    view->StoreColumnLayout();
    // Column 1 is the mobile column, yet its width lands at widths[PF_MOBILE], so widths is
    // indexed by field and not by column. The ASSERT keeps that index inside the array.
    ASSERT_GT(widths.GetSize(), PF_MOBILE);
    EXPECT_EQ(widths[PF_MOBILE], 150);
}

// The book shows two groups and four contacts. A header click sorts ascending, a second click on
// the same header sorts descending, and a different header starts ascending again. Groups stay
// together in every order.
TEST_F(ViewPersonListTest, HeaderClicksSortAscendingThenDescendingWithGroupsTogether) {
    MakeList(); // the default columns: 手机 is the second
    OpenBook();
    // Unsorted: the group's own order, groups first.
    EXPECT_EQ(Column(0),
              (std::vector<std::string>{"甲组", "乙组", "李四", "王五", "张三", "赵六"}));
    EXPECT_EQ(view->GetSortColumn(), -1);

    // Traced ascending by mobile: 赵六 has no number and comes first. 李四's three numbers are all
    // below 王五's 13900000002 and 张三's 13900000003, so the order holds whichever of its values is
    // compared.
    ClickHeader(1); // 手机, ascending: groups first, an empty value before the numbers
    EXPECT_EQ(view->GetSortColumn(), 1);
    EXPECT_TRUE(view->IsSortAscending());
    EXPECT_EQ(SortArrow(1), 1);
    std::vector<std::string> ascending = Column(0);
    ASSERT_EQ(ascending.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(ascending.begin(), ascending.begin() + 2),
              (std::vector<std::string>{"甲组", "乙组"}))
        << "groups by name, on top";
    EXPECT_EQ(std::vector<std::string>(ascending.begin() + 2, ascending.end()),
              (std::vector<std::string>{"赵六", "李四", "王五", "张三"}));

    // Descending reverses the whole order: the contacts are reversed, and the groups move below
    // them in reverse name order.
    ClickHeader(1); // the same column again: descending, groups at the bottom
    EXPECT_FALSE(view->IsSortAscending());
    EXPECT_EQ(SortArrow(1), -1);
    EXPECT_EQ(Column(0),
              (std::vector<std::string>{"张三", "王五", "李四", "赵六", "乙组", "甲组"}));

    ClickHeader(0); // another column: ascending again, its arrow only
    EXPECT_TRUE(view->IsSortAscending());
    EXPECT_EQ(SortArrow(0), 1);
    EXPECT_EQ(SortArrow(1), 0);

    // A refill keeps the order; "none" goes back to groups first, then by name.
    ClickHeader(1);
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(Column(0)[2], "赵六");
    // ID_SORT_NONE sets the sort column back to -1 and removes the arrow. The groups return to the
    // top.
    view->OnCmdMsg(CViewPersonList::ID_SORT_NONE, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(view->GetSortColumn(), -1);
    EXPECT_EQ(SortArrow(1), 0);
    EXPECT_EQ(Column(0)[0], "甲组");
    ClickHeader(1);
    // Pump lets pending painting finish, so the saved picture shows the sorted list with its
    // arrow.
    QDir().mkpath(QUILLMAR_SCREENS_DIR);
    Pump();
    EXPECT_TRUE(frame->GetWidget()->grab().save(
        QString::fromStdString(ScreenPath("contacts-list-sorted")), "PNG"));
}

// Cells show every value of a multi-value field or only its current one, and sex is shown as text.
// The columns are chosen by filling fields before MakeList.
TEST_F(ViewPersonListTest, CellsShowEveryValueOrOnlyTheDefaultOneAndTheSex) {
    Array({PF_NAME, PF_MOBILE, PF_SEX}, fields);
    MakeList();
    OpenBook();
    _CPerson* li =
        dynamic_cast<_CPerson*>(doc->GetRootGroup().FindByName("李四", FALSE, FALSE, TRUE));
    ASSERT_NE(li, nullptr);
    // The current value becomes 李四's third number. In the all-values mode the cell still lists all
    // three in stored order, joined by newlines.
    li->GetInfo().m_personal.mobiles.SetCurrentIndex(2);
    li->GetInfo().m_personal.nSex = 1;
    // The record was changed in the opened document, so the list is refilled to show the change.
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(Column(0),
              (std::vector<std::string>{"甲组", "乙组", "李四", "王五", "张三", "赵六"}));
    EXPECT_EQ(Column(1)[2], "13900000001\n13700000000\n13800000000");
    // Groups have an empty sex cell. nSex 1 shows 男, and contacts left unset show 未知.
    EXPECT_EQ(Column(2), (std::vector<std::string>{"", "", "男", "未知", "未知", "未知"}));
    // In default-only mode a cell shows just the current value. 李四 now shows his third number, and
    // 王五, with a single number, shows that number.
    view->OnCmdMsg(CViewPersonList::ID_DEFAULT_VALUES_ONLY, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(Column(1)[2], "13800000000");
    EXPECT_EQ(Column(1)[3], "13900000002");
}

// Unless all sub-nodes are shown, the list holds only the root's direct children: its two groups
// and the contact 自己.
TEST_F(ViewPersonListTest, AllSubNodesListDeepContactsAndDeletingAGroupWithThemRemovesItOnce) {
    MakeList();
    CSmsDoc book;
    _CGroup& root = book.GetRootGroup();
    root.SetName("通讯录");
    auto* family = new _CGroup("家人");
    root.AddSubgroup(family);
    Person(family, "王芳");
    auto* cousins = new _CGroup("表亲");
    family->AddSubgroup(cousins);
    Person(cousins, "李明");
    auto* work = new _CGroup("同事");
    root.AddSubgroup(work);
    Person(work, "赵敏");
    Person(&root, "自己");
    CString path = (dir.str() + "/deep.sms").c_str();
    ASSERT_TRUE(book.OnSaveDocument(path));
    doc = dynamic_cast<CSmsDoc*>(tree->OpenFile(path, FALSE));
    ASSERT_NE(doc, nullptr);
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"家人", "同事", "自己"}));

    // With every sub-node shown, the contacts of groups at any depth follow the root's own rows.
    // 李明 appears although 表亲 sits inside 家人.
    tree->OnCmdMsg(CLeftView::ID_SHOW_ALL_SUBNODES, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(tree->IsShowAllSubNodes());
    view->OnUpdate(nullptr, 0, nullptr); // the book's views hear it; this one stands alone
    std::vector<std::string> all = Column(0);
    EXPECT_EQ(all, (std::vector<std::string>{"家人", "同事", "自己", "王芳", "李明", "赵敏"}));
    // Contacts of groups below carry overlay 4.
    EXPECT_EQ(List().GetItemState(3, LVIS_OVERLAYMASK), (UINT)INDEXTOOVERLAYMASK(4));
    // Row 3 (王芳, from 家人) carries overlay 4, and row 2 (自己, the root's own contact) carries none.
    EXPECT_EQ(List().GetItemState(2, LVIS_OVERLAYMASK), 0u);

    // Every row selected and deleted: 家人 goes once with 王芳 and 李明 inside it.
    AfxSetMessageBoxHook([](const MessageBoxCall&) { return IDYES; });
    for (int i = 0; i < List().GetItemCount(); ++i)
        List().SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    frame->SetForegroundWindow();
    List().SetFocus();
    // The delete command is sent only once the list reports focus, which may not arrive at once
    // after SetFocus.
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &List(); }));
    view->OnCmdMsg(CViewPersonList::ID_DELETE, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(doc->GetRootGroup().IsEmpty());
    EXPECT_TRUE(doc->IsModified());
    // The hook is put back to IDNO to match SetUp, for the rest of the test and its teardown.
    AfxSetMessageBoxHook([](const MessageBoxCall&) { return IDNO; });
}

namespace {

// A book with a family group (and cousins below it), a link to a contact of the family and a
// link whose source is gone, for the hover texts.
class PersonListTipTest : public ViewPersonListTest {
protected:
    _CGroup* family = nullptr;
    _CGroup* cousins = nullptr;
    // All four pointers refer to records in the reopened document, found by name after loading.
    _CPerson *wang = nullptr, *li = nullptr, *link = nullptr, *dangling = nullptr;

    void OpenLinkedBook() {
        CSmsDoc book;
        _CGroup& root = book.GetRootGroup();
        root.SetName("通讯录");
        auto* f = new _CGroup("家人");
        root.AddSubgroup(f);
        Person(f, "王芳", {"13900000001", "13700000002"});
        auto* c = new _CGroup("表亲");
        f->AddSubgroup(c);
        Person(c, "李明", {"13600000003"});
        // The virtual copy of 王芳 is placed in the root, so its link text names 王芳's place under
        // 家人.
        auto* l = static_cast<_CPerson*>(
            dynamic_cast<_CPerson*>(f->FindByName("王芳", FALSE, FALSE, FALSE))->CreateVirtualCopy());
        root.AddContent(l, FALSE, nullptr, TRUE, TRUE);
        auto* d = new _CPerson("旧友");
        // The link's path names a contact that is never created, which makes this record the link
        // with a missing source.
        d->SetVirtualLink("家人\\不在了", nullptr);
        root.AddContent(d, FALSE, nullptr, TRUE, TRUE);
        CString path = (dir.str() + "/links.sms").c_str();
        ASSERT_TRUE(book.OnSaveDocument(path));
        doc = dynamic_cast<CSmsDoc*>(tree->OpenFile(path, FALSE));
        ASSERT_NE(doc, nullptr);
        _CGroup& r = doc->GetRootGroup();
        // The records are looked up again in the document the tree opened, because the local
        // book's records are not the ones the list shows.
        family = dynamic_cast<_CGroup*>(r.FindByName("家人", TRUE, FALSE, FALSE));
        cousins = dynamic_cast<_CGroup*>(r.FindByName("表亲", TRUE, FALSE, TRUE));
        ASSERT_NE(family, nullptr);
        ASSERT_NE(cousins, nullptr);
        wang = dynamic_cast<_CPerson*>(family->FindByName("王芳", FALSE, FALSE, FALSE));
        li = dynamic_cast<_CPerson*>(cousins->FindByName("李明", FALSE, FALSE, FALSE));
        link = dynamic_cast<_CPerson*>(r.FindByName("王芳", FALSE, TRUE, FALSE));
        dangling = dynamic_cast<_CPerson*>(r.FindByName("旧友", FALSE, TRUE, FALSE));
        ASSERT_TRUE(wang && li && link && dangling);
        ASSERT_TRUE(link->IsVirtual());
        ASSERT_TRUE(dangling->IsVirtual());
    }
    // Returns a group's summary, and treats any other record as a contact.
    static std::string Summary(CObject* p) {
        CString s;
        if (auto* g = dynamic_cast<_CGroup*>(p))
            g->GetSummaryText(s);
        else
            dynamic_cast<_CPerson*>(p)->GetSummaryText(s);
        return s.GetString();
    }
};

} // namespace

// Each row gives a record, the group the list shows, a field (-1 for the whole record) and whether
// the cell is first. The expected tip follows those rows. A group always gets its summary. A
// contact from a group below adds its group path, 家人\表亲 here, to its summary and name cell, but
// not to its value cells. A link adds its source line, and a missing source gives an invalid-link
// line on the name and an empty value cell.
TEST_F(PersonListTipTest, HoverTextsNameTheGroupBelowAndTheSourceOfALink) {
    MakeList();
    OpenLinkedBook();
    _CGroup* root = &doc->GetRootGroup();
    CString linkPath;
    link->GetVirtualPath(linkPath);
    // The expected line for the link, built from the path the link itself reports.
    const std::string linkLine = std::string("\r\n\r\n虚拟联系人:") + linkPath.GetString();
    struct Row {
        const char* what;
        CObject* record;
        CGroup* shown;
        int field;
        BOOL first;
        std::string want;
    } rows[] = {
        {"group summary", family, root, -1, FALSE, Summary(family)},
        {"group over a cell", family, root, PF_MOBILE, FALSE, Summary(family)},
        {"own contact", wang, family, -1, FALSE, Summary(wang)},
        {"contact of a group below", li, family, -1, FALSE, Summary(li) + " - 家人\\表亲"},
        {"its name cell", li, family, PF_NAME, TRUE, "李明 - 家人\\表亲"},
        {"its mobile cell", li, family, PF_MOBILE, FALSE, "13600000003"},
        {"every value of a cell", wang, family, PF_MOBILE, FALSE, "13900000001\n13700000002"},
        {"link summary", link, root, -1, FALSE, Summary(wang) + linkLine},
        {"link name cell", link, root, PF_NAME, TRUE, "王芳" + linkLine},
        {"link value cell", link, root, PF_MOBILE, FALSE, "13900000001\n13700000002"},
        {"gone source", dangling, root, PF_NAME, TRUE,
         "旧友\r\n\r\n无效的虚拟联系人:家人\\不在了"},
        {"gone source's other cell", dangling, root, PF_MOBILE, FALSE, ""},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CViewPersonList::GetTipText(r.record, r.shown, r.field, r.first).GetString(),
                  r.want)
            << r.what;
    // A group's summary includes the 组内成员 line, so it holds more than the group's name.
    EXPECT_NE(Summary(family).find("组内成员"), std::string::npos);
}

// The shown group is 家人 with every sub-node listed, which gives the rows 表亲, 王芳 and 李明.
TEST_F(PersonListTipTest, TheTipFollowsTheCellUnderTheMouseAndLetsGoAboveTheRows) {
    MakeList();
    OpenLinkedBook();
    tree->GetTreeCtrl().SelectItem((HTREEITEM)family->GetTreeItem());
    tree->OnCmdMsg(CLeftView::ID_SHOW_ALL_SUBNODES, CN_COMMAND, nullptr, nullptr);
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_EQ(Column(0), (std::vector<std::string>{"表亲", "王芳", "李明"}));
    frame->SetForegroundWindow();
    Pump();
    CRect cell;
    ASSERT_TRUE(List().GetSubItemRect(2, 0, LVIR_LABEL, cell));
    // Hovering over 李明's name cell records row 2 and sub-item 0, sets the name-plus-path text, and
    // captures the mouse for the list.
    view->TrackHover(cell.CenterPoint());
    EXPECT_EQ(view->GetHoverItem(), 2);
    EXPECT_EQ(view->GetHoverSubItem(), 0);
    EXPECT_EQ(std::string(view->GetTip().GetText().GetString()), "李明 - 家人\\表亲");
    EXPECT_EQ(CWnd::GetCapture(), &List()) << "the list holds the mouse over its rows";

    ASSERT_TRUE(List().GetSubItemRect(1, 1, LVIR_BOUNDS, cell));
    view->TrackHover(cell.CenterPoint());
    EXPECT_EQ(std::string(view->GetTip().GetText().GetString()), "13900000001\n13700000002");
    // The tip's text is set at once, but the tip is shown later, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return view->GetTip().IsShown() != FALSE; }));
    // A button hides it.
    List().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    List().SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.CenterPoint().x, cell.CenterPoint().y));
    EXPECT_FALSE(view->GetTip().IsShown());
    // So does the wheel.
    ASSERT_TRUE(List().GetSubItemRect(2, 1, LVIR_BOUNDS, cell));
    view->TrackHover(cell.CenterPoint());
    ASSERT_TRUE(WaitFor([&] { return view->GetTip().IsShown() != FALSE; }));
    // The wheel message goes to the view rather than the list, and it must still hide the tip.
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(cell.left, cell.top));
    EXPECT_FALSE(view->GetTip().IsShown());

    // Over the header: the tip goes, the hover is forgotten and the mouse let go.
    view->TrackHover(cell.CenterPoint());
    // y = 2 lies in the header strip above the rows. Moving there forgets the hover (item -1) and
    // releases the capture.
    view->TrackHover(CPoint(cell.left + 5, 2));
    EXPECT_EQ(view->GetHoverItem(), -1);
    EXPECT_NE(CWnd::GetCapture(), &List());

    // In the icon styles the tip is the record's summary wherever it is.
    view->OnCmdMsg(CGroupListView::ID_VIEW_LIST, CN_COMMAND, nullptr, nullptr);
    CRect item;
    ASSERT_TRUE(List().GetItemRect(0, &item, LVIR_BOUNDS));
    view->TrackHover(item.CenterPoint());
    EXPECT_EQ(std::string(view->GetTip().GetText().GetString()), Summary(cousins));
    // The tip is hidden and any capture released, so no capture is left behind for teardown.
    view->HideHoverTip();
    if (CWnd::GetCapture() != nullptr)
        ReleaseCapture();
}

// The callback counts profile writes and records fields at the moment of each write.
TEST_F(ViewPersonListTest, AMovedHeaderBecomesTheColumnListAndGoesToTheProfileAtTheEnd) {
    int writes = 0;
    std::vector<int> written;
    CViewPersonList::SetSharedColumnSettings(&fields, &widths, [&] {
        ++writes;
        written = Ints(fields);
    });
    MakeList();
    OpenBook();
    // The width of column 2 (the pager field) is set before the drag. Afterwards it must be found
    // under widths[PF_PAGER], which shows widths follow the field and not the position.
    List().SetColumnWidth(2, 150); // 小灵通/传呼
    // 手机 dragged by its header to the right of QQ.
    CHeaderCtrl* header = List().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    // Dragging a header must be allowed, but full-drag must be off.
    EXPECT_TRUE(header->GetStyle() & HDS_DRAGDROP);
    EXPECT_FALSE(header->GetStyle() & HDS_FULLDRAG);
    CRect from, to;
    header->GetItemRect(1, &from);
    header->GetItemRect(4, &to);
    const int y = from.CenterPoint().y;
    // The mouse goes down on 手机, moves once, then moves to just left of QQ's centre and is
    // released there. 手机 ends up after QQ.
    header->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.CenterPoint().x, y));
    header->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.CenterPoint().x + 30, y));
    header->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.CenterPoint().x - 10, y));
    header->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.CenterPoint().x - 10, y));
    // The new column order reaches fields some time after the drop, so the test waits for it.
    ASSERT_TRUE(WaitFor([&] { return Ints(fields).size() == 9 && fields[1] != PF_MOBILE; }));
    EXPECT_EQ(Ints(fields), (std::vector<int>{PF_NAME, PF_PAGER, PF_EMAIL, PF_QQ, PF_MOBILE,
                                              PF_HOME_PHONE, PF_OFFICE_PHONE, PF_DORM_PHONE,
                                              PF_BIRTHDAY}));
    EXPECT_EQ(widths[PF_PAGER], 150);
    // Moving a header updates fields and widths in memory; the profile write only comes when the
    // frame is destroyed.
    EXPECT_EQ(writes, 0) << "the profile is written when the list goes";

    // The cells stay under their own headers, and sorting still goes by the clicked field.
    EXPECT_EQ(Column(1)[2], "13900000001\n13700000000\n13800000000");
    frame->DestroyWindow();
    frame = nullptr;
    // Destroying the frame writes the profile once, with the same list that fields holds.
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(written, Ints(fields));

    // The next list shows the stored order.
    ASSERT_NO_FATAL_FAILURE(OpenFrameAndTree());
    MakeList();
    EXPECT_EQ(Headers()[4], "手机");
    // The new list shows 手机 at position 4, and the pager column, now column 1, gets its stored
    // width of 150.
    EXPECT_EQ(List().GetColumnWidth(1), 150);
    // Registering again without the callback drops the lambda before the local counters it
    // captures go out of scope.
    CViewPersonList::SetSharedColumnSettings(&fields, &widths); // the counters go now
}

TEST_F(ViewPersonListTest, NewColumnsKeepTheSortedFieldSorted) {
    MakeList();
    OpenBook();
    // The rows sorted by mobile are recorded, so they can be compared after the columns change.
    ClickHeader(1); // 手机, ascending
    const std::vector<std::string> byMobile = Column(0);
    CPSheetPersonList sheet;
    Array({PF_NAME, PF_EMAIL, PF_MOBILE}, sheet.m_pageFields.GetChosenList());
    // The columns become name, E-mail and mobile. The sort moves with the mobile field to column 2
    // and stays ascending, so the rows keep their order and the arrow moves to column 2.
    view->SendMessage(CViewPersonList::WM_APPLY_COLUMNS, 0, (LPARAM)&sheet);
    EXPECT_EQ(Headers(), (std::vector<std::string>{"姓名", "E-mail", "手机"}));
    EXPECT_EQ(view->GetSortColumn(), 2);
    EXPECT_TRUE(view->IsSortAscending());
    EXPECT_EQ(SortArrow(2), 1);
    EXPECT_EQ(SortArrow(1), 0);
    EXPECT_EQ(Column(0), byMobile);
    // Traced in the ascending-by-mobile order 甲组, 乙组, 赵六, 李四, 王五, 张三: row 4 is 王五.
    EXPECT_EQ(Column(2)[4], "13900000002"); // 王五 under the moved 手机 header
    EXPECT_EQ(Ints(fields), (std::vector<int>{PF_NAME, PF_EMAIL, PF_MOBILE}));

    // A list without the sorted field keeps it, after the name.
    ClickHeader(2); // descending now
    // The chosen list holds only the birthday. The name is put first, and the sorted mobile column
    // is kept after it, giving column 1 still sorted descending.
    Array({PF_BIRTHDAY}, sheet.m_pageFields.GetChosenList());
    view->SendMessage(CViewPersonList::WM_APPLY_COLUMNS, 0, (LPARAM)&sheet);
    EXPECT_EQ(Headers(), (std::vector<std::string>{"姓名", "手机", "生日"}));
    EXPECT_EQ(view->GetSortColumn(), 1);
    EXPECT_FALSE(view->IsSortAscending());
    EXPECT_EQ(SortArrow(1), -1);
    // Descending puts the groups last, in reverse name order, so 甲组 is the final row.
    EXPECT_EQ(Column(0).back(), "甲组");
}

TEST_F(ViewPersonListTest, TheOptionsSheetShowsTheColumnListAndItsOkApplies) {
    MakeList();
    OpenBook();
    std::string caption;
    std::vector<int> offered;
    // The hook stands in for running the dialog: it records the caption and the nine offered
    // fields, adds the first available field, and presses OK. An ASSERT failure inside only leaves
    // the lambda.
    AfxSetModalDialogHook([&](CDialog& dlg) {
        CString text;
        dlg.GetWindowText(text);
        caption = text.GetString();
        auto* sheet = dynamic_cast<CPSheetPersonList*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        CPageCfgPsnFields& page = sheet->m_pageFields;
        offered = Ints(page.GetChosenList());
        auto* available = static_cast<CListBox*>(page.GetDlgItem(CPageCfgPsnFields::IDC_AVAILABLE));
        // The first field not yet shown is 性别, so it is added at the end of the list.
        available->SetSel(0, TRUE); // 性别, the first field not shown
        page.AddSelected();
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
    });
    view->OnCmdMsg(CViewPersonList::ID_OPTIONS, CN_COMMAND, nullptr, nullptr);
    AfxSetModalDialogHook(nullptr);
    EXPECT_EQ(caption, "选项: 浏览名片");
    EXPECT_EQ(offered.size(), 9u);
    EXPECT_EQ(Headers().size(), 10u);
    EXPECT_EQ(Headers().back(), "性别");
    // The new last column, column 9, shows 未知 for 李四 at row 2, as his sex is unset.
    EXPECT_EQ(Column(9)[2], "未知");
}

TEST_F(ViewPersonListTest, ListCommandsFollowTheSelectionAndUseTheirTexts) {
    MakeList();
    OpenBook();
    std::vector<MessageBoxCall> boxes;
    // Records every box and answers no, so the batch-modify note is only shown and the delete is
    // refused.
    MessageBoxHookScope answered([&](const MessageBoxCall& c) {
        boxes.push_back(c);
        return IDNO;
    });
    frame->SetForegroundWindow();
    List().SetFocus();
    ASSERT_TRUE(WaitFor([&] { return CWnd::GetFocus() == &List(); }));
    // Reads whether a command is enabled for the view in the current state.
    auto state = [&](UINT id) { return UpdateOf(view, id).enabled; };
    EXPECT_FALSE(state(CViewPersonList::ID_OPEN));
    EXPECT_FALSE(state(CViewPersonList::ID_BATCH_MODIFY));
    EXPECT_TRUE(state(CViewPersonList::ID_OPTIONS));
    EXPECT_TRUE(state(CGroupListView::ID_VIEW_DETAILS));
    EXPECT_TRUE(state(CGroupListView::ID_VIEW_GRIDLINES));
    view->OnCmdMsg(CGroupListView::ID_VIEW_LIST, CN_COMMAND, nullptr, nullptr);
    // Gridlines stay available in the list style but not in the large-icon style; the details
    // style is restored afterwards.
    EXPECT_TRUE(state(CGroupListView::ID_VIEW_GRIDLINES)) << "list style has lines too";
    view->OnCmdMsg(CGroupListView::ID_VIEW_LARGEICON, CN_COMMAND, nullptr, nullptr);
    EXPECT_FALSE(state(CGroupListView::ID_VIEW_GRIDLINES));
    view->OnCmdMsg(CGroupListView::ID_VIEW_DETAILS, CN_COMMAND, nullptr, nullptr);
    EXPECT_TRUE(state(CViewPersonList::ID_GO_UP));
    List().SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(state(CViewPersonList::ID_OPEN));
    EXPECT_TRUE(state(CViewPersonList::ID_BATCH_MODIFY));
    EXPECT_FALSE(state(CViewPersonList::ID_SEND_MAIL)) << "no right pane to write the mail in";
    List().SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    // With a second row selected, Open is off, because it acts on a single row.
    EXPECT_FALSE(state(CViewPersonList::ID_OPEN)) << "one row only";

    view->OnCmdMsg(CViewPersonList::ID_BATCH_MODIFY, CN_COMMAND, nullptr, nullptr);
    view->OnCmdMsg(CViewPersonList::ID_DELETE, CN_COMMAND, nullptr, nullptr);
    ASSERT_EQ(boxes.size(), 2u);
    // With two rows selected, batch modify shows an information box whose text begins with 批量修改：,
    // and delete asks its question. Neither changes the rows.
    EXPECT_EQ(std::string(boxes[0].text.GetString()).rfind("批量修改：", 0), 0u);
    EXPECT_EQ(boxes[0].type & MB_ICONMASK, (UINT)MB_ICONINFORMATION);
    EXPECT_EQ(std::string(boxes[1].text.GetString()), "您真的要删除所选定的组或个人记录吗？");
    EXPECT_EQ(List().GetItemCount(), 6) << "answered no";

    // Open: the tree goes to the row's record.
    List().SetItemState(3, 0, LVIS_SELECTED);
    view->OnCmdMsg(CViewPersonList::ID_OPEN, CN_COMMAND, nullptr, nullptr);
    auto* li = dynamic_cast<CGroupItem*>(reinterpret_cast<CObject*>(List().GetItemData(2)));
    ASSERT_NE(li, nullptr);
    EXPECT_EQ(tree->GetCurrentItem(), (HTREEITEM)li->GetTreeItem());
    // Up from a group: its parent, the book's root.
    auto* jia = dynamic_cast<CGroupItem*>(doc->GetRootGroup().FindByName("甲组", TRUE, FALSE, FALSE));
    ASSERT_NE(jia, nullptr);
    // The tree is moved to 甲组 and the list refilled. Up then returns the tree to the file's root
    // item.
    tree->GetTreeCtrl().SelectItem((HTREEITEM)jia->GetTreeItem());
    ASSERT_EQ(tree->GetCurrentItem(), (HTREEITEM)jia->GetTreeItem());
    view->OnUpdate(nullptr, 0, nullptr);
    view->OnCmdMsg(CViewPersonList::ID_GO_UP, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetFileAt(0)->hItem);
}

TEST_F(ViewPersonListTest, TheContextMenuIsTheNamedListMenuOwnedByTheFrame) {
    MakeList();
    OpenBook();
    ClickHeader(1);
    // Making the list the active view lets the frame route the menu's commands to it.
    frame->SetActiveView(view); // the frame hands the menu's commands to the list
    frame->SetForegroundWindow();
    List().SetFocus();
    List().SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(view->GetBkManager().GetSection(), CString("Bkground\\ViewPersonList"));
    std::vector<UINT> items;
    CWnd* owner = nullptr;
    QImage menu;
    // The hook collects the menu's item IDs and owner and renders a picture of the menu. It
    // returns 0, so no command is chosen.
    AfxSetPopupMenuHook([&](HMENU hMenu, CWnd* pOwner, POINT, UINT) {
        CMenu* m = CMenu::FromHandle(hMenu);
        for (int i = 0; i < (int)m->GetMenuItemCount(); ++i)
            items.push_back(m->GetMenuItemID(i));
        owner = pOwner;
        menu = AfxRenderPopupMenu(hMenu, pOwner, 0);
        return 0u;
    });
    CRect row;
    ASSERT_TRUE(List().GetItemRect(3, &row, LVIR_LABEL));
    // Right of the filled cells, so that the picture shows them.
    CPoint at(row.left + 520, row.CenterPoint().y);
    List().ClientToScreen(&at);
    view->SendMessage(WM_CONTEXTMENU, (WPARAM)view->m_hWnd, MAKELPARAM(at.x, at.y));
    AfxSetPopupMenuHook(nullptr);
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), (UINT)CViewPersonList::ID_OPEN);
    EXPECT_EQ(items.back(), (UINT)CViewPersonList::ID_OPTIONS);
    // The menu begins with Open, ends with Options, and is owned by the frame rather than the
    // list.
    EXPECT_EQ(owner, frame);

    // The list with its default columns, the sort arrow on 手机 and the menu open over a row.
    QDir().mkpath(QUILLMAR_SCREENS_DIR);
    List().Invalidate();
    Pump();
    QImage window = frame->GetWidget()->grab().toImage();
    CPoint inFrame = at;
    frame->ScreenToClient(&inFrame);
    // The canvas is made tall enough for the menu drawn at the click point, even when the menu
    // reaches below the window.
    QImage body(window.width(), std::max(window.height(), inFrame.y + menu.height() + 2),
                QImage::Format_ARGB32);
    body.fill(Qt::white);
    QPainter p(&body);
    p.drawImage(0, 0, window);
    p.setPen(QColor(90, 90, 90));
    // The rectangle traces a one-pixel grey border just outside the menu picture drawn at the
    // click point.
    p.drawRect(QRect(QPoint(inFrame.x - 1, inFrame.y - 1), menu.size() + QSize(1, 1)));
    p.drawImage(QPoint(inFrame.x, inFrame.y), menu);
    p.end();
    EXPECT_TRUE(body.save(QString::fromStdString(ScreenPath("contacts-list-context-menu")), "PNG"));
}

TEST_F(ViewPersonListTest, KeysOpenTheFocusedRowAndSelectEveryRowOncePerPress) {
    MakeList();
    OpenBook();
    QWidget* w = List().GetWidget();
    ASSERT_NE(w, nullptr);
    // Sends a key event straight to the list's widget; repeat marks an auto-repeated press.
    auto key = [&](QEvent::Type type, int k, Qt::KeyboardModifiers mods, bool repeat = false) {
        QKeyEvent e(type, k, mods, QString(), repeat);
        QApplication::sendEvent(w, &e);
    };
    key(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // A held Ctrl+A repeating selects nothing. Only the fresh press selects all six rows.
    key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, true); // a held key repeating
    EXPECT_EQ(List().GetSelectedCount(), 0u);
    key(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(List().GetSelectedCount(), 6u);
    key(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    key(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);

    // The selection and focus are cleared, and then only row 1 (乙组) is selected and focused.
    for (int i = 0; i < List().GetItemCount(); ++i)
        List().SetItemState(i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    List().SetItemState(1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Enter opens the focused group, so the tree moves to its item.
    key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    auto* group = dynamic_cast<CGroupItem*>(reinterpret_cast<CObject*>(List().GetItemData(1)));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(tree->GetCurrentItem(), (HTREEITEM)group->GetTreeItem()) << "Enter opens the row";
}

// A group locked behind its password keeps its contacts out of the list: as the listed group
// itself and as a group below it with every sub-node shown.
TEST_F(ViewPersonListTest, ALockedGroupListsNothingAndItsContactsStayOutOfTheSubNodes) {
    MakeList();
    CSmsDoc book;
    _CGroup& root = book.GetRootGroup();
    root.SetName("通讯录");
    auto* family = new _CGroup("家人");
    root.AddSubgroup(family);
    Person(family, "王芳");
    auto* cousins = new _CGroup("表亲");
    family->AddSubgroup(cousins);
    Person(cousins, "李明");
    auto* work = new _CGroup("同事");
    root.AddSubgroup(work);
    Person(work, "赵敏");
    // 家人 is saved with a password and locked. With all sub-nodes shown, 家人 itself is still a row,
    // but 王芳 and 李明 below it are absent, while 赵敏 of 同事 is listed.
    family->SetPassword("123");
    family->ModifyFlags(0, CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED);
    ASSERT_TRUE(family->IsLocked());
    CString path = (dir.str() + "/locked.sms").c_str();
    ASSERT_TRUE(book.OnSaveDocument(path));
    doc = dynamic_cast<CSmsDoc*>(tree->OpenFile(path, FALSE));
    ASSERT_NE(doc, nullptr);
    tree->GetTreeCtrl().SelectItem(tree->GetFileAt(0)->hItem);
    tree->OnCmdMsg(CLeftView::ID_SHOW_ALL_SUBNODES, CN_COMMAND, nullptr, nullptr);
    ASSERT_TRUE(tree->IsShowAllSubNodes());
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"家人", "同事", "赵敏"}));

    // The book's root locked in its turn: the list shows nothing of it.
    _CGroup& opened = doc->GetRootGroup();
    // Locking the opened root as well leaves the list empty on refill.
    opened.SetPassword("456");
    opened.ModifyFlags(0, CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED);
    view->OnUpdate(nullptr, 0, nullptr);
    EXPECT_EQ(List().GetItemCount(), 0);
    // The root is unlocked again before teardown; this call removes FLAG_LOCKED, where the earlier
    // calls added it.
    opened.ModifyFlags(CGroup::FLAG_LOCKED, 0);
}
