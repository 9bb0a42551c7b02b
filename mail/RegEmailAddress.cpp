#include "mail/RegEmailAddress.h"

#include <cstring>

#include "mail/MimeCodec.h"
#include "platform/base/Archive.h"
#include "platform/base/Gbk.h"

namespace {

// The position of the first of the wanted bytes at or after start and before end (-1: the end of
// the text) that stands outside quoted strings (and, when asked, outside angle brackets), or -1.
// A double-byte character is stepped over whole, so a trail byte that happens to be a backslash
// cannot escape the quote after it.
int FindOutside(const CString& text, int start, const char* wanted, bool bSkipBrackets,
                int end = -1) {
    const char* p = text.GetString();
    const int n = end >= 0 ? end : text.GetLength();
    bool quoted = false;
    int brackets = 0;
    for (int i = start; i < n; i += GbkCharSize(p + i, static_cast<size_t>(n - i))) {
        const char c = p[i];
        if (quoted) {
            if (c == '\\' && i + 1 < n)
                i += GbkCharSize(p + i + 1, static_cast<size_t>(n - i - 1));
            else if (c == '"')
                quoted = false;
            continue;
        }
        if (brackets == 0 && c != '\0' && std::strchr(wanted, c) != nullptr)
            return i;
        if (c == '"')
            quoted = true;
        else if (bSkipBrackets && c == '<')
            ++brackets;
        else if (bSkipBrackets && c == '>' && brackets > 0)
            --brackets;
    }
    return -1;
}

// A name written as one quoted string loses its quotes and the backslashes of its quoted pairs;
// any other name (`"a" b`, or a quote left open) loses the double quotes at its ends.
CString UnquoteName(const CString& name) {
    const char* p = name.GetString();
    const int n = name.GetLength();
    if (n >= 2 && p[0] == '"') {
        CString inner;
        for (int i = 1; i < n;) {
            if (p[i] == '"') {
                if (i == n - 1)
                    return inner;
                break;
            }
            if (p[i] == '\\' && i + 1 < n)
                ++i;
            const int size = GbkCharSize(p + i, static_cast<size_t>(n - i));
            inner += CString(p + i, size);
            i += size;
        }
    }
    CString out = name;
    out.Trim('"');
    return out;
}

bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Characters that would split or cut a name typed back into a recipient field, or blanks at its
// ends, which the field's text loses when it is read.
bool NeedsQuotes(const CString& name) {
    return name.FindOneOf(",;\"<>\\") >= 0 ||
           (!name.IsEmpty() && (IsBlank(name[0]) || IsBlank(name[name.GetLength() - 1])));
}

CString QuoteName(const CString& name) {
    CString out = "\"";
    const char* p = name.GetString();
    const int n = name.GetLength();
    for (int i = 0; i < n;) {
        const int size = GbkCharSize(p + i, static_cast<size_t>(n - i));
        if (size == 1 && (p[i] == '"' || p[i] == '\\'))
            out += '\\';
        out += CString(p + i, size);
        i += size;
    }
    return out + "\"";
}

// Where the mailbox that begins at start ends, looking no further than end: just past the ">" of
// a "name <address>" form, or -1 when the text there is not of that form (no "<" before a ">";
// brackets and quotes inside a quoted name are the name's own). pOpen receives the position of
// the "<".
int MailboxEnd(const CString& text, int start, int end, int* pOpen = nullptr) {
    const int open = FindOutside(text, start, "<", false, end);
    const int close = open < 0 ? -1 : FindOutside(text, start, ">", false, end);
    if (pOpen != nullptr)
        *pOpen = open;
    return open >= 0 && close >= 0 && open < close ? close + 1 : -1;
}

} // namespace

void CRegEmailAddress::Parse(LPCTSTR lpszText) {
    const CString text = lpszText != nullptr ? lpszText : "";
    int open = -1;
    const int end = MailboxEnd(text, 0, text.GetLength(), &open);
    CString rest = end >= 0 ? text.Mid(end) : CString();
    rest.Trim();
    if (end >= 0 && rest.IsEmpty()) {
        m_strAddress = text.Mid(open + 1, end - open - 2);
        m_strAddress.Trim();
        m_strName = text.Left(open);
        m_strName.Trim();
        m_strName = UnquoteName(m_strName);
    } else {
        // Text after the ">" is kept with the rest: the whole is no address, and is refused
        // as the user typed it rather than sent without that text.
        m_strName.Empty();
        m_strAddress = text;
        m_strAddress.Trim();
    }
}

void CRegEmailAddress::Set(LPCTSTR lpszName, LPCTSTR lpszText) {
    Parse(lpszText);
    m_strName = lpszName != nullptr ? lpszName : "";
    m_dwTag = 0;
}

CString CRegEmailAddress::GetDisplayText() const {
    return m_strName.IsEmpty() ? m_strAddress : m_strName;
}

CString CRegEmailAddress::Format(int nMode, LPCTSTR lpszCharset) const {
    if (m_strName.IsEmpty()) {
        // Brackets keep a "," or ";" from splitting the address when the field is read again;
        // an address with a bracket or a quote of its own is read back whole as it stands.
        const bool bracket =
            nMode == 0 && m_strAddress.FindOneOf(",;") >= 0 && m_strAddress.FindOneOf("<>\"") < 0;
        return bracket ? "<" + m_strAddress + ">" : m_strAddress;
    }
    (void)lpszCharset;
    CString name;
    if (nMode == 'Q' || nMode == 'B')
        name = EncodeHeaderWords(StripControlChars(m_strName), static_cast<char>(nMode));
    else if (nMode == 0)
        name = NeedsQuotes(m_strName) ? QuoteName(m_strName) : m_strName;
    CString out;
    out.Format("%s <%s>", name.GetString(), m_strAddress.GetString());
    return out;
}

void CRegEmailAddress::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        ar << m_dwTag << m_strName << m_strAddress;
    else
        ar >> m_dwTag >> m_strName >> m_strAddress;
}

BOOL CRegEmailAddress::IsSendable() const {
    if (m_strAddress.IsEmpty() || m_strAddress.GetLength() > MAX_ADDRESS_LENGTH)
        return FALSE;
    for (int i = 0; i < m_strAddress.GetLength(); ++i) {
        const char c = m_strAddress[i];
        // Bytes above ASCII would go raw into the header and the envelope; a "," or ";" would
        // split the address when the recipient field is read again.
        if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) >= 0x7F ||
            c == '<' || c == '>' || c == ',' || c == ';')
            return FALSE;
    }
    return TRUE;
}

BOOL IsMailboxAddress(const CString& address) {
    CRegEmailAddress parsed;
    parsed.m_strAddress = address;
    const int at = address.Find('@');
    if (!parsed.IsSendable() || at <= 0 || address.Find('@', at + 1) >= 0)
        return FALSE;
    const CString domain = address.Mid(at + 1);
    return !domain.IsEmpty() && domain[0] != '.' && domain[domain.GetLength() - 1] != '.' &&
           domain.Find("..") < 0;
}

int CRegEmailAddress::AddList(LPCTSTR lpszText, CKovPtrArray<CRegEmailAddress>& list) {
    const CString text = lpszText != nullptr ? lpszText : "";
    const int length = text.GetLength();
    int added = 0;
    for (int start = 0; start <= length;) {
        // A "," or ";" in a quoted name or between angle brackets is not a separator.
        int end = FindOutside(text, start, ",;", true);
        if (end < 0)
            end = length;
        // Text typed after a "name <address>" without a separator begins the next entry.
        for (int from = start;;) {
            while (from < end && IsBlank(text[from]))
                ++from;
            if (from >= end)
                break;
            int next = MailboxEnd(text, from, end);
            if (next < 0)
                next = end;
            list.Add(new CRegEmailAddress(text.Mid(from, next - from)));
            ++added;
            from = next;
        }
        start = end + 1;
    }
    return added;
}
