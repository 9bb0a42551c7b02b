/*
 * Runs the export sheet for one group. The first page takes the target path, the set of fields and
 * the export flags, and the second page takes the chosen field list. ExportGroup shows the sheet
 * in a loop until the export succeeds or the user gives up. Browse remembers the path that the
 * save dialog confirmed, so the loop asks again about an existing file only for a path typed by
 * hand. The result of ExportGroupToPath decides what happens next: the sheet comes back, an error
 * is shown, or success is reported.
 */
#include "contacts/ui/SheetExportGroup.h"

#include "contacts/GroupExport.h"
#include "core/FileUtil.h"
#include "platform/base/File.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"

BEGIN_MESSAGE_MAP(CPageExportGroup, CKovPropertyPage)
ON_BN_CLICKED(CPageExportGroup::IDC_BROWSE, &CPageExportGroup::Browse)
END_MESSAGE_MAP()

CPageExportGroup::CPageExportGroup() : CKovPropertyPage(IDD) {}

// m_nFieldSet is the zero-based index of the radio button chosen in the group that starts at
// IDC_FIELDS_ALL.
void CPageExportGroup::DoDataExchange(CDataExchange* pDX) {
    CKovPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PATH, m_strPath);
    DDX_Radio(pDX, IDC_FIELDS_ALL, m_nFieldSet);
    DDX_Check(pDX, IDC_SUBGROUPS, m_bSubgroups);
    DDX_Check(pDX, IDC_LINKS, m_bLinks);
    DDX_Check(pDX, IDC_CURRENT_ONLY, m_bCurrentOnly);
}

// Turns the three checkboxes into a mask of _CGroup export bits. For example, subgroups and links
// checked with current-only unchecked gives EXPORT_SUBGROUPS | EXPORT_LINKS.
DWORD CPageExportGroup::GetExportFlags() const {
    return (m_bSubgroups ? _CGroup::EXPORT_SUBGROUPS : 0) | (m_bLinks ? _CGroup::EXPORT_LINKS : 0) |
           (m_bCurrentOnly ? _CGroup::EXPORT_CURRENT_ONLY : 0);
}

void CPageExportGroup::Browse() {
    // The card format is saved as .txt and any other format as .csv. The filter takes the form
    // "description (*.ext)|*.ext||".
    const BOOL bCard = m_nFormat == _CGroup::EXPORT_CARD_TEXT;
    const char* ext = bCard ? "txt" : "csv";
    CString filter;
    filter.Format("%s (*.%s)|*.%s||", bCard ? "卡片式文本文件" : "CSV文件", ext, ext);
    // The group's name is offered as the file name, with any characters not allowed in a file name
    // taken out.
    CString name = m_strGroupName;
    if (!IsValidFileName(name))
        name = RemoveInvalidFileNameChars(name);
    // The save dialog itself asks before an existing file is replaced.
    CFileDialog dlg(FALSE, ext, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    // A cancel leaves both the path and the confirmed path as they were.
    if (dlg.DoModal() != IDOK)
        return;
    SetDlgItemText(IDC_PATH, dlg.GetPathName());
    // The exact path is kept so that ExportGroup skips its own overwrite question while the edit
    // still holds this path.
    m_bPathConfirmed = TRUE;
    m_strConfirmedPath = dlg.GetPathName();
}

void CPageExportGroup::OnOK() {
    CKovPropertyPage::OnOK();
    SetModified(TRUE);
}

CPSheetExportGroup::CPSheetExportGroup(CWnd* pParent) : CPropertySheet("导出文件", pParent) {
    // The sheet has no Apply button and no Help button. The export page comes first and the field
    // page second.
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    m_psh.dwFlags &= ~PSH_HASHELP;
    AddPage(&m_pageExport);
    AddPage(&m_pageFields);
}

// Returns TRUE only after a successful export. It returns FALSE for a null group, a cancelled
// sheet, a refused retry or a failed write.
BOOL ExportGroup(_CGroup* pGroup, int nFormat, const CArray<int, int>& currentColumns,
                 CIFieldSource* pFieldSource, int nPositions, CWnd* pParent) {
    if (pGroup == nullptr)
        return FALSE;
    CPSheetExportGroup sheet(pParent);
    sheet.m_pageExport.m_strGroupName = pGroup->GetName();
    sheet.m_pageExport.m_nFormat = nFormat;
    sheet.m_pageFields.SetFieldSource(pFieldSource, nPositions);
    // The field page starts with the list's current columns already chosen.
    sheet.m_pageFields.GetChosenList().Copy(currentColumns);
    // Each pass shows the same sheet object again, so the pages keep the members the user left. A
    // continue goes back to the sheet.
    for (;;) {
        if (sheet.DoModal() != IDOK)
            return FALSE;
        CPageExportGroup& page = sheet.m_pageExport;
        const CString path = page.m_strPath;
        // A path typed into the edit was never seen by the save dialog's own question.
        CFileStatus status;
        // The question is asked only for a non-empty path that already exists and is not the one
        // Browse confirmed. Answering No goes back to the sheet.
        if (!path.IsEmpty() && !(page.m_bPathConfirmed && page.m_strConfirmedPath == path) &&
            CFile::GetStatus(path, status)) {
            CString question;
            question.Format("文件“%s”已经存在。\n要替换它吗？",
                            (LPCTSTR)DisplayPathFromProgramPath(path));
            if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
                continue;
        }
        CArray<int, int> fields;
        // FIELDS_ALL takes every person field, FIELDS_CURRENT takes the list's columns, and any
        // other choice takes the field page's list.
        if (page.m_nFieldSet == CPageExportGroup::FIELDS_ALL)
            GetAllPersonFields(fields);
        else if (page.m_nFieldSet == CPageExportGroup::FIELDS_CURRENT)
            fields.Copy(currentColumns);
        else
            fields.Copy(sheet.m_pageFields.GetChosenList());
        // An empty path is treated as a file that could not be created, so it leads to the retry
        // question below.
        const GroupExportResult result =
            path.IsEmpty() ? GROUP_EXPORT_CANNOT_CREATE
                           : ExportGroupToPath(*pGroup, path, fields, nFormat,
                                               page.GetExportFlags());
        if (result == GROUP_EXPORT_CANNOT_CREATE) {
            if (AfxMessageBox("对不起，建立文件失败！\n可能是由于输入了无效的文件名。\n需要重试吗？",
                              MB_YESNO | MB_ICONSTOP) == IDYES)
                continue;
            return FALSE;
        }
        if (result == GROUP_EXPORT_WRITE_FAILED) {
            AfxMessageBox(kExportWriteFailedMessage, MB_OK | MB_ICONSTOP);
            return FALSE;
        }
        AfxMessageBox("恭喜，文件已成功导出并保存！", MB_OK | MB_ICONINFORMATION);
        return TRUE;
    }
}
