/*
 * Turns a message box into a text file of message cards, imports CSV rows as pending messages, and
 * shows a message's number dialog. WriteBoxCards streams each message's card through WriteTextFile
 * and maps its outcome to a card result. ExportBoxAsCards wraps that in the save dialog and the
 * result message boxes. ImportSmsFromCsvFile picks the target box with GetSmsImportTarget, skips
 * the CSV header record and appends one pending message per later record. ImportSmsFromCsv wraps
 * it in the open dialog and shows any error text.
 */
#include "sms/ui/SmsBoxFiles.h"

#include "contacts/CsvSource.h"
#include "core/TextFileWriter.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "sms/Sms.h"
#include "sms/SmsBox.h"
#include "sms/ui/DlgCodeInfo.h"

namespace {

// Returns the string resource of the id as a value, so it can be used inline as a Format argument.
CString LoadText(UINT nId) {
    CString text;
    text.LoadString(nId);
    return text;
}

// Builds a one-entry file dialog filter in the "name (pattern)|pattern||" form: for the name text
// Text and "*.txt" it gives "Text (*.txt)|*.txt||".
CString Filter(UINT nName, LPCTSTR lpszPattern) {
    CString filter;
    filter.Format("%s (%s)|%s||", LoadText(nName).GetString(), lpszPattern, lpszPattern);
    return filter;
}

} // namespace

// Fills the format of string resource 341 with four texts in this order: sender, recipients, time
// and content. The separators and line ends come from the format itself.
CString FormatSmsCard(const _CSms& sms) {
    CString card;
    card.Format(LoadText(341), sms.GetSenderText().GetString(),
                sms.GetRecipientsText().GetString(), sms.GetTimeText().GetString(),
                sms.m_strContent.GetString());
    return card;
}

// The writer visits messages in box order and skips null entries. A create failure is kept apart
// from every other failure so the caller can word them differently.
SmsCardExportResult WriteBoxCards(_CSmsBox& box, LPCTSTR lpszPath) {
    switch (WriteTextFile(lpszPath, [&](CStdioFile& file) {
        for (POSITION pos = box.GetFirstSmsPosition(); pos != nullptr;)
            if (_CSms* pSms = box.GetNextSms(pos))
                file.WriteString(FormatSmsCard(*pSms));
    })) {
    case TEXT_FILE_WRITTEN:
        return SMS_CARDS_WRITTEN;
    case TEXT_FILE_CANNOT_CREATE:
        return SMS_CARDS_CANNOT_CREATE;
    default:
        return SMS_CARDS_WRITE_FAILED;
    }
}

// Returns TRUE only when the file was written. A null box or a cancelled dialog returns FALSE with
// no message. The dialog proposes the box's name as the file name and asks before overwriting;
// each write failure shows one exclamation box naming the path in display form.
BOOL ExportBoxAsCards(_CSmsBox* pBox, CWnd* pParent) {
    if (pBox == nullptr)
        return FALSE;
    CFileDialog dialog(FALSE, "txt", pBox->GetName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       Filter(340, "*.txt"), pParent);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    const CString path = dialog.GetPathName();
    CString text;
    switch (WriteBoxCards(*pBox, path)) {
    case SMS_CARDS_WRITTEN:
        AfxMessageBox(LoadText(342), MB_OK | MB_ICONINFORMATION);
        return TRUE;
    case SMS_CARDS_CANNOT_CREATE:
        text.Format(LoadText(376), DisplayPathFromProgramPath(path).GetString());
        break;
    default:
        text.Format(LoadText(377), DisplayPathFromProgramPath(path).GetString());
        break;
    }
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// A box for which IsInBoxOfType reports the outbox or user type takes the import itself. Any other
// box climbs to its highest box parent and hands over that box's outbox sub-box, which is null
// when it has none.
CMsgBoxBase* GetSmsImportTarget(CMsgBoxBase* pBox) {
    if (pBox == nullptr)
        return nullptr;
    if (pBox->IsInBoxOfType(CMsgBoxBase::BOX_OUTBOX) || pBox->IsInBoxOfType(CMsgBoxBase::BOX_USER))
        return pBox;
    CMsgBoxBase* pRoot = pBox;
    while (auto* pParent = dynamic_cast<CMsgBoxBase*>(pRoot->GetParent()))
        pRoot = pParent;
    return pRoot->FindSubBoxByType(CMsgBoxBase::BOX_OUTBOX);
}

// Returns -1 with an error when there is no target or the file does not load. Returns 0 with text
// 378 when even the header record cannot be read. Otherwise returns the number of rows appended,
// with text 378 again when that number is 0. Messages already in the target stay.
int ImportSmsFromCsvFile(CMsgBoxBase* pBox, LPCTSTR lpszSenderName, LPCTSTR lpszPath,
                         CString& strError) {
    strError.Empty();
    auto* pTarget = dynamic_cast<_CSmsBox*>(GetSmsImportTarget(pBox));
    if (pTarget == nullptr) {
        strError = LoadText(212);
        return -1;
    }
    CCsvSource csv;
    const CCsvSource::Status status = csv.Load(lpszPath);
    if (status != CCsvSource::CSV_OK) {
        strError = CCsvSource::GetStatusMessage(status);
        return -1;
    }
    CStringList fields;
    // The first record names the columns.
    if (csv.ReadRecord(fields) < 0) {
        strError = LoadText(378);
        // A file without a header counts as an empty import (0), not as a failure (-1).
        return 0;
    }
    int nAdded = 0;
    for (;;) {
        fields.RemoveAll();
        // Any result of 0 or less ends the loop, whereas the header check above treats only a
        // negative result as missing.
        if (csv.ReadRecord(fields) <= 0)
            break;
        // Absent fields are empty: a row may hold only a name, or a name and a number.
        CString values[3];
        int i = 0;
        // Only the first three fields are kept, as name, number and content; further fields are
        // ignored.
        for (POSITION pos = fields.GetHeadPosition(); pos != nullptr && i < 3; ++i)
            values[i] = fields.GetNext(pos);
        auto* pSms = new _CSms;
        // A name without a number stays a name without one, as the compose form keeps it: the
        // sender then leaves the message unsent instead of handing the name over as the number.
        pSms->m_recipient = _CSms::MakeRecipient(values[0], values[1]);
        pSms->m_strContent = values[2];
        // The sender carries only the given name, with an empty second part; a null name becomes
        // an empty one.
        pSms->m_sender.Set(lpszSenderName != nullptr ? lpszSenderName : "", "");
        pSms->SetTime(CTime::GetCurrentTime());
        // The size is the content's length as CString counts it, which the tests compare against
        // m_strContent.GetLength().
        pSms->m_nSize = values[2].GetLength();
        pSms->SetState(_CSms::STATE_PENDING);
        pTarget->AddSms(pSms);
        ++nAdded;
    }
    if (nAdded == 0)
        strError = LoadText(378);
    return nAdded;
}

// Returns -1 when the dialog is cancelled, otherwise the count from ImportSmsFromCsvFile. Any
// error text is shown once, so a 0 result still tells the user why.
int ImportSmsFromCsv(CMsgBoxBase* pBox, LPCTSTR lpszSenderName, CWnd* pParent) {
    CFileDialog dialog(TRUE, "csv", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                       Filter(291, "*.csv"), pParent);
    if (dialog.DoModal() != IDOK)
        return -1;
    CString strError;
    const int nAdded = ImportSmsFromCsvFile(pBox, lpszSenderName, dialog.GetPathName(), strError);
    if (!strError.IsEmpty())
        AfxMessageBox(strError, MB_OK | MB_ICONEXCLAMATION);
    return nAdded;
}

// A null message shows nothing; otherwise the dialog runs modally and its result is dropped.
void ShowNumberInformation(_CSms* pSms, CWnd* pParent) {
    if (pSms == nullptr)
        return;
    CDlgCodeInfo dialog(pSms, pParent);
    dialog.DoModal();
}
