// Note pages, note groups and the notebook file: the stored layout byte by byte, locks, copies,
// damaged files and the rich-text check for what the editor cannot keep.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "notes/WordPadDoc.h"
#include "platform/base/Document.h"
#include "platform/base/Time.h"
#include "platform/base/tests/TempFolder.h"
#include "testsupport/ArchiveBytes.h"

namespace {

using archive_bytes::Bytes;

// Collects the text of every message a document shows through the hook, so tests can count and
// read them; it is cleared in SetUp and before each hostile-file case.
std::vector<std::string>& Messages() {
    static std::vector<std::string> s;
    return s;
}

// Installed as the document message hook in SetUp; a null text is stored as an empty string, so
// the count still includes it.
int RecordMessage(LPCTSTR text, UINT) {
    Messages().push_back(text != nullptr ? text : "");
    return 1;
}

// Writes the value little-endian, low byte first: 0x8000 becomes 00 80 00 00. Put64 does the same
// over eight bytes.
void Put32(Bytes& b, unsigned v) {
    for (int i = 0; i < 4; ++i)
        b.push_back((unsigned char)(v >> (8 * i)));
}
void Put64(Bytes& b, unsigned long long v) {
    for (int i = 0; i < 8; ++i)
        b.push_back((unsigned char)(v >> (8 * i)));
}
// A single length byte, then the string's bytes with no terminator; the cast keeps only the low
// byte of the length, so this matches only for strings of at most 255 bytes.
void PutStr(Bytes& b, const CString& s) {
    b.push_back((unsigned char)s.GetLength());
    b.insert(b.end(), s.GetString(), s.GetString() + s.GetLength());
}

// Each test gets a fresh temp folder, with QUILLMAR_HOME pointing at it, an empty message list and
// the clock fixed at 1700000000, so creation times are predictable; TearDown puts back the
// previous hook and the real clock.
class NoteRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // m_home is an optional so it can be made here, after m_dir exists; being declared after
        // m_dir, it is destroyed first, so the variable is restored before the folder goes.
        m_home.emplace("QUILLMAR_HOME", m_dir.str());
        Messages().clear();
        // The previous hook is kept so TearDown can restore it.
        m_old = CDocument::SetMessageHook(RecordMessage);
        CTime::SetNowForTesting(1700000000);
    }
    void TearDown() override {
        CDocument::SetMessageHook(m_old);
        CTime::ResetNowForTesting();
    }
    CString PathOf(const char* name) const { return (m_dir.str() + "/" + name).c_str(); }

    test_folders::TempDir m_dir;
    std::optional<test_folders::ScopedEnv> m_home;
    CDocument::MessageHook m_old = nullptr;
};

// A root with an empty locked group and one page, as stored.
TEST_F(NoteRecordsTest, GroupAndPageAreStoredInTheirOwnLayout) {
    // The expected bytes show a group's order: name, subgroup count, page count, each subgroup,
    // each page, then flags, password checksum and creation time as the trailing fields.
    CNoteGroup root("本子");
    root.SetCreated(0x0102030405060708LL);
    auto* locked = new CNoteGroup("私人");
    // The only flag set, written below as 0x8000. Loaded back, the same group reads 0xC000 and
    // IsLocked is true.
    locked->ModifyFlags(0, CGroup::FLAG_PASSWORD);
    locked->SetPasswordChecksum(0xCAFEF00D);
    locked->SetCreated(1000);
    root.AddSubgroup(locked, FALSE);
    auto* page = new CNoteContent("第一页");
    page->SetBodyText("{\\rtf1 hi}");
    page->SetCreated(1700000001);
    root.AddContent(page, FALSE);

    Bytes expected;
    PutStr(expected, "本子");
    Put32(expected, 1); // sub-groups
    Put32(expected, 1); // pages
    PutStr(expected, "私人");
    Put32(expected, 0);
    Put32(expected, 0);
    Put32(expected, 0x8000);
    Put32(expected, 0xCAFEF00D);
    Put64(expected, 1000);
    PutStr(expected, "第一页");
    // "{\rtf1 hi}" is 10 bytes, so the body length goes as the two bytes 0A 00 before the text.
    expected.push_back(10); // the body's byte count, then its bytes
    expected.push_back(0);
    for (char c : std::string("{\\rtf1 hi}"))
        expected.push_back((unsigned char)c);
    Put64(expected, 1700000001);
    Put32(expected, 0);
    Put32(expected, 0);
    // The root's time is written last, after all its children, as 08 07 06 05 04 03 02 01.
    Put64(expected, 0x0102030405060708ULL);
    EXPECT_EQ(archive_bytes::Store(root), expected);

    CNoteGroup back;
    EXPECT_EQ(archive_bytes::Load(back, expected), 0u);
    ASSERT_EQ(back.GetSubgroupCount(), 1);
    POSITION pos = back.GetFirstSubgroupPosition();
    auto* g = static_cast<CNoteGroup*>(back.GetNextSubgroup(pos));
    // A group stored with its password set opens locked.
    EXPECT_TRUE(g->IsLocked());
    EXPECT_EQ(g->GetFlags(), 0xC000u);
    EXPECT_EQ(g->GetCreated(), 1000);
    pos = back.GetFirstContentPosition();
    auto* p = static_cast<CNoteContent*>(back.GetNextContent(pos));
    EXPECT_EQ(p->GetName(), "第一页");
    EXPECT_EQ(p->GetBodyText(), "{\\rtf1 hi}");
    EXPECT_EQ(p->GetBody().GetStoredLength(), 10);
    EXPECT_EQ(p->GetCreated(), 1700000001);
    EXPECT_EQ(back.GetCreated(), 0x0102030405060708LL);
}

// A cloned page keeps its creation time and has no parent. A copied group takes its name and
// checksum from the source but its time from the clock; FALSE copies no children, TRUE copies them
// and sets itself as the pages' parent.
TEST_F(NoteRecordsTest, CopiedPageKeepsItsTimeAndCopiedGroupIsNew) {
    CNoteGroup source("旧组");
    source.SetCreated(5);
    source.ModifyFlags(0, CGroup::FLAG_PASSWORD);
    source.SetPasswordChecksum(77);
    auto* page = new CNoteContent("页");
    page->SetCreated(42);
    page->SetBodyText("abc");
    source.AddContent(page, FALSE);
    source.AddSubgroup(new CNoteGroup("子"), FALSE);

    // The clock moves only after the source is built, so copies made from now on show 1800000000
    // rather than the source's 5.
    CTime::SetNowForTesting(1800000000);
    std::unique_ptr<CContent> pageCopy(page->Clone());
    auto* pc = static_cast<CNoteContent*>(pageCopy.get());
    EXPECT_EQ(pc->GetCreated(), 42);
    EXPECT_EQ(pc->GetBodyText(), "abc");
    EXPECT_EQ(pc->GetParent(), nullptr);

    CNoteGroup shallow(source, FALSE);
    EXPECT_EQ(shallow.GetCreated(), 1800000000);
    EXPECT_EQ(shallow.GetName(), "旧组");
    EXPECT_EQ(shallow.GetPasswordChecksum(), 77u);
    EXPECT_TRUE(shallow.IsEmpty());

    CNoteGroup deep(source, TRUE);
    EXPECT_EQ(deep.GetCreated(), 1800000000);
    EXPECT_EQ(deep.GetSubgroupCount(), 1);
    POSITION pos = deep.GetFirstContentPosition();
    auto* copied = static_cast<CNoteContent*>(deep.GetNextContent(pos));
    EXPECT_EQ(copied->GetCreated(), 42);
    EXPECT_EQ(copied->GetParent(), &deep);

    // A new page and a new group are made now, empty.
    CNoteContent fresh("新");
    EXPECT_EQ(fresh.GetCreated(), 1800000000);
    EXPECT_EQ(fresh.GetBody().GetSize(), 0);
}

// Saving and reopening through the document keeps the order of subgroups, an empty group and a
// page's RTF body; after opening, the version reads 0x1003C.
TEST_F(NoteRecordsTest, NotebookFileRoundTripsThroughTheDocument) {
    const CString path = PathOf("book.ntp");
    {
        CWordPadDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        auto* g = new CNoteGroup("工作");
        auto* page = new CNoteContent("周报");
        page->SetBodyText("{\\rtf1\\ansi \\b 粗\\b0 }");
        g->AddContent(page, FALSE);
        doc.GetRootGroup().AddSubgroup(g, FALSE);
        doc.GetRootGroup().AddSubgroup(new CNoteGroup("空组"), FALSE);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    CWordPadDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    CNoteGroup& root = doc.GetRootGroup();
    ASSERT_EQ(root.GetSubgroupCount(), 2);
    POSITION pos = root.GetFirstSubgroupPosition();
    CGroup* g = root.GetNextSubgroup(pos);
    CGroup* empty = root.GetNextSubgroup(pos);
    EXPECT_EQ(g->GetName(), "工作");
    EXPECT_TRUE(empty->IsEmpty());
    pos = g->GetFirstContentPosition();
    auto* page = static_cast<CNoteContent*>(g->GetNextContent(pos));
    EXPECT_EQ(page->GetBodyText(), "{\\rtf1\\ansi \\b 粗\\b0 }");
    EXPECT_EQ(doc.GetVersion(), 0x1003Cu);
}

// Damaged notebooks: each one fails with the document's message and leaves the document empty.
TEST_F(NoteRecordsTest, HostileNotebooksFailToOpen) {
    // Each damaged body follows the 0x00010000 header, so its bytes reach the tree reader without
    // any conversion.
    auto fileOf = [](const Bytes& body) {
        Bytes plain;
        Put32(plain, 0x00010000); // the plain older form: the bytes are read as they stand
        plain.insert(plain.end(), body.begin(), body.end());
        return plain;
    };
    std::vector<std::pair<const char*, Bytes>> cases;
    {
        Bytes b;
        PutStr(b, "r");
        // The count promises 0x7FFFFFFF subgroups, but the file ends right after the page count.
        Put32(b, 0x7FFFFFFF); // sub-groups far beyond the file
        Put32(b, 0);
        cases.emplace_back("huge group count", b);
    }
    {
        Bytes b;
        PutStr(b, "r");
        Put32(b, 0);
        Put32(b, 0x40000000); // pages beyond the file
        cases.emplace_back("huge page count", b);
    }
    {
        Bytes b;
        PutStr(b, "r");
        Put32(b, 0);
        Put32(b, 1);
        PutStr(b, "p");
        // The 16-bit length 0xFFFF is followed by a 32-bit length of 0xFFFFFFF0, far more than the
        // file holds.
        b.push_back(0xFF); // a body claiming 0xFFFFFFF0 bytes
        b.push_back(0xFF);
        Put32(b, 0xFFFFFFF0);
        cases.emplace_back("body length", b);
    }
    {
        Bytes b;
        // Each of the 100000 records claims one subgroup, so every record opens a deeper level and
        // none is ever closed.
        for (int i = 0; i < 100000; ++i) { // nesting without end
            PutStr(b, "g");
            Put32(b, 1);
            Put32(b, 0);
        }
        cases.emplace_back("nesting", b);
    }
    {
        Bytes b;
        PutStr(b, "r");
        Put32(b, 0);
        Put32(b, 0);
        // Only the flags field is present; the checksum and the creation time are missing.
        Put32(b, 0); // cut inside the trailing fields
        cases.emplace_back("short", b);
    }
    // The same path is rewritten for every case and a new document opens it. Each case must give
    // exactly one message with the failure text and leave the root empty.
    for (auto& [name, body] : cases) {
        Messages().clear();
        const CString path = PathOf("bad.ntp");
        Bytes file = fileOf(body);
        std::ofstream((LPCTSTR)path, std::ios::binary | std::ios::trunc)
            .write((const char*)file.data(), (std::streamsize)file.size());
        CWordPadDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path)) << name;
        EXPECT_TRUE(doc.GetRootGroup().IsEmpty()) << name;
        ASSERT_EQ(Messages().size(), 1u) << name;
        EXPECT_NE(Messages()[0].find("打开文档失败。"), std::string::npos) << name;
    }
}

// A real notebook followed by bytes that are not part of it (a file that only starts like a
// notebook): refused, not opened with its tree read from the wrong bytes or cut short.
TEST_F(NoteRecordsTest, ANotebookWithBytesAfterItsTreeIsRefused) {
    // A valid notebook is saved once and its bytes are read back whole; each tail is then appended
    // to those bytes.
    const CString path = PathOf("book.ntp");
    {
        CWordPadDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        auto* g = new CNoteGroup("工作");
        g->AddContent(new CNoteContent("周报"), FALSE);
        doc.GetRootGroup().AddSubgroup(g, FALSE);
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    std::string whole;
    {
        std::ifstream in((LPCTSTR)path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string& tail :
         {std::string(1, '\0'), std::string("\x05garbage"), std::string(4096, '\xA5')}) {
        SCOPED_TRACE(tail.size());
        Messages().clear();
        std::ofstream((LPCTSTR)path, std::ios::binary | std::ios::trunc) << whole << tail;
        CWordPadDoc doc;
        EXPECT_FALSE(doc.OnOpenDocument(path));
        EXPECT_TRUE(doc.GetRootGroup().IsEmpty());
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_NE(Messages()[0].find("打开文档失败。"), std::string::npos);
    }
    // The same bytes without a tail open again with their one group, so each failure came only
    // from the extra bytes.
    std::ofstream((LPCTSTR)path, std::ios::binary | std::ios::trunc) << whole;
    CWordPadDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(1, doc.GetRootGroup().GetSubgroupCount());
}

// Pictures and objects are found as whole control words, and each is counted once: the picture
// an object or a shape shows, and the copy a writer gives older readers, are not counted again.
TEST(RtfHoldsObjectsTest, FindsObjectsAndPicturesOnly) {
    // Each row gives the expected RtfHoldsObjects result and the counts. Row four counts 2: the
    // picture under \shppict and the one after the group, not the one under \nonshppict. Row five
    // counts only the two \shp objects. In row six, \bin6 takes the six bytes "{\pict" after its
    // space as data, so only the outer picture and the last one count. \pictwgoal, an escaped
    // \\pict and plain words count nothing.
    struct Case {
        const char* rtf;
        BOOL holds;
        int pictures, objects;
    } cases[] = {
        {"{\\rtf1 plain \\b bold\\b0}", FALSE, 0, 0},
        {"{\\rtf1 {\\pict\\pngblip 89504e}}", TRUE, 1, 0},
        {"{\\rtf1 {\\object\\objemb {\\*\\objdata 0102}{\\result{\\pict 00}}}}", TRUE, 0, 1},
        {"{\\rtf1 {\\*\\shppict {\\pict 00}}{\\nonshppict{\\pict 01}} after {\\pict 02}}", TRUE, 2,
         0},
        {"{\\rtf1 {\\shp{\\*\\shpinst{\\sp{\\sn pib}{\\sv {\\pict 00}}}}}{\\shp x}}", TRUE, 0, 2},
        {"{\\rtf1 {\\pict\\bin6 {\\pict}{\\pict 00}}", TRUE, 2, 0},
        {"{\\rtf1 \\pictwgoal not a picture word}", FALSE, 0, 0},
        {"{\\rtf1 escaped \\\\pict text}", FALSE, 0, 0},
        {"{\\rtf1 text about pict and object}", FALSE, 0, 0},
    };
    // Both functions are checked on the same text, so a row can pass for one and fail for the
    // other.
    for (const Case& c : cases) {
        EXPECT_EQ(RtfHoldsObjects(c.rtf), c.holds) << c.rtf;
        const RtfObjectCount count = CountRtfObjects(c.rtf);
        EXPECT_EQ(count.pictures, c.pictures) << c.rtf;
        EXPECT_EQ(count.objects, c.objects) << c.rtf;
    }
}

} // namespace
