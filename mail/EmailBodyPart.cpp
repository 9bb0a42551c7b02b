/*
 * Implements a tree of MIME body parts. Each part holds either a text or a file path, plus its
 * content headers, and owns its children. SerializeAt stores and loads the tree depth first: each
 * part's fields, then its child count, then its children. When a mail goes out, a parent writes
 * each child between boundary lines by calling FormatPartHeader and then FormatPartBody. The
 * charset and transfer encoding are picked per part by GetOutgoingCharset and GetOutgoingEncoding.
 * NewMimeBoundary and IsSafeHeaderValue are free helpers that the message code uses too.
 */
#include "mail/EmailBodyPart.h"

#include <algorithm>

#include "mail/MimeCodec.h"
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/sys/Uuid.h"

// Returns the text form of a fresh UUID; when creating or formatting the UUID fails, the boundary
// stays empty.
CString NewMimeBoundary() {
    UUID uuid;
    RPC_CSTR text = nullptr;
    CString boundary;
    if (UuidCreate(&uuid) == RPC_S_OK && UuidToStringA(&uuid, &text) == RPC_S_OK) {
        boundary = reinterpret_cast<const char*>(text);
        // The RPC runtime allocated the text, so it is copied into the CString first and only then
        // freed.
        RpcStringFreeA(&text);
    }
    return boundary;
}

// A value is refused when it holds CR, LF or NUL, the bytes that could end a header line early or
// cut the string short; an empty value passes.
BOOL IsSafeHeaderValue(const CString& value) {
    for (int i = 0; i < value.GetLength(); ++i) {
        const char c = value[i];
        if (c == '\r' || c == '\n' || c == '\0')
            return FALSE;
    }
    return TRUE;
}

// Every new part gets a boundary of its own and the usual attachment size limit.
CEmailBodyPart::CEmailBodyPart()
    : m_strBoundary(NewMimeBoundary()), m_dwSizeLimit(MAIL_ATTACHMENT_LIMIT) {}

// Starts from the default members and takes over all of other, with deep copies of its children.
CEmailBodyPart::CEmailBodyPart(const CEmailBodyPart& other) {
    CopyFrom(other);
}

CEmailBodyPart& CEmailBodyPart::operator=(const CEmailBodyPart& other) {
    if (this != &other) {
        const CEmailBodyPart copy(other); // other may be one of this part's children
        // Old children are dropped before the copy's are added, because CopyFrom only appends.
        m_children.RemoveAll();
        CopyFrom(copy);
    }
    return *this;
}

// Copies every field, the boundary included, and appends a deep copy of each of other's children.
// Nothing is cleared here, so the caller must start from an empty child list.
void CEmailBodyPart::CopyFrom(const CEmailBodyPart& other) {
    m_strFilePath = other.m_strFilePath;
    m_strText = other.m_strText;
    m_strName = other.m_strName;
    m_strContentType = other.m_strContentType;
    m_strCharset = other.m_strCharset;
    m_strContentBase = other.m_strContentBase;
    m_strContentId = other.m_strContentId;
    m_strContentLocation = other.m_strContentLocation;
    m_strBoundary = other.m_strBoundary;
    m_nEncoding = other.m_nEncoding;
    m_dwSizeLimit = other.m_dwSizeLimit;
    for (int i = 0; i < other.GetChildCount(); ++i)
        AddChild(new CEmailBodyPart(*other.GetChild(i)));
}

// Stored layout: nine strings, then the encoding, the size limit and the child count as DWORDs,
// then each child in the same layout. nDepth counts the nesting so that loading can refuse a tree
// deeper than MAX_DEPTH.
void CEmailBodyPart::SerializeAt(CArchive& ar, int nDepth) {
    if (ar.IsStoring()) {
        ar << m_strFilePath << m_strText << m_strName << m_strContentType << m_strCharset
           << m_strContentBase << m_strContentId << m_strContentLocation << m_strBoundary;
        ar << static_cast<DWORD>(m_nEncoding) << m_dwSizeLimit
           << static_cast<DWORD>(m_children.GetCount());
        for (int i = 0; i < m_children.GetCount(); ++i)
            m_children.GetAt(i)->SerializeAt(ar, nDepth + 1);
        return;
    }
    // Only loading checks the depth, so a nested record deeper than MAX_DEPTH throws instead of
    // recursing without bound.
    if (nDepth > MAX_DEPTH)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Children from before the load are dropped, so the loaded tree replaces the part rather than
    // extending it.
    m_children.RemoveAll();
    DWORD encoding = 0, count = 0;
    ar >> m_strFilePath >> m_strText >> m_strName >> m_strContentType >> m_strCharset >>
        m_strContentBase >> m_strContentId >> m_strContentLocation >> m_strBoundary;
    ar >> encoding >> m_dwSizeLimit >> count;
    m_nEncoding = static_cast<int>(encoding);
    // Before any child is made, the stored count is checked against the bytes left, at
    // MIN_STORED_SIZE bytes per child. The product is taken in 64 bits, so a huge count cannot
    // wrap around.
    ar.RequireBytes(static_cast<ULONGLONG>(count) * MIN_STORED_SIZE);
    for (DWORD i = 0; i < count; ++i) {
        auto* child = new CEmailBodyPart;
        AddChild(child); // owned from here on, also when its loading throws
        child->SerializeAt(ar, nDepth + 1);
    }
}

// Turns every line break into CRLF: CRLF and lone CR first become LF, then each LF becomes CRLF.
// For example, "a\rb\nc" becomes "a\r\nb\r\nc". The type is reset to text/plain, so a caller that
// wants another type sets it afterwards.
void CEmailBodyPart::SetText(LPCTSTR lpszText) {
    CString text = lpszText != nullptr ? lpszText : "";
    text.Replace("\r\n", "\n");
    text.Replace("\r", "\n");
    text.Replace("\n", "\r\n");
    m_strText = text;
    m_strContentType = "text/plain";
}

void CEmailBodyPart::SetFile(LPCTSTR lpszPath) {
    m_strFilePath = lpszPath != nullptr ? lpszPath : "";
    // Backslashes inside double-byte characters are not separators; the GBK-aware search finds
    // the real last one.
    const int lastBackslash = m_strFilePath.ReverseFind('\\');
    const int lastSlash = m_strFilePath.ReverseFind('/');
    // The name starts after whichever separator comes last. With no separator both finds give -1,
    // start is 0, and the whole path is the name; for example, "C:\docs/a.txt" gives "a.txt".
    const int start = std::max(lastBackslash, lastSlash) + 1;
    m_strName = m_strFilePath.Mid(start);
    m_strContentType = "application/octet-stream";
}

// Sets the child's parent and appends it; the return value is the child's index, and the part owns
// the child from then on.
int CEmailBodyPart::AddChild(CEmailBodyPart* pChild) {
    pChild->m_pParent = this;
    return m_children.Add(pChild);
}

// Searches case-insensitively from nStart, taking a negative start as 0; returns -1 when no later
// child has the type.
int CEmailBodyPart::FindChild(LPCTSTR lpszContentType, int nStart) const {
    for (int i = std::max(nStart, 0); i < m_children.GetCount(); ++i)
        if (m_children.GetAt(i)->m_strContentType.CompareNoCase(lpszContentType) == 0)
            return i;
    return -1;
}

// Counts only the direct children that have a file path; nested parts are not looked at.
int CEmailBodyPart::GetAttachmentCount() const {
    int count = 0;
    for (int i = 0; i < m_children.GetCount(); ++i)
        if (!m_children.GetAt(i)->m_strFilePath.IsEmpty())
            ++count;
    return count;
}

// Estimates the base64 size of each direct attachment from the file's current size; a file that
// cannot be found adds nothing.
ULONGLONG CEmailBodyPart::GetAttachmentsSentSize() const {
    ULONGLONG total = 0;
    for (int i = 0; i < m_children.GetCount(); ++i) {
        CFileStatus status;
        const CString& path = m_children.GetAt(i)->m_strFilePath;
        if (!path.IsEmpty() && CFile::GetStatus(path, status))
            total += GetBase64Length(status.m_size, 0);
    }
    return total;
}

// Walks backwards, so removing a child does not shift the children still to be checked.
void CEmailBodyPart::RemoveAttachments() {
    for (int i = m_children.GetCount() - 1; i >= 0; --i)
        if (!m_children.GetAt(i)->m_strFilePath.IsEmpty())
            m_children.RemoveAt(i);
}

CString CEmailBodyPart::GetEncodingName(int nEncoding) {
    switch (nEncoding) {
    case ENCODING_BASE64:
        return "base64";
    case ENCODING_QP:
        return "quoted-printable";
    case ENCODING_8BIT:
        return "8bit";
    default:
        return "";
    }
}

// A stored base64 or QP encoding is kept. Otherwise the bytes are scanned: a NUL or a line over
// 998 bytes forces quoted-printable, pure 7-bit text needs no encoding, and 8-bit text goes as
// 8bit only when b8Bit allows it, else as QP. For example, 1000 ASCII bytes with no break stop the
// scan at byte 999 and give QP.
int CEmailBodyPart::GetOutgoingEncoding(const CString& bytes, int nStored, BOOL b8Bit) {
    if (nStored == ENCODING_BASE64 || nStored == ENCODING_QP)
        return nStored;
    bool eightBit = false, fitsLines = true;
    int lineLength = 0;
    for (int i = 0; i < bytes.GetLength() && fitsLines; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        eightBit = eightBit || c >= 0x80;
        // CR and LF each reset the count, so the limit applies to the bytes between line breaks.
        lineLength = c == '\r' || c == '\n' ? 0 : lineLength + 1;
        // The scan stops at the first failure. eightBit then reflects only the bytes seen so far,
        // which does not matter because QP is returned.
        fitsLines = c != 0 && lineLength <= 998;
    }
    if (!fitsLines)
        return ENCODING_QP;
    if (!eightBit)
        return ENCODING_NONE;
    if (b8Bit)
        return ENCODING_8BIT;
    return ENCODING_QP;
}

// An empty charset, or one of the Chinese GB family, is replaced by what MailCharsetOf picks for
// the text; the comparison ignores case. Any other stored charset is kept.
CString CEmailBodyPart::GetOutgoingCharset(const CString& text, const CString& stored) {
    for (const char* family : {"", "gb2312", "gbk", "gb18030"})
        if (stored.CompareNoCase(family) == 0)
            return MailCharsetOf(text);
    return stored;
}

BOOL CEmailBodyPart::IsMultipart() const {
    // Only the first ten characters are compared, ignoring case, so "Multipart/Alternative" counts
    // as multipart.
    return m_strContentType.Left(10).CompareNoCase("multipart/") == 0;
}

// Writes one part's header block, ending with the blank line before its body. Attachments always
// declare base64 and carry both a name parameter and an RFC 2231 filename. Text parts declare a
// charset, plus a transfer encoding only when one is needed.
void CEmailBodyPart::FormatPartHeader(CString& out, BOOL b8Bit) const {
    CString head;
    if (!m_strFilePath.IsEmpty()) {
        // Readers that follow the standards take the RFC 2231 file name; older ones the name of
        // the content type, as encoded words.
        const CString name = StripControlChars(m_strName);
        head.Format("Content-Type: %s; name=\"%s\"", m_strContentType.GetString(),
                    EncodeHeaderWords(name, 'B').GetString());
        // A boundary parameter is added whenever the part has children, whatever its type.
        if (m_children.GetCount() > 0)
            head.AppendFormat("; Boundary=\"%s\"", m_strBoundary.GetString());
        out += FoldHeaderLine(head);
        out += "\r\nContent-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment" + EncodeRfc2231Parameter("filename", name) +
               "\r\n";
    } else {
        const CString charset = GetOutgoingCharset(m_strText, m_strCharset);
        head.Format("Content-Type: %s; charset=%s", m_strContentType.GetString(),
                    charset.GetString());
        if (m_children.GetCount() > 0)
            head.AppendFormat("; Boundary=\"%s\"", m_strBoundary.GetString());
        out += FoldHeaderLine(head);
        // A multipart part's own text is its preamble, which is never encoded.
        const int encoding =
            IsMultipart() ? ENCODING_NONE
                          : GetOutgoingEncoding(MailBytes(m_strText, charset), m_nEncoding, b8Bit);
        // Either branch ends the folded Content-Type line; the encoding header, when written,
        // carries its own CRLF.
        if (encoding != ENCODING_NONE)
            out.AppendFormat("\r\nContent-Transfer-Encoding: %s\r\n",
                             GetEncodingName(encoding).GetString());
        else
            out += "\r\n";
    }
    if (!m_strContentBase.IsEmpty())
        out.AppendFormat("Content-Base: %s\r\n", m_strContentBase.GetString());
    if (!m_strContentId.IsEmpty())
        out.AppendFormat("Content-ID: %s\r\n", m_strContentId.GetString());
    if (!m_strContentLocation.IsEmpty())
        out.AppendFormat("Content-Location: %s\r\n", m_strContentLocation.GetString());
    // This blank line ends the header block.
    out += "\r\n";
}

// Writes the part's content, then, with bRecurse, each child with its header after a boundary
// line, and finally the closing boundary. Returns FALSE when any attachment file could not be
// encoded.
BOOL CEmailBodyPart::FormatPartBody(CString& out, BOOL bRecurse, CString* pUnreadable,
                                    BOOL b8Bit) const {
    BOOL bResult = TRUE;
    if (!m_strFilePath.IsEmpty()) {
        // A stored limit of 0 would mean none at all: a record never lifts the usual one.
        const DWORD limit = m_dwSizeLimit == 0 || m_dwSizeLimit > MAIL_ATTACHMENT_LIMIT
                                ? MAIL_ATTACHMENT_LIMIT
                                : m_dwSizeLimit;
        bResult = EncodeBase64File(m_strFilePath, &out, 0, limit, TRUE, 0);
        if (!bResult && pUnreadable != nullptr)
            *pUnreadable = m_strFilePath;
    } else if (IsMultipart()) {
        out += m_strText; // the preamble, which readers do not show
    } else if (!m_strText.IsEmpty()) {
        // The text is converted to the charset the header announced, and the encoding is chosen
        // from those same bytes by the rule the header used, so header and body agree.
        const CString bytes = MailBytes(m_strText, GetOutgoingCharset(m_strText, m_strCharset));
        switch (GetOutgoingEncoding(bytes, m_nEncoding, b8Bit)) {
        case ENCODING_BASE64:
            EncodeBase64(&bytes, &out, TRUE, 0);
            break;
        case ENCODING_QP:
            EncodeQuotedPrintable(&bytes, &out, TRUE, 0);
            break;
        default:
            out += bytes;
            break;
        }
    }
    if (bRecurse && m_children.GetCount() > 0) {
        for (int i = 0; i < m_children.GetCount(); ++i) {
            const CEmailBodyPart* child = m_children.GetAt(i);
            out.AppendFormat("\r\n--%s\r\n", m_strBoundary.GetString());
            child->FormatPartHeader(out, b8Bit);
            // Once a failure is recorded, later children get null, so pUnreadable keeps the path
            // of the first unreadable file.
            if (!child->FormatPartBody(out, bRecurse, bResult ? pUnreadable : nullptr, b8Bit))
                bResult = FALSE;
        }
        // The closing delimiter, written with no line break after it.
        out.AppendFormat("\r\n--%s--", m_strBoundary.GetString());
    }
    return bResult;
}

// Checks this part's header values and, recursively, every descendant's; the text and the file
// path are not header values and are not checked.
BOOL CEmailBodyPart::HasSafeHeaderValues() const {
    // The name goes out as an encoded word, so any byte in it is safe.
    for (const CString* value : {&m_strContentType, &m_strCharset, &m_strContentBase,
                                 &m_strContentId, &m_strContentLocation, &m_strBoundary})
        if (!IsSafeHeaderValue(*value))
            return FALSE;
    for (int i = 0; i < m_children.GetCount(); ++i)
        if (!m_children.GetAt(i)->HasSafeHeaderValues())
            return FALSE;
    return TRUE;
}
