/*
 * Holds fixed-size rows of strings (CXString) and a list of such rows (CXStringList) that tracks
 * one current row. In a row, the last string can carry a note after its first line feed. GetValue
 * and GetCurrentValue drop that note, GetNote and SetNote read and replace it, and SetAt keeps it
 * when the text changes. CXStringList resizes every row it adds to its item size and falls back to
 * the head row when its current index is unset or out of range. Both classes serialize. The list
 * writes its row count, then each row's strings, then the current index, and reads rows back using
 * its own item size.
 */
#include "core/StringListXString.h"

#include <cstring>
#include <stdexcept>

#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/Gbk.h"

namespace {

// Splits the last string of a row into its value and its note. Only the first line feed counts, so
// the note itself may hold more of them.
const char kNoteSeparator = '\n';

// An empty part is skipped entirely, so no separators are doubled. The separator goes only between
// parts already written: with ",", the parts "a", "" and "b" give "a,b".
void AppendPart(CString& out, const CString& part, LPCTSTR separator) {
    if (part.IsEmpty())
        return;
    if (!out.IsEmpty() && separator != nullptr)
        out += separator;
    out += part;
}

} // namespace

// With bPlain this is a case-sensitive CString search; otherwise GbkFindNoCase runs over the whole
// length. Callers treat only a result of 0 or more as a match.
int FindInValueText(const CString& text, LPCTSTR piece, BOOL bPlain) {
    if (bPlain)
        return text.Find(piece);
    return GbkFindNoCase(text, text.GetLength(), piece);
}

// ---------------------------------------------------------------------------------------------
// CXString

CXString::CXString(int nCount) {
    // SetSize turns a negative count into zero.
    SetSize(nCount);
}

CXString::CXString(const CString& text) : m_nCount(1), m_strings{text} {}

void CXString::SetSize(int nCount) {
    // Clamping keeps m_nCount equal to m_strings.size(), which every indexed access here relies
    // on. Resizing keeps existing strings and pads with empty ones.
    m_nCount = nCount < 0 ? 0 : nCount;
    m_strings.resize(m_nCount);
}

// Unlike GetStringAt, a bad index throws instead of answering an empty string, because a reference
// must point at a real element.
CString& CXString::ElementAt(int nIndex) {
    if (nIndex < 0 || nIndex >= m_nCount)
        throw std::out_of_range("CXString::ElementAt");
    return m_strings[nIndex];
}

CString CXString::GetStringAt(int nIndex) const {
    return nIndex >= 0 && nIndex < m_nCount ? m_strings[nIndex] : CString();
}

CString CXString::GetValue(int nIndex) const {
    CString text = GetStringAt(nIndex);
    // Only the last string carries a note. An earlier string keeps any line feed it holds, so a
    // last string "123\nhome" gives "123".
    if (nIndex == m_nCount - 1) {
        int note = text.Find(kNoteSeparator);
        if (note >= 0)
            return text.Left(note);
    }
    return text;
}

// Returns an empty string when there are no strings or the last one has no line feed.
CString CXString::GetNote() const {
    if (m_nCount == 0)
        return CString();
    const CString& last = m_strings[m_nCount - 1];
    int note = last.Find(kNoteSeparator);
    return note < 0 ? CString() : last.Mid(note + 1);
}

// Any old note is cut off first. A null or empty note therefore just removes the note, and a row
// with no strings is left alone.
void CXString::SetNote(LPCTSTR note) {
    if (m_nCount == 0)
        return;
    CString& last = m_strings[m_nCount - 1];
    int at = last.Find(kNoteSeparator);
    if (at >= 0)
        last = last.Left(at);
    if (note != nullptr && *note != 0) {
        last += kNoteSeparator;
        last += note;
    }
}

void CXString::SetAt(int nIndex, LPCTSTR text) {
    if (nIndex < 0 || nIndex >= m_nCount)
        return;
    // The note is saved before the assignment replaces the whole string, then put back. With last
    // "1\nn", SetAt(last, "2") gives "2\nn". If the new text holds a line feed of its own and a
    // note was saved, SetNote cuts the text at that line feed.
    CString note = nIndex == m_nCount - 1 ? GetNote() : CString();
    // Null text is stored as an empty string.
    m_strings[nIndex] = text != nullptr ? text : "";
    if (!note.IsEmpty())
        SetNote(note);
}

CString CXString::GetCurrentValue() const {
    // A number with a note must be handed on as the number alone, so the value drops the note.
    if (m_nCount == 1)
        return GetValue(0);
    // With several strings the cursor picks one; a cursor outside 0..m_nCount-1 gives an empty
    // value.
    if (m_nCursor >= 0 && m_nCursor < m_nCount)
        return GetValue(m_nCursor);
    return CString();
}

// Compares whole stored strings exactly, notes included, so "123" does not match a stored
// "123\nhome".
BOOL CXString::Contains(LPCTSTR text) const {
    for (const CString& s : m_strings)
        if (s == text)
            return TRUE;
    return FALSE;
}

// The search starts at nIndex (a negative one counts as 0) and looks in the stored text, notes
// included. On a hit it sets nIndex and nPos; on a miss nIndex becomes -1 and nPos is left
// untouched.
BOOL CXString::FindFrom(LPCTSTR text, int& nIndex, int& nPos, BOOL bPlain) const {
    for (int i = nIndex < 0 ? 0 : nIndex; i < m_nCount; ++i) {
        int at = FindInValueText(m_strings[i], text, bPlain);
        if (at >= 0) {
            nIndex = i;
            nPos = at;
            return TRUE;
        }
    }
    nIndex = -1;
    return FALSE;
}

// Joins values without their notes; AppendPart skips empty values.
CString CXString::JoinValues(LPCTSTR separator) const {
    CString out;
    for (int i = 0; i < m_nCount; ++i)
        AppendPart(out, GetValue(i), separator);
    return out;
}

CString CXString::JoinStrings(LPCTSTR separator) const {
    std::string out;
    AppendJoinedStrings(out, separator);
    return CString(out.data(), static_cast<int>(out.size()));
}

// start marks out's length on entry, so a separator goes only between parts this call adds and
// never after text the caller already had.
void CXString::AppendJoinedStrings(std::string& out, LPCTSTR separator) const {
    const size_t start = out.size();
    for (const CString& s : m_strings) {
        if (s.IsEmpty())
            continue;
        if (out.size() > start && separator != nullptr)
            out += separator;
        // A note follows its value as "(注:note)". A line feed is never the second byte of a
        // double-byte character, so a plain byte search finds the same ones CString would.
        const char* p = s.GetString();
        const char* end = p + s.GetLength();
        BOOL bNote = FALSE;
        for (const char* lf; (lf = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr;
             p = lf + 1) {
            // Each line feed ends the value text and opens the note marker, so "123\nhome" is
            // written as "123(注:home)".
            out.append(p, lf);
            out += "(注:";
            bNote = TRUE;
        }
        out.append(p, end);
        if (bNote)
            out += ')';
    }
}

// Every string is emptied first, and the count of strings filled is returned. When there is no
// separator or the text does not contain it, the whole text goes into the first string. A null
// text falls through to the loop and yields one empty string with a result of 1.
int CXString::SetFromText(LPCTSTR text, LPCTSTR separator) {
    for (CString& s : m_strings)
        s.Empty();
    if (m_nCount == 0)
        return 0;
    if (text != nullptr &&
        (separator == nullptr || *separator == '\0' || std::strstr(text, separator) == nullptr)) {
        m_strings[0] = text; // one part, the common case
        return 1;
    }
    CString rest(text != nullptr ? text : "");
    CString sep(separator != nullptr ? separator : "");
    int filled = 0;
    while (true) {
        int at = sep.IsEmpty() ? -1 : rest.Find(sep);
        CString piece = at < 0 ? rest : rest.Left(at);
        if (filled < m_nCount) {
            m_strings[filled++] = piece;
        } else {
            // Pieces beyond the row's size are joined back onto the last string with the
            // separator, so no text is lost. With 2 strings, "a|b|c" split on "|" gives "a" and
            // "b|c" and returns 2.
            m_strings[m_nCount - 1] += sep;
            m_strings[m_nCount - 1] += piece;
        }
        if (at < 0)
            break;
        rest = rest.Mid(at + sep.GetLength());
    }
    return filled;
}

// No count is written, so the reading row must already have the writer's size; exactly
// m_strings.size() strings are read.
void CXString::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        for (const CString& s : m_strings)
            ar << s;
    } else {
        for (CString& s : m_strings)
            ar >> s;
    }
}

// ---------------------------------------------------------------------------------------------
// CXStringList

CXStringList::CXStringList(int nItemSize)
    : CList<CXString, const CXString&>(10), m_nItemSize(nItemSize < 0 ? 0 : nItemSize) {}

CXStringList::CXStringList(const CXStringList& other)
    : CList<CXString, const CXString&>(10), m_nItemSize(other.m_nItemSize) {
    *this = other;
}

CXStringList& CXStringList::operator=(const CXStringList& other) {
    // The check is needed because RemoveAll would otherwise empty the source before copying it.
    if (this != &other) {
        RemoveAll();
        m_nItemSize = other.m_nItemSize;
        for (POSITION pos = other.GetHeadPosition(); pos != nullptr;)
            AddTail(other.GetNext(pos));
        // The index is copied after the rows so that the RemoveAll above cannot reset it.
        m_nCurrent = other.m_nCurrent;
    }
    return *this;
}

// The stored copy is resized to m_nItemSize, truncating or padding, so every row in the list has
// the item size. Padding leaves a note on a string that is no longer last, and GetValue then keeps
// it.
POSITION CXStringList::AddTail(const CXString& item) {
    POSITION pos = CList<CXString, const CXString&>::AddTail(item);
    GetAt(pos).SetSize(m_nItemSize);
    return pos;
}

POSITION CXStringList::AddHead(const CXString& item) {
    POSITION pos = CList<CXString, const CXString&>::AddHead(item);
    GetAt(pos).SetSize(m_nItemSize);
    return pos;
}

void CXStringList::SetCurrentIndex(int nIndex) {
    // Any index outside the list becomes -1.
    m_nCurrent = nIndex >= 0 && nIndex < GetCount() ? nIndex : -1;
}

CXString* CXStringList::GetCurrent() {
    // The non-const version reuses the const lookup and only casts away const.
    return const_cast<CXString*>(static_cast<const CXStringList*>(this)->GetCurrent());
}

// A null answer comes only from an empty list. An unset or stale index falls back to the head row:
// with 3 rows and m_nCurrent 5, FindIndex gives null and the head is used.
const CXString* CXStringList::GetCurrent() const {
    if (IsEmpty())
        return nullptr;
    POSITION pos = m_nCurrent >= 0 ? FindIndex(m_nCurrent) : nullptr;
    return &GetAt(pos != nullptr ? pos : GetHeadPosition());
}

CString CXStringList::GetCurrentValue() const {
    const CXString* current = GetCurrent();
    return current != nullptr ? current->GetCurrentValue() : CString();
}

// A bad row index throws here; a bad string index throws from CXString::ElementAt.
CString& CXStringList::ElementAt(int nItem, int nString) {
    POSITION pos = nItem >= 0 ? FindIndex(nItem) : nullptr;
    if (pos == nullptr)
        throw std::out_of_range("CXStringList::ElementAt");
    return GetAt(pos).ElementAt(nString);
}

CString CXStringList::GetValue(int nItem, int nString) const {
    POSITION pos = nItem >= 0 ? FindIndex(nItem) : nullptr;
    return pos != nullptr ? GetAt(pos).GetValue(nString) : CString();
}

// The search resumes at (nItem, nString), and every row after the first starts again at string 0.
// Searching from row 1, string 2 covers row 1 from string 2, then row 2 from string 0. To find the
// next match the caller must move past the last hit, or the same hit comes back. On a miss both
// indexes become -1.
BOOL CXStringList::Find(LPCTSTR text, int& nItem, int& nString, int& nPos, BOOL bPlain) const {
    int item = nItem < 0 ? 0 : nItem;
    int string = nString < 0 ? 0 : nString;
    for (POSITION pos = FindIndex(item); pos != nullptr; ++item, string = 0) {
        const CXString& value = GetNext(pos);
        if (value.FindFrom(text, string, nPos, bPlain)) {
            nItem = item;
            nString = string;
            return TRUE;
        }
    }
    nItem = -1;
    nString = -1;
    return FALSE;
}

// Matches only whole stored strings exactly, as CXString::Contains does.
BOOL CXStringList::ContainsValue(LPCTSTR text) const {
    for (POSITION pos = GetHeadPosition(); pos != nullptr;)
        if (GetNext(pos).Contains(text))
            return TRUE;
    return FALSE;
}

// Rows and the strings inside them share one separator; empty rows add nothing.
CString CXStringList::JoinValues(LPCTSTR separator) const {
    CString out;
    for (POSITION pos = GetHeadPosition(); pos != nullptr;)
        AppendPart(out, GetNext(pos).JoinValues(separator), separator);
    return out;
}

int CXStringList::Append(const CXStringList& other) {
    // Rows of another size are refused. Appending a list to itself is refused too, because AddTail
    // would keep adding rows ahead of the walk.
    if (other.m_nItemSize != m_nItemSize || &other == this)
        return 0;
    bool wasEmpty = IsEmpty();
    int added = 0;
    for (POSITION pos = other.GetHeadPosition(); pos != nullptr; ++added)
        AddTail(other.GetNext(pos));
    // The other list's index is taken only when this list was empty, since otherwise it would
    // point at different rows.
    if (wasEmpty)
        m_nCurrent = other.m_nCurrent;
    return added;
}

// Resets the current index too, so it never points past a cleared list.
void CXStringList::RemoveAll() {
    CList<CXString, const CXString&>::RemoveAll();
    m_nCurrent = -1;
}

// The stored form is a DWORD row count, m_nItemSize strings per row, then a LONG current index.
void CXStringList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << static_cast<DWORD>(GetCount());
        for (POSITION pos = GetHeadPosition(); pos != nullptr;)
            GetNext(pos).Serialize(ar);
        ar << static_cast<LONG>(m_nCurrent);
    } else {
        RemoveAll();
        DWORD count = 0;
        ar >> count;
        // Each string takes at least its one-byte length prefix, and the current index follows.
        // Values of no strings take no bytes at all, so for them no count but 0 can be checked.
        if (m_nItemSize == 0 && count != 0)
            AfxThrowArchiveException(CArchiveException::badIndex);
        // Asks the archive for count × item size + 4 bytes before any row is built. For example, 3
        // rows of 2 strings need at least 10 bytes.
        ar.RequireBytes(static_cast<ULONGLONG>(count) * m_nItemSize + 4);
        for (DWORD i = 0; i < count; ++i) {
            CXString value(m_nItemSize);
            value.Serialize(ar);
            // The base AddTail is used because each row was already built with m_nItemSize
            // strings.
            CList<CXString, const CXString&>::AddTail(value);
        }
        LONG current = -1;
        ar >> current;
        // The index is stored as read, without checking it against the count; GetCurrent falls
        // back to the head row when it is out of range.
        m_nCurrent = current;
    }
}
