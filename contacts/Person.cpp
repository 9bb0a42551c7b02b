/*
 * Holds one contact whose details exist in one of two forms: kept packed bytes (m_packed with a
 * few fields copied out, such as name, link marker and birthday) or a decoded _CPersonInfo made on
 * first need by Info(), which then drops the bytes. Readers that only ask for the birthday, link
 * marker, a mobile number or a search try the packed form first, so a loaded book stays compact.
 * Fields are reached by number through GetFieldData, which the text, set, merge and search paths
 * all share. The SMS box is likewise made only on first use; until then a pending kind is kept and
 * written as the exact bytes such a box would write. Birthday filing during storing uses a
 * thread-local chain of CBirthdayFiling scopes.
 */
#include "contacts/Person.h"

#include <cstring>

#include <cstdlib>
#include <set>
#include <string>

#include "contacts/FieldOps.h"
#include "core/DateTime.h"
#include "core/HanziString.h"
#include "core/LunarDate.h"
#include "core/StringUtil.h"
#include "platform/base/Archive.h"
#include "platform/base/File.h"

IMPLEMENT_SERIAL(_CPerson, CContent, 1)

namespace {

// The archive is closed inside the inner scope so that its buffered bytes reach the memory file
// before the length is taken. Detach hands the buffer to this code, which copies it into the
// string and then frees it.
std::string StoredBytes(_CSmsBox& box) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        box.Serialize(ar);
        ar.Close();
    }
    const size_t n = static_cast<size_t>(file.GetLength());
    BYTE* p = file.Detach();
    std::string bytes(reinterpret_cast<const char*>(p), n);
    std::free(p);
    return bytes;
}

// A function-local static, so it exists before any contact first uses it. It holds the address of
// every contact whose boxes are marked shown; the destructor erases the contact's address so a
// destroyed contact is never reported.
std::set<const _CPerson*>& BoxesShownSet() {
    static std::set<const _CPerson*> s_set;
    return s_set;
}

// Indexed by the stored sex value: 0 and 1 have names here, and the unknown value 2 has none, so
// it must never be used as an index.
const char* const kSexNames[2] = {"女", "男"};

// Reads a sex from text: male, female or unknown (2).
int ParseSex(LPCTSTR lpszText) {
    // The text is trimmed and lowercased first, so " F " becomes "f" and gives 0. Any text not
    // listed, including an empty one, gives 2.
    CString s(lpszText);
    s.Trim();
    s.MakeLower();
    if (s == "男" || s == "m" || s == "1")
        return 1;
    if (s == "女" || s == "f" || s == "0")
        return 0;
    return 2;
}

// Splits a text into values of the list's size and appends the non-empty ones; with
// bSkipPresent a text already in the list adds nothing.
void AppendValuesFromText(CXStringList& list, LPCTSTR lpszText, BOOL bSkipPresent,
                          LPCTSTR lpszSeparator, LPCTSTR lpszPartSeparator) {
    // Items of one part compare the whole text. Items of several parts split the text at the part
    // separator, and any non-empty part already in the list stops the append: with part separator
    // "-" and "b" present, the text "a-b" adds nothing.
    if (bSkipPresent) {
        if (list.GetItemSize() <= 1) {
            if (list.ContainsValue(lpszText))
                return;
        } else {
            CStringList parts;
            SplitString(lpszText, parts, lpszPartSeparator);
            for (POSITION pos = parts.GetHeadPosition(); pos != nullptr;) {
                const CString& part = parts.GetNext(pos);
                if (!part.IsEmpty() && list.ContainsValue(part))
                    return;
            }
        }
    }
    // Skipping SplitString is only correct when a separator is given and does not occur in the
    // text, so the whole text is one value. An empty text adds no value.
    if (lpszSeparator != nullptr && *lpszSeparator != '\0' &&
        std::strstr(lpszText, lpszSeparator) == nullptr) {
        // One value, the common case of an import: no list of pieces on the way.
        if (*lpszText != '\0') {
            CXString value(list.GetItemSize());
            value.SetFromText(lpszText, lpszPartSeparator);
            list.AddTail(value);
        }
        // A list that had no current value gets its first one as current; an existing current
        // index is left alone.
        if (list.GetCurrentIndex() < 0 && list.GetCount() > 0)
            list.SetCurrentIndex(0);
        return;
    }
    CStringList values;
    SplitString(lpszText, values, lpszSeparator);
    for (POSITION pos = values.GetHeadPosition(); pos != nullptr;) {
        const CString& text = values.GetNext(pos);
        if (text.IsEmpty())
            continue;
        CXString value(list.GetItemSize());
        value.SetFromText(text, lpszPartSeparator);
        list.AddTail(value);
    }
    // The same rule as the one-value path, so both paths leave the list with the same current
    // index.
    if (list.GetCurrentIndex() < 0 && list.GetCount() > 0)
        list.SetCurrentIndex(0);
}

// The stored form of an SMS box not made yet: exactly what such a box writes, so that reading
// these bytes and writing them again are one and the same.
const std::string& StoredPendingBox(int nPending) {
    // Built once, on first call, from real boxes, so these bytes always match what _CSmsBox
    // writes. The array is indexed by the pending kind: entry 0 is the bare box and entry 1 the
    // box with standard sub-boxes, so BOX_EMPTY must be 0 and BOX_STANDARD 1.
    static const std::string s_forms[2] = {
        [] {
            _CSmsBox box("");
            return StoredBytes(box);
        }(),
        [] {
            _CSmsBox box("");
            box.AddStandardSubBoxes();
            return StoredBytes(box);
        }(),
    };
    return s_forms[nPending];
}

} // namespace

// ---- Construction -----------------------------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
#define QUILLMAR_CONTACTS_IN_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLMAR_CONTACTS_IN_BLOCKS 0
#endif
#endif
#ifndef QUILLMAR_CONTACTS_IN_BLOCKS
// Under AddressSanitizer the macro is 0, so each contact is an ordinary heap allocation that the
// sanitizer tracks on its own; otherwise contacts come from PackedBlocks.
#define QUILLMAR_CONTACTS_IN_BLOCKS 1
#endif

// Class-specific allocation, used for every new _CPerson, with the class's own alignment. It must
// stay paired with the operator delete below under the same macro value.
void* _CPerson::operator new(size_t n) {
#if QUILLMAR_CONTACTS_IN_BLOCKS
    return PackedBlocks::Allocate(n, alignof(_CPerson));
#else
    return ::operator new(n);
#endif
}

// Frees through the same allocator that operator new used, as chosen by the same macro.
void _CPerson::operator delete(void* p) {
#if QUILLMAR_CONTACTS_IN_BLOCKS
    PackedBlocks::Free(p);
#else
    ::operator delete(p);
#endif
}

// Only the kind of box is recorded; no _CSmsBox is made until SmsBox() is first called. A new
// contact's modification time is its creation time.
_CPerson::_CPerson(LPCTSTR lpszName, BOOL bMakeBoxes)
    : CContent(lpszName), m_nPendingBox(bMakeBoxes ? BOX_STANDARD : BOX_EMPTY) {
    SetName(lpszName);
    m_timeModified = CTime::GetCurrentTime();
}

_CPerson::~_CPerson() {
    BoxesShownSet().erase(this);
}

// Runs on first access from const methods too, so m_pInfo and m_packed are changed through const.
// The packed bytes are decoded before they are reset, and they are reset only after m_pInfo holds
// the result. From then on IsPacked is false and only the decoded details count.
_CPersonInfo& _CPerson::Info() const {
    if (m_pInfo == nullptr) {
        auto pInfo = std::make_unique<_CPersonInfo>();
        if (!m_packed.IsNull())
            DecodePacked(*pInfo);
        else
            pInfo->Name() = m_strName;
        // Binding hands the record's name to the node, which holds it already.
        pInfo->BindName(const_cast<CString*>(&m_strName));
        m_pInfo = std::move(pInfo);
        m_packed.Reset();
    }
    return *m_pInfo;
}

// Answers without decoding: the decoded birthday when details exist, the copy kept beside packed
// bytes otherwise, and an empty static birthday for a contact with neither form.
const CBirthday& _CPerson::GetBirthday() const {
    static const CBirthday s_none;
    if (m_pInfo != nullptr)
        return m_pInfo->m_personal.birthday;
    return !m_packed.IsNull() ? m_packedBirthday : s_none;
}

BOOL _CPerson::HasMobile(LPCTSTR lpszNumber) const {
    // Read only, whatever form the details are in: the details of a new contact have no
    // numbers, and kept ones are read into a record of this call's own.
    if (m_pInfo != nullptr)
        return m_pInfo->m_personal.mobiles.ContainsValue(lpszNumber);
    // A contact with neither form has no numbers. A null number is searched for as an empty one.
    // PackedMayContain is a quick test on the bytes, so that most contacts are refused without
    // decoding them.
    if (m_packed.IsNull())
        return FALSE;
    const char* number = lpszNumber != nullptr ? lpszNumber : "";
    if (!PackedMayContain(number))
        return FALSE;
    _CPersonInfo info;
    DecodePacked(info);
    return info.m_personal.mobiles.ContainsValue(number);
}

// Storing writes packed bytes unchanged, without decoding them. Loading keeps the stored details
// packed when LoadPacked accepts them and nothing is decoded yet; otherwise they are read into the
// decoded record.
void _CPerson::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (IsPacked())
            StorePacked(ar);
        else
            Info().Serialize(ar);
        // Birthdays are filed only while a CBirthdayFiling scope is open on this thread, and only
        // when storing.
        if (CBirthdayFiling* pFiling = CurrentBirthdayFiling())
            AddBirthdayTo(pFiling->m_solarMap, pFiling->m_lunarMap);
    } else if (m_pInfo != nullptr || !LoadPacked(ar)) {
        // Details already made are read in place, as are stored forms that cannot be kept.
        Info().Serialize(ar);
    }
    if (ar.IsStoring()) {
        if (m_pSmsBox != nullptr) {
            m_pSmsBox->Serialize(ar);
        } else {
            // A box that was never made writes the bytes such a box would write, so the file is
            // the same whether or not the box was ever opened.
            const std::string& stored = StoredPendingBox(m_nPendingBox);
            ar.Write(stored.data(), static_cast<UINT>(stored.size()));
        }
    } else {
        // A box in one of the forms a box not made yet writes stays unmade; any other is read
        // in full (the stored box brings its own sub-boxes).
        m_pSmsBox.reset();
        BOOL bPending = FALSE;
        // Each canned form is tried in turn and the first one that matches wins. SkipIfNext is
        // relied on to consume the bytes only when they match, so the full read below starts at
        // the box.
        for (int nPending : {BOX_STANDARD, BOX_EMPTY}) {
            const std::string& stored = StoredPendingBox(nPending);
            if (ar.SkipIfNext(stored.data(), static_cast<UINT>(stored.size()))) {
                m_nPendingBox = static_cast<BYTE>(nPending);
                bPending = TRUE;
                break;
            }
        }
        if (!bPending) {
            // The pending kind is set to BOX_EMPTY before SmsBox() makes the box, so no standard
            // sub-boxes are added; the ones stored in the archive are the only ones read.
            m_nPendingBox = BOX_EMPTY;
            SmsBox().Serialize(ar);
        }
    }
    if (ar.IsStoring()) {
        // The time is written as a 64-bit count of seconds, and loading reads it back into a CTime
        // the same way.
        ar << (LONGLONG)m_timeModified.GetTime();
    } else {
        LONGLONG t = 0;
        ar >> t;
        m_timeModified = CTime((__time64_t)t);
    }
}

// ---- Copies and links ---------------------------------------------------------------------------

void _CPerson::CopyFrom(const CContent* pSource) {
    // The tree item, the shown mark and the modification time are reset even when nothing is
    // copied, that is when the source is null, not a person, or this contact itself.
    SetTreeItem(0);
    SetBoxesShown(FALSE);
    m_timeModified = CTime::GetCurrentTime();
    const _CPerson* pSrc = dynamic_cast<const _CPerson*>(pSource);
    if (pSrc == nullptr || pSrc == this)
        return;
    // The packed bytes, together with the fields copied out of them, are shared only while this
    // contact has no decoded details. Otherwise the details are copied through Info(), which
    // decodes the source if it is still packed.
    if (m_pInfo == nullptr && pSrc->IsPacked()) {
        m_packed = pSrc->m_packed; // the bytes never change: the copy shares them
        m_nPackedNameAt = pSrc->m_nPackedNameAt;
        m_dwPackedSexPicture = pSrc->m_dwPackedSexPicture;
        m_nPackedLink = pSrc->m_nPackedLink;
        m_packedBirthday = pSrc->m_packedBirthday;
        m_strName = pSrc->m_strName;
    } else {
        Info() = pSrc->Info();
    }
    // When neither box exists, only the pending kind is copied. Otherwise both boxes are made, the
    // source's through its const SmsBox(), and the contents are copied.
    if (m_pSmsBox == nullptr && pSrc->m_pSmsBox == nullptr)
        m_nPendingBox = pSrc->m_nPendingBox;
    else
        SmsBox().CopyFrom(&pSrc->SmsBox());
    // Overwrites the time set at the start, so a real copy carries the source's modification time.
    m_timeModified = pSrc->m_timeModified;
}

CContent* _CPerson::Clone() const {
    // Made without standard sub-boxes; CopyFrom then gives the copy the source's box state,
    // whatever it is.
    auto* pCopy = new _CPerson(nullptr, FALSE);
    pCopy->CopyFrom(this);
    return pCopy;
}

CContent* _CPerson::CreateInstance(LPCTSTR lpszName) const {
    // New contacts made by type get the standard sub-boxes once their box is first used.
    return new _CPerson(lpszName, TRUE);
}

// Reads the link marker from whichever form the details are in, so a packed contact is not decoded
// for this.
BOOL _CPerson::IsVirtual() const {
    if (m_pInfo != nullptr)
        return m_pInfo->m_personal.nLinkMarker == kLinkMarker;
    return !m_packed.IsNull() && m_nPackedLink == kLinkMarker;
}

// A virtual contact keeps its link path in the nickname field; reading it decodes the details.
void _CPerson::GetVirtualPath(CString& strPath) const {
    strPath = Info().m_personal.strNickname;
}

// The contact is always marked as a link. Only when the source is a person are its name, sex and
// picture copied; any other source leaves them as they are.
void _CPerson::SetVirtualLink(LPCTSTR lpszPath, CContent* pSource) {
    SPersonalBlock& personal = Info().m_personal;
    personal.nLinkMarker = kLinkMarker;
    personal.strNickname = lpszPath != nullptr ? lpszPath : "";
    if (auto* pSrc = dynamic_cast<_CPerson*>(pSource)) {
        SetName(pSrc->GetName());
        personal.nSex = pSrc->Info().m_personal.nSex;
        personal.nPicture = pSrc->Info().m_personal.nPicture;
    }
}

// ---- Field access ------------------------------------------------------------------------------

void* _CPerson::GetFieldData(int nField, int& nKind) {
    // The modification time lives on the contact itself, not in the details, so asking for it
    // never decodes them.
    if (nField == PF_MODIFIED) {
        nKind = FIELD_TIME;
        return &m_timeModified;
    }
    int nGroup = 0, nBit = 0;
    // A field number with no group and bit gives null with kind 0; every caller checks for null.
    if (!GetPersonFieldLocation(nField, nGroup, nBit)) {
        nKind = 0;
        return nullptr;
    }
    // Decodes packed details on first use, so any field access other than the modification time
    // unpacks the contact.
    return Info().Lookup(nGroup, nBit, nKind);
}

BOOL _CPerson::GetFieldValue(int nField, FieldValue& value) {
    int nKind = 0;
    void* pData = GetFieldData(nField, nKind);
    // The caller states the kind it expects; a different kind, or no buffer to fill, gives FALSE
    // without copying anything.
    if (pData == nullptr || value.pValue == nullptr || nKind != value.nKind)
        return FALSE;
    return AssignFieldValue(value.pValue, pData, nKind);
}

int _CPerson::GetFieldAt(int nGroupBit, int nFieldBit) const {
    return GetPersonFieldAt(nGroupBit, nFieldBit);
}

BOOL _CPerson::GetFieldName(int nField, CString& out) const {
    return GetPersonFieldName(nField, out);
}

// ---- Texts -------------------------------------------------------------------------------------

namespace {

// The time as CTime::Format("%Y-%m-%d %H:%M:%S") writes it, its digits put in by hand: the general
// formatter's strftime per piece was the larger part of writing a contact's fields.
void AppendModifiedTime(std::string& out, const CTime& time) {
    struct tm tm;
    // When the time cannot be turned into local time, nothing is appended and the field text stays
    // empty.
    if (time.GetLocalTm(&tm) == nullptr)
        return;
    const int nYear = tm.tm_year + 1900;
    // Only years of exactly four digits fit the template below; any other year falls back to the
    // general formatter.
    if (nYear < 1000 || nYear > 9999) {
        const CString text = time.Format("%Y-%m-%d %H:%M:%S");
        out.append(text.GetString(), (size_t)text.GetLength());
        return;
    }
    char text[] = "0000-00-00 00:00:00";
    // Writes a value's digits from right to left into a fixed width, so the template's zeros pad
    // it: put(5, 3, 2) writes "03" for March.
    auto put = [&text](int at, int value, int digits) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10)
            text[i] = (char)('0' + value % 10);
    };
    put(0, nYear, 4);
    put(5, tm.tm_mon + 1, 2);
    put(8, tm.tm_mday, 2);
    put(11, tm.tm_hour, 2);
    put(14, tm.tm_min, 2);
    put(17, tm.tm_sec, 2);
    // sizeof counts the terminating NUL, so 19 characters are appended.
    out.append(text, sizeof text - 1);
}

} // namespace

void _CPerson::GetFieldText(CString& out, int nField, BOOL bWithLabel, int* pLength,
                            LPCTSTR lpszSeparator, LPCTSTR lpszPartSeparator, BOOL bCurrentOnly) {
    CString name;
    // A label is written only when the field has a name. Each separator then gains name length + 1
    // spaces, so later values of a multi-value field line up under the first one: with the name
    // "Tel", "\n" becomes "\n" followed by four spaces.
    const BOOL bLabel = bWithLabel && GetPersonFieldName(nField, name);
    CString separator(lpszSeparator != nullptr ? lpszSeparator : "");
    if (bLabel)
        AppendRepeated(separator, " ", name.GetLength() + 1);
    std::string value;
    if (bLabel)
        value.append(name.GetString(), (size_t)name.GetLength()) += ':';
    const size_t valueAt = value.size();
    AppendFieldText(value, nField, separator, lpszPartSeparator, bCurrentOnly);
    // The length counts only the value's bytes, not the label, so a caller can tell a labelled
    // field with an empty value from a filled one.
    if (pLength != nullptr)
        *pLength = static_cast<int>(value.size() - valueAt);
    out = CString(value.data(), static_cast<int>(value.size()));
}

// Handles the fields whose text is not simply their stored value, then falls back to GetFieldData.
// Null separators count as empty.
void _CPerson::AppendFieldText(std::string& out, int nField, LPCTSTR lpszSeparator,
                               LPCTSTR lpszPartSeparator, BOOL bCurrentOnly) {
    auto append = [&out](const CString& s) { out.append(s.GetString(), (size_t)s.GetLength()); };
    LPCTSTR separator = lpszSeparator != nullptr ? lpszSeparator : "";
    LPCTSTR partSeparator = lpszPartSeparator != nullptr ? lpszPartSeparator : "";
    const _CPersonInfo& info = Info();
    const SPersonalBlock& personal = info.m_personal;
    switch (nField) {
    case PF_SEX:
        // An unknown sex (2) writes nothing.
        if (personal.nSex == 0 || personal.nSex == 1)
            out += kSexNames[personal.nSex];
        break;
    case PF_BIRTHDAY: {
        CString text;
        personal.birthday.GetDisplayText(text);
        append(text);
        break;
    }
    case PF_MODIFIED:
        AppendModifiedTime(out, m_timeModified);
        break;
    case PF_PICTURE:
        break;
    case PF_CERTIFICATES:
        AppendJoinedMultiValue(out, info.m_other.certificates.ToXStringList(), separator,
                               partSeparator, bCurrentOnly);
        break;
    case PF_HOME_LOCATION:
        // Country, province and city are joined with no separator between them.
        append(info.m_home.strCountry);
        append(info.m_home.strProvince);
        append(info.m_home.strCity);
        break;
    case PF_WORK_LOCATION:
        append(info.m_work.strCountry);
        append(info.m_work.strProvince);
        append(info.m_work.strCity);
        break;
    default: {
        int nKind = 0;
        void* pData = GetFieldData(nField, nKind);
        // Only text and multi-value kinds are written here; fields of other kinds that reach this
        // branch give no text.
        if (nKind == FIELD_TEXT)
            append(*static_cast<CString*>(pData));
        else if (nKind == FIELD_MULTI_VALUE)
            AppendJoinedMultiValue(out, *static_cast<CXStringList*>(pData), separator,
                                   partSeparator, bCurrentOnly);
        break;
    }
    }
}

CString _CPerson::GetText() {
    CString all;
    // Every field without a label, in field order; empty fields are skipped and the rest are
    // joined by "\n".
    for (int i = 0; i < PERSON_FIELD_COUNT; ++i) {
        CString text;
        GetFieldText(text, i);
        if (text.IsEmpty())
            continue;
        if (!all.IsEmpty())
            all += "\n";
        all += text;
    }
    return all;
}

void _CPerson::GetSummaryText(CString& out) {
    out.Empty();
    for (int i = 0; i < PERSON_FIELD_COUNT; ++i) {
        int nField = i;
        // The country slot stands for the whole location, because province and city are already in
        // its text; their own slots are skipped so they do not appear twice.
        if (i == PF_HOME_COUNTRY)
            nField = PF_HOME_LOCATION;
        else if (i == PF_WORK_COUNTRY)
            nField = PF_WORK_LOCATION;
        else if (i == PF_HOME_PROVINCE || i == PF_HOME_CITY || i == PF_WORK_PROVINCE ||
                 i == PF_WORK_CITY)
            continue;
        int nLength = 0;
        CString entry;
        GetFieldText(entry, nField, TRUE, &nLength);
        // Tested on the value length, because a labelled entry is never empty even when its value
        // is.
        if (nLength == 0)
            continue;
        if (!out.IsEmpty())
            out += "\n";
        out += entry;
    }
}

void _CPerson::GetAllFieldsText(CString& out) {
    CArray<int, int> fields;
    for (int i = 0; i < PERSON_FIELD_COUNT; ++i)
        fields.Add(i);
    GetFieldsText(out, fields);
}

// Fields are written in the order given, so a caller chooses both which fields appear and their
// order; empty ones are left out.
void _CPerson::GetFieldsText(CString& out, const CArray<int, int>& fields) {
    out.Empty();
    for (int k = 0; k < fields.GetSize(); ++k) {
        int nField = fields[k];
        CString value;
        GetFieldText(value, nField);
        if (value.IsEmpty())
            continue;
        AppendFieldBlock(out, nField, value, "\r\n");
    }
}

// ---- Setting fields
// -------------------------------------------------------------------------------

BOOL _CPerson::SetFieldText(int nField, LPCTSTR lpszText, BOOL bClearFirst, DWORD dwFlags,
                            LPCTSTR lpszSeparator, LPCTSTR lpszPartSeparator) {
    int nKind = 0;
    void* pData = GetFieldData(nField, nKind);
    if (pData == nullptr)
        return FALSE;
    // When no separators are given, values are split at "\n" and parts at "-".
    const BOOL bSkipPresent = (dwFlags & FLAG_SKIP_PRESENT) != 0;
    LPCTSTR separator = lpszSeparator != nullptr ? lpszSeparator : "\n";
    LPCTSTR partSeparator = lpszPartSeparator != nullptr ? lpszPartSeparator : "-";
    switch (nKind) {
    case FIELD_TEXT: {
        CString& s = *static_cast<CString*>(pData);
        if (bClearFirst)
            s.Empty();
        // With FLAG_SKIP_PRESENT the text is not added when it occurs anywhere inside the value:
        // "b" added to "abc" leaves "abc". Otherwise it is appended with nothing in between.
        if (lpszText != nullptr && !(bSkipPresent && s.Find(lpszText) >= 0))
            s += lpszText;
        return TRUE;
    }
    case FIELD_MULTI_VALUE: {
        auto& list = *static_cast<CXStringList*>(pData);
        if (bClearFirst)
            list.RemoveAll();
        if (lpszText != nullptr)
            AppendValuesFromText(list, lpszText, bSkipPresent, separator, partSeparator);
        return TRUE;
    }
    case FIELD_INT: {
        int& n = *static_cast<int*>(pData);
        // Sex is parsed by ParseSex and never fails; any text it does not know gives unknown (2).
        if (nField == PF_SEX) {
            if (bClearFirst)
                n = 2;
            if (lpszText != nullptr)
                n = ParseSex(lpszText);
            return TRUE;
        }
        if (bClearFirst)
            n = 0;
        if (lpszText == nullptr)
            return TRUE;
        int value = 0;
        int digits = 0;
        // A text with no number, or a negative one, gives FALSE. With bClearFirst the field is
        // already 0 by then: "x" with clearing leaves 0 and returns FALSE.
        if (CDate::ScanNumbers(lpszText, &value, &digits, 1) < 1 || value < 0)
            return FALSE;
        n = value;
        return TRUE;
    }
    case FIELD_DATE: {
        auto& birthday = *static_cast<CBirthday*>(pData);
        // With bClearFirst the birthday is already null before parsing, so a failed parse leaves
        // it null rather than as it was.
        if (bClearFirst)
            birthday.SetNull();
        if (lpszText == nullptr)
            return TRUE;
        // Parsed aside: a text that is not a whole date leaves the birthday as it was.
        CDate date;
        if (!date.Parse(lpszText))
            return FALSE;
        if (date.IsNull())
            birthday.SetNull();
        else
            birthday.SetBirthday(date.GetYear(), date.GetMonth(), date.GetDay(), FALSE, TRUE);
        return TRUE;
    }
    case FIELD_TIME: {
        auto& time = *static_cast<CTime*>(pData);
        if (bClearFirst)
            time = CTime(0);
        // A time text that cannot be parsed stamps the current time, and the call still returns
        // TRUE.
        if (lpszText != nullptr && !ParseTimeText(lpszText, time))
            time = CTime::GetCurrentTime();
        return TRUE;
    }
    case FIELD_CERTIFICATES: {
        auto& certificates = *static_cast<CCertificateList*>(pData);
        if (bClearFirst)
            certificates.RemoveAll();
        if (lpszText == nullptr)
            return TRUE;
        // Values are parsed as items of three parts and added to the certificates already there;
        // skip-present is not applied to them.
        CXStringList values(3);
        AppendValuesFromText(values, lpszText, FALSE, separator, partSeparator);
        CCertificateList added;
        added.FromXStringList(values);
        certificates.Append(added);
        return TRUE;
    }
    }
    return FALSE;
}

BOOL _CPerson::ApplyFieldValue(int nField, const void* pValue, int nValueKind, int nMode,
                               DWORD dwFlags) {
    // Only clearing may come without a value.
    if (pValue == nullptr && nMode != MODE_CLEAR)
        return FALSE;
    if (nValueKind == kFieldKindPlainText) {
        // Replace and clear both start from an empty field; only append keeps what is there,
        // and clearing adds nothing.
        LPCTSTR text =
            nMode == MODE_CLEAR ? nullptr : static_cast<const CString*>(pValue)->GetString();
        // Plain text takes the SetFieldText path whatever the field's kind, using the default
        // separators there.
        return SetFieldText(nField, text, nMode != MODE_APPEND, dwFlags, "\n", "-");
    }
    int nKind = 0;
    void* pData = GetFieldData(nField, nKind);
    if (pData == nullptr)
        return FALSE;
    if (nMode == MODE_CLEAR)
        return ClearFieldValue(pData, nKind, nField == PF_SEX ? 2 : 0);
    if (nKind != nValueKind)
        return FALSE;
    if (nMode == MODE_APPEND) {
        // Adding nothing keeps what is there: an unset birthday or an unknown sex does not
        // replace the contact's own.
        if (nKind == FIELD_DATE) {
            auto* pDate = static_cast<const CDate*>(pValue);
            auto* pBirthday = dynamic_cast<const CBirthday*>(pDate);
            // CBirthday is handled as a CDate here: a birthday must be valid, while a plain date
            // need only be non-null.
            if (pBirthday != nullptr ? !pBirthday->IsValid() : pDate->IsNull())
                return FALSE;
        }
        // Returning FALSE here keeps the existing value and is not counted as a change by
        // MergeFields.
        if (nField == PF_SEX && *static_cast<const int*>(pValue) == 2)
            return FALSE;
        return AppendFieldValue(pData, pValue, nKind);
    }
    return AssignFieldValue(pData, pValue, nKind);
}

BOOL _CPerson::MergeFields(_CPerson* pSource, const DWORD* pMasks, int nMode, DWORD dwFlags) {
    // Merging a contact into itself is refused, since a field would be read while it is written;
    // clearing reads no source and is allowed. A null mask array gives FALSE.
    if (nMode != MODE_CLEAR && pSource == this)
        return FALSE;
    if (pMasks == nullptr)
        return FALSE;
    BOOL bChanged = FALSE;
    ForEachMaskedField(pMasks, [&](int, int, int nGroup, int nBit) {
        int nField = GetPersonFieldAt(nGroup, nBit);
        if (nField < 0)
            return;
        void* pValue = nullptr;
        int nKind = 0;
        if (nMode != MODE_CLEAR && pSource != nullptr)
            pValue = pSource->GetFieldData(nField, nKind);
        if (ApplyFieldValue(nField, pValue, nKind, nMode, dwFlags))
            bChanged = TRUE;
    });
    // The modification time moves only when at least one field actually changed.
    if (bChanged)
        m_timeModified = CTime::GetCurrentTime();
    return bChanged;
}

// ---- Searching ----------------------------------------------------------------------------------

BOOL _CPerson::SearchExtra(LPCTSTR, int, CSearchItemArray&) {
    // A person has no fields beyond the masked ones, so this search never finds anything.
    return FALSE;
}

BOOL _CPerson::Search(LPCTSTR lpszText, const DWORD* pMasks, CSearchItemArray& hits,
                      BOOL bMatchCase) {
    // Hits are cleared first, so a refused call leaves no stale hits behind.
    hits.RemoveAll();
    if (lpszText == nullptr || pMasks == nullptr)
        return FALSE;
    if (!IsPacked())
        return SearchDetails(Info(), lpszText, pMasks, hits, bMatchCase);
    // Kept details are looked at in their stored bytes, so that a search leaves the contacts as
    // compact as it found them: first the whole of them, then, in a contact that may hold the
    // text, field by field; only bytes of a form not known there are read into a record of the
    // search's own.
    if (!PackedMayContain(lpszText))
        return FALSE;
    BOOL bFound = FALSE;
    // TRUE means the bytes were searched where they lie and bFound holds the answer; FALSE sends
    // the search to the decoded copy below.
    if (SearchPacked(lpszText, pMasks, hits, bMatchCase, bFound))
        return bFound;
    _CPersonInfo info;
    DecodePacked(info);
    return SearchDetails(info, lpszText, pMasks, hits, bMatchCase);
}

BOOL _CPerson::SearchDetails(_CPersonInfo& info, LPCTSTR lpszText, const DWORD* pMasks,
                             CSearchItemArray& hits, BOOL bMatchCase) {
    BOOL bFound = FALSE;
    // Every masked field is searched, and hits from all of them accumulate in the array.
    ForEachMaskedField(pMasks, [&](int, int, int nGroup, int nBit) {
        int nKind = 0;
        void* pData = info.Lookup(nGroup, nBit, nKind);
        if (pData != nullptr &&
            SearchFieldValue(pData, nKind, lpszText, bMatchCase, hits, nGroup, nBit))
            bFound = TRUE;
    });
    return bFound;
}

BOOL _CPerson::IsBirthdayInRange(const CDate& from, const CDate& to, BOOL bIgnoreYear,
                                 CSearchItemArray& hits) {
    // Both range ends must be valid dates, otherwise nothing matches.
    if (!from.IsValid() || !to.IsValid())
        return FALSE;
    const CBirthday& birthday = static_cast<const _CPerson*>(this)->GetBirthday();
    CDate day(birthday.GetYear(), birthday.GetMonth(), birthday.GetDay());
    CDate first = from, last = to;
    // Giving the birthday and both range ends the same year makes month and day alone decide: a
    // 1985-03-15 birthday falls in 1 to 31 March of any year.
    if (bIgnoreYear) {
        int year = birthday.GetYear();
        // A solar birthday without a year still has a month and day to compare; a leap year
        // lets 29 February take part.
        if (CDate::IsYearUnknown(year) && !birthday.IsLunarMonthDay() && birthday.IsValid())
            year = 2000;
        day.SetDate(year, -1, -1);
        first.SetDate(year, -1, -1);
        last.SetDate(year, -1, -1);
    }
    if (!day.IsValid() || day < first || day > last)
        return FALSE;
    // Records a single hit for the birthday.
    AddSearchHit(hits, 1, 8, -1, -1, -1);
    return TRUE;
}

int _CPerson::MatchNameInitials(LPCTSTR lpszText) {
    // Made afresh each time: a table look-up per character costs a search no more than comparing
    // a kept copy, and keeping none spares the memory, the open and the first search.
    const CString& name = GetName();
    const int len = name.GetLength();
    char buffer[64];
    // Names shorter than the buffer use it to avoid a heap string, and longer ones take the
    // CString path; both give the same result, a position or a negative value.
    if (len < (int)sizeof buffer) {
        CopyPinyinInitials(name, len, buffer);
        return FindNoCase(buffer, lpszText != nullptr ? lpszText : "");
    }
    CString initials;
    AppendPinyinInitials(name, len, initials);
    return FindNoCase(initials, lpszText != nullptr ? lpszText : "");
}

BOOL _CPerson::MatchPinyinInitials(LPCTSTR lpszText, void* pStorage, int nKind, int* pPos,
                                   int* pLength) {
    // Only text fields can match; other kinds, a null storage or a null text give FALSE.
    if (nKind != FIELD_TEXT || pStorage == nullptr || lpszText == nullptr)
        return FALSE;
    const CString& value = *static_cast<CString*>(pStorage);
    CString initials;
    AppendPinyinInitials(value, value.GetLength(), initials);
    int pos = FindNoCase(initials, lpszText);
    if (pos < 0)
        return FALSE;
    if (pPos != nullptr)
        *pPos = pos;
    // Position and length are in the initials text, and the length is the query's byte count.
    if (pLength != nullptr)
        *pLength = (int)strlen(lpszText);
    return TRUE;
}

// ---- Birthdays
// ------------------------------------------------------------------------------------

_CPerson::CBirthdayFiling::CBirthdayFiling(CBirthdayMap& solarMap, CBirthdayMap& lunarMap)
    : m_solarMap(solarMap), m_lunarMap(lunarMap), m_pOuter(CurrentBirthdayFiling()) {
    // Each filing pushes itself and remembers the one it replaced, and the destructor pops it.
    // Filings therefore nest and must end in the reverse order they began, as scoped objects do.
    CurrentBirthdayFiling() = this;
}

_CPerson::CBirthdayFiling::~CBirthdayFiling() {
    CurrentBirthdayFiling() = m_pOuter;
}

_CPerson::CBirthdayFiling*& _CPerson::CurrentBirthdayFiling() {
    // Thread-local, so filings opened on one thread never receive birthdays stored on another.
    thread_local CBirthdayFiling* t_pFiling = nullptr;
    return t_pFiling;
}

void _CPerson::AddBirthdayTo(CBirthdayMap& solarMap, CBirthdayMap& lunarMap) {
    const CBirthday& birthday = static_cast<const _CPerson*>(this)->GetBirthday();
    // Invalid birthdays are never filed.
    if (!birthday.IsValid())
        return;
    BOOL bSolar = birthday.IsRemindSolar();
    BOOL bLunar = birthday.IsRemindLunar();
    // A birthday with neither reminder is filed as solar.
    if (!bSolar && !bLunar)
        bSolar = TRUE;
    int solarKey = BirthdayKey(birthday.GetMonth(), birthday.GetDay());
    int lunarKey = 0;
    // Without a year, the month and day are filed only once, in the lunar map when they are lunar
    // and in the solar map otherwise, under the same key.
    if (CDate::IsYearUnknown(birthday.GetYear())) {
        bLunar = birthday.IsLunarMonthDay();
        bSolar = !bLunar;
        lunarKey = solarKey;
    } else if (bLunar) {
        // Converting is the costly part of filing a book's birthdays: only for a lunar reminder.
        CLunarDate lunar;
        // When the lunar conversion fails, the lunar entry is dropped and the solar choice is
        // kept.
        if (lunar.SetFromSolar(birthday))
            lunarKey = BirthdayKey(lunar.GetMonth(), lunar.GetDay());
        else
            bLunar = FALSE;
    }
    // Names that share a key are joined by "\n": two contacts born on 15 March share one entry
    // under BirthdayKey(3, 15).
    auto add = [this](CBirthdayMap& map, int key) {
        CString& names = map[key];
        if (!names.IsEmpty())
            names += "\n";
        names += GetName();
    };
    if (bSolar)
        add(solarMap, solarKey);
    if (bLunar)
        add(lunarMap, lunarKey);
}

// ---- Boxes
// ----------------------------------------------------------------------------------------

_CSmsBox& _CPerson::SmsBox() const {
    // Makes the box on first use, even from const callers, and adds the standard sub-boxes only
    // for BOX_STANDARD. Once the box exists, storing writes the box itself and the pending kind is
    // no longer used.
    if (m_pSmsBox == nullptr) {
        m_pSmsBox = std::make_unique<_CSmsBox>("");
        if (m_nPendingBox == BOX_STANDARD)
            m_pSmsBox->AddStandardSubBoxes();
    }
    return *m_pSmsBox;
}

_CSmsBox* _CPerson::GetSmsBox(int i) {
    // Makes the box if it is not made yet, so asking for a sub-box always creates the SMS box.
    return SmsBox().GetSubBoxAt(i);
}

int _CPerson::CountSmsByState(int nState) const {
    // A box not made yet holds no messages.
    return m_pSmsBox != nullptr ? m_pSmsBox->CountSmsByState(nState, TRUE) : 0;
}

void _CPerson::SetBoxesShown(BOOL b) {
    // Compared as booleans, so any nonzero b counts as TRUE and an unchanged state leaves the set
    // untouched.
    if (!m_bBoxesShown == !b)
        return;
    m_bBoxesShown = b ? TRUE : FALSE;
    if (m_bBoxesShown)
        BoxesShownSet().insert(this);
    else
        BoxesShownSet().erase(this);
}

// A static lookup by address alone: it never dereferences the pointer, so it may be given any
// address.
BOOL _CPerson::IsInBoxesShownSet(const _CPerson* pPerson) {
    return BoxesShownSet().count(pPerson) != 0;
}
