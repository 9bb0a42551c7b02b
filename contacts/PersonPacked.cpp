// The kept stored form of a contact's details: how a contact read from a file holds its details
// until something asks for them, and the reads that work on that form directly.
#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "contacts/FieldOps.h"
#include "contacts/Person.h"
#include "core/FieldValue.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"

namespace {

// Walks the stored details in a buffer without building anything. Every step fails when the
// bytes run out or hold a form a save would not write back as it was read (a wide string, a
// length in a longer prefix than it needs): such details are read the ordinary way instead.
class CStoredDetailsReader {
public:
    CStoredDetailsReader(const BYTE* p, UINT n) : m_p(p), m_n(n) {}

    UINT Position() const { return m_at; }

    bool Dword(DWORD& v) {
        if (m_n - m_at < 4)
            return false;
        std::memcpy(&v, m_p + m_at, 4);
        m_at += 4;
        return true;
    }
    // One string; its bytes are [from, to).
    bool String(UINT& from, UINT& to) {
        if (m_at >= m_n)
            return false;
        UINT length = m_p[m_at];
        UINT prefix = 1;
        if (length == 0xFF) {
            if (m_n - m_at < 3)
                return false;
            WORD w = 0;
            std::memcpy(&w, m_p + m_at + 1, 2);
            // Shorter texts have the one-byte prefix; 0xFFFE marks a wide string and 0xFFFF a
            // longer prefix.
            if (w < 0xFF || w >= 0xFFFE)
                return false;
            length = w;
            prefix = 3;
        }
        if (m_n - m_at - prefix < length)
            return false;
        from = m_at + prefix;
        to = from + length;
        m_at = to;
        return true;
    }
    bool Strings(int n) {
        UINT from = 0, to = 0;
        for (int i = 0; i < n; ++i)
            if (!String(from, to))
                return false;
        return true;
    }
    // A multi-value list: count, the strings of each value, the current index.
    bool List(int nItemSize) {
        DWORD count = 0, current = 0;
        if (!Dword(count) || count > m_n)
            return false;
        return Strings(static_cast<int>(count) * nItemSize) && Dword(current);
    }
    bool Certificates() {
        DWORD count = 0;
        return Dword(count) && count <= m_n && Strings(static_cast<int>(count) * 3);
    }

private:
    const BYTE* m_p;
    UINT m_n;
    UINT m_at = 0;
};

// The values of the stored details, numbered in the order they are stored: every string and
// list a record reads (the home address's first copy among them), the name included.
constexpr int kStoredNameSlot = 15;
constexpr int kStoredSlots = 45;

// The fields read out of the stored details on the way.
struct SStoredDetails {
    UINT nEnd = 0;
    UINT nNameFrom = 0, nNameTo = 0; // the name's stored form, prefix included
    UINT nNameBytes = 0;             // where the name's bytes start
    DWORD dwSexPicture = 0, dwLink = 0;
    DWORD birthday[3] = {};
};

// Where each stored value lies, [from, to): a string's own bytes, a list's whole stored form.
struct SStoredSlots {
    UINT from[kStoredSlots];
    UINT to[kStoredSlots];
};

// Takes no note of where the values lie.
struct SIgnoreSlots {
    void operator()(int, UINT, UINT) const {}
};

// The layout of _CPersonInfo::Serialize. bNamed: whether the name is in the bytes (as stored)
// or left out of them (as a contact keeps them; its slot is then empty). slot(n, from, to) is
// told where each value lies.
// bHeadOnly: the bytes are details just written by their own Serialize, all of them and
// shorter than a string's longest one-byte-or-word prefix: they need no checking, and the walk
// stops after the birthday, the last thing kept aside.
template <class Slot>
bool WalkStoredDetails(const BYTE* p, UINT n, bool bNamed, SStoredDetails& out, Slot&& slot,
                       bool bHeadOnly = false) {
    CStoredDetailsReader r(p, n);
    int nSlot = 0;
    UINT from = 0, to = 0;
    auto string = [&]() {
        if (!r.String(from, to))
            return false;
        slot(nSlot++, from, to);
        return true;
    };
    auto strings = [&](int count) {
        for (int i = 0; i < count; ++i)
            if (!string())
                return false;
        return true;
    };
    auto list = [&](int nItemSize) {
        const UINT at = r.Position();
        if (!r.List(nItemSize))
            return false;
        slot(nSlot++, at, r.Position());
        return true;
    };
    // Current address: post code, address, note.
    if (!strings(3))
        return false;
    // Home: the address twice (a reader keeps the second, so both must agree to be written back
    // the same), then the rest.
    if (!string())
        return false;
    const UINT firstFrom = from, firstTo = to;
    if (!strings(4) || !string())
        return false;
    if (to - from != firstTo - firstFrom || std::memcmp(p + from, p + firstFrom, to - from) != 0)
        return false;
    if (!strings(3) || !list(1) || !list(1))
        return false;
    // Personal: pager, name, four texts, three words, the birthday, seven lists.
    if (!strings(1))
        return false;
    out.nNameFrom = r.Position();
    if (bNamed) {
        if (!string())
            return false;
    } else {
        from = to = out.nNameFrom;
        slot(nSlot++, from, to);
    }
    out.nNameBytes = from;
    out.nNameTo = to;
    DWORD reserved = 0;
    if (!strings(4) || !r.Dword(out.dwSexPicture) || !r.Dword(reserved) || !r.Dword(out.dwLink))
        return false;
    for (DWORD& d : out.birthday)
        if (!r.Dword(d))
            return false;
    if (bHeadOnly) {
        out.nEnd = n;
        return true;
    }
    for (int nItemSize : {1, 2, 1, 1, 2, 1, 1}) // e-mail, ICQ, mobiles, phones, QQ, homepage, web
        if (!list(nItemSize))
            return false;
    // Other: the note and the certificates.
    if (!strings(1))
        return false;
    const UINT certificatesAt = r.Position();
    if (!r.Certificates())
        return false;
    slot(nSlot++, certificatesAt, r.Position());
    // Work: ten texts and five lists.
    if (!strings(10))
        return false;
    for (int i = 0; i < 5; ++i)
        if (!list(1))
            return false;
    // The extra texts: a list of single strings.
    if (!list(1))
        return false;
    out.nEnd = r.Position();
    return nSlot == kStoredSlots;
}

bool ScanStoredDetails(const BYTE* p, UINT n, SStoredDetails& out) {
    return WalkStoredDetails(p, n, true, out, SIgnoreSlots());
}

// The members of a record that hold the stored values, slot by slot (null for the home
// address's first copy, which a reader drops).
void StoredMembers(_CPersonInfo& info, const void* (&members)[kStoredSlots]) {
    SPersonHomeBlock& home = info.m_home;
    SPersonalBlock& personal = info.m_personal;
    SPersonWorkBlock& work = info.m_work;
    const void* const order[kStoredSlots] = {
        &info.m_address.strPostCode, &info.m_address.strAddress, &info.m_address.strNote,
        nullptr, &home.strCountry, &home.strProvince, &home.strCity, &home.strPostCode,
        &home.strAddress, &home.strSpouse, &home.strCustom, &home.strMembers, &home.phones,
        &home.faxes,
        &personal.strPager, personal.pName, &personal.strNickname, &personal.strHobby,
        &personal.strSpeciality, &personal.strCustom, &personal.email, &personal.icq,
        &personal.mobiles, &personal.phones, &personal.qq, &personal.homepage, &personal.web,
        &info.m_other.strNote, &info.m_other.certificates,
        &work.strCompany, &work.strCountry, &work.strProvince, &work.strCity, &work.strPostCode,
        &work.strAddress, &work.strTitle, &work.strDepartment, &work.strOffice, &work.strCustom,
        &work.dormPhones, &work.phones, &work.faxes, &work.email, &work.homepage,
        &info.m_extra};
    std::copy(std::begin(order), std::end(order), std::begin(members));
}

BYTE FoldByte(BYTE c) {
    return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c + ('a' - 'A')) : c;
}

// Whether the piece occurs in the bytes with Latin letters folded, wherever it starts: every
// search rule (bytes as they are, or folded on character boundaries) finds less than this.
bool ContainsFolded(const BYTE* p, size_t n, const char* piece, size_t m) {
    if (m == 0)
        return true;
    if (n < m)
        return false;
    const BYTE first = FoldByte(static_cast<BYTE>(piece[0]));
    const BYTE other = first >= 'a' && first <= 'z' ? static_cast<BYTE>(first - ('a' - 'A')) : first;
    const BYTE* const last = p + (n - m); // the last place a match can start
    auto matchesAt = [&](const BYTE* at) {
        for (size_t i = 1; i < m; ++i)
            if (FoldByte(at[i]) != FoldByte(static_cast<BYTE>(piece[i])))
                return false;
        return true;
    };
    auto next = [&](const BYTE* from, BYTE c) {
        return from > last ? nullptr
                           : static_cast<const BYTE*>(std::memchr(from, c, last - from + 1));
    };
    const BYTE* a = next(p, first);
    const BYTE* b = other != first ? next(p, other) : nullptr;
    while (a != nullptr || b != nullptr) {
        const BYTE*& at = b == nullptr || (a != nullptr && a < b) ? a : b;
        if (matchesAt(at))
            return true;
        at = next(at + 1, *at);
    }
    return false;
}

bool IsDecimalPiece(const char* piece) {
    for (; *piece != '\0'; ++piece)
        if ((*piece < '0' || *piece > '9') && *piece != '-')
            return false;
    return true;
}

bool DecimalContains(int n, const char* piece) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", n);
    return std::strstr(text, piece) != nullptr;
}

} // namespace

BOOL _CPerson::LoadPacked(CArchive& ar, UINT nOwnLength) {
    const BYTE* p = nullptr;
    SStoredDetails found;
    const bool bOwn = nOwnLength != 0 && nOwnLength < 0xFFFE &&
                      ar.PeekBuffered(p, nOwnLength) >= nOwnLength &&
                      WalkStoredDetails(p, nOwnLength, true, found, SIgnoreSlots(), true);
    assert(!bOwn || [&] {
        SStoredDetails whole;
        return ScanStoredDetails(p, nOwnLength, whole) && whole.nEnd == found.nEnd &&
               whole.nNameFrom == found.nNameFrom && whole.nNameTo == found.nNameTo;
    }());
    if (!bOwn) {
        UINT n = ar.PeekBuffered(p, 0);
        if (!ScanStoredDetails(p, n, found)) {
            // The details may only run past the buffered bytes: look again with the buffer full.
            n = ar.PeekBuffered(p, ~0u);
            if (!ScanStoredDetails(p, n, found))
                return FALSE;
        }
    }
    const UINT nameLength = found.nNameTo - found.nNameBytes;
    m_strName = CString(reinterpret_cast<const char*>(p + found.nNameBytes), (int)nameLength);
    m_nPackedNameAt = found.nNameFrom;
    BYTE* pKept = m_packed.Allocate(found.nEnd - (found.nNameTo - found.nNameFrom));
    std::memcpy(pKept, p, found.nNameFrom);
    std::memcpy(pKept + found.nNameFrom, p + found.nNameTo, found.nEnd - found.nNameTo);
    m_dwPackedSexPicture = found.dwSexPicture;
    m_nPackedLink = static_cast<int>(found.dwLink);
    // Read as the birthday's own reader reads its stored words, so that it is exactly what the
    // details would hold.
    m_packedBirthday.SetStored(found.birthday[0], found.birthday[1], found.birthday[2]);
    ar.SkipBuffered(found.nEnd);
    return TRUE;
}

BOOL _CPerson::PackDetails() {
    if (m_pInfo == nullptr)
        return !m_packed.IsNull();
    // An import packs every contact it makes: the archives work in a buffer of this frame, and
    // the stored form is made in memory this thread keeps for the next contact (unless a large
    // contact made it large).
    alignas(8) BYTE buffer[4096];
    thread_local std::unique_ptr<CMemFile> t_image;
    if (t_image == nullptr)
        t_image = std::make_unique<CMemFile>(4096);
    CMemFile& image = *t_image;
    image.SetLength(0);
    struct SDropLarge {
        std::unique_ptr<CMemFile>& image;
        ~SDropLarge() {
            if (image != nullptr && image->GetLength() > (1u << 20))
                image.reset();
        }
    } dropLarge{t_image};
    {
        CArchive ar(&image, CArchive::store, sizeof buffer, buffer);
        m_pInfo->Serialize(ar);
        ar.Close();
    }
    const UINT nImage = static_cast<UINT>(image.GetLength());
    image.SeekToBegin();
    CArchive ar(&image, CArchive::load, sizeof buffer, buffer);
    const BOOL bPacked = LoadPacked(ar, nImage);
    ar.Abort();
    if (bPacked)
        m_pInfo.reset(); // the name it was bound to stays in the node
    return bPacked;
}

void _CPerson::StorePacked(CArchive& ar) const {
    ar.Write(m_packed.Get(), m_nPackedNameAt);
    ar << m_strName;
    ar.Write(m_packed.Get() + m_nPackedNameAt, m_packed.Size() - m_nPackedNameAt);
}

void _CPerson::DecodePacked(_CPersonInfo& info) const {
    // Grown in one step: a few contacts hold megabytes, which small steps would copy over and
    // over.
    CMemFile image(std::max<UINT>(4096, m_packed.Size() + m_strName.GetLength() + 16));
    {
        CArchive ar(&image, CArchive::store);
        StorePacked(ar);
        ar.Close();
    }
    image.SeekToBegin();
    CArchive ar(&image, CArchive::load);
    info.Serialize(ar);
    ar.Close();
}

BOOL _CPerson::PackedMayContain(LPCTSTR lpszText) const {
    const size_t m = std::strlen(lpszText);
    if (m == 0)
        return TRUE;
    if (ContainsFolded(reinterpret_cast<const BYTE*>(m_strName.GetString()),
                       static_cast<size_t>(m_strName.GetLength()), lpszText, m))
        return TRUE;
    // Sex and picture number are searched as their decimal texts.
    if (IsDecimalPiece(lpszText) &&
        (DecimalContains(static_cast<int>(m_dwPackedSexPicture & 3), lpszText) ||
         DecimalContains(static_cast<int>(m_dwPackedSexPicture >> 2), lpszText)))
        return TRUE;
    return ContainsFolded(m_packed.Get(), m_packed.Size(), lpszText, m);
}

namespace {

// Where a search finds one field of kept details.
struct SPackedField {
    enum Source : BYTE { NONE, SLOT, NAME, SEX, PICTURE };
    BYTE source = NONE; // NONE: no field, or one no text can match (a date)
    BYTE nSlot = 0;
    BYTE nItemSize = 0;
    int nKind = FIELD_NONE;
};

// Every (group, bit) pair of a search, groups in search order, placed as a record's own look-up
// places it.
struct SPackedFieldTable {
    SPackedField fields[kPersonGroupCount][32];
};

// Null when a field lies where the stored form has no place known here: searches then read the
// whole record.
const SPackedFieldTable* PackedFieldTable() {
    static const std::unique_ptr<SPackedFieldTable> s_table = []() {
        auto table = std::make_unique<SPackedFieldTable>();
        _CPersonInfo proto;
        const void* members[kStoredSlots];
        StoredMembers(proto, members);
        for (int g = 0; g < kPersonGroupCount; ++g) {
            for (int b = 0; b < 32; ++b) {
                SPackedField& field = table->fields[g][b];
                int nKind = FIELD_NONE;
                void* pData = proto.Lookup(kPersonGroupOrder[g], (int)(1u << b), nKind);
                field.nKind = nKind;
                if (pData == nullptr)
                    continue;
                if (nKind == FIELD_INT) {
                    if (pData == &proto.m_personal.nSex)
                        field.source = SPackedField::SEX;
                    else if (pData == &proto.m_personal.nPicture)
                        field.source = SPackedField::PICTURE;
                    else
                        return std::unique_ptr<SPackedFieldTable>();
                    continue;
                }
                if (nKind != FIELD_TEXT && nKind != FIELD_MULTI_VALUE &&
                    nKind != FIELD_CERTIFICATES)
                    continue; // dates and times never match a text
                const void* const* at = std::find(std::begin(members), std::end(members), pData);
                if (at == std::end(members))
                    return std::unique_ptr<SPackedFieldTable>();
                field.nSlot = static_cast<BYTE>(at - std::begin(members));
                field.source = field.nSlot == kStoredNameSlot ? SPackedField::NAME
                                                              : SPackedField::SLOT;
                if (nKind == FIELD_MULTI_VALUE)
                    field.nItemSize =
                        static_cast<BYTE>(static_cast<CXStringList*>(pData)->GetItemSize());
            }
        }
        return table;
    }();
    return s_table.get();
}

} // namespace

BOOL _CPerson::SearchPacked(LPCTSTR lpszText, const DWORD* pMasks, CSearchItemArray& hits,
                            BOOL bMatchCase, BOOL& bFound) const {
    const SPackedFieldTable* pTable = PackedFieldTable();
    const size_t m = std::strlen(lpszText);
    if (pTable == nullptr || m == 0)
        return FALSE;
    const BYTE* p = m_packed.Get();
    SStoredDetails details;
    SStoredSlots slots;
    auto place = [&slots](int n, UINT from, UINT to) {
        slots.from[n] = from;
        slots.to[n] = to;
    };
    if (!WalkStoredDetails(p, m_packed.Size(), false, details, place) ||
        details.nNameFrom != m_nPackedNameAt)
        return FALSE;
    // Each field is tried as the record's search would try it, in the same order; a value is
    // only read out of the bytes when they may hold the text.
    bFound = FALSE;
    const bool bDecimal = IsDecimalPiece(lpszText);
    alignas(8) BYTE buffer[512];
    ForEachMaskedField(pMasks, [&](int g, int b, int nGroup, int nBit) {
        const SPackedField& field = pTable->fields[g][b];
        BOOL bHit = FALSE;
        switch (field.source) {
        case SPackedField::NONE:
            break;
        case SPackedField::NAME:
            bHit = SearchFieldValue(const_cast<CString*>(&m_strName), field.nKind, lpszText,
                                    bMatchCase, hits, nGroup, nBit);
            break;
        case SPackedField::SEX:
        case SPackedField::PICTURE: {
            if (!bDecimal)
                break; // a number's text holds nothing else
            int value = field.source == SPackedField::SEX
                            ? static_cast<int>(m_dwPackedSexPicture & 3)
                            : static_cast<int>(m_dwPackedSexPicture >> 2);
            bHit = SearchFieldValue(&value, field.nKind, lpszText, bMatchCase, hits, nGroup,
                                    nBit);
            break;
        }
        case SPackedField::SLOT: {
            const BYTE* at = p + slots.from[field.nSlot];
            const UINT length = slots.to[field.nSlot] - slots.from[field.nSlot];
            if (!ContainsFolded(at, length, lpszText, m))
                break;
            if (field.nKind == FIELD_TEXT) {
                CString value(reinterpret_cast<const char*>(at), static_cast<int>(length));
                bHit = SearchFieldValue(&value, field.nKind, lpszText, bMatchCase, hits,
                                        nGroup, nBit);
                break;
            }
            CMemFile file(const_cast<BYTE*>(at), length);
            CArchive ar(&file, CArchive::load, sizeof buffer, buffer);
            if (field.nKind == FIELD_MULTI_VALUE) {
                CXStringList list(field.nItemSize);
                list.Serialize(ar);
                bHit = SearchFieldValue(&list, field.nKind, lpszText, bMatchCase, hits,
                                        nGroup, nBit);
            } else {
                CCertificateList certificates;
                certificates.Serialize(ar);
                bHit = SearchFieldValue(&certificates, field.nKind, lpszText, bMatchCase,
                                        hits, nGroup, nBit);
            }
            ar.Close();
            break;
        }
        }
        if (bHit)
            bFound = TRUE;
    });
    return TRUE;
}
