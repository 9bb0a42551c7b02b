/*
 * Checks the mail layer end to end: parsing, showing and vetting mailbox addresses, the pointer
 * array's cursor, body parts and the switch between plain and MIME messages, the stored record and
 * its round trip through the mini database, the header block and whole formatted message against
 * golden files and an external Python reader, and the SMTP DATA text. A fixture gives each test
 * its own temporary folder and can build a message with every field set. PinnedClockAndZone fixes
 * the clock and the TZ zone, so Date lines, list times and zone offsets are the same on every run.
 * FixBoundaries swaps random MIME boundaries for numbered ones, so formatted output can be
 * compared byte for byte.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "mail/EmailMessage.h"
#include "mail/MiniDB.h"
#include "mail/SmtpData.h"
#include "mail/tests/MailTestSupport.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"
#include "platform/base/OsPath.h"
#include "platform/base/Time.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/sys/Md5.h"
#include "testsupport/ArchiveBytes.h"

using namespace mailtest;
using archive_bytes::Store;

namespace {

// 2026-03-14 09:26:53 UTC.
constexpr __time64_t kNow = 1773480413;

// The clock pinned and the zone set for one test.
class PinnedClockAndZone {
public:
    // The ScopedEnv member sets TZ in the initializer list, before the body runs, so tzset here
    // already reads the new zone.
    explicit PinnedClockAndZone(const char* zone) : m_zone("TZ", zone) {
        tzset();
        CTime::SetNowForTesting(kNow);
    }
    // Only the clock is reset here; the zone is restored by the members' destructors, which run in
    // reverse order of declaration.
    ~PinnedClockAndZone() { CTime::ResetNowForTesting(); }

private:
    // Destroyed after the zone variable is restored, so the library reads the old zone again.
    struct ZoneReset {
        ~ZoneReset() { tzset(); }
    } m_reset;
    // Declared after m_reset, so it is built after it and destroyed before it; swapping the two
    // would have tzset run while the test zone is still in TZ.
    test_folders::ScopedEnv m_zone;
};

// Boundaries are random; the golden files hold fixed ones.
void FixBoundaries(CEmailBodyPart& part, int& n) {
    // Numbers boundaries in preorder, with n shared across the recursion: the root gets
    // ----=_Part_0, its first child ----=_Part_1, that child's first child ----=_Part_2, so no two
    // parts share one.
    part.m_strBoundary.Format("----=_Part_%d", n++);
    for (int i = 0; i < part.GetChildCount(); ++i)
        FixBoundaries(*part.GetChild(i), n);
}

// Every file the tests attach or store is written under m_dir, so no test sees another's files.
class EmailMessageTest : public ::testing::Test {
protected:
    // Joins with a forward slash; attachment and database paths are passed in this form.
    std::string Path(const char* name) const { return m_dir.str() + "/" + name; }

    // A message with every field set, an HTML part and two attachments (one of them GBK-named).
    std::unique_ptr<CEmailMessage> MakeFullMessage() {
        // The write goes through OsPathFromProgramPath because the name is not ASCII, while
        // AddAttachment below gets the program-side path; the content holds a line that is a lone
        // dot, which the Python check later expects back unchanged.
        WriteBytes(OsPathFromProgramPath(Path("报价单.txt").c_str()), "price list\r\n.\r\nend");
        std::string binary;
        // 31 is odd, so i*31 mod 256 visits all 256 byte values in each run of 256 (i=1 gives 31,
        // i=9 gives 23), putting NUL and high bytes into the attachment.
        for (int i = 0; i < 3000; ++i)
            binary += static_cast<char>(i * 31 % 256);
        WriteBytes(Path("data.bin"), binary);
        auto m = std::make_unique<CEmailMessage>();
        // State 1 and flags 0x100 are checked later as the second and third DWORD of the stored
        // record.
        m->SetState(1);
        m->SetFlags(0x100);
        m->SetTime(CTime(kNow));
        m->m_sender.Set("张三", "zhang@example.com");
        m->m_replyTo.Set("", "reply@example.com");
        // Two To mailboxes in one text, split at the semicolon; the list text of FIELD_TO later
        // shows their names joined by ';'.
        m->AddRecipients("李四 <li@example.com>; \"Wang Wu\" <wang@example.com>",
                         CEmailMessage::KIND_TO);
        m->AddRecipients("zhao@example.com", CEmailMessage::KIND_CC);
        // The Python reader's expected output lists no Bcc address, so this recipient must stay
        // out of the formatted headers.
        m->AddRecipients("secret@example.com", CEmailMessage::KIND_BCC);
        // The question mark and the non-ASCII bytes have to be escaped inside an encoded word; the
        // Python check compares the decoded subject with these exact bytes.
        m->m_strSubject = "季度报告：鎔 & more?";
        m->SetImportance(1);
        // Clone is shown later to leave m_dwNotify at zero and the sender empty.
        m->m_dwNotify = CEmailMessage::NOTIFY_SUCCESS | CEmailMessage::NOTIFY_FAILURE;
        m->m_bReturnFull = TRUE;
        m->m_strEnvelopeId = "ENV42";
        m->m_strMailer = "Quillmar";
        // The read receipt gives the formatted message a Disposition-Notification-To header naming
        // the sender.
        m->m_bReadReceipt = TRUE;
        m->AddHeaderLine("X-Project: alpha");
        // Mixed LF, CRLF and lone CR endings, plus lines that are or start with a dot, exercise
        // both line-end conversion in SetText and dot stuffing in MakeSmtpData.
        m->SetText("各位好：\n.\n附件是报价单。\r\n.starts with a dot\rend");
        // Adding HTML makes the message MIME, with the text and HTML as its first two children;
        // the two attachments follow, giving the four children Clone is checked for.
        m->SetHtml("<p>各位好</p>", "http://example.com/");
        m->AddAttachment(CString(Path("报价单.txt").c_str()));
        m->AddAttachment(CString(Path("data.bin").c_str()));
        int n = 0;
        // Must run after every part is added, or later parts would keep random boundaries and
        // break the golden comparison.
        FixBoundaries(m->GetRoot(), n);
        return m;
    }

    test_folders::TempDir m_dir;
};

// ---- Addresses ---------------------------------------------------------------------------

TEST(RegEmailAddress, ParsesNameAndAddress) {
    // Spaces around the angle brackets are trimmed, quotes around a name removed, and text that is
    // not exactly a name followed by one bracketed address is kept whole as the address.
    const struct {
        const char* text;
        const char* name;
        const char* address;
    } cases[] = {
        {"张三 <zhang@example.com>", "张三", "zhang@example.com"},
        {"\"Wang Wu\" <wang@example.com>", "Wang Wu", "wang@example.com"},
        {"  <  bare@example.com >  ", "", "bare@example.com"},
        {"  plain@example.com ", "", "plain@example.com"},
        {"odd> name <x@example.com", "", "odd> name <x@example.com"},
        // Text after the address is not left out: the whole is no address.
        {"王 <w@example.com> 喆", "", "王 <w@example.com> 喆"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CRegEmailAddress a(c.text);
        EXPECT_EQ(c.name, S(a.m_strName));
        EXPECT_EQ(c.address, S(a.m_strAddress));
    }
    CRegEmailAddress set;
    set.m_dwTag = 9;
    // The name is taken as given, and only what lies between the brackets of the address text is
    // kept as the address.
    set.Set("Given", "Parsed <p@example.com>");
    EXPECT_EQ("Given", S(set.m_strName));
    EXPECT_EQ("p@example.com", S(set.m_strAddress));
    // Set also clears the tag, here from 9 to 0.
    EXPECT_EQ(0u, set.m_dwTag);
}

TEST(RegEmailAddress, FormatsByMode) {
    CRegEmailAddress a;
    a.Set("a b", "x@example.com");
    // 'B' puts the name in a Base64 encoded word, 'Q' in a quoted-printable one with the blank as
    // =20, 0 writes it raw and 1 leaves it out but keeps the blank before the bracket.
    EXPECT_EQ("=?gb2312?B?YSBi?= <x@example.com>", S(a.Format('B', "gb2312")));
    EXPECT_EQ("=?gb2312?Q?a=20b?= <x@example.com>", S(a.Format('Q', "gb2312")));
    EXPECT_EQ("a b <x@example.com>", S(a.Format(0, "gb2312")));
    EXPECT_EQ(" <x@example.com>", S(a.Format(1, "gb2312")));
    EXPECT_EQ("a b", S(a.GetDisplayText()));
    const CRegEmailAddress bare("x@example.com");
    // With no name the address goes out bare, without brackets, and the display text falls back to
    // the address.
    EXPECT_EQ("x@example.com", S(bare.Format('B', "gb2312")));
    EXPECT_EQ("x@example.com", S(bare.GetDisplayText()));
}

// A recipient field splits only at the commas and semicolons between mailboxes: not inside a
// quoted name, not between angle brackets. Each list, written back as the compose frame shows it
// (Format 0, joined by "; "), parses to the same entries.
TEST(RegEmailAddress, RecipientTextsSplitOnlyBetweenMailboxes) {
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* text;
        Entries entries;
    } cases[] = {
        {"a@x.cn, 张三 <b@x.cn>;;  ;c@x.cn;", {{"", "a@x.cn"}, {"张三", "b@x.cn"}, {"", "c@x.cn"}}},
        {"\"王, 喆\" <wz@example.com>, 镕 <r@example.com>",
         {{"王, 喆", "wz@example.com"}, {"镕", "r@example.com"}}},
        {"\" 王 \" <w@x.cn>", {{" 王 ", "w@x.cn"}}},
        {"\"王 \" <w@x.cn>, \" 喆\" <z@x.cn>", {{"王 ", "w@x.cn"}, {" 喆", "z@x.cn"}}},
        {"\"Li; Wei <x>\" <li@x.cn>;b@x.cn", {{"Li; Wei <x>", "li@x.cn"}, {"", "b@x.cn"}}},
        // A quoted pair keeps its quote; 誠's second byte is a backslash and escapes nothing.
        {"\"say \\\"hi\\\", \\\\\" <s@x.cn>, \"誠\" <c@x.cn>, d@x.cn",
         {{"say \"hi\", \\", "s@x.cn"}, {"誠", "c@x.cn"}, {"", "d@x.cn"}}},
        // An escaped quote does not end the quoted name.
        {"\"a\\\"b, c\" <x@y.cn>", {{"a\"b, c", "x@y.cn"}}},
        {"Wang <w,1@x.cn>, v@x.cn", {{"Wang", "w,1@x.cn"}, {"", "v@x.cn"}}},
        {"<;x@x.cn>", {{"", ";x@x.cn"}}},
        // What follows an address without a separator is the next entry, never left out.
        {"王 <a@x.cn> 喆 <b@x.cn>", {{"王", "a@x.cn"}, {"喆", "b@x.cn"}}},
        {"<a@x.cn> and b@x.cn", {{"", "a@x.cn"}, {"", "and b@x.cn"}}},
        {"\"x <y>\" <a@x.cn>\"z\" <b@x.cn>>", {{"x <y>", "a@x.cn"}, {"z", "b@x.cn"}, {"", ">"}}},
        // Pieces with no address are kept whole, to be named when the mail is refused.
        {"王, 喆 <wz@x.cn>", {{"", "王"}, {"喆", "wz@x.cn"}}},
        {"\"王 <w@x.cn>, r@x.cn", {{"", "\"王 <w@x.cn>, r@x.cn"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CKovPtrArray<CRegEmailAddress> list;
        // AddList appends to the list and returns how many entries it added; empty pieces between
        // separators, as in ";;  ;", add nothing.
        EXPECT_EQ(static_cast<int>(c.entries.size()), CRegEmailAddress::AddList(c.text, list));
        Entries got;
        CString shown;
        for (int i = 0; i < list.GetCount(); ++i) {
            got.emplace_back(S(list.GetAt(i)->m_strName), S(list.GetAt(i)->m_strAddress));
            // For names holding commas, semicolons, quotes or brackets to parse back the same,
            // Format 0 has to quote and escape them as it writes.
            shown += (i > 0 ? "; " : "") + list.GetAt(i)->Format(0, nullptr);
        }
        EXPECT_EQ(c.entries, got);
        CKovPtrArray<CRegEmailAddress> again;
        // Reading the shown text back must give the same pairs, so showing a list in the compose
        // frame and parsing it again loses nothing.
        CRegEmailAddress::AddList(shown, again);
        Entries back;
        for (int i = 0; i < again.GetCount(); ++i)
            back.emplace_back(S(again.GetAt(i)->m_strName), S(again.GetAt(i)->m_strAddress));
        EXPECT_EQ(c.entries, back) << S(shown);
    }
}

TEST(RegEmailAddress, OnlyPlainAddressesCanBeSent) {
    const struct {
        std::string address;
        bool ok;
    } cases[] = {
        {"a@example.com", true},
        {"", false},
        {"a@x.cn\r\nRCPT TO:<b@x.cn>", false},
        {"a@x.cn\n", false},
        {"a b@x.cn", false},
        {"a<b@x.cn", false},
        {"a>@x.cn", false},
        {std::string("a\0b", 3), false},
        {"a\t@x.cn", false},
        {"王@x.cn", false},
        {"\"王", false},
        {"a@example.com,", false},
        {";x@example.com", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        CRegEmailAddress a;
        a.m_strAddress = Bytes(c.address);
        // Refused are an empty address, CR, LF, NUL, tab and blank, angle brackets, quotes,
        // commas, semicolons and non-ASCII bytes; one row embeds a CR LF and a further RCPT
        // command.
        EXPECT_EQ(c.ok, a.IsSendable() != FALSE);
    }
}

// ---- The pointer array's cursor ----------------------------------------------------------

TEST(KovPtrArray, CursorWalksAndFollowsChanges) {
    CKovPtrArray<CRegEmailAddress> list;
    // On an empty list First leaves the cursor at -1, before any entry.
    list.First();
    EXPECT_EQ(-1, list.GetCursor());
    for (const char* a : {"a@x", "b@x", "c@x", "d@x"})
        list.Add(new CRegEmailAddress(a));
    list.First();
    list.Next();
    EXPECT_EQ("b@x", S(list.Current()->m_strAddress));
    // Moving past the last entry parks the cursor at PAST_END rather than at an index, and Current
    // is then invalid.
    list.Move(5);
    EXPECT_EQ(CKovPtrArray<CRegEmailAddress>::PAST_END, list.GetCursor());
    EXPECT_FALSE(list.IsValid());
    list.Move(-1); // back from the end
    EXPECT_EQ("d@x", S(list.Current()->m_strAddress));
    // Moving before the start stops at -1 and goes no further.
    list.Move(-10);
    EXPECT_EQ(-1, list.GetCursor());
    list.Move(5);
    list.Add(new CRegEmailAddress("e@x")); // added while past the end: the new one is current
    EXPECT_EQ("e@x", S(list.Current()->m_strAddress));
    list.RemoveAt(1, 2); // below the cursor: back to just before the removal point
    // With a, b, c, d, e and the cursor on e at 4, removing b and c at 1 puts it at 0, on a,
    // rather than shifting it to 2.
    EXPECT_EQ(0, list.GetCursor());
    // The copy duplicates the pointed-to entries, so a change through the copy leaves the
    // original's entry alone.
    CKovPtrArray<CRegEmailAddress> copy = list;
    copy.GetAt(0)->m_strAddress = "changed";
    EXPECT_EQ("a@x", S(list.GetAt(0)->m_strAddress));
}

// ---- Body parts and MIME switching -------------------------------------------------------

TEST_F(EmailMessageTest, TextLineEndsBecomeCrLf) {
    CEmailBodyPart part;
    part.m_strContentType = "text/html";
    // Each lone LF, lone CR and CRLF becomes CRLF; the final LF then CR counts as two line ends.
    part.SetText("a\r\nb\nc\rd\n\r");
    EXPECT_EQ("a\r\nb\r\nc\r\nd\r\n\r\n", S(part.m_strText));
    // SetText sets the type to text/plain whatever it was before.
    EXPECT_EQ("text/plain", S(part.m_strContentType));
    // SetFile keeps the name after the last slash or backslash, whichever comes later, and sets
    // the generic binary type.
    part.SetFile("C:\\docs\\sub/年报.doc");
    EXPECT_EQ("年报.doc", S(part.m_strName));
    EXPECT_EQ("application/octet-stream", S(part.m_strContentType));
}

TEST_F(EmailMessageTest, SwitchingMimeOnMovesTheTextIntoOnePlainPart) {
    CEmailMessage m;
    m.SetText("hello");
    m.SetMime(TRUE);
    // A second switch must not nest the text again: the root keeps a single text/plain child.
    m.SetMime(TRUE);
    ASSERT_EQ(1, m.GetRoot().GetChildCount());
    EXPECT_EQ("multipart/mixed", S(m.GetRoot().m_strContentType));
    // Once the body moves into a child, the root's own text is the fixed preamble.
    EXPECT_EQ("This is a multi-part message in MIME format.\r\n", S(m.GetRoot().m_strText));
    EXPECT_EQ("text/plain", S(m.GetRoot().GetChild(0)->m_strContentType));
    EXPECT_EQ("hello", S(m.GetPlainText()));
    // On a MIME message SetText replaces the plain child instead of adding one.
    m.SetText("again");
    EXPECT_EQ(1, m.GetRoot().GetChildCount());
    EXPECT_EQ("again", S(m.GetPlainText()));
    m.SetHtml("<b>x</b>", "");
    // A second SetHtml replaces the HTML part and its base, leaving two children.
    m.SetHtml("<b>y</b>", "base");
    ASSERT_EQ(2, m.GetRoot().GetChildCount());
    EXPECT_EQ("base", S(m.GetRoot().GetChild(1)->m_strContentBase));
    // Switching back drops every child, HTML and attachments alike, and only the plain text
    // returns to the root.
    m.SetMime(FALSE);
    EXPECT_EQ(0, m.GetRoot().GetChildCount());
    EXPECT_EQ("again", S(m.GetPlainText()));
    EXPECT_EQ("text/plain", S(m.GetRoot().m_strContentType));

    // HTML makes a plain message a MIME one, and the text stays.
    CEmailMessage html;
    html.SetText("plain");
    html.SetHtml("<i>x</i>", "");
    EXPECT_TRUE(html.IsMime());
    ASSERT_EQ(2, html.GetRoot().GetChildCount());
    EXPECT_EQ("plain", S(html.GetPlainText()));

    // An empty message gains no children when switched on, and GetPlainText then gives an empty
    // string.
    CEmailMessage empty;
    empty.SetMime(TRUE);
    EXPECT_EQ(0, empty.GetRoot().GetChildCount());
    EXPECT_EQ("", S(empty.GetPlainText()));
}

// ---- Stored form -------------------------------------------------------------------------

TEST_F(EmailMessageTest, EveryFieldRoundTripsThroughTheDatabase) {
    std::unique_ptr<CEmailMessage> m = MakeFullMessage();
    const archive_bytes::Bytes stored = Store(*m);
    // The id, state and flags lead the record, where other code rewrites them in place.
    const DWORD head[3] = {0xFFFFFFFF, 1, 0x100};
    // An unsaved message's id is written as 0xFFFFFFFF, followed by the state and flags set in
    // MakeFullMessage.
    EXPECT_EQ(0, std::memcmp(stored.data(), head, sizeof head));

    CMiniDB db;
    ASSERT_TRUE(db.Open(Path("mail.dat").c_str(), Path("mail.idx").c_str()));
    // Append returns the new record's index: 0 for the first, 1 for the second.
    ASSERT_EQ(0, db.Append(m.get()));
    CEmailMessage other;
    ASSERT_EQ(1, db.Append(&other));
    // Closing and reopening makes Load read records written by an earlier open.
    db.Close();

    ASSERT_TRUE(db.Open(Path("mail.dat").c_str(), Path("mail.idx").c_str()));
    auto loaded = std::make_unique<CTFEmailMessage>();
    ASSERT_TRUE(db.Load(0, loaded.get()));
    EXPECT_EQ(0u, loaded->GetRecordId());
    // Loading into the derived CTFEmailMessage must still store back to exactly the original
    // bytes.
    EXPECT_EQ(Store(*m), Store(*loaded));
    EXPECT_EQ(2, loaded->GetAttachmentCount());
    EXPECT_EQ("李四;Wang Wu", S(loaded->GetText(CEmailMessage::FIELD_TO)));
    // Loaded parts need their parent pointers set: a child's parent's first child is that same
    // child.
    EXPECT_EQ(loaded->GetRoot().GetChild(0),
              loaded->GetRoot().GetChild(0)->GetParent()->GetChild(0));
    CString original, reloaded;
    {
        // Both messages format under the same pinned clock, so their Date headers agree and only
        // the Message-ID differs, which WithoutMessageId masks.
        PinnedClockAndZone clock("UTC0");
        ASSERT_TRUE(m->FormatMessage(original));
        ASSERT_TRUE(loaded->FormatMessage(reloaded));
    }
    EXPECT_EQ(WithoutMessageId(S(original)), WithoutMessageId(S(reloaded)));

    // A rewrite after a change keeps the id.
    loaded->m_strSubject = "changed";
    // Rewrite writes over record 0 in place; the following Load by that index finds the change.
    ASSERT_TRUE(db.Rewrite(loaded.get()));
    CEmailMessage again;
    ASSERT_TRUE(db.Load(0, &again));
    EXPECT_EQ("changed", S(again.m_strSubject));

    // The short form holds the raw text alone.
    CEmailMessage raw;
    // A message with raw text stores only that text; the subject set alongside is not in the
    // record.
    raw.m_strRawText = "From: a@x\r\n\r\nbody";
    raw.m_strSubject = "not stored";
    CEmailMessage rawLoaded;
    archive_bytes::Load(rawLoaded, Store(raw));
    EXPECT_EQ(S(raw.m_strRawText), S(rawLoaded.m_strRawText));
    EXPECT_EQ("", S(rawLoaded.m_strSubject));
}

TEST_F(EmailMessageTest, ListTextsShowTheCorrespondentByTheMessagesBox) {
    // In POSIX TZ syntax CST-8 is eight hours east of UTC, so the pinned instant shows as 17:26
    // local time.
    PinnedClockAndZone clock("CST-8");
    std::unique_ptr<CEmailMessage> m = MakeFullMessage();
    EXPECT_EQ("张三", S(m->GetText(CEmailMessage::FIELD_SENDER)));
    EXPECT_EQ(S(m->m_strSubject), S(m->GetText(CEmailMessage::FIELD_SUBJECT)));
    // The time text is local and to the minute; the seconds are dropped.
    EXPECT_EQ("2026-03-14 17:26", S(m->GetText(CEmailMessage::FIELD_TIME)));
    EXPECT_EQ("", S(m->GetText(4)));
    const struct {
        int state;
        const char* correspondent;
    } cases[] = {{0, "李四;Wang Wu"}, {1, "李四;Wang Wu"}, {2, "李四;Wang Wu"}, {3, "张三"}};
    // States 0 to 2 show the To names and state 3 the sender; names are joined by ';' without
    // blanks.
    for (const auto& c : cases) {
        m->SetState(c.state);
        EXPECT_EQ(c.correspondent, S(m->GetText(CEmailMessage::FIELD_CORRESPONDENT))) << c.state;
    }
}

TEST_F(EmailMessageTest, CloneCopiesTheContentButNotTheEnvelope) {
    std::unique_ptr<CEmailMessage> m = MakeFullMessage();
    // The caller owns the returned CContent; its dynamic type must be CEmailMessage.
    std::unique_ptr<CContent> clone(m->Clone());
    auto* c = dynamic_cast<CEmailMessage*>(clone.get());
    ASSERT_NE(nullptr, c);
    EXPECT_EQ(S(m->m_strSubject), S(c->m_strSubject));
    EXPECT_EQ(2, c->m_to.GetCount());
    EXPECT_EQ(1, c->m_bcc.GetCount());
    EXPECT_EQ(1, c->GetImportance());
    EXPECT_EQ(1, c->m_headerLines.GetSize());
    EXPECT_EQ(4, c->GetRoot().GetChildCount());
    // Sender, notify options and record id are not carried over, while recipients, importance,
    // extra lines and all four body parts are.
    EXPECT_EQ("", S(c->m_sender.m_strAddress));
    EXPECT_EQ(0u, c->m_dwNotify);
    EXPECT_EQ(CMiniDBRecord::NO_ID, c->GetRecordId());
    // The recipient entries are copies, so changing the clone's leaves the original's address.
    c->m_to.GetAt(0)->m_strAddress = "other@x";
    EXPECT_EQ("li@example.com", S(m->m_to.GetAt(0)->m_strAddress));
}

TEST_F(EmailMessageTest, DamagedRecordsFailToLoad) {
    std::unique_ptr<CEmailMessage> m = MakeFullMessage();
    const archive_bytes::Bytes whole = Store(*m);
    // Every prefix of a valid record must fail to load: each length up to 200 bytes, then every
    // seventh, which keeps the loop short for a record holding a 3000-byte attachment while still
    // cutting inside strings and counts.
    for (size_t n = 0; n < whole.size(); n += (n < 200 ? 1 : 7)) {
        CEmailMessage loaded;
        CMemFile file(const_cast<BYTE*>(whole.data()), static_cast<UINT>(n));
        EXPECT_FALSE(loaded.LoadFromFile(&file)) << "length " << n;
    }

    // Counts larger than the record, and parts nested past the limit.
    auto header = [](DWORD state) {
        return archive_bytes::Write([&](CArchive& ar) {
            ar << DWORD(5) << state << DWORD(0) << DWORD(0) << DWORD(0) << DWORD(0) << DWORD(0)
               << DWORD(0) << DWORD(0);
            ar << CTime(kNow) << CString() << CString() << CString();
            CStringArray none;
            none.Serialize(ar);
            CRegEmailAddress().Serialize(ar);
            CRegEmailAddress().Serialize(ar);
        });
    };
    // Writes one body part as nine empty strings, two DWORDs and its child count; that many
    // children must follow it.
    auto part = [](CArchive& ar, DWORD children) {
        for (int i = 0; i < 9; ++i)
            ar << CString();
        ar << DWORD(2) << DWORD(0) << children;
    };
    const struct {
        const char* what;
        archive_bytes::Bytes tail;
    } cases[] = {
        {"huge To count", archive_bytes::Write([](CArchive& ar) { ar << DWORD(0x7FFFFFFF); })},
        {"huge child count", archive_bytes::Write([&](CArchive& ar) {
             // Three zero counts, empty recipient lists, come before the root part.
             ar << DWORD(0) << DWORD(0) << DWORD(0);
             part(ar, 0xFFFFFFFF);
         })},
        {"parts nested too deep", archive_bytes::Write([&](CArchive& ar) {
             ar << DWORD(0) << DWORD(0) << DWORD(0);
             // 201 parts with one child each, nested well past MAX_DEPTH.
             for (int i = 0; i < 200; ++i)
                 part(ar, 1);
             part(ar, 0);
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        archive_bytes::Bytes bytes = header(2);
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        CEmailMessage loaded;
        CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
        EXPECT_FALSE(loaded.LoadFromFile(&file));
    }
    // Nesting up to the limit loads.
    archive_bytes::Bytes deep = header(2);
    const archive_bytes::Bytes parts = archive_bytes::Write([&](CArchive& ar) {
        ar << DWORD(0) << DWORD(0) << DWORD(0);
        // MAX_DEPTH parts with one child each plus a final leaf must load, which pins where the
        // limit sits.
        for (int i = 0; i < CEmailBodyPart::MAX_DEPTH; ++i)
            part(ar, 1);
        part(ar, 0);
    });
    deep.insert(deep.end(), parts.begin(), parts.end());
    CEmailMessage loaded;
    CMemFile file(deep.data(), static_cast<UINT>(deep.size()));
    EXPECT_TRUE(loaded.LoadFromFile(&file));
}

// ---- Header block and body ---------------------------------------------------------------

TEST(EmailMessageZone, ZoneTextHasSignHoursAndMinutes) {
    const struct {
        int minutes;
        const char* text;
    } cases[] = {{480, "+0800"}, {330, "+0530"},  {-210, "-0330"}, {0, "+0000"},
                 {-30, "-0030"}, {-600, "-1000"}, {765, "+1245"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.text, S(CEmailMessage::FormatZone(c.minutes)));
}

// Each golden file is the whole text a message formats to, with the clock pinned.
TEST_F(EmailMessageTest, FormattedMessagesMatchTheGoldenFiles) {
    PinnedClockAndZone clock("CST-8");
    std::unique_ptr<CEmailMessage> full = MakeFullMessage();
    CEmailMessage plain;
    plain.m_sender.Set("", "me@example.com");
    plain.AddRecipients("you@example.com", CEmailMessage::KIND_TO);
    plain.AddRecipients("hidden@example.com", CEmailMessage::KIND_BCC);
    plain.m_strSubject = "";
    plain.SetImportance(2);
    // A line that is a lone dot and one that starts with a dot, in a message that is not MIME.
    plain.SetText(".\n.leading dot\nlast line");
    int n = 0;
    FixBoundaries(plain.GetRoot(), n);

    const struct {
        const char* file;
        const CEmailMessage* message;
    } cases[] = {{"mime/full.eml", full.get()}, {"mime/plain.eml", &plain}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // FormatMessage appends rather than replacing, so the kept: prefix must survive; substr(5)
        // strips it before a golden file is written.
        CString out = "kept:";
        ASSERT_TRUE(c.message->FormatMessage(out));
        // Setting MAIL_WRITE_GOLDEN rewrites the golden files from the current output, so the
        // comparison after it passes by construction.
        if (std::getenv("MAIL_WRITE_GOLDEN") != nullptr)
            WriteBytes(TestData(c.file), WithoutMessageId(S(out).substr(5)));
        EXPECT_EQ("kept:" + ReadBytes(TestData(c.file)), WithoutMessageId(S(out)));
    }
}

TEST_F(EmailMessageTest, HeaderLinesFollowTheMessagesOptions) {
    PinnedClockAndZone clock("UTC0");
    CEmailMessage m;
    m.m_sender.Set("", "me@example.com");
    CString out;
    // With only a sender set, To, an encoded empty Subject, an empty X-Mailer and a single-part
    // content type are still written.
    ASSERT_TRUE(m.FormatHeaders(out));
    EXPECT_EQ("From: me@example.com\r\nTo: \r\nSubject: =?gb2312?Q?"
              "?=\r\nX-Mailer: \r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain;\r\n\tcharset=gb2312\r\n"
              "Date: Sat, 14 Mar 2026 09:26:53 +0000\r\n"
              "Message-ID: <id>\r\n",
              WithoutMessageId(S(out)));
    // A new id at every formatting, at the sender's domain; an extra line's id stands instead.
    CString again;
    ASSERT_TRUE(m.FormatHeaders(again));
    EXPECT_NE(S(out), S(again));
    EXPECT_NE(std::string::npos, S(out).find("@example.com>\r\n"));
    m.AddHeaderLine("Message-ID: <given@example.com>");
    again.Empty();
    ASSERT_TRUE(m.FormatHeaders(again));
    const std::string given = S(again);
    EXPECT_NE(std::string::npos, given.find("\r\nMessage-ID: <given@example.com>\r\n"));
    // The given id replaces the generated one, so Message-ID appears exactly once.
    EXPECT_EQ(given.find("Message-ID:"), given.rfind("Message-ID:")) << given;
    m.m_headerLines.RemoveAll();
    const struct {
        int importance;
        const char* line;
    } priorities[] = {{0, nullptr},
                      {1, "X-Priority: 1\r\n"},
                      {2, "X-Priority: 3\r\n"},
                      {3, "X-Priority: 5\r\n"},
                      {4, nullptr}};
    for (const auto& p : priorities) {
        m.SetImportance(p.importance);
        out.Empty();
        ASSERT_TRUE(m.FormatHeaders(out));
        EXPECT_EQ(p.line != nullptr, S(out).find("X-Priority") != std::string::npos);
        if (p.line != nullptr) {
            EXPECT_NE(std::string::npos, S(out).find(p.line));
        }
    }
    // MIME without children names no boundary.
    m.SetMime(TRUE);
    out.Empty();
    ASSERT_TRUE(m.FormatHeaders(out));
    EXPECT_NE(std::string::npos,
              S(out).find("MIME-Version: 1.0\r\nContent-Type: multipart/mixed\r\n"));
    // The zone is the one in force at the time written.
    PinnedClockAndZone india("IST-5:30");
    out.Empty();
    ASSERT_TRUE(m.FormatHeaders(out));
    EXPECT_NE(std::string::npos, S(out).find("Date: Sat, 14 Mar 2026 14:56:53 +0530\r\n"));
}

TEST_F(EmailMessageTest, UnsafeAddressesAndHeaderValuesAreRefused) {
    const struct {
        const char* what;
        std::function<void(CEmailMessage&)> spoil;
    } cases[] = {
        {"sender with a line break",
         [](CEmailMessage& m) { m.m_sender.m_strAddress = "me@x.cn\r\nBcc: all@x.cn"; }},
        {"empty sender", [](CEmailMessage& m) { m.m_sender.m_strAddress = ""; }},
        {"recipient with a blank",
         [](CEmailMessage& m) { m.m_to.GetAt(0)->m_strAddress = "a b@x"; }},
        {"Bcc with an angle bracket",
         [](CEmailMessage& m) { m.AddRecipients("x@y> NOTIFY=NEVER", CEmailMessage::KIND_BCC); }},
        {"reply-to with a NUL",
         [](CEmailMessage& m) { m.m_replyTo.m_strAddress = Bytes(std::string("r@x\0y", 5)); }},
        {"extra line with a line break",
         [](CEmailMessage& m) { m.AddHeaderLine("X-A: 1\r\nX-Injected: 2"); }},
        {"mailer with a line feed", [](CEmailMessage& m) { m.m_strMailer = "Q\nX-B: 1"; }},
        {"recipient's name cut off its address at a comma",
         [](CEmailMessage& m) { m.AddRecipients("王, 喆 <wz@x.cn>", CEmailMessage::KIND_TO); }},
        {"Cc without a domain",
         [](CEmailMessage& m) { m.AddRecipients("li", CEmailMessage::KIND_CC); }},
        {"recipient address of 1 MB",
         [](CEmailMessage& m) {
             m.AddRecipients(Bytes(std::string(1 << 20, 'a') + "@x.cn"), CEmailMessage::KIND_CC);
         }},
        {"recipient address with a comma",
         [](CEmailMessage& m) { m.AddRecipients("x <a@x.cn,>", CEmailMessage::KIND_TO); }},
        {"recipient address in Chinese",
         [](CEmailMessage& m) { m.AddRecipients("王 <王@x.cn>", CEmailMessage::KIND_TO); }},
        {"part content id with a CR",
         [](CEmailMessage& m) { m.GetRoot().GetChild(0)->m_strContentId = "<a>\rX: y"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CEmailMessage m;
        m.m_sender.Set("我", "me@example.com");
        m.AddRecipients("you@example.com", CEmailMessage::KIND_TO);
        m.SetMime(TRUE);
        m.SetText("text");
        CString out = "kept";
        // Each case first formats successfully, so the refusal that follows comes from the one
        // field spoiled.
        ASSERT_TRUE(m.FormatMessage(out));
        c.spoil(m);
        out = "kept";
        EXPECT_FALSE(m.FormatMessage(out));
        // A refused formatting leaves the output text untouched.
        EXPECT_EQ("kept", S(out));
        EXPECT_FALSE(m.GetSendProblem().IsEmpty());
    }
    // The refusal names the piece as the recipient field shows it.
    CEmailMessage named;
    named.m_sender.Set("", "me@example.com");
    // The quoted comma keeps the first name whole; the second piece has no address and is named in
    // the problem text as written.
    named.AddRecipients("\"王, 喆\" <wz@x.cn>; 镕", CEmailMessage::KIND_TO);
    EXPECT_NE(-1, named.GetSendProblem().Find("收件人“镕”")) << S(named.GetSendProblem());
    // With that entry gone nothing is left to complain about, so the problem text is empty.
    named.m_to.RemoveAt(1);
    EXPECT_EQ("", S(named.GetSendProblem()));
    // Names, subjects and attachment names go out encoded, so any byte in them is harmless.
    CEmailMessage m;
    // Line breaks in the name and subject end up inside encoded words, so no line of the output
    // begins with Bcc.
    m.m_sender.Set("a\r\nBcc: x", "me@example.com");
    m.m_strSubject = "s\r\nBcc: y";
    CString out;
    ASSERT_TRUE(m.FormatMessage(out));
    EXPECT_EQ(std::string::npos, S(out).find("\r\nBcc"));
}

// A file that cannot be read leaves the mail unfit to send: nothing is made of it, and the file is
// named, also when it is a later one of several.
TEST_F(EmailMessageTest, AnAttachmentThatCannotBeReadStopsTheFormatting) {
    WriteBytes(Path("here.txt"), "here");
    CEmailMessage m;
    m.m_sender.Set("", "me@example.com");
    m.AddRecipients("you@example.com", CEmailMessage::KIND_TO);
    m.AddAttachment(CString(Path("here.txt").c_str()));
    CString out = "kept", unreadable;
    // The out-parameter stays empty while every attachment can be read.
    ASSERT_TRUE(m.FormatMessage(out, &unreadable));
    EXPECT_EQ("", S(unreadable));
    m.AddAttachment(CString(Path("gone.bin").c_str()));
    m.AddAttachment(CString(Path("gone too.bin").c_str()));
    out = "kept";
    // Of the two unreadable files only the first is named, and the output keeps its earlier text.
    EXPECT_FALSE(m.FormatMessage(out, &unreadable));
    EXPECT_EQ("kept", S(out));
    EXPECT_EQ(Path("gone.bin"), S(unreadable));
}

// Python's email package reads the message back as a mail client would: headers, encoded words,
// quoted-printable and Base64 bodies, attachments byte for byte.
TEST_F(EmailMessageTest, PythonsMailReaderReadsTheMessageBack) {
    PinnedClockAndZone clock("CST-8");
    std::unique_ptr<CEmailMessage> m = MakeFullMessage();
    CString text;
    ASSERT_TRUE(m->FormatMessage(text));
    // What reaches the receiver: the DATA text with its stuffing undone.
    CString data = MakeSmtpData(text);
    // Drops the five-byte terminator, CR LF dot CR LF, that MakeSmtpData appends.
    std::string wire = S(data).substr(0, data.GetLength() - 5);
    std::string received;
    for (size_t pos = 0; pos < wire.size();) {
        size_t end = wire.find("\r\n", pos);
        end = end == std::string::npos ? wire.size() : end + 2;
        std::string line = wire.substr(pos, end - pos);
        // A line starting with two dots lost one to stuffing, so removing the first dot restores
        // it: "..x" becomes ".x" and "...d" becomes "..d".
        received += line.rfind("..", 0) == 0 ? line.substr(1) : line;
        pos = end;
    }
    WriteBytes(Path("mail.eml"), received);
    // The reader's standard output and error both go to read.txt, so a failing run shows what it
    // printed.
    const std::string command = "/usr/bin/python3 " + std::string(MAIL_TESTS_DIR) +
                                "/read_mail.py " + Path("mail.eml") + " > " + Path("read.txt") +
                                " 2>&1";
    ASSERT_EQ(0, std::system(command.c_str())) << ReadBytes(Path("read.txt"));

    // One line per header, address and part, with text written as hex so encoded and non-ASCII
    // values compare exactly; '-' marks an absent name, charset or file name, and defects 0 means
    // the parser found nothing malformed.
    const std::string expected = "defects 0\n"
                                 "header Subject " +
                                 Hex(S(m->m_strSubject)) +
                                 "\n"
                                 "header X-Mailer " +
                                 Hex("Quillmar") +
                                 "\n"
                                 "header X-Priority " +
                                 Hex("1") +
                                 "\n"
                                 "header MIME-Version " +
                                 Hex("1.0") +
                                 "\n"
                                 "address From " +
                                 Hex("张三") +
                                 " zhang@example.com\n"
                                 "address To " +
                                 Hex("李四") +
                                 " li@example.com\n"
                                 "address To " +
                                 Hex("Wang Wu") +
                                 " wang@example.com\n"
                                 "address Cc - zhao@example.com\n"
                                 "address Reply-To - reply@example.com\n"
                                 "address Disposition-Notification-To " +
                                 Hex("张三") +
                                 " zhang@example.com\n"
                                 "part text/plain gb2312 - " +
                                 Hex(S(m->GetPlainText())) +
                                 "\n"
                                 "part text/html gb2312 - " +
                                 Hex("<p>各位好</p>") +
                                 "\n"
                                 "part application/octet-stream - " +
                                 Hex("报价单.txt") + " " +
                                 Hex(ReadBytes(OsPathFromProgramPath(Path("报价单.txt").c_str()))) +
                                 "\n"
                                 "part application/octet-stream - " +
                                 Hex("data.bin") + " " + Hex(ReadBytes(Path("data.bin"))) + "\n";
    EXPECT_EQ(expected, ReadBytes(Path("read.txt")));
}

// ---- The DATA phase's text ---------------------------------------------------------------

TEST(SmtpData, LineEndsBecomeCrLfAndEveryLeadingDotIsDoubled) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"", "\r\n.\r\n"},
        {".", "..\r\n.\r\n"},
        {"a\r\n.\r\nb", "a\r\n..\r\nb\r\n.\r\n"},
        {"a\n.b\r.c\r\n..d", "a\r\n..b\r\n..c\r\n...d\r\n.\r\n"},
        {"a.b\r\n", "a.b\r\n\r\n.\r\n"},
        {"x\r\r\ny", "x\r\n\r\ny\r\n.\r\n"},
        {"=B2=E2\r\n.=D2=D4=\r\n", "=B2=E2\r\n..=D2=D4=\r\n\r\n.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(c.out, S(MakeSmtpData(Bytes(c.in))));
    }
}

TEST(SmtpData, EnvelopeIdsGoAsXtext) {
    EXPECT_EQ("ABC123", S(EncodeXtext("ABC123")));
    // Letters and digits pass unchanged; '+', '=', the blank, CR, LF and the high byte each become
    // '+' and two uppercase hex digits.
    EXPECT_EQ("a+2Bb+3Dc+20d+0D+0A+B2", S(EncodeXtext(Bytes("a+b=c d\r\n\xB2"))));
}

} // namespace
