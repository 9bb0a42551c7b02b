/*
 * Edits a contact's list of photo paths in a dialog that keeps two parallel views in step.
 * m_photos holds the paths as they will be stored, either absolute or relative to the book's
 * folder. m_list shows a thumbnail for each path, loaded from its absolute form. Each edit
 * (insert, modify, delete, move, convert) changes both at the same index, sets m_bChanged and then
 * calls Select, which reads the selection back through ShowSelection and re-enables the buttons in
 * UpdateControls. Free helpers convert paths between the two forms, recognize picture files by
 * suffix and run the picture file dialog.
 */
#include "contacts/ui/DlgEditPhotoes.h"

#include "core/FileUtil.h"
#include "core/ui/OpenFolder.h"
#include "platform/base/File.h"
#include "platform/base/Gbk.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Icon.h"
#include "platform/gui/MessageBox.h"
#include "ui/BkManager.h"

#include <vector>

namespace {
// The file dialog of the editor starts where the last one in the program ended.
int g_nEditorFilterIndex = -1;

// A path as the system writes it, as the recent files show theirs ("/" between the names). A
// relative path keeps its names as written: what it names depends on the book's folder, not on
// the program's.
CString ShownPath(const CString& path) {
    if (!IsRelativePath(path))
        return DisplayPathFromProgramPath(path);
    CString shown;
    const size_t n = (size_t)path.GetLength();
    for (size_t i = 0; i < n;) {
        // Stepping by whole characters means a backslash byte inside a double-byte character is
        // copied unchanged; only a one-byte backslash becomes "/". For example, "img\a.jpg" is
        // shown as "img/a.jpg".
        const int size = GbkCharSize(path.GetString() + i, n - i);
        if (size == 1 && path[(int)i] == '\\')
            shown += '/';
        else
            shown += CString(path.GetString() + i, size);
        i += (size_t)size;
    }
    return shown;
}

// Builds the lower-case suffixes of the picture filter's first entry. For example, the patterns
// "*.JPG;*.png;*" give ".jpg" and ".png"; a lone "*", or a pattern without a leading dot, is
// dropped.
std::vector<CString> PictureSuffixes() {
    // The all-pictures entry: "name|*.a;*.b;...|".
    const CString filter = GetPictureFilter();
    // With no '|' in the filter, start becomes 0 and the search for a second '|' gives -1. With
    // only one '|', end is also -1. Either way patterns stays empty and no suffix is found.
    const int start = filter.Find('|') + 1;
    const int end = filter.Find('|', start);
    std::vector<CString> out;
    CString patterns = end > start ? filter.Mid(start, end - start) : CString();
    // The loop ends after the last pattern, when no ';' follows and i is set to -1.
    for (int i = 0; i >= 0;) {
        const int next = patterns.Find(';', i);
        CString one = next < 0 ? patterns.Mid(i) : patterns.Mid(i, next - i);
        i = next < 0 ? -1 : next + 1;
        if (one.Left(1) == "*")
            one = one.Mid(1);
        one.MakeLower();
        if (one.GetLength() > 1 && one[0] == '.')
            out.push_back(one);
    }
    return out;
}
} // namespace

// Returns path in the requested form: relative to documentPath when bRelative is set, absolute
// otherwise. It comes back unchanged when there is no document path, when it already has that
// form, or when the conversion fails, so a failed conversion never loses the original path.
CString ConvertPhotoPath(const CString& path, const CString& documentPath, BOOL bRelative) {
    CString out = path;
    // Both sides are reduced to true or false before comparing, since a BOOL other than 1 may
    // still count as TRUE.
    if (documentPath.IsEmpty() || (IsRelativePath(path) != FALSE) == (bRelative != FALSE))
        return out;
    BOOL bDone = bRelative ? MakeRelativePath(out, documentPath, TRUE)
                           : ResolveRelativePath(out, documentPath, TRUE);
    return bDone ? out : path;
}

CString GetPictureFilter() {
    return CBkManager::ImageFileFilter();
}

// A path counts as a picture when its file name ends in one of the suffixes and has at least one
// character before it. "a.jpg" matches ".jpg", but a file named just ".jpg" does not, because the
// name's length must exceed the suffix's. Both sides are lower-case, so case does not matter.
BOOL IsPictureFile(LPCTSTR lpszPath) {
    // The suffix list is built on the first call and kept for the program's life. A null path is
    // treated as empty.
    static const std::vector<CString> suffixes = PictureSuffixes();
    CString path(lpszPath ? lpszPath : "");
    path.MakeLower();
    const int nameStart = FindLastPathSeparator(path) + 1;
    for (const CString& suffix : suffixes)
        if (path.GetLength() - nameStart > suffix.GetLength() &&
            path.Right(suffix.GetLength()) == suffix)
            return TRUE;
    return FALSE;
}

// nFilterIndex is both in and out. A positive value preselects that filter entry, and after OK it
// holds the entry the user used, so passing the same variable each time reopens on that filter. On
// cancel, neither nFilterIndex nor path changes.
BOOL ChoosePictureFile(CWnd* pParent, int& nFilterIndex, CString& path) {
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                    GetPictureFilter(), pParent);
    if (nFilterIndex > 0)
        dlg.m_ofn.nFilterIndex = (DWORD)nFilterIndex;
    if (dlg.DoModal() != IDOK)
        return FALSE;
    nFilterIndex = (int)dlg.m_ofn.nFilterIndex;
    path = dlg.GetPathName();
    return TRUE;
}

BEGIN_MESSAGE_MAP(CDlgEditPhotoes, CDialog)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CDlgEditPhotoes::CDlgEditPhotoes(const CStringList& photos, int nSelected, LPCTSTR lpszDocumentPath,
                                 CWnd* pParent)
    : CDialog(IDD, pParent), m_strDocumentPath(lpszDocumentPath ? lpszDocumentPath : "") {
    for (POSITION pos = photos.GetHeadPosition(); pos;)
        m_photos.AddTail(photos.GetNext(pos));
    // An out-of-range selection, including any index into an empty list, becomes -1, meaning
    // nothing is selected.
    m_nSelected = nSelected >= 0 && nSelected < (int)m_photos.GetCount() ? nSelected : -1;
}

CDlgEditPhotoes::~CDlgEditPhotoes() = default;

CString CDlgEditPhotoes::Absolute(const CString& path) const {
    return ConvertPhotoPath(path, m_strDocumentPath, FALSE);
}

// Blanks at either end are dropped, so a box of spaces reads as empty and the editing commands
// ignore it.
CString CDlgEditPhotoes::EnteredPath() const {
    CString text;
    GetDlgItemText(IDC_PATH, text);
    text.Trim();
    // Stored with the separators of every other stored path ("/" never is part of a GBK
    // character).
    text.Replace('/', '\\');
    return text;
}

// Thumbnails are added in list order from each path's absolute form, so list row i shows m_photos
// item i.
BOOL CDlgEditPhotoes::OnInitDialog() {
    CDialog::OnInitDialog();
    m_list.SubclassDlgItem(IDC_LIST, this);
    // The template made the list box before it was ours: its rows take the thumbnails' height.
    m_list.SetItemHeight(0, (UINT)m_list.m_itemHeight);
    {
        CWaitCursor wait;
        for (POSITION pos = m_photos.GetHeadPosition(); pos;)
            m_list.AddImage(Absolute(m_photos.GetNext(pos)));
    }
    // m_nPathForm is 1 for relative and 0 for absolute throughout the dialog.
    CheckRadioButton(IDC_ABSOLUTE, IDC_RELATIVE, m_nPathForm ? IDC_RELATIVE : IDC_ABSOLUTE);
    Select(m_nSelected);
    return TRUE;
}

void CDlgEditPhotoes::Select(int nIndex) {
    m_list.SetCurSel(nIndex);
    ShowSelection();
}

void CDlgEditPhotoes::ShowSelection() {
    // The list box's selection is read back as the source of truth. For a valid row, one box shows
    // the path as stored and the other shows it converted to the chosen form; with no row, both
    // are cleared. m_bStoredRelative drives the blue text in OnCtlColor, hence the Invalidate.
    m_nSelected = m_list.GetCurSel();
    if (m_nSelected < 0 || m_nSelected >= (int)m_photos.GetCount()) {
        m_nSelected = -1;
        m_bStoredRelative = FALSE;
        SetDlgItemText(IDC_STORED, "");
        SetDlgItemText(IDC_PATH, "");
    } else {
        const CString stored = m_photos.GetAt(m_photos.FindIndex(m_nSelected));
        m_bStoredRelative = IsRelativePath(stored);
        SetDlgItemText(IDC_STORED, ShownPath(stored));
        SetDlgItemText(IDC_PATH,
                       ShownPath(ConvertPhotoPath(stored, m_strDocumentPath, m_nPathForm == 1)));
    }
    if (CWnd* pStored = GetDlgItem(IDC_STORED))
        pStored->Invalidate();
    UpdateControls();
}

// Converts whatever is in the path box, even text not yet applied, so switching form keeps the
// user's typing. No stored path changes.
void CDlgEditPhotoes::SetPathForm(int nForm) {
    if (nForm == m_nPathForm)
        return;
    m_nPathForm = nForm;
    SetDlgItemText(IDC_PATH,
                   ShownPath(ConvertPhotoPath(EnteredPath(), m_strDocumentPath, nForm == 1)));
}

void CDlgEditPhotoes::Insert(BOOL bAfter) {
    const CString path = EnteredPath();
    if (path.IsEmpty())
        return;
    const int nCount = (int)m_photos.GetCount();
    // The new path goes before or after the selected row. With no selection it goes at the start
    // (before) or the end (after). For example, with 3 photos and row 2 selected, after gives 3,
    // which appends, and before gives 2.
    int nAt = m_nSelected < 0 ? (bAfter ? nCount : 0) : m_nSelected + (bAfter ? 1 : 0);
    // Appending is handled apart from inserting because no list position exists at index nCount to
    // insert before.
    if (nAt >= nCount) {
        m_photos.AddTail(path);
        m_list.AddImage(Absolute(path));
        nAt = nCount;
    } else {
        m_photos.InsertBefore(m_photos.FindIndex(nAt), path);
        m_list.InsertImage(nAt, Absolute(path));
    }
    m_bChanged = TRUE;
    Select(nAt);
}

void CDlgEditPhotoes::Modify() {
    const CString path = EnteredPath();
    // The text is stored as typed, after trimming and the separator change, whatever form the
    // radio buttons show.
    if (m_nSelected < 0 || path.IsEmpty())
        return;
    const int nAt = m_nSelected;
    m_photos.SetAt(m_photos.FindIndex(nAt), path);
    m_list.ReplaceImage(nAt, Absolute(path));
    m_bChanged = TRUE;
    Select(nAt);
}

void CDlgEditPhotoes::Delete() {
    if (m_nSelected < 0)
        return;
    const int nAt = m_nSelected;
    m_photos.RemoveAt(m_photos.FindIndex(nAt));
    m_list.DeleteImage(nAt);
    m_bChanged = TRUE;
    // Selection moves to the row that took the deleted one's place, or to the new last row; min
    // gives -1 once the list is empty. For example, deleting row 4 of 5 selects row 3.
    Select(std::min(nAt, (int)m_photos.GetCount() - 1));
}

void CDlgEditPhotoes::DeleteAll() {
    if (m_photos.IsEmpty())
        return;
    CString question;
    // Asks first; any answer but Yes leaves the list as it was.
    question.LoadString(910);
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_photos.RemoveAll();
    m_list.ResetContent();
    m_bChanged = TRUE;
    Select(-1);
}

// Moves the selected path one row by removing it and reinserting it in both lists. After the
// removal the list is one shorter. For example, with 3 photos, moving row 1 down gives nTo 2,
// which equals the new count, so the path is appended.
void CDlgEditPhotoes::Move(BOOL bDown) {
    const int nFrom = m_nSelected;
    const int nTo = nFrom + (bDown ? 1 : -1);
    if (nFrom < 0 || nTo < 0 || nTo >= (int)m_photos.GetCount())
        return;
    POSITION pos = m_photos.FindIndex(nFrom);
    const CString path = m_photos.GetAt(pos);
    m_photos.RemoveAt(pos);
    if (nTo >= (int)m_photos.GetCount())
        m_photos.AddTail(path);
    else
        m_photos.InsertBefore(m_photos.FindIndex(nTo), path);
    // The thumbnail is reloaded from the path rather than moved.
    m_list.DeleteImage(nFrom);
    if (nTo >= m_list.GetCount())
        m_list.AddImage(Absolute(path));
    else
        m_list.InsertImage(nTo, Absolute(path));
    m_bChanged = TRUE;
    Select(nTo);
}

void CDlgEditPhotoes::ConvertAll(BOOL bRelative) {
    for (POSITION pos = m_photos.GetHeadPosition(); pos;) {
        POSITION at = pos;
        // The saved position is needed for SetAt, because GetNext has already moved pos to the
        // next path.
        const CString path = m_photos.GetNext(pos);
        m_photos.SetAt(at, ConvertPhotoPath(path, m_strDocumentPath, bRelative));
    }
    m_bChanged = TRUE;
    // The path shown takes the form every stored path has now.
    m_nPathForm = bRelative ? 1 : 0;
    CheckRadioButton(IDC_ABSOLUTE, IDC_RELATIVE, bRelative ? IDC_RELATIVE : IDC_ABSOLUTE);
    // Reselecting the same row refreshes both path boxes from the converted paths.
    Select(m_nSelected);
}

void CDlgEditPhotoes::OpenFolder() {
    // The path box's text, made absolute, must exist according to CFile::GetStatus. Otherwise a
    // message is shown and nothing opens.
    const CString path = Absolute(EnteredPath());
    CFileStatus status;
    if (path.IsEmpty() || !CFile::GetStatus(path, status)) {
        CString text;
        text.LoadString(119);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The folder, never the file: a stored path may name a program.
    OpenFolderWithDesktop(GetParentDirectory(path));
}

// OK is enabled only after an edit. Up needs a row above the selection and Down a row below it;
// for example, with 3 photos Down is enabled for rows 0 and 1.
void CDlgEditPhotoes::UpdateControls() {
    const int nCount = (int)m_photos.GetCount();
    const struct {
        UINT id;
        BOOL enable;
    } states[] = {
        {IDOK, m_bChanged},
        {IDC_DELETE_ALL, nCount > 0},
        {IDC_ALL_ABSOLUTE, nCount > 0},
        {IDC_ALL_RELATIVE, nCount > 0},
        {IDC_MODIFY, m_nSelected >= 0},
        {IDC_DELETE, m_nSelected >= 0},
        {IDC_UP, m_nSelected > 0},
        {IDC_DOWN, m_nSelected >= 0 && m_nSelected < nCount - 1},
    };
    for (const auto& s : states)
        if (CWnd* pItem = GetDlgItem(s.id))
            pItem->EnableWindow(s.enable);
}

BOOL CDlgEditPhotoes::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    // The list box's notifications are all consumed here, but only a selection change acts.
    if (nID == IDC_LIST) {
        if (nCode == LBN_SELCHANGE)
            ShowSelection();
        return TRUE;
    }
    // Other controls act only on clicks. Anything unhandled, including OK and Cancel, goes to
    // CDialog.
    if (nCode != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    switch (nID) {
    case IDC_ABSOLUTE:
    case IDC_RELATIVE:
        SetPathForm(nID == IDC_RELATIVE ? 1 : 0);
        return TRUE;
    case IDC_CHOOSE: {
        CString path;
        // The chosen file is shown in the current form, but it is not stored until Insert or
        // Modify.
        if (ChoosePictureFile(this, g_nEditorFilterIndex, path))
            SetDlgItemText(IDC_PATH,
                           ShownPath(ConvertPhotoPath(path, m_strDocumentPath, m_nPathForm == 1)));
        return TRUE;
    }
    case IDC_OPEN_FOLDER:
        OpenFolder();
        return TRUE;
    case IDC_INSERT_BEFORE:
    case IDC_INSERT_AFTER:
        Insert(nID == IDC_INSERT_AFTER);
        return TRUE;
    case IDC_MODIFY:
        Modify();
        return TRUE;
    case IDC_DELETE:
        Delete();
        return TRUE;
    case IDC_DELETE_ALL:
        DeleteAll();
        return TRUE;
    case IDC_UP:
    case IDC_DOWN:
        Move(nID == IDC_DOWN);
        return TRUE;
    case IDC_ALL_ABSOLUTE:
    case IDC_ALL_RELATIVE:
        ConvertAll(nID == IDC_ALL_RELATIVE);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

HBRUSH CDlgEditPhotoes::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    // A relative stored path is drawn in blue on the button-face brush; every other control keeps
    // the default colours.
    if (pWnd && pWnd->GetDlgCtrlID() == IDC_STORED && m_bStoredRelative) {
        pDC->SetTextColor(RGB(0, 0, 255));
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    return CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}
