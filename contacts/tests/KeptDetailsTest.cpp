// A contact read from a file keeps its details as stored until they are asked for. Everything a
// caller can see must be the same as for details read field by field: the bytes a save writes,
// search hits, links, birthdays and mobile numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "contacts/ContactGroup.h"
#include "contacts/Person.h"
#include "contacts/tests/ContactsTestSupport.h"
#include "sms/tests/SmsTestSupport.h"

namespace {

using contacts_test::FillEveryKind;
using smstest::Bytes;
using smstest::Cat;
using smstest::Str;

// The stored contact with the first occurrence of one stored piece replaced by another. A piece
// the contact does not hold fails the test and leaves the contact as it was.
Bytes Replaced(const Bytes& whole, const Bytes& from, const Bytes& to) {
    auto at = std::search(whole.begin(), whole.end(), from.begin(), from.end());
    if (at == whole.end()) {
        ADD_FAILURE() << "the stored contact holds no piece of " << from.size()
                      << " bytes to replace";
        return whole;
    }
    Bytes out(whole.begin(), at);
    out.insert(out.end(), to.begin(), to.end());
    out.insert(out.end(), at + static_cast<long>(from.size()), whole.end());
    return out;
}

Bytes Stored() {
    _CPerson p("张三");
    FillEveryKind(p);
    return smstest::Store(p);
}

// The stored forms a save may write differently from how they were read, and the plain one.
struct StoredCase {
    const char* name;
    Bytes bytes;
};

std::vector<StoredCase> StoredCases() {
    const Bytes plain = Stored();
    // 小三 as UTF-16: the wide marker, the length in units, the units.
    const Bytes wide = {0xFF, 0xFE, 0xFF, 0x02, 0x0F, 0x5C, 0x09, 0x4E};
    Bytes longPrefix = {0xFF, 0x04, 0x00};
    const std::string nickname = "小三";
    longPrefix.insert(longPrefix.end(), nickname.begin(), nickname.end());
    return {
        {"plain", plain},
        {"home address copies differ", Replaced(plain, Str("天河路2号"), Str("旧址"))},
        {"wide nickname", Replaced(plain, Str("小三"), wide)},
        {"nickname with a longer length prefix", Replaced(plain, Str("小三"), longPrefix)},
        {"wide name", Replaced(plain, Str("张三"), {0xFF, 0xFE, 0xFF, 0x02, 0x20, 0x5F, 0x09, 0x4E})},
    };
}

std::unique_ptr<_CPerson> Loaded(const Bytes& bytes, bool bDetailsFirst) {
    auto p = std::make_unique<_CPerson>(nullptr, TRUE);
    if (bDetailsFirst)
        p->GetInfo(); // details made before reading are read field by field
    EXPECT_EQ(smstest::Load(*p, bytes), 0u);
    return p;
}

// The same hits in the same order.
void ExpectSameHits(const CSearchItemArray& keptHits, const CSearchItemArray& readHits) {
    ASSERT_EQ(keptHits.GetSize(), readHits.GetSize());
    for (int i = 0; i < keptHits.GetSize(); ++i) {
        EXPECT_EQ(keptHits[i].nGroup, readHits[i].nGroup);
        EXPECT_EQ(keptHits[i].nField, readHits[i].nField);
        EXPECT_EQ(keptHits[i].nValue, readHits[i].nValue);
        EXPECT_EQ(keptHits[i].nPart, readHits[i].nPart);
        EXPECT_EQ(keptHits[i].nPos, readHits[i].nPos);
    }
}

TEST(KeptDetails, SaveWritesWhatFieldByFieldReadingWouldWrite) {
    for (const StoredCase& c : StoredCases()) {
        SCOPED_TRACE(c.name);
        auto kept = Loaded(c.bytes, false);
        auto read = Loaded(c.bytes, true);
        const Bytes expected = smstest::Store(*read);
        EXPECT_EQ(smstest::Store(*kept), expected);
        // Renamed before the details are made, the new name is stored.
        kept->SetName("李四");
        read->SetName("李四");
        EXPECT_EQ(smstest::Store(*kept), smstest::Store(*read));
        // A copy of kept details stores the same; so do the details once made.
        _CPerson copy(nullptr, FALSE);
        copy.CopyFrom(kept.get());
        EXPECT_EQ(smstest::Store(copy), smstest::Store(*read));
        EXPECT_STREQ(kept->GetInfo().m_personal.strNickname, read->GetInfo().m_personal.strNickname);
        EXPECT_EQ(smstest::Store(*kept), smstest::Store(*read));
        EXPECT_STREQ(copy.GetName(), "李四");
    }
}

TEST(KeptDetails, EveryTruncationStillFails) {
    smstest::ExpectEveryTruncationFails<_CPerson>(
        Stored(), [] { return std::make_unique<_CPerson>(nullptr, TRUE); });
}

TEST(KeptDetails, SearchFindsWhatFieldByFieldDetailsFind) {
    static const DWORD kAll[kPersonGroupCount] = {~0u, ~0u, ~0u, ~0u, ~0u};
    static const DWORD kNamesOnly[kPersonGroupCount] = {1, 0, 0, 0, 0};
    struct Case {
        const char* text;
        const DWORD* masks;
        BOOL bMatchCase;
    };
    const Case cases[] = {
        {"", kAll, FALSE},
        {"张", kAll, FALSE},
        {"三", kNamesOnly, FALSE},
        {"1380", kAll, FALSE},
        {"17", kAll, FALSE},  // the picture number
        {"1", kAll, FALSE},   // the sex, and many numbers
        {"-", kAll, FALSE},
        {"ZHANG@", kAll, FALSE},
        {"ZHANG@", kAll, TRUE},
        {"Extra", kAll, FALSE},
        {"阿三", kAll, FALSE},
        {"本人", kAll, FALSE},
        {"广州天河", kAll, FALSE}, // across two fields: no hit
        {"不存在", kAll, FALSE},
        {"李四", kAll, FALSE},
    };
    for (const StoredCase& stored : StoredCases()) {
        SCOPED_TRACE(stored.name);
        auto kept = Loaded(stored.bytes, false);
        auto read = Loaded(stored.bytes, true);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            CSearchItemArray keptHits, readHits;
            keptHits.Add(SSearchItemInfo{}); // a search replaces what the list held
            EXPECT_EQ(kept->Search(c.text, c.masks, keptHits, c.bMatchCase),
                      read->Search(c.text, c.masks, readHits, c.bMatchCase));
            ExpectSameHits(keptHits, readHits);
        }
        // Renamed while kept: the search sees the new name only.
        kept->SetName("王五");
        CSearchItemArray hits;
        EXPECT_TRUE(kept->Search("王五", kAll, hits, FALSE));
        EXPECT_FALSE(kept->Search("张三", kNamesOnly, hits, FALSE));
    }
}

// Every field of every kind holds texts of its own, so that a search of kept details, which
// looks only at the values whose bytes may hold the text, must place each hit in the field,
// value, part and position the whole record gives, in the same order.
TEST(KeptDetails, SearchOfEveryFieldFindsWhatTheWholeRecordFinds) {
    _CPerson p("Mk00\x81\x41", TRUE); // 丄: a double-byte character whose trail byte is 'A'
    _CPersonInfo& info = p.GetInfo();
    int nMarker = 1;
    for (int g = 0; g < kPersonGroupCount; ++g) {
        for (int b = 0; b < 32; ++b) {
            int nKind = 0;
            void* pData = info.Lookup(kPersonGroupOrder[g], (int)(1u << b), nKind);
            if (pData == nullptr || pData == &info.Name())
                continue;
            CString marker;
            marker.Format("Mk%02d", nMarker++);
            if (nKind == FIELD_TEXT) {
                *static_cast<CString*>(pData) = "\xB5\xD8" + marker + "\x81\x41"; // 地..丄
            } else if (nKind == FIELD_MULTI_VALUE) {
                auto& list = *static_cast<CXStringList*>(pData);
                contacts_test::AddValue(list, "x", marker + "a");
                contacts_test::AddValue(list, marker + "b\nMK note", marker + "c");
            } else if (nKind == FIELD_CERTIFICATES) {
                static_cast<CCertificateList*>(pData)->AddTail(
                    SCertificate{marker + "t", "12" + marker, "\x81\x41" + marker});
            }
        }
    }
    info.m_personal.nSex = 1;
    info.m_personal.nPicture = 23;
    // Two values stored one after the other whose bytes run on into each other: the second's
    // length prefix is the byte '1', so the stored bytes read 人民路12号 across the two.
    info.m_home.strCountry = "人民路";
    info.m_home.strProvince = "2号";
    info.m_home.strProvince += CString('x', '1' - info.m_home.strProvince.GetLength());
    ASSERT_EQ(info.m_home.strProvince.GetLength(), '1');
    const Bytes stored = smstest::Store(p);
    auto kept = Loaded(stored, false);
    auto read = Loaded(stored, true);

    static const DWORD kAll[kPersonGroupCount] = {~0u, ~0u, ~0u, ~0u, ~0u};
    static const DWORD kSome[kPersonGroupCount] = {0x0000A0A5u, 0x30u, 0x8F0Fu, 0x5u, 0x2u};
    std::vector<CString> texts = {"mk",   "MK",  "Mk",         "a",   "A",  "\x81\x41",
                                  "1",    "23",  "2",          "-",   "12", "人民路12号",
                                  "人民路", "2号", "\xB5\xD8mk0", "note", "\x41M"};
    for (int i = 0; i <= nMarker; ++i) {
        CString marker;
        marker.Format("mk%02d", i);
        texts.push_back(marker);
        marker.MakeUpper();
        texts.push_back(marker + "C");
    }
    for (const DWORD* masks : {kAll, kSome}) {
        for (const CString& text : texts) {
            for (BOOL bMatchCase : {FALSE, TRUE}) {
                SCOPED_TRACE(testing::Message() << text.GetString() << " case " << bMatchCase
                                                << (masks == kAll ? " all" : " some"));
                CSearchItemArray keptHits, readHits;
                EXPECT_EQ(kept->Search(text, masks, keptHits, bMatchCase),
                          read->Search(text, masks, readHits, bMatchCase));
                ExpectSameHits(keptHits, readHits);
            }
        }
    }
    // The searches left the kept details as they were.
    EXPECT_EQ(smstest::Store(*kept), stored);
}

// Packing the details a contact holds (as an import does) keeps exactly what a save writes, at
// the lengths where a value's length prefix changes and where the details outgrow the packing's
// buffer; details longer than that, or holding a value too long for the kept form, stay as they
// are. A contact made after the packing starts from empty details.
TEST(KeptDetails, PackingKeepsWhatASaveWrites) {
    for (int length : {0, 0xFE, 0xFF, 4096, 0xFFFD, 0xFFFE, 0x10000}) {
        SCOPED_TRACE(length);
        _CPerson p("张三");
        FillEveryKind(p);
        p.GetInfo().m_work.strCustom = CString('w', length); // stored after the birthday
        p.GetInfo().m_home.strCustom = CString('h', length / 2); // stored before the name
        const Bytes expected = smstest::Store(p);
        const BOOL bPacked = p.PackDetails();
        if (length <= 0xFF) {
            EXPECT_TRUE(bPacked);
        }
        if (length >= 0xFFFE) {
            EXPECT_FALSE(bPacked);
        }
        EXPECT_EQ(smstest::Store(p), expected);

        _CPerson next("李四"), fresh("李四");
        next.GetInfo().m_personal.strHobby = "书法"; // made after the packing
        fresh.GetInfo().m_personal.strHobby = "书法"; // made anew
        fresh.SetModifiedTime(next.GetModifiedTime());
        EXPECT_EQ(smstest::Store(next), smstest::Store(fresh));

        EXPECT_EQ(p.GetBirthday(), p.GetInfo().m_personal.birthday);
        EXPECT_EQ(p.GetInfo().m_work.strCustom.GetLength(), length);
        EXPECT_STREQ(p.GetName(), "张三");
        EXPECT_EQ(smstest::Store(p), expected);
    }
}

TEST(KeptDetails, LinksBirthdaysAndMobilesReadFromKeptDetails) {
    _CPerson source("张三");
    FillEveryKind(source);
    _CPerson link(nullptr, TRUE);
    link.SetVirtualLink("家人\\张三", &source);
    for (bool bDetailsFirst : {false, true}) {
        SCOPED_TRACE(bDetailsFirst ? "read field by field" : "kept");
        auto p = Loaded(smstest::Store(source), bDetailsFirst);
        const _CPerson& constP = *p;
        EXPECT_FALSE(p->IsVirtual());
        EXPECT_TRUE(constP.GetBirthday() == source.GetBirthday());
        EXPECT_TRUE(p->HasMobile("13900139000"));
        EXPECT_FALSE(p->HasMobile("1390013900"));
        EXPECT_FALSE(p->HasMobile("020-12345678")); // a home phone, not a mobile
        auto l = Loaded(smstest::Store(link), bDetailsFirst);
        EXPECT_TRUE(l->IsVirtual());
        CString path;
        l->GetVirtualPath(path);
        EXPECT_STREQ(path, "家人\\张三");
    }
    _CPerson fresh("新");
    EXPECT_FALSE(static_cast<const _CPerson&>(fresh).GetBirthday().IsValid());
    EXPECT_FALSE(fresh.IsVirtual());
    EXPECT_FALSE(fresh.HasMobile(""));
}

// In a book: the walks over contacts give the same answers whether the details are kept or made.
TEST(KeptDetails, GroupWalksAnswerAlike) {
    _CGroup root("");
    for (int i = 0; i < 3; ++i) {
        auto* p = new _CPerson(i == 1 ? "李四" : "张三");
        FillEveryKind(*p);
        root.AddContent(p, FALSE, nullptr, TRUE, TRUE);
    }
    const Bytes stored = smstest::Store(root);
    for (bool bMake : {false, true}) {
        SCOPED_TRACE(bMake ? "made" : "kept");
        _CGroup back("");
        ASSERT_EQ(smstest::Load(back, stored), 0u);
        if (bMake)
            for (POSITION pos = back.GetFirstPersonPosition(); pos != nullptr;)
                back.GetNextPerson(pos)->GetInfo();
        EXPECT_NE(nullptr, back.FindPersonByMobile("13800138000"));
        EXPECT_EQ(nullptr, back.FindPersonByMobile("138"));
        int calls = 0;
        EXPECT_EQ(3, back.EnumUpcomingBirthdays(CDate(1999, 3, 1), 10,
                                                _CGroup::BIRTHDAY_SOLAR, &calls, nullptr));
        EXPECT_EQ(stored, smstest::Store(back));
    }
}

} // namespace
