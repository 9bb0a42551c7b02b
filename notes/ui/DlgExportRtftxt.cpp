#include "notes/ui/DlgExportRtftxt.h"

#include "core/FileUtil.h"
#include "notes/FormatRules.h"
#include "platform/base/File.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/RichEditCtrl.h"

BEGIN_MESSAGE_MAP(CDlgExportRtftxt, CDialog)
ON_BN_CLICKED(CDlgExportRtftxt::IDC_BROWSE, &CDlgExportRtftxt::OnBrowse)
ON_BN_CLICKED(CDlgExportRtftxt::IDC_RTF, &CDlgExportRtftxt::OnFormatChosen)
ON_BN_CLICKED(CDlgExportRtftxt::IDC_TXT, &CDlgExportRtftxt::OnFormatChosen)
END_MESSAGE_MAP()

namespace {

// The choices stay for the program's run.
int s_nFormat[2] = {0, 0};
int s_nRange[2] = {1, 1};

// The extension of a format's files, with its dot.
const char* FormatExtension(int nFormat) {
    return nFormat == 0 ? ".rtf" : ".txt";
}

// The path with the format's extension when its name has none (a dot that begins the name, as a
// hidden file's, starts no extension; a name that ends in a dot takes the extension after it).
CString WithFormatExtension(const CString& path, int nFormat) {
    const int nameAt = FindLastPathSeparator(path) + 1;
    const int dot = path.ReverseFind('.');
    if (dot > nameAt && dot < path.GetLength() - 1)
        return path;
    return (dot > nameAt ? path.Left(dot) : path) + FormatExtension(nFormat);
}

} // namespace

CDlgExportRtftxt::CDlgExportRtftxt(CWnd* pParent, UINT nIDTemplate)
    : CDialog(nIDTemplate, pParent) {
    m_nFormat = s_nFormat[0];
    m_nRange = s_nRange[0];
}

CDlgImportRtftxt::CDlgImportRtftxt(CWnd* pParent) : CDlgExportRtftxt(pParent, IDD) {
    m_nFormat = s_nFormat[1];
    m_nRange = s_nRange[1];
}

int CDlgExportRtftxt::GetStreamFlags() const {
    return (m_nFormat == 0 ? SF_RTF : SF_TEXT) | (m_nRange == 0 ? SFF_SELECTION : 0);
}

CString CDlgExportRtftxt::FileFilter() const {
    CString filter;
    if (m_nFormat == 0)
        filter.Format("%s (*.%s)|*.%s|%s (*.*)|*.*||", "富文本文件", "rtf", "rtf", "所有文件");
    else
        filter.Format("%s (*.%s)|*.%s|%s (*.*)|*.*||", "文本文件", "txt", "txt", "所有文件");
    return filter;
}

CString CDlgExportRtftxt::FileTitleFrom(const CString& title, const CString& fallback) {
    CString name = RemoveInvalidFileNameChars(title);
    // Control characters (a tab, a line break pasted into a title) belong in no file name.
    CString plain;
    for (int i = 0; i < name.GetLength(); ++i)
        if ((unsigned char)name[i] >= 0x20 && name[i] != 0x7f)
            plain += name[i];
    // A name of dots alone is no file, and leading dots hide it. A long title is cut (at a whole
    // character) well below what a file name may hold.
    plain.Trim(" .");
    plain = CutFaceName(plain, 120);
    plain.TrimRight(" .");
    return plain.IsEmpty() ? fallback : plain;
}

void CDlgExportRtftxt::PresetFile(const CString& folder, const CString& title) {
    m_strFolder = folder;
    m_strPresetTitle = FileTitleFrom(title, "记事");
    m_strFileName = PresetPath(m_nFormat);
}

CString CDlgExportRtftxt::PresetPath(int nFormat) const {
    if (m_strPresetTitle.IsEmpty())
        return CString();
    CString folder = m_strFolder;
    if (!folder.IsEmpty() && folder.Right(1) != "/")
        folder += "/";
    return folder + m_strPresetTitle + FormatExtension(nFormat);
}

BOOL CDlgExportRtftxt::OnInitDialog() {
    return CDialog::OnInitDialog();
}

void CDlgExportRtftxt::OnFormatChosen() {
    // The name offered follows the format; a name the user typed stays as it is.
    const int nFormat = IsDlgButtonChecked(IDC_TXT) ? 1 : 0;
    CString shown;
    GetDlgItemText(IDC_FILE, shown);
    if (nFormat != m_nFormat && !m_strPresetTitle.IsEmpty() && shown == PresetPath(m_nFormat))
        SetDlgItemText(IDC_FILE, PresetPath(nFormat));
    m_nFormat = nFormat;
}

void CDlgExportRtftxt::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_FILE, m_strFileName);
    DDX_Radio(pDX, IDC_RTF, m_nFormat);
    DDX_Radio(pDX, IDC_SELECTION, m_nRange);
}

void CDlgExportRtftxt::OnBrowse() {
    UpdateData(TRUE);
    CFileDialog dlg(IsImport(), m_nFormat == 0 ? "rtf" : "txt", m_strFileName,
                    OFN_HIDEREADONLY | (IsImport() ? OFN_FILEMUSTEXIST : 0), FileFilter(), this);
    if (dlg.DoModal() != IDOK)
        return;
    m_strFileName = dlg.GetPathName();
    UpdateData(FALSE);
}

BOOL CDlgExportRtftxt::CheckFileName() {
    CFileStatus status;
    if (!CFile::GetStatus(m_strFileName, status))
        return TRUE;
    return AfxMessageBox("文件 " + DisplayPathFromProgramPath(m_strFileName) +
                             " 已经存在。要替换它吗？",
                         MB_YESNO | MB_ICONQUESTION) == IDYES;
}

BOOL CDlgImportRtftxt::CheckFileName() {
    return TRUE;
}

void CDlgExportRtftxt::OnOK() {
    if (!UpdateData(TRUE))
        return;
    m_strFileName.Trim();
    if (m_strFileName.IsEmpty()) {
        AfxMessageBox("您没有输入文件名！请重新输入。", MB_ICONEXCLAMATION);
        return;
    }
    // A bare name is a file in the dialog's folder, not in wherever the program was started.
    if (IsRelativePath(m_strFileName) && !m_strFolder.IsEmpty())
        m_strFileName = m_strFolder + "/" + m_strFileName;
    // An export named without an extension is a file of the format chosen.
    if (!IsImport())
        m_strFileName = WithFormatExtension(m_strFileName, m_nFormat);
    if (!CheckFileName())
        return;
    s_nFormat[IsImport() ? 1 : 0] = m_nFormat;
    s_nRange[IsImport() ? 1 : 0] = m_nRange;
    EndDialog(IDOK);
}
