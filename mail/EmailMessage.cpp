/*
 * Implements an e-mail message: its recipients, subject, options and a root body part. A record
 * holds either all of these or, when a raw text is set, that raw text alone. The editing calls
 * SetText, SetHtml, AddAttachment and SetMime keep the root as a single text part while MIME is
 * off, and as a multipart/mixed container of child parts while it is on. Sending goes through
 * FormatMessage: it refuses a message GetSendProblem objects to, then writes the header lines, a
 * blank line and the body. MoveToBox hands the move to the owning account when the box has one.
 */
#include "mail/EmailMessage.h"

#include "mail/EmailAccount.h"
#include "mail/EmailBox.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "mail/MimeCodec.h"
#include "platform/base/Archive.h"
#include "platform/base/Exception.h"
#include "platform/base/File.h"
#include "platform/base/Gbk.h"
#include "platform/base/Time.h"

IMPLEMENT_DYNCREATE(CEmailMessage, CMessageBase)
IMPLEMENT_DYNCREATE(CTFEmailMessage, CEmailMessage)

namespace {

// The text the multipart root carries before its first boundary.
const char kPreamble[] = "This is a multi-part message in MIME format.\r\n";

// Joins the 'B'-formatted addresses with ", ". An empty list gives an empty string, which
// FormatHeaders takes as the sign to leave Cc out.
CString JoinFormatted(const CKovPtrArray<CRegEmailAddress>& list) {
    CString text;
    for (int i = 0; i < list.GetCount(); ++i) {
        if (i > 0)
            text += ", ";
        text += list.GetAt(i)->Format('B', nullptr);
    }
    return text;
}

// A new message id: a UUID's hexadecimal digits at the sender's domain.
CString NewMessageId(const CString& sender) {
    // The boundary's UUID text, with its dashes and braces removed, becomes the part before the @.
    CString id = NewMimeBoundary();
    id.Remove('-');
    id.Remove('{');
    id.Remove('}');
    const int at = sender.ReverseFind('@');
    CString domain;
    for (int i = at + 1; at >= 0 && i < sender.GetLength(); ++i) {
        const char c = sender[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '.' || c == '-')
            domain += c;
    }
    // A sender without a usable domain gets a fixed placeholder domain.
    if (domain.IsEmpty())
        domain = "quillmar.invalid";
    CString text;
    text.Format("<%s@%s>", id.GetString(), domain.GetString());
    return text;
}

// A recipient as a message names it: whole, or its first 60 bytes (whole characters) and "…".
CString ShortenedPiece(const CString& piece) {
    const int kShown = 60;
    // Pieces up to 70 bytes stay whole, so a cut always removes more than ten bytes. For example,
    // a 70-byte piece is kept, while a 71-byte one is cut to at most 60 bytes plus the ellipsis.
    if (piece.GetLength() <= kShown + 10)
        return piece;
    const size_t n =
        GbkFitLength(piece.GetString(), static_cast<size_t>(piece.GetLength()), kShown);
    return piece.Left(static_cast<int>(n)) + "…";
}

// Whether the extra header lines hold a header of the name.
bool HasHeaderLine(const CStringArray& lines, const char* name) {
    // Matches the name as a case-insensitive prefix. Callers pass the colon as part of the name,
    // so a longer header name with the same start does not match.
    const int length = static_cast<int>(std::strlen(name));
    for (int i = 0; i < lines.GetSize(); ++i)
        if (lines[i].Left(length).CompareNoCase(name) == 0)
            return true;
    return false;
}

} // namespace

CEmailMessage::CEmailMessage() = default;
CEmailMessage::~CEmailMessage() = default;

// Maps a kind to its list. Any other kind gives null, which AddRecipient turns into -1 and
// AddRecipients into 0.
CKovPtrArray<CRegEmailAddress>* CEmailMessage::GetRecipients(int nKind) {
    switch (nKind) {
    case KIND_TO:
        return &m_to;
    case KIND_CC:
        return &m_cc;
    case KIND_BCC:
        return &m_bcc;
    default:
        return nullptr;
    }
}

const CKovPtrArray<CRegEmailAddress>* CEmailMessage::GetRecipients(int nKind) const {
    // Reuses the non-const mapping; the list is only handed back as const.
    return const_cast<CEmailMessage*>(this)->GetRecipients(nKind);
}

// Record layout: the id, the state, the flags, and a DWORD saying whether only the raw text
// follows. In the short form nothing else is stored or loaded, so the other fields keep what they
// held. In the full form the options, the time, the strings and then the parts follow.
void CEmailMessage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << m_dwRecordId << static_cast<DWORD>(m_nState) << m_dwFlags;
        ar << static_cast<DWORD>(m_strRawText.IsEmpty() ? 0 : 1);
        if (!m_strRawText.IsEmpty()) {
            ar << m_strRawText;
            return;
        }
        ar << static_cast<DWORD>(m_nImportance) << m_dwNotify << static_cast<DWORD>(m_bReturnFull)
           << static_cast<DWORD>(m_bReadReceipt) << static_cast<DWORD>(m_bMime);
        ar << m_time << m_strSubject << m_strEnvelopeId << m_strMailer;
        SerializeParts(ar);
        return;
    }
    DWORD state = 0, shortForm = 0;
    ar >> m_dwRecordId >> state >> m_dwFlags >> shortForm;
    m_nState = static_cast<int>(state);
    if (shortForm != 0) {
        ar >> m_strRawText;
        return;
    }
    // A full record clears any raw text left from before, so the message is not taken for the
    // short form.
    m_strRawText.Empty();
    DWORD importance = 0, returnFull = 0, readReceipt = 0, mime = 0;
    ar >> importance >> m_dwNotify >> returnFull >> readReceipt >> mime;
    m_nImportance = static_cast<int>(importance);
    m_bReturnFull = returnFull != 0;
    m_bReadReceipt = readReceipt != 0;
    m_bMime = mime != 0;
    ar >> m_time >> m_strSubject >> m_strEnvelopeId >> m_strMailer;
    SerializeParts(ar);
}

// The order of these members is the record format; storing and loading must keep the same order.
void CEmailMessage::SerializeParts(CArchive& ar) {
    m_headerLines.Serialize(ar);
    m_sender.Serialize(ar);
    m_replyTo.Serialize(ar);
    m_to.Serialize(ar);
    m_cc.Serialize(ar);
    m_bcc.Serialize(ar);
    m_root.Serialize(ar);
}

// Creates an object of the same runtime class and copies only what a new mail starts from: the
// MIME flag, recipients, subject, importance, extra header lines and part tree. The sender, reply
// address, state, record id, time and raw text stay as the new object was created.
CContent* CEmailMessage::Clone() const {
    auto* copy = static_cast<CEmailMessage*>(GetRuntimeClass()->CreateObject());
    copy->m_bMime = m_bMime;
    copy->m_to = m_to;
    copy->m_cc = m_cc;
    copy->m_bcc = m_bcc;
    copy->m_strSubject = m_strSubject;
    copy->m_nImportance = m_nImportance;
    copy->m_headerLines.Copy(m_headerLines);
    copy->m_root = m_root;
    return copy;
}

CString CEmailMessage::GetText(int nField) const {
    switch (nField) {
    case FIELD_SENDER:
        return m_sender.GetDisplayText();
    case FIELD_TO: {
        CString text;
        for (int i = 0; i < m_to.GetCount(); ++i) {
            if (i > 0)
                text += ";";
            text += m_to.GetAt(i)->GetDisplayText();
        }
        return text;
    }
    case FIELD_SUBJECT:
        return m_strSubject;
    case FIELD_TIME:
        return m_time.Format("%Y-%m-%d %H:%M");
    case FIELD_SIZE: {
        const ULONGLONG nBytes = GetMailSize();
        CString text;
        // Rounds up to whole kilobytes: for example, 1 byte shows "1K" and 2049 bytes show "3K". A
        // size of 0 shows nothing.
        if (nBytes > 0)
            text.Format("%lluK", (unsigned long long)((nBytes + 1023) / 1024));
        return text;
    }
    // Any state image other than the inbox's shows the To list.
    case FIELD_CORRESPONDENT:
        // Received mail shows who sent it; mail the user writes shows whom it goes to.
        return GetStateImage() != CMsgBoxBase::BOX_INBOX ? GetText(FIELD_TO)
                                                         : GetText(FIELD_SENDER);
    default:
        return CString();
    }
}

int CEmailMessage::GetAttachmentCount() const {
    return m_root.GetAttachmentCount();
}

ULONGLONG CEmailMessage::GetMailSize() const {
    // A message never stored (length 0) reports 0 whatever it holds. Otherwise the attachments'
    // estimated encoded size is added, because the record holds only their paths.
    const ULONGLONG stored = GetStoredLength();
    return stored > 0 ? stored + m_root.GetAttachmentsSentSize() : 0;
}

ULONGLONG CEmailMessage::GetStoredSize() {
    // Measures the message by serializing it into a memory file that grows in 16 KB steps; the
    // result is 0 when serializing fails.
    CMemFile memory(16 * 1024);
    return SaveToFile(&memory) ? memory.GetLength() : 0;
}

BOOL CEmailMessage::SaveToFile(CFile* pFile) {
    return SerializeWithFile(pFile, CArchive::store, [this](CArchive& ar) { Serialize(ar); });
}

BOOL CEmailMessage::LoadFromFile(CFile* pFile) {
    return SerializeWithFile(pFile, CArchive::load, [this](CArchive& ar) { Serialize(ar); });
}

// Setting the preamble as the root's text also sets text/plain and normalises the line breaks, so
// the type is then overwritten with multipart/mixed; the children are left untouched.
void CEmailMessage::MakeRootMultipart() {
    m_root.SetText(kPreamble);
    m_root.m_strContentType.Format("multipart/%s", "mixed");
}

void CEmailMessage::SetMime(BOOL bMime) {
    // Turns any non-zero value into TRUE, so the comparison with the stored flag is exact.
    bMime = bMime ? TRUE : FALSE;
    if (m_bMime == bMime)
        return;
    if (!bMime) {
        // The text comes back to the root, which is a plain text again: dropping the children
        // must not drop what the user wrote, nor send the preamble as the mail's text.
        const CString text = GetPlainText();
        m_bMime = FALSE;
        m_root.ClearChildren();
        m_root.SetText(text);
        return;
    }
    m_bMime = TRUE;
    m_root.ClearChildren();
    // MIME was off, so the root's text is the body. It is taken before MakeRootMultipart
    // overwrites it with the preamble, and it comes back as the text/plain child.
    const CString text = m_root.m_strText;
    MakeRootMultipart();
    if (!text.IsEmpty())
        SetText(text);
}

int CEmailMessage::AddRecipient(const CRegEmailAddress& address, int nKind) {
    CKovPtrArray<CRegEmailAddress>* list = GetRecipients(nKind);
    // The list gets a copy of its own of the address; an unknown kind gives -1.
    return list != nullptr ? list->Add(new CRegEmailAddress(address)) : -1;
}

int CEmailMessage::AddRecipients(LPCTSTR lpszText, int nKind) {
    CKovPtrArray<CRegEmailAddress>* list = GetRecipients(nKind);
    // Returns what AddList returns, or 0 for an unknown kind.
    return list != nullptr ? CRegEmailAddress::AddList(lpszText, *list) : 0;
}

void CEmailMessage::AddHeaderLine(LPCTSTR lpszLine) {
    // A null line is stored as an empty one. FormatHeaders sends these lines as given, after the
    // lines it generates.
    m_headerLines.Add(lpszLine != nullptr ? lpszLine : "");
}

// Without MIME the root itself is the text. With MIME the first text/plain child is rewritten.
// When there is no such child, the root is made multipart again and a new child with the root's
// charset is appended after the existing children.
void CEmailMessage::SetText(LPCTSTR lpszText) {
    if (!m_bMime) {
        m_root.SetText(lpszText);
        return;
    }
    const int index = m_root.FindChild("text/plain");
    if (index >= 0) {
        m_root.GetChild(index)->SetText(lpszText);
        return;
    }
    MakeRootMultipart();
    auto* part = new CEmailBodyPart;
    part->m_strCharset = m_root.m_strCharset;
    part->SetText(lpszText);
    m_root.AddChild(part);
}

void CEmailMessage::SetHtml(LPCTSTR lpszHtml, LPCTSTR lpszContentBase) {
    // A part beside the text needs a multipart body; a plain message would declare text/plain
    // over it, and switching MIME on later would drop the part again.
    SetMime(TRUE);
    // An existing text/html child is reused and keeps its charset, while a new one takes the
    // root's. SetText resets the type to text/plain, so text/html is set after it.
    const int index = m_root.FindChild("text/html");
    CEmailBodyPart* part = index >= 0 ? m_root.GetChild(index) : new CEmailBodyPart;
    if (index < 0)
        part->m_strCharset = m_root.m_strCharset;
    part->SetText(lpszHtml);
    part->m_strContentType = "text/html";
    part->m_strContentBase = lpszContentBase != nullptr ? lpszContentBase : "";
    if (index < 0)
        m_root.AddChild(part);
}

void CEmailMessage::AddAttachment(LPCTSTR lpszPath) {
    auto* part = new CEmailBodyPart;
    part->SetFile(lpszPath);
    // The part is built before SetMime, which clears the root's children when MIME was off; it is
    // appended afterwards, so the attachment survives.
    SetMime(TRUE);
    m_root.AddChild(part);
}

void CEmailMessage::AddAttachments(const CStringList& paths) {
    for (POSITION pos = paths.GetHeadPosition(); pos != nullptr;)
        AddAttachment(paths.GetNext(pos));
}

// With MIME, the text is the first text/plain child's, or empty when there is none; the HTML part
// is never returned.
CString CEmailMessage::GetPlainText() const {
    if (!m_bMime)
        return m_root.m_strText;
    const int index = m_root.FindChild("text/plain");
    return index >= 0 ? m_root.GetChild(index)->m_strText : CString();
}

// Checks, in order, the sender, every To, Cc and Bcc recipient, the reply address when one is
// given, and then the header values. Returns the first problem found as a Chinese text for the
// user, or an empty string when there is none.
CString CEmailMessage::GetSendProblem() const {
    if (!m_sender.IsSendable())
        return "发件人的邮件地址无效。";
    for (int kind : {KIND_TO, KIND_CC, KIND_BCC}) {
        const CKovPtrArray<CRegEmailAddress>& list = *GetRecipients(kind);
        for (int i = 0; i < list.GetCount(); ++i) {
            const CRegEmailAddress& recipient = *list.GetAt(i);
            if (IsMailboxAddress(recipient.m_strAddress))
                continue;
            // Named as the field shows it, so the user finds the piece that holds no address
            // (a name cut at a comma, text typed after an address without a separator, or an
            // address with Chinese in it); a long piece by its beginning.
            const CString piece = ShortenedPiece(recipient.Format(0, nullptr));
            const CString& address = recipient.m_strAddress;
            CString text;
            // A too-long address is reported first. A comma or semicolon in an address with no
            // blank or tab gets the second text, and anything else gets the general one.
            if (address.GetLength() > CRegEmailAddress::MAX_ADDRESS_LENGTH)
                text.Format("收件人“%s”的邮件地址太长：邮件地址最多 %d 个字符，邮件服务器不接受"
                            "更长的地址。",
                            piece.GetString(), int(CRegEmailAddress::MAX_ADDRESS_LENGTH));
            else if (address.FindOneOf(",;") >= 0 && address.FindOneOf(" \t") < 0)
                text.Format("收件人“%s”的邮件地址中有逗号或分号，邮件服务器不接受这样的地址。"
                            "几个收件人之间的逗号或分号应写在尖括号之外。",
                            piece.GetString());
            else
                text.Format(
                    "收件人“%s”中没有可用的邮件地址。每个收件人应写成 名字 <name@example.com> "
                    "或单独的地址，用逗号或分号隔开；名字中有逗号或分号时，请给名字加上双引号。",
                    piece.GetString());
            return text;
        }
    }
    // An empty reply address is allowed; only a reply address that is set must be sendable.
    if (!m_replyTo.m_strAddress.IsEmpty() && !m_replyTo.IsSendable())
        return "回复地址无效。";
    // The mailer name, every part's header values and each extra line are checked for CR, LF or
    // NUL, any of which could start a header line of its own.
    bool safe = IsSafeHeaderValue(m_strMailer) && m_root.HasSafeHeaderValues();
    for (int i = 0; safe && i < m_headerLines.GetSize(); ++i)
        safe = IsSafeHeaderValue(m_headerLines[i]);
    if (!safe)
        return "邮件头中含有换行符或空字符。";
    return CString();
}

// For example, 480 minutes gives "+0800", -330 gives "-0530" and 0 gives "+0000".
CString CEmailMessage::FormatZone(int nMinutesEastOfUtc) {
    const int minutes = std::abs(nMinutesEastOfUtc);
    CString zone;
    zone.Format("%c%.2d%.2d", nMinutesEastOfUtc < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return zone;
}

// Refuses a message that has a send problem before writing anything. The lines are gathered in
// order, with the extra header lines last, and then each one is folded and ended with CRLF.
BOOL CEmailMessage::FormatHeaders(CString& out, BOOL b8Bit) const {
    if (!GetSendProblem().IsEmpty())
        return FALSE;
    // The names of the Date header are English whatever the locale; nothing global is switched.
    const CTime now = CTime::GetCurrentTime();
    struct tm local = {};
    now.GetLocalTm(&local);
    const CString date =
        now.Format("%a, %d %b %Y %H:%M:%S ") + FormatZone(static_cast<int>(local.tm_gmtoff / 60));

    CStringArray lines;
    auto add = [&lines](const CString& line) { lines.Add(line); };
    add("From: " + m_sender.Format('B', nullptr));
    add("To: " + JoinFormatted(m_to));
    const CString cc = JoinFormatted(m_cc);
    if (!cc.IsEmpty())
        add("Cc: " + cc);
    // The first word fits the first line beside the name: a fold right after the name would
    // begin the subject with a blank.
    add("Subject: " + EncodeHeaderWords(StripControlChars(m_strSubject), 'Q', 78 - 9));
    add("X-Mailer: " + m_strMailer);
    if (m_bReadReceipt)
        add("Disposition-Notification-To: " + m_sender.Format('B', nullptr));
    CString line;
    // There are three cases. MIME with no children sends only the root's type. MIME with children
    // names the boundary. A plain message names the outgoing charset and, when the text needs one,
    // the transfer encoding that FormatBody will use.
    if (m_bMime && m_root.GetChildCount() == 0) {
        add("MIME-Version: 1.0");
        add("Content-Type: " + m_root.m_strContentType);
    } else if (m_bMime) {
        add("MIME-Version: 1.0");
        line.Format("Content-Type: %s; boundary=\"%s\"", m_root.m_strContentType.GetString(),
                    m_root.m_strBoundary.GetString());
        add(line);
    } else {
        const CString charset =
            CEmailBodyPart::GetOutgoingCharset(m_root.m_strText, m_root.m_strCharset);
        add("MIME-Version: 1.0");
        // The charset goes on a continuation line that is already folded with CRLF and a tab.
        line.Format("Content-Type: %s;\r\n\tcharset=%s", m_root.m_strContentType.GetString(),
                    charset.GetString());
        add(line);
        // The stored encoding is ignored (ENCODING_NONE), so only the bytes decide, just as in
        // FormatBody.
        const int encoding = CEmailBodyPart::GetOutgoingEncoding(
            MailBytes(m_root.m_strText, charset), CEmailBodyPart::ENCODING_NONE, b8Bit);
        if (encoding != CEmailBodyPart::ENCODING_NONE)
            add("Content-Transfer-Encoding: " + CEmailBodyPart::GetEncodingName(encoding));
    }
    if (!m_replyTo.m_strAddress.IsEmpty())
        add("Reply-To: " + m_replyTo.Format(1, nullptr));
    add("Date: " + date);
    // A Message-ID among the extra lines is kept; otherwise a new one is made from the sender's
    // domain.
    if (!HasHeaderLine(m_headerLines, "Message-ID:"))
        add("Message-ID: " + NewMessageId(m_sender.m_strAddress));
    if (m_nImportance >= 1 && m_nImportance <= 3) {
        // Importance 1, 2 and 3 becomes X-Priority 1, 3 and 5; any other value writes no priority.
        line.Format("X-Priority: %d", m_nImportance * 2 - 1);
        add(line);
    }
    for (int i = 0; i < m_headerLines.GetSize(); ++i)
        add(m_headerLines[i]);
    for (int i = 0; i < lines.GetSize(); ++i)
        out += FoldHeaderLine(lines[i]) + "\r\n";
    return TRUE;
}

BOOL CEmailMessage::FormatBody(CString& out, CString* pUnreadable, BOOL b8Bit) const {
    // A root with children, or with MIME on, is written as a part tree. Otherwise the root's text
    // is converted to its outgoing charset and sent either raw or as quoted-printable.
    if (m_root.GetChildCount() > 0 || m_bMime)
        return m_root.FormatPartBody(out, TRUE, pUnreadable, b8Bit);
    const CString charset =
        CEmailBodyPart::GetOutgoingCharset(m_root.m_strText, m_root.m_strCharset);
    const CString bytes = MailBytes(m_root.m_strText, charset);
    if (CEmailBodyPart::GetOutgoingEncoding(bytes, CEmailBodyPart::ENCODING_NONE, b8Bit) ==
        CEmailBodyPart::ENCODING_QP)
        EncodeQuotedPrintable(&bytes, &out, TRUE, 0);
    else
        out += bytes;
    return TRUE;
}

// Headers and body are built in a local string and appended to out only when both succeed, so a
// failure leaves out unchanged.
BOOL CEmailMessage::FormatMessage(CString& out, CString* pUnreadable, BOOL b8Bit) const {
    CString text;
    if (!FormatHeaders(text, b8Bit))
        return FALSE;
    text += "\r\n";
    if (!FormatBody(text, pUnreadable, b8Bit))
        return FALSE;
    out += text;
    return TRUE;
}

// When the box is an e-mail box with an account, the move goes through that account's MoveMessage,
// which refuses busy messages and refiles the mail. Any other box falls back to the base class's
// move.
BOOL CEmailMessage::MoveToBox(CMsgBoxBase* pDest) {
    auto* pBox = dynamic_cast<CEmailBox*>(pDest);
    if (pBox == nullptr || pBox->GetAccount() == nullptr)
        return CMessageBase::MoveToBox(pDest);
    return pBox->GetAccount()->MoveMessage(this, pBox);
}
