/*
 * Tests the address book's file handling: saving and reopening a whole contacts tree, the birthday
 * indexes that a save and a rebuild fill, refusing damaged files, single-contact card files and
 * their import, and the selection queries. Each test builds a CSmsDoc or a contact through the
 * ContactsTest fixture helpers (AddPerson, PathOf, WriteBytes, Messages), writes it to a path,
 * reads it back and compares plain values. DescribeTree and IndexOf turn a tree or a birthday map
 * into strings or a std::map, so that two documents can be compared whole. Messages() holds the
 * message texts the document code reports; the tests clear it and check how many texts it holds
 * and what they say.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "contacts/PersonDoc.h"
#include "contacts/SmsDoc.h"
#include "contacts/tests/ContactsTestSupport.h"

namespace {

using contacts_test::ContactsTest;
using contacts_test::FillEveryKind;
using contacts_test::Messages;

class AddressBookFilesTest : public ContactsTest {};

// Every contact's full text, in tree order.
CString DescribeTree(_CGroup& group) {
    // Recurses through the tree with the group's contacts first, then its sub-groups. The braces
    // mark where each group starts and ends, so two trees with the same contacts but different
    // nesting never describe alike.
    CString out = group.GetName() + "{";
    for (POSITION pos = group.GetFirstContentPosition(); pos != nullptr;) {
        CString text;
        group.GetNextPerson(pos)->GetAllFieldsText(text);
        out += text + "|";
    }
    for (POSITION pos = group.GetFirstSubgroupPosition(); pos != nullptr;)
        out += DescribeTree(*group.GetNextGroup(pos));
    return out + "}";
}

TEST_F(AddressBookFilesTest, AddressBookRoundTripsEveryFieldKind) {
    CSmsDoc doc;
    _CPerson* full = AddPerson(doc.GetRootGroup(), "张三");
    FillEveryKind(*full);
    auto* sub = new _CGroup("同事");
    doc.GetRootGroup().AddSubgroup(sub, FALSE, nullptr, TRUE, TRUE);
    AddPerson(*sub, "李四")->GetBirthday().SetBirthday(-1, 8, 15, FALSE, FALSE);
    auto* link = static_cast<_CPerson*>(full->CreateVirtualCopy());
    sub->AddContent(link, FALSE, nullptr, TRUE, TRUE);

    const CString path = PathOf("book.sms");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CSmsDoc loaded;
    ASSERT_TRUE(loaded.OnOpenDocument(path));
    // Equal descriptions show that every field kind FillEveryKind sets, and the nesting, survive
    // the save and the load.
    EXPECT_EQ(DescribeTree(doc.GetRootGroup()), DescribeTree(loaded.GetRootGroup()));
    POSITION pos = loaded.GetRootGroup().GetFirstSubgroupPosition();
    _CGroup* sub2 = loaded.GetRootGroup().GetNextGroup(pos);
    pos = sub2->GetFirstContentPosition();
    sub2->GetNextPerson(pos);
    _CPerson* link2 = sub2->GetNextPerson(pos);
    EXPECT_TRUE(link2->IsVirtual());
    EXPECT_STREQ("张三", link2->ResolveLink()->GetName()) << "the link finds its source again";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(AddressBookFilesTest, BirthdayMapsAndCalendarItems) {
    CSmsDoc doc;
    AddPerson(doc.GetRootGroup(), "甲")->GetBirthday().SetBirthday(1980, 3, 5, FALSE, TRUE);
    AddPerson(doc.GetRootGroup(), "乙")->GetBirthday().SetBirthday(-1, 3, 5, FALSE, TRUE);
    // Lunar 2024-01-25 is solar 2024-03-05.
    AddPerson(doc.GetRootGroup(), "丙")->GetBirthday().SetBirthday(-1, 1, 25, FALSE, FALSE);
    doc.RebuildBirthdayMaps();
    CString names;
    // The two solar birthdays on March 5 share the one key 773, their names joined by a newline in
    // the order they were added.
    ASSERT_TRUE(doc.GetSolarBirthdays().Lookup(773, names));
    EXPECT_STREQ("甲\n乙", names);

    CKovCalendarCellItemList items;
    // With TRUE the call only counts and adds nothing to items: 0 for the 6th, which has no
    // birthday, and 1 for the 5th. With FALSE it lists all three, the lunar 丙 included.
    EXPECT_EQ(0, doc.GetCalendarItems(CDate(2024, 3, 6), items, TRUE));
    EXPECT_EQ(1, doc.GetCalendarItems(CDate(2024, 3, 5), items, TRUE));
    EXPECT_TRUE(items.IsEmpty());
    ASSERT_EQ(3, doc.GetCalendarItems(CDate(2024, 3, 5), items, FALSE));
    const char* const wantNames[] = {"甲", "乙", "丙"};
    // The colour follows the last SetBirthday argument: 1 for 甲 and 乙, which were set with TRUE,
    // and 0 for 丙.
    const int wantColour[] = {1, 1, 0};
    int i = 0;
    for (POSITION pos = items.GetHeadPosition(); pos != nullptr; ++i) {
        const CKovCalendarCellItem& item = items.GetNext(pos);
        EXPECT_EQ(CKovCalendarCellItem::KIND_BIRTHDAY, item.m_nKind);
        EXPECT_STREQ(wantNames[i], item.m_strText);
        EXPECT_EQ(wantColour[i], item.m_nColour);
    }

    // Clearing the document empties the birthday index as well as the tree, so no names outlive
    // their contacts.
    doc.DeleteContents();
    EXPECT_EQ(0, doc.GetSolarBirthdays().GetCount());
    EXPECT_TRUE(doc.GetRootGroup().IsEmpty());
}

// A birthday index as day -> names, for comparing two of them whole.
std::map<int, std::string> IndexOf(const CBirthdayMap& map) {
    std::map<int, std::string> out;
    int key = 0;
    CString names;
    for (POSITION pos = map.GetStartPosition(); pos != nullptr;) {
        map.GetNextAssoc(pos, key, names);
        out[key] = names.GetString();
    }
    return out;
}

// A save refills the birthday index as it writes the contacts: the index it leaves is the one a
// walk over the whole book files, names in the same order, for contacts read from the file and
// contacts made or changed since, in nested groups and as links; saving again files nothing
// twice, and a save that fails leaves the whole index, not the part filed before the failure.
TEST_F(AddressBookFilesTest, ASaveFilesTheBirthdaysAWalkOverTheBookFiles) {
    const CString path = PathOf("book.sms");
    {
        CSmsDoc doc;
        _CGroup& root = doc.GetRootGroup();
        AddPerson(root, "甲")->GetBirthday().SetBirthday(1980, 3, 5, FALSE, TRUE);
        auto* classmates = new _CGroup("同学");
        root.AddSubgroup(classmates, FALSE, nullptr, TRUE, TRUE);
        AddPerson(*classmates, "乙")->GetBirthday().SetBirthday(-1, 3, 5, FALSE, TRUE);
        auto* team = new _CGroup("一班");
        classmates->AddSubgroup(team, FALSE, nullptr, TRUE, TRUE);
        _CPerson* lunar = AddPerson(*team, "丙");
        lunar->GetBirthday().SetBirthday(1990, 1, 25, FALSE, FALSE);
        lunar->GetBirthday().SetRemindLunar(TRUE);
        AddPerson(*team, "丁")->GetBirthday().SetBirthday(-1, 1, 25, FALSE, FALSE);
        AddPerson(*team, "戊");
        team->AddContent(lunar->CreateVirtualCopy(), FALSE, nullptr, TRUE, TRUE);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    CSmsDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    _CGroup& root = doc.GetRootGroup();
    // Made since the book was opened, at the top and deep down, and one read contact changed.
    AddPerson(root, "己")->GetBirthday().SetBirthday(-1, 3, 5, FALSE, TRUE);
    POSITION pos = root.GetFirstSubgroupPosition();
    _CGroup* classmates = root.GetNextGroup(pos);
    pos = classmates->GetFirstSubgroupPosition();
    _CGroup* team = classmates->GetNextGroup(pos);
    AddPerson(*team, "庚")->GetBirthday().SetBirthday(2000, 3, 5, FALSE, TRUE);
    pos = classmates->GetFirstContentPosition();
    // The first contact of 同学 is 乙; moving it to lunar August 15 takes it out of the March 5 solar
    // entry and files it under 2063.
    classmates->GetNextPerson(pos)->GetBirthday().SetBirthday(-1, 8, 15, FALSE, FALSE);

    ASSERT_TRUE(doc.OnSaveDocument(path));
    const auto solar = IndexOf(doc.GetSolarBirthdays()), lunarIndex = IndexOf(doc.GetLunarBirthdays());
    // Sub-groups before a group's own contacts, as the calendar has always listed them.
    EXPECT_EQ("庚\n甲\n己", solar.at(773));
    EXPECT_EQ("丙\n丁", lunarIndex.at(281));
    EXPECT_EQ("乙", lunarIndex.at(2063));
    // A full rebuild must give exactly what the save left, which proves that the save's refill is
    // the same walk.
    doc.RebuildBirthdayMaps();
    EXPECT_EQ(IndexOf(doc.GetSolarBirthdays()), solar);
    EXPECT_EQ(IndexOf(doc.GetLunarBirthdays()), lunarIndex);

    // Saving a second time over the same index must not append the names again.
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(IndexOf(doc.GetSolarBirthdays()), solar);
    EXPECT_EQ(IndexOf(doc.GetLunarBirthdays()), lunarIndex);

    Messages().clear();
    // The missing folder makes the save fail after it has started, yet both indexes must stay
    // complete.
    EXPECT_FALSE(doc.OnSaveDocument(PathOf("no-such-folder/book.sms")));
    EXPECT_EQ(IndexOf(doc.GetSolarBirthdays()), solar);
    EXPECT_EQ(IndexOf(doc.GetLunarBirthdays()), lunarIndex);
}

TEST_F(AddressBookFilesTest, DamagedFilesFailToLoadWithTheOpenMessage) {
    CSmsDoc doc;
    for (int i = 0; i < 20; ++i)
        FillEveryKind(*AddPerson(doc.GetRootGroup(), "张三"));
    const CString path = PathOf("book.sms");
    ASSERT_TRUE(doc.OnSaveDocument(path));
    const auto size = std::filesystem::file_size(path.GetString());

    // Cut short: the scrambling depends only on the position, so a prefix stays readable.
    const CString cut = PathOf("cut.sms");
    std::filesystem::copy_file(path.GetString(), cut.GetString());
    // Halving the size leaves a readable prefix, so the failure must come from the record that is
    // cut off, not from the header.
    std::filesystem::resize_file(cut.GetString(), size / 2);

    // An old plain file whose root announces far more sub-groups than it holds.
    std::string hostile("\x00\x00\x01\x00", 4);
    hostile += std::string(4, '\0'); // type
    hostile += std::string(8, '\0'); // eight empty strings
    for (int i = 0; i < 4; ++i)      // four empty lists
        hostile += std::string(4, '\0') + std::string(4, '\xFF');
    hostile += std::string("\xF0\xFF\xFF\x7F", 4) + std::string(4, '\0');
    const CString bad = PathOf("hostile.sms");
    WriteBytes(bad, hostile);

    // Each load starts from a book that already holds 旧, so the emptiness checked at the end shows
    // that a failed read clears the old tree too.
    for (const CString& p : {cut, bad}) {
        SCOPED_TRACE(p.GetString());
        Messages().clear();
        CSmsDoc loaded;
        AddPerson(loaded.GetRootGroup(), "旧");
        EXPECT_FALSE(loaded.OnOpenDocument(p));
        // Exactly one message, the open failure, is shown for each bad file, not one per broken
        // record.
        ASSERT_EQ(1u, Messages().size());
        EXPECT_NE(std::string::npos, Messages()[0].find("打开文档失败。"));
        EXPECT_TRUE(loaded.GetRootGroup().IsEmpty()) << "a failed read leaves no half tree";
    }
}

TEST_F(AddressBookFilesTest, ContactCardsSaveLoadAndImport) {
    _CPerson card("张三");
    FillEveryKind(card);
    const CString path = PathOf("zhang.psn");
    ASSERT_TRUE(CPersonDoc::SavePersonAs(&card, path));
    // An empty path cannot be saved and is reported as a failure.
    EXPECT_FALSE(CPersonDoc::SavePersonAs(&card, ""));

    _CPerson back(nullptr, FALSE);
    CPersonDoc doc;
    ASSERT_TRUE(doc.LoadPerson(&back, path));
    // A card written now loads with the current format version.
    EXPECT_EQ(CKovDocumentBase::kCurrentVersion, doc.GetVersion());
    CString a, b;
    card.GetAllFieldsText(a);
    back.GetAllFieldsText(b);
    EXPECT_EQ(a, b);

    const CString junk = PathOf("junk.psn");
    WriteBytes(junk, std::string("\x00\x00\x01\x00\xFF\xFF\xFF", 7));
    _CGroup group("");
    AddPerson(group, "王五");
    CStringList paths;
    paths.AddTail(junk);
    paths.AddTail(path);
    paths.AddTail(PathOf("missing.psn"));
    // Only the valid card counts. The junk file and the missing file add nothing, and they do not
    // stop the import of the card between them.
    EXPECT_EQ(1, CPersonDoc::ImportPersonFiles(&group, paths));
    POSITION pos = group.GetFirstContentPosition();
    EXPECT_STREQ("王五", group.GetNextPerson(pos)->GetName());
    EXPECT_STREQ("张三", group.GetNextPerson(pos)->GetName()) << "sorted in by name";

    // Characters that are not allowed in file names are dropped, not replaced: "张三?经理" becomes
    // "张三经理".
    EXPECT_STREQ("张三经理", CPersonDoc::MakeFileName("张三?经理"));
    EXPECT_STREQ("ab", CPersonDoc::MakeFileName("a\\/:*?\"<>|b"));
    // 0x5C is a trail byte here, not a separator.
    EXPECT_STREQ("\x81\x5C", CPersonDoc::MakeFileName("\x81\x5C"));
}

TEST_F(AddressBookFilesTest, SelectionQueries) {
    CSmsDoc doc;
    _CPerson* p = AddPerson(doc.GetRootGroup(), "甲");
    // GetObjectKind tells a contact from a group and answers KIND_NONE for a null pointer.
    EXPECT_EQ(CSmsDoc::KIND_PERSON, CSmsDoc::GetObjectKind(p));
    EXPECT_EQ(CSmsDoc::KIND_GROUP, CSmsDoc::GetObjectKind(&doc.GetRootGroup()));
    EXPECT_EQ(CSmsDoc::KIND_NONE, CSmsDoc::GetObjectKind(nullptr));
    doc.SetCurrentObject(p);
    // Selecting a contact exposes its SMS box and no group; selecting a group does the reverse.
    EXPECT_EQ(&p->GetSmsBox(), doc.GetSelectedPersonBox());
    EXPECT_EQ(nullptr, doc.GetSelectedGroup());
    doc.SetCurrentObject(&doc.GetRootGroup());
    EXPECT_EQ(nullptr, doc.GetSelectedPersonBox());
    EXPECT_EQ(&doc.GetRootGroup(), doc.GetSelectedGroup());
}

} // namespace
