/*
 * Lists open files as branches, under an optional top item, with each branch item bound to its
 * document's root group. One CFileInfo per file ties together the item, path, document and a
 * reusable file id that keys the right pane's views. m_groupHelper builds and edits the items
 * below each root. A selection passes OnSelChanging (the password check) and OnSelChanged;
 * OnCurrentItemChanged then shows the file's view and retitles the frame. Every move or copy of
 * records goes through DoDrop, reached from this tree's drag helper, from the list's
 * WM_GROUPVIEW_DROPQUERY and from DropOnListView. Cut records wait in the group m_clipboard until
 * pasted.
 */
#include "ui/GroupTreeView.h"
#include "ui/GroupListView.h"

#include "ui/RightPaneView.h"

#include "core/ui/OpenFolder.h"
#include "platform/base/File.h"
#include "platform/base/OsPath.h"
#include "platform/gui/CommCtrl.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Icon.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WinApp.h"
#include "ui/DlgInputPassword.h"
#include "ui/DlgModifyPassword.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

IMPLEMENT_DYNAMIC(CGroupTreeView, CTreeView)

BEGIN_MESSAGE_MAP(CGroupTreeView, CTreeView)
ON_COMMAND(ID_FILE_NEW, &CGroupTreeView::OnFileNew)
ON_COMMAND(ID_FILE_OPEN, &CGroupTreeView::OnFileOpen)
ON_COMMAND(ID_FILE_CLOSE, &CGroupTreeView::OnFileClose)
ON_COMMAND(ID_FILE_SAVE, &CGroupTreeView::OnFileSave)
ON_COMMAND(ID_FILE_SAVE_AS, &CGroupTreeView::OnFileSaveAs)
ON_COMMAND(ID_FILE_SAVE_ALL, &CGroupTreeView::OnFileSaveAll)
ON_COMMAND(ID_FILE_CLOSE_ALL, &CGroupTreeView::OnFileCloseAll)
ON_COMMAND(ID_OPEN_FOLDER, &CGroupTreeView::OnOpenFolder)
ON_COMMAND(ID_DELETE, &CGroupTreeView::OnDelete)
ON_COMMAND(ID_DELETE2, &CGroupTreeView::OnDelete)
ON_COMMAND(ID_RENAME, &CGroupTreeView::OnRename)
ON_COMMAND(ID_COPY, &CGroupTreeView::OnCopy)
ON_COMMAND(ID_CUT, &CGroupTreeView::OnCut)
ON_COMMAND(ID_PASTE, &CGroupTreeView::OnPaste)
ON_COMMAND(ID_NEW_GROUP, &CGroupTreeView::OnNewGroup)
ON_COMMAND(ID_NEW_CONTENT, &CGroupTreeView::OnNewContent)
ON_COMMAND(ID_NEW_CONTENT_BEFORE, &CGroupTreeView::OnNewContentBefore)
ON_COMMAND(ID_NEW_CONTENT_AFTER, &CGroupTreeView::OnNewContentAfter)
ON_COMMAND(ID_NEW_GROUP_BEFORE, &CGroupTreeView::OnNewGroupBefore)
ON_COMMAND(ID_NEW_GROUP_AFTER, &CGroupTreeView::OnNewGroupAfter)
ON_COMMAND(ID_RESORT_GROUPS, &CGroupTreeView::OnResortGroups)
ON_COMMAND(ID_RESORT_CONTENTS, &CGroupTreeView::OnResortContents)
ON_COMMAND(ID_COLLAPSE_ALL, &CGroupTreeView::OnCollapseAll)
ON_COMMAND(ID_SHOW_COUNTS, &CGroupTreeView::OnShowCounts)
ON_COMMAND(ID_MOVE_UP, &CGroupTreeView::OnMoveUp)
ON_COMMAND(ID_PASSWORD, &CGroupTreeView::OnPassword)
ON_COMMAND(ID_LOCK, &CGroupTreeView::OnLock)
ON_UPDATE_COMMAND_UI(ID_FILE_NEW, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_FILE_CLOSE, ID_FILE_SAVE_AS, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_SAVE_ALL, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_FILE_CLOSE_ALL, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_OPEN_FOLDER, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_DELETE2, ID_DELETE, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_RENAME, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_COPY, ID_CUT, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_PASTE, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_NEW_GROUP, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_NEW_CONTENT, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_NEW_CONTENT_BEFORE, ID_NEW_GROUP_AFTER,
                           &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_RESORT_GROUPS, ID_RESORT_CONTENTS, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_COLLAPSE_ALL, ID_SHOW_COUNTS, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_MOVE_UP, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_PASSWORD, &CGroupTreeView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI(ID_LOCK, &CGroupTreeView::OnUpdateCommand)
ON_MESSAGE(WM_VIEW_BUSY, &CGroupTreeView::OnBusy)
ON_MESSAGE(WM_GROUPVIEW_SETTEXT, &CGroupTreeView::OnSetCurrentText)
ON_MESSAGE(WM_GROUPVIEW_MODIFIED, &CGroupTreeView::OnMarkModified)
ON_MESSAGE(WM_DRAG_HIGHLIGHT, &CGroupTreeView::OnDragHighlight)
ON_MESSAGE(WM_GROUPVIEW_SELECTITEM, &CGroupTreeView::OnSelectItemMessage)
ON_MESSAGE(WM_GROUPVIEW_DROPQUERY, &CGroupTreeView::OnDropQuery)
ON_MESSAGE(WM_GROUPVIEW_KEYSTOPANE, &CGroupTreeView::OnKeysToPane)
ON_NOTIFY_REFLECT(TVN_SELCHANGING, &CGroupTreeView::OnSelChanging)
ON_NOTIFY_REFLECT(TVN_SELCHANGED, &CGroupTreeView::OnSelChanged)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDING, &CGroupTreeView::OnItemExpanding)
ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, &CGroupTreeView::OnItemExpanded)
ON_NOTIFY_REFLECT(TVN_DELETEITEM, &CGroupTreeView::OnDeleteItem)
ON_NOTIFY_REFLECT(TVN_BEGINLABELEDIT, &CGroupTreeView::OnBeginLabelEdit)
ON_NOTIFY_REFLECT(TVN_ENDLABELEDIT, &CGroupTreeView::OnEndLabelEdit)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, &CGroupTreeView::OnCustomDraw)
ON_WM_RBUTTONDOWN()
ON_WM_CONTEXTMENU()
ON_WM_CAPTURECHANGED()
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

constexpr COLORREF kFileCountColour = 0xFF0000; // blue
constexpr COLORREF kItemCountColour = 0x2D40D4;
// NewFileBegin tries the plain name and then this many numbered ones. If all are open, it keeps
// the last one tried: with base File, the label is File100.
constexpr int kNewFileNameTries = 100;

// Characters a file name may not hold.
CString ValidFileName(const CString& text) {
    // Copies the text byte by byte, turning path separators, the colon, asterisk, question mark,
    // double quote, angle brackets, bar and every byte below 0x20 into '_'. A byte at or above
    // 0x80 that has another byte after it is copied together with that byte as one two-byte
    // character, so the second byte is never replaced. Example: a/b:c becomes a_b_c.
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        unsigned char ch = (unsigned char)text[i];
        if (ch >= 0x80 && i + 1 < text.GetLength()) {
            out += text.Mid(i, 2);
            ++i;
            continue;
        }
        out += strchr("\\/:*?\"<>|", ch) != nullptr || ch < 0x20 ? '_' : (char)ch;
    }
    return out;
}

} // namespace

CGroupTreeView::CGroupTreeView() : m_clipboard("") {
    m_dragHelper.SetContinueOnFailure(TRUE);
}

CGroupTreeView::~CGroupTreeView() {
    // Frees whatever m_files still holds, each document together with its info. Files closed
    // through CloseFile have already left the list.
    while (!m_files.IsEmpty()) {
        CFileInfo* pInfo = m_files.RemoveHead();
        delete pInfo->pDoc;
        delete pInfo;
    }
}

// ---- Small helpers --------------------------------------------------------------------------

BOOL CGroupTreeView::TreeHasFocus() const {
    // Compared with the tree control itself, so focus in a label's edit box counts as outside the
    // tree.
    return m_hWnd != nullptr && CWnd::GetFocus() == &Tree();
}

CEdit* CGroupTreeView::LabelEdit() const {
    // Null before the window exists and whenever no label is being edited. OnCmdMsg and
    // PreTranslateMessage use it to tell whether keys belong to an edit box.
    return m_hWnd != nullptr ? Tree().GetEditControl() : nullptr;
}

CString CGroupTreeView::LoadText(UINT nId) const {
    // Id 0 gives an empty string without a resource lookup. A missing resource also gives an empty
    // string, which FileCountText treats as a request for its built-in text.
    CString s;
    if (nId != 0)
        s.LoadString(nId);
    return s;
}

CString CGroupTreeView::AppTitle() const {
    // Falls back to the application's name when the title resource is empty.
    CString s = LoadText(AFX_IDS_APP_TITLE);
    if (s.IsEmpty() && AfxGetApp() != nullptr && AfxGetApp()->m_pszAppName != nullptr)
        s = AfxGetApp()->m_pszAppName;
    return s;
}

CString CGroupTreeView::FileFilter() const {
    // With type text Notes and extension abc, this gives "Notes (*.abc)|*.abc||", a one-entry
    // filter in CFileDialog's form.
    CString filter;
    filter.Format("%s (*.%s)|*.%s||", LoadText(m_nFileTypeId).GetString(),
                  m_strExtension.GetString(), m_strExtension.GetString());
    return filter;
}

CGroupTreeView::CFileInfo* CGroupTreeView::GetFileAt(int n) {
    // Zero-based; an index past the end gives null.
    POSITION pos = m_files.FindIndex(n);
    return pos != nullptr ? m_files.GetAt(pos) : nullptr;
}

void CGroupTreeView::SelectItemIfNot(HTREEITEM hItem) {
    if (Tree().GetSelectedItem() != hItem)
        Tree().SelectItem(hItem);
}

BOOL CGroupTreeView::IsBelow(HTREEITEM hItem, HTREEITEM hAncestor) {
    // Inclusive: an item counts as below itself. A content under group G under file root F is
    // below G and below F. A null item is below nothing.
    for (HTREEITEM h = hItem; h != nullptr; h = Tree().GetParentItem(h)) {
        if (h == hAncestor)
            return TRUE;
    }
    return FALSE;
}

HTREEITEM CGroupTreeView::FileRootOf(HTREEITEM hItem) {
    // Null for the top item and for items that belong to no file.
    CFileInfo* pInfo = GetFileInfo(hItem);
    return pInfo != nullptr ? pInfo->hItem : nullptr;
}

// ---- Item kinds and files -------------------------------------------------------------------

int CGroupTreeView::GetItemType(HTREEITEM hItem) {
    // Null, TVI_ROOT and any call before the window exists give KindNone.
    if (hItem == nullptr || hItem == TVI_ROOT || m_hWnd == nullptr)
        return KindNone;
    if (m_hTopItem != nullptr && hItem == m_hTopItem)
        return KindTop;
    HTREEITEM hParent = Tree().GetParentItem(hItem);
    // Position alone marks a file root: with a top item, its direct children; without one, the
    // tree's root items. This holds even before the item carries a record, as with the item
    // NewFileBegin inserts.
    if (m_hTopItem != nullptr ? hParent == m_hTopItem : hParent == nullptr)
        return KindFileRoot;
    CObject* pRecord = m_groupHelper.GetItemObject(hItem);
    if (pRecord == nullptr)
        return KindNone;
    // Below a file root the record's class decides. m_pGroupClass or a class derived from it makes
    // a group, any other record a content; with m_pGroupClass unset, every record counts as
    // content.
    if (m_pGroupClass != nullptr && pRecord->IsKindOf(m_pGroupClass))
        return KindGroup;
    return KindContent;
}

CGroupTreeView::CFileInfo* CGroupTreeView::GetFileInfo(HTREEITEM hItem) {
    // A null item means the current one.
    if (hItem == nullptr)
        hItem = m_hCurrent;
    // Climbs from the item to the first file root and matches that against m_files. For example, a
    // content three levels down climbs three parents. Reaching the top item first means the item
    // is in no file.
    for (HTREEITEM h = hItem; h != nullptr; h = Tree().GetParentItem(h)) {
        if (h == m_hTopItem)
            return nullptr;
        if (GetItemType(h) == KindFileRoot) {
            for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;) {
                CFileInfo* pInfo = m_files.GetNext(pos);
                if (pInfo->hItem == h)
                    return pInfo;
            }
            return nullptr;
        }
    }
    return nullptr;
}

CQuillmarBaseDoc* CGroupTreeView::GetItemDocument(HTREEITEM hItem) {
    CFileInfo* pInfo = GetFileInfo(hItem);
    return pInfo != nullptr ? pInfo->pDoc : nullptr;
}

CGroup* CGroupTreeView::GetGroupOfItem(HTREEITEM hItem) {
    int kind = GetItemType(hItem);
    if (kind != KindGroup && kind != KindFileRoot)
        return nullptr;
    return m_groupHelper.GetGroup(hItem);
}

int CGroupTreeView::NextFileId() {
    // Freed ids are reused before new ones: the oldest freed if m_bReuseOldestFreedId is set, else
    // the newest.
    if (!m_releasedIds.IsEmpty())
        return (int)(m_bReuseOldestFreedId ? m_releasedIds.RemoveHead()
                                           : m_releasedIds.RemoveTail());
    // Otherwise one past the largest id in use. With m_nFirstFileId 1 and files 1, 2 and 3 open
    // this gives 4; with none open it gives 1.
    int largest = m_nFirstFileId - 1;
    for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;)
        largest = std::max(largest, m_files.GetNext(pos)->nFileId);
    return largest + 1;
}

int CGroupTreeView::GetOpenFiles(CStringList& list, BOOL bPathsOnly) {
    // Appends to the caller's list, in open order. The return value counts open files, not the
    // entries in the list.
    for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;) {
        CFileInfo* pInfo = m_files.GetNext(pos);
        if (bPathsOnly) {
            list.AddTail(pInfo->strPath);
        } else {
            CString name;
            GetDocumentName(name, pInfo->pDoc);
            list.AddTail(name);
        }
    }
    return (int)m_files.GetCount();
}

BOOL CGroupTreeView::FindFileByPath(LPCTSTR lpszPath, CFileInfo*& pInfo) {
    // The same file named with other letter cases or separators is the same file: opening it
    // twice would let one save overwrite the other's edits.
    for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;) {
        CFileInfo* p = m_files.GetNext(pos);
        // A file whose path is empty never matches.
        if (!p->strPath.IsEmpty() && IsSameProgramPath(p->strPath, lpszPath)) {
            pInfo = p;
            return TRUE;
        }
    }
    pInfo = nullptr;
    return FALSE;
}

CQuillmarBaseDoc* CGroupTreeView::FindDocumentOfGroup(CGroup* pRoot) {
    // Compares root groups by pointer, so only the document that owns that very group is found.
    for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;) {
        CFileInfo* p = m_files.GetNext(pos);
        if (GetRootGroup(p->pDoc) == pRoot)
            return p->pDoc;
    }
    return nullptr;
}

BOOL CGroupTreeView::IsOpenFileName(LPCTSTR lpszName) {
    // Compares root group names exactly; NewFileBegin uses this to pick a label no open file has.
    for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;) {
        CGroup* pRoot = GetRootGroup(m_files.GetNext(pos)->pDoc);
        if (pRoot != nullptr && pRoot->GetName() == lpszName)
            return TRUE;
    }
    return FALSE;
}

BOOL CGroupTreeView::SelectFileByIndex(int n) {
    // A negative or out-of-range index selects nothing and returns FALSE.
    CFileInfo* pInfo = n >= 0 ? GetFileAt(n) : nullptr;
    if (pInfo == nullptr)
        return FALSE;
    Tree().SelectItem(pInfo->hItem);
    return TRUE;
}

CGroupTreeView::CFileInfo* CGroupTreeView::FindNextUnlockedFile(CFileInfo* pInfo) {
    // Walks the list in a circle from the file after pInfo. With files A (locked), B and C,
    // starting at C wraps to A, skips it and returns B. The result is null when pInfo is not
    // listed, when it is the only file, or when every other file is locked.
    POSITION start = pInfo != nullptr ? m_files.Find(pInfo) : nullptr;
    if (start == nullptr || m_files.GetCount() < 2)
        return nullptr;
    POSITION pos = start;
    for (;;) {
        m_files.GetNext(pos);
        if (pos == nullptr)
            pos = m_files.GetHeadPosition();
        if (pos == start)
            return nullptr;
        CFileInfo* p = m_files.GetAt(pos);
        if (!IsFileLocked(p->pDoc))
            return p;
    }
}

void CGroupTreeView::GetDocumentName(CString& strName, CQuillmarBaseDoc* pDoc) {
    CGroup* pRoot = GetRootGroup(pDoc);
    // A document without a root group gives an empty name.
    strName = pRoot != nullptr ? pRoot->GetName() : CString();
}

BOOL CGroupTreeView::IsFileLocked(CQuillmarBaseDoc* pDoc) {
    CGroup* pRoot = GetRootGroup(pDoc);
    return pRoot != nullptr && pRoot->IsLocked();
}

void CGroupTreeView::SetDocumentCurrentRecord(CQuillmarBaseDoc* pDoc, HTREEITEM hItem) {
    // A null document is ignored; an item with no record sets a null current record.
    if (pDoc != nullptr)
        pDoc->SetCurrentObject(m_groupHelper.GetItemObject(hItem));
}

void CGroupTreeView::RegisterFileView(int nFileId, CQuillmarBaseDoc* pDoc) {
    // Nothing is created while the module kind is negative or no right pane is set. The file id
    // becomes the key under which the pane keeps this file's views.
    if (m_nModuleKind >= 0 && m_pRightPane != nullptr)
        m_pRightPane->CreateViews((DWORD_PTR)nFileId, pDoc, m_nModuleKind, this);
}

void CGroupTreeView::UnregisterFileView(int nFileId, BOOL bNotify) {
    if (m_nModuleKind >= 0 && m_pRightPane != nullptr)
        m_pRightPane->DestroyViews((DWORD_PTR)nFileId, m_nModuleKind, bNotify);
}

void CGroupTreeView::NotifyParentFrame() {
    // Only a parent that is a navigation bar host re-lays out its folder windows.
    if (auto* pBar = dynamic_cast<CINavigationBarHost*>(GetParent()))
        pBar->LayoutFolderWnds();
}

// ---- First update ---------------------------------------------------------------------------

void CGroupTreeView::OnInitialUpdate() {
    // A second call returns at once, so the helper, top item and drag callbacks are set up only
    // once.
    if (m_bInitialized)
        return;
    m_bInitialized = TRUE;
    CTreeView::OnInitialUpdate();
    CTreeCtrl& tree = Tree();
    m_groupHelper.Attach(&tree);
    m_groupHelper.m_pListener = this;
    // These overlay indexes are the ones SetLockOverlay and the list's rows use.
    m_groupHelper.m_nLockedOverlay = 1;
    m_groupHelper.m_nPasswordOverlay = 2;
    // The record classes must be set before the first update, since GetItemType relies on
    // m_pGroupClass.
    m_groupHelper.SetRuntimeClasses(m_pGroupClass, m_pContentClass);
    m_groupHelper.m_strDefaultGroupName = LoadText(m_nNewGroupNameId);
    m_groupHelper.m_strDefaultContentName = LoadText(m_nNewContentNameId);
    m_groupHelper.EnableLabelEdit(TRUE);
    // The callback reads the image members each time it runs, so indexes a derived view sets in
    // InitView still apply.
    m_groupHelper.m_imageCallback = [this](CObject* pRecord, int kind, int* pImage,
                                           int* pSelImage) {
        // A group with no parent is a document's root and gets the file image; any other group
        // gets the group image.
        if (pRecord != nullptr && pRecord->IsKindOf(RUNTIME_CLASS(CGroup))) {
            BOOL bRoot = static_cast<CGroup*>(pRecord)->GetParent() == nullptr;
            *pImage = *pSelImage = bRoot ? m_nFileImage : m_nGroupImage;
        } else if (pRecord != nullptr || kind == 2) {
            *pImage = m_nContentImage;
            *pSelImage = m_nContentSelImage;
        } else {
            *pImage = *pSelImage = m_nGroupImage;
        }
    };
    // Runs after the helper is set up and before the image list is handed to the control.
    InitView();
    DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_SHOWSELALWAYS | TVS_TRACKSELECT;
    // Without a top item, the file roots are the tree's root items; root lines give them expand
    // buttons.
    if (m_bNoTopItem)
        style |= TVS_LINESATROOT;
    tree.ModifyStyle(0, style);
    if (m_imageList.GetSafeHandle() != nullptr)
        tree.SetImageList(&m_imageList, TVSIL_NORMAL);
    tree.SetBkColor(m_crBackground);
    m_drawHelper.m_pTree = &tree;
    // The control and the draw helper get the same background colour.
    m_drawHelper.SetBackgroundColor(m_crBackground);
    // The frame title's fixed part, the application title and the view name joined by " - ", to
    // which UpdateTitle adds the current record's path.
    m_strTitleBase.Format("%s - %s", AppTitle().GetString(), LoadText(m_nViewNameId).GetString());
    if (!m_bNoTopItem)
        m_hTopItem = tree.InsertItem(LoadText(m_nViewNameId), m_nTopImage, m_nTopSelImage,
                                     TVI_ROOT, TVI_LAST);
    m_dragHelper.Attach(this, &tree);
    m_dragHelper.SetDragCursors(LoadCursor(nullptr, MAKEINTRESOURCE(242)),
                                LoadCursor(nullptr, MAKEINTRESOURCE(243)),
                                LoadCursor(nullptr, MAKEINTRESOURCE(241)));
    // A drop inside the tree goes straight to DoDrop with the tree items. A drop elsewhere goes to
    // DropOnListView with the tree's client point.
    m_dragHelper.SetCallbacks(
        this,
        [this](CWnd*, DRAGITEM item, DWORD, DRAGITEM target, int, int keyFlags, BOOL bTest,
               BOOL bHasNext, int&) {
            return DoDrop((HTREEITEM)item, (HTREEITEM)target, keyFlags, bTest, bHasNext, nullptr);
        },
        [this](CWnd*, DRAGITEM item, DWORD, int x, int y, int keyFlags, BOOL bTest, int,
               HWND& hTargetWnd, DRAGITEM& target, BOOL bHasNext, BOOL, int&) {
            return DropOnListView((HTREEITEM)item, x, y, keyFlags, bTest, hTargetWnd, target,
                                  bHasNext);
        });
}

// ---- Messages passed to the drag engine -----------------------------------------------------

BOOL CGroupTreeView::PreTranslateMessage(MSG* pMsg) {
    // Only messages for the tree control go to the drag helper.
    if (pMsg->hwnd == Tree().m_hWnd && m_dragHelper.FilterMessage(pMsg))
        return TRUE;
    // Tab out of a label being edited keeps the name and goes on to the pane, as Tab from the
    // tree does: the edit would keep the key, and its end leave the keyboard with the tree.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        if (CEdit* pEdit = LabelEdit(); pEdit != nullptr && pMsg->hwnd == pEdit->m_hWnd) {
            // The flag is set only while the edit ends. EndEditLabelNow(FALSE) keeps the text and
            // sends the end notice before returning, so OnEndLabelEdit sees the flag. Ctrl+Tab is
            // left alone.
            m_bLabelLeftForPane = TRUE;
            Tree().EndEditLabelNow(FALSE);
            m_bLabelLeftForPane = FALSE;
            return TRUE;
        }
    }
    return CTreeView::PreTranslateMessage(pMsg);
}

BOOL CGroupTreeView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                   LRESULT* pResult) {
    // A message the drag helper takes ends here with result 0.
    if (m_dragHelper.OnMessage(message, wParam, lParam)) {
        if (pResult != nullptr)
            *pResult = 0;
        return TRUE;
    }
    return CTreeView::OnChildNotify(message, wParam, lParam, pResult);
}

void CGroupTreeView::OnCaptureChanged(CWnd* pWnd) {
    // The tree lost the mouse: a drag in progress ends.
    m_dragHelper.OnMessage(WM_CAPTURECHANGED, 0, (LPARAM)(pWnd != nullptr ? pWnd->m_hWnd : nullptr));
    Default();
}

// ---- Command routing ------------------------------------------------------------------------

BOOL CGroupTreeView::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                              AFX_CMDHANDLERINFO* pHandlerInfo) {
    // While busy, only m_nAlwaysRoutedCommand gets through, and an id of 0 never does.
    if (!m_bCommandsEnabled && (nID != m_nAlwaysRoutedCommand || nID == 0))
        return FALSE;
    bool clipboardOrDelete = nID == ID_DELETE || nID == ID_DELETE2 || nID == ID_COPY ||
                             nID == ID_CUT || nID == ID_PASTE;
    // While a label is edited, the clipboard keys and Del work on its text: a paste must neither
    // end the edit nor move the clipboard's records into the group.
    if (CEdit* pEdit = LabelEdit(); pEdit != nullptr && clipboardOrDelete) {
        // A probe for a handler, rather than a call, is answered "not here" while a label is
        // edited.
        if (pHandlerInfo != nullptr)
            return FALSE;
        // Every clipboard command and Delete stay enabled while an edit box is open.
        if (nCode == (int)CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (nCode == (int)CN_COMMAND) {
            // Done here: a key that brought the command must not reach the edit as well.
            if (auto* pFrame = dynamic_cast<CIMainFrameHost*>(AfxGetMainWnd()))
                pFrame->SetKeyConsumed();
            // Delete clears the edit box's selected text.
            if (nID == ID_COPY)
                pEdit->Copy();
            else if (nID == ID_CUT)
                pEdit->Cut();
            else if (nID == ID_PASTE)
                pEdit->Paste();
            else
                pEdit->Clear();
            return TRUE;
        }
    }
    bool focusCommand = nID == ID_DELETE || nID == ID_DELETE2 || nID == ID_COPY || nID == ID_CUT;
    // A probe for these four is answered "not here", so the frame looks further along its route.
    if (pHandlerInfo != nullptr && focusCommand)
        return FALSE;
    // These act on the tree's items only while the tree has the focus; otherwise the next
    // command target (a list of the same records) gets them.
    if (focusCommand && !TreeHasFocus())
        return FALSE;
    if (nCode == (int)CN_COMMAND && pHandlerInfo == nullptr && !focusCommand &&
        m_groupHelper.IsEditing() && LabelEdit() != nullptr) {
        // Probe first so that a command that is not ours leaves the edit alone.
        AFX_CMDHANDLERINFO info{};
        // A probe that finds a handler here commits the label before the command runs. For
        // example, New Group while renaming keeps the new name instead of losing it.
        if (CTreeView::OnCmdMsg(nID, nCode, nullptr, &info))
            m_groupHelper.FinishLabelEdit();
    }
    return CTreeView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CGroupTreeView::OnUpdateCommand(CCmdUI* pCmdUI) {
    // Each command is enabled by the kind of the current item; any id not listed stays enabled.
    int kind = GetItemType(m_hCurrent);
    BOOL bEnable = TRUE;
    switch (pCmdUI->m_nID) {
    case ID_NEW_GROUP:
    case ID_NEW_CONTENT:
        // New group and new content are refused only on the top item.
        bEnable = kind != KindTop;
        break;
    case ID_DELETE:
    case ID_DELETE2:
    case ID_COPY:
    case ID_CUT:
        bEnable = kind == KindContent || kind == KindGroup || kind == KindFileRoot;
        break;
    case ID_PASSWORD:
    case ID_COLLAPSE_ALL:
    case ID_RESORT_GROUPS:
    case ID_RESORT_CONTENTS:
        bEnable = kind == KindGroup || kind == KindFileRoot;
        break;
    case ID_RENAME:
        bEnable = kind == KindContent || kind == KindGroup || kind == KindFileRoot;
        break;
    case ID_OPEN_FOLDER:
        bEnable = kind == KindFileRoot;
        break;
    case ID_NEW_CONTENT_BEFORE:
    case ID_NEW_CONTENT_AFTER:
        bEnable = kind == KindContent;
        break;
    case ID_NEW_GROUP_BEFORE:
    case ID_NEW_GROUP_AFTER:
        bEnable = kind == KindGroup;
        break;
    case ID_FILE_CLOSE_ALL:
    case ID_FILE_SAVE_ALL:
        bEnable = !m_files.IsEmpty();
        break;
    case ID_SHOW_COUNTS:
        // Only checked, never disabled.
        pCmdUI->SetCheck(m_bShowCounts ? 1 : 0);
        break;
    case ID_LOCK: {
        CGroup* pGroup = GetGroupOfItem(m_hCurrent);
        // Lock is offered only for a group that has a password and is not locked now.
        bEnable = pGroup != nullptr && (pGroup->GetFlags() & CGroup::FLAG_PASSWORD) &&
                  !(pGroup->GetFlags() & CGroup::FLAG_LOCKED);
        break;
    }
    case ID_MOVE_UP:
        // Move up needs a current item below the top item.
        bEnable = m_hCurrent != nullptr && kind != KindTop;
        break;
    case ID_FILE_CLOSE:
    case ID_FILE_SAVE_AS:
        bEnable = GetFileInfo(m_hCurrent) != nullptr;
        break;
    case ID_FILE_SAVE: {
        CFileInfo* pInfo = GetFileInfo(m_hCurrent);
        // Save is enabled while the file is changed, including edits not yet confirmed.
        bEnable = pInfo != nullptr && pInfo->pDoc != nullptr && IsFileChanged(pInfo->pDoc);
        break;
    }
    case ID_PASTE:
        // Paste needs a group or file root as target and records waiting on the clipboard.
        bEnable = (kind == KindGroup || kind == KindFileRoot) && !IsClipboardEmpty();
        break;
    default:
        break;
    }
    pCmdUI->Enable(bEnable);
}

// ---- Messages -------------------------------------------------------------------------------

LRESULT CGroupTreeView::OnBusy(WPARAM wParam, LPARAM lParam) {
    CWnd* pParent = GetParent();
    // Value 100 disables the parent window and every routed command except the one always let
    // through.
    if (wParam == 100) {
        if (pParent != nullptr)
            pParent->EnableWindow(FALSE);
        m_bCommandsEnabled = FALSE;
    } else if (wParam == 102) {
        // Value 102 enables them again. With lParam 32821 it also moves the current record to its
        // sorted place when its document asks for that after an edit and the record is not a file
        // root; otherwise it only retitles.
        if (lParam == 32821 && m_hCurrent != nullptr) {
            CFileInfo* pInfo = GetFileInfo(m_hCurrent);
            if (pInfo != nullptr && ShouldResortAfterEdit(pInfo->pDoc) &&
                GetItemType(m_hCurrent) != KindFileRoot) {
                // The helper returns the record's new item, and selecting it keeps the selection
                // on the moved record.
                if (HTREEITEM h = m_groupHelper.ResortItem(m_hCurrent))
                    Tree().SelectItem(h);
            } else {
                UpdateTitle();
            }
        }
        if (pParent != nullptr)
            pParent->EnableWindow(TRUE);
        m_bCommandsEnabled = TRUE;
    } else if (wParam == 300) {
        // Value 300 shows the current item again and is not passed to the frame.
        ShowCurrentItemAgain();
        return 0;
    }
    // Only 100 and 102 are passed on to the parent frame.
    if ((wParam == 100 || wParam == 102) && GetParentFrame() != nullptr)
        GetParentFrame()->SendMessage(WM_VIEW_BUSY, wParam, lParam);
    return 0;
}

LRESULT CGroupTreeView::OnSetCurrentText(WPARAM, LPARAM lParam) {
    // Changes only the label, not the record's name.
    if (m_hCurrent != nullptr && lParam != 0)
        Tree().SetItemText(m_hCurrent, reinterpret_cast<LPCTSTR>(lParam));
    return 0;
}

LRESULT CGroupTreeView::OnMarkModified(WPARAM, LPARAM) {
    SetModified(TRUE, TRUE, FALSE);
    // Marks the current file modified and retitles, without updating its views.
    return 1;
}

LRESULT CGroupTreeView::OnDragHighlight(WPARAM wParam, LPARAM lParam) {
    // Nonzero wParam highlights the item in lParam; zero removes any highlight.
    Tree().SelectDropTarget(wParam != 0 ? (HTREEITEM)lParam : nullptr);
    return 0;
}

LRESULT CGroupTreeView::OnSelectItemMessage(WPARAM, LPARAM lParam) {
    // lParam 0 means the top item. Handles that are invalid, stale or already current are ignored.
    HTREEITEM h = lParam != 0 ? (HTREEITEM)lParam : m_hTopItem;
    if (h != nullptr && h != m_hCurrent && Tree().IsValidItem(h))
        Tree().SelectItem(h);
    return 0;
}

LRESULT CGroupTreeView::OnDropQuery(WPARAM wParam, LPARAM lParam) {
    auto* q = reinterpret_cast<GROUPDROPQUERY*>(lParam);
    if (q == nullptr)
        return 0;
    if (wParam != 0 || q->bHitTest) {
        // A hit test runs for wParam 1 or when the query asks for one, unless the query forbids a
        // drop. wParam 1 only reports the hit item and returns 1.
        if (!q->bNoDrop)
            q->hHit = Tree().HitTest(CPoint(q->pt));
        if (wParam != 0)
            return 1;
    }
    if (q->bNoDrop)
        return FALSE;
    // Example: a row dragged from the list onto the tree arrives with wParam 0 and bHitTest set.
    // hHit is filled from the point, and DoDrop runs with the list's drag state.
    return DoDrop(q->hSource, q->hHit, q->keyFlags, q->bTest, q->bHasNext, q->pDragState);
}

// ---- Files ----------------------------------------------------------------------------------

void CGroupTreeView::OnFileNew() {
    NewFileBegin();
}

void CGroupTreeView::NewFileBegin() {
    // A label still being edited is committed before the new file's label edit opens.
    m_groupHelper.FinishLabelEdit();
    m_hPendingParent = m_hTopItem;
    CString base = LoadText(m_nNewFileNameId);
    CString name = base;
    // Example: with base File and File open, File1 is tried, then File2, up to kNewFileNameTries.
    if (IsOpenFileName(name)) {
        for (int i = 1; i <= kNewFileNameTries; ++i) {
            name.Format("%s%d", base.GetString(), i);
            if (!IsOpenFileName(name))
                break;
        }
    }
    // The temporary item is inserted where file roots go, so GetItemType already sees it as one.
    HTREEITEM hParent = m_hTopItem != nullptr ? m_hTopItem : TVI_ROOT;
    HTREEITEM hTemp = Tree().InsertItem(name, m_nFileImage, m_nFileImage, hParent, TVI_LAST);
    if (hTemp == nullptr)
        return;
    // The pending flag makes OnEndLabelEdit finish the new file instead of renaming a record.
    m_bNewFilePending = TRUE;
    m_groupHelper.SetEditMode(CGroupHelper::EditNewGroup);
    if (m_hTopItem != nullptr)
        Tree().Expand(m_hTopItem, TVE_EXPAND);
    // Label editing is turned on explicitly, because OnCurrentItemChanged turns it off while the
    // top item is current.
    Tree().ModifyStyle(0, TVS_EDITLABELS);
    Tree().EditLabel(hTemp);
}

void CGroupTreeView::NewFileEnd(HTREEITEM hItem) {
    // The pending state is cleared before anything can fail, so a later label edit is a rename
    // again.
    m_bNewFilePending = FALSE;
    m_groupHelper.SetEditMode(CGroupHelper::EditNone);
    m_hPendingParent = nullptr;
    CQuillmarBaseDoc* pDoc = CreateDocument();
    // A document that cannot start a new file, or has no root group, is deleted together with the
    // temporary item.
    CGroup* pRoot = pDoc != nullptr && pDoc->OnNewDocument() ? GetRootGroup(pDoc) : nullptr;
    if (pRoot == nullptr) {
        delete pDoc;
        Tree().DeleteItem(hItem);
        return;
    }
    auto* pInfo = new CFileInfo;
    pInfo->hItem = hItem;
    // A file never saved keeps its label as its path until it is saved.
    pInfo->strPath = Tree().GetItemText(hItem);
    pInfo->pDoc = pDoc;
    pInfo->nFileId = NextFileId();
    pRoot->SetTreeItem((DWORD_PTR)hItem);
    // The root group and the document title take the label as their name.
    pRoot->SetName(pInfo->strPath);
    pDoc->SetTitle(pInfo->strPath);
    // A new file starts out modified, so closing it asks to save.
    pDoc->SetModifiedFlag(TRUE);
    // The pane's views for this file exist before the file is listed and its children are built.
    RegisterFileView(pInfo->nFileId, pDoc);
    NotifyParentFrame();
    // From here the item carries the root group as its record.
    Tree().SetItemData(hItem, (DWORD_PTR) static_cast<CObject*>(pRoot));
    m_files.AddTail(pInfo);
    m_groupHelper.InsertChildren(hItem, pRoot, TVI_LAST, m_groupHelper.m_nInsertFlags);
    m_pCurrentFile = pInfo;
    // Editing the label selected the new item before it had a file: now that it has one, the
    // pane shows that file's view instead of staying as it was.
    if (m_hCurrent == m_hTopItem || m_hCurrent == hItem)
        OnCurrentItemChanged(m_hCurrent, TRUE);
    else
        UpdateTitle();
}

void CGroupTreeView::OnFileOpen() {
    OpenFile(nullptr, FALSE);
}

CQuillmarBaseDoc* CGroupTreeView::OpenFile(LPCTSTR lpszPath, BOOL bCreateNew) {
    // A given path opens that one file, with no dialog.
    if (lpszPath != nullptr)
        return OpenOneFile(lpszPath, bCreateNew);
    CString filter = FileFilter();
    int nBuffer = m_nOpenBufferSize;
    for (;;) {
        // An open dialog that allows several files, or a save-style dialog with overwrite prompt
        // when creating a new file.
        CFileDialog dlg(!bCreateNew, m_strExtension, nullptr,
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT |
                            (bCreateNew ? 0 : OFN_ALLOWMULTISELECT),
                        filter, this);
        // The folder string outlives DoModal, since lpstrInitialDir points into it.
        const CString folder = GetFileDialogFolder();
        if (!folder.IsEmpty())
            dlg.m_ofn.lpstrInitialDir = folder.GetString();
        // The buffer receives the selected names only in open mode.
        std::vector<char> buffer((size_t)nBuffer, 0);
        if (!bCreateNew) {
            dlg.m_ofn.lpstrFile = buffer.data();
            dlg.m_ofn.nMaxFile = (DWORD)nBuffer;
        }
        if (dlg.DoModal() != IDOK) {
            // A selection too long for the buffer doubles it and shows the dialog again, for
            // example 4096 bytes becoming 8192.
            if (!bCreateNew && CommDlgExtendedError() == FNERR_BUFFERTOOSMALL) {
                AfxMessageBox("由于选择的文件较多，缓存不够，请重新选择!");
                nBuffer *= 2;
                continue;
            }
            return nullptr;
        }
        if (bCreateNew)
            return OpenOneFile(dlg.GetPathName(), TRUE);
        // Every chosen file is opened; the last one's document is returned, null if that one
        // failed.
        CQuillmarBaseDoc* pLast = nullptr;
        for (POSITION pos = dlg.GetStartPosition(); pos != nullptr;)
            pLast = OpenOneFile(dlg.GetNextPathName(pos), FALSE);
        return pLast;
    }
}

CQuillmarBaseDoc* CGroupTreeView::OpenOneFile(const CString& path, BOOL bCreateNew) {
    CFileInfo* pOpen = nullptr;
    // A file already open is announced and its existing document returned, with no second copy.
    if (FindFileByPath(path, pOpen)) {
        MessageBeep(MB_ICONEXCLAMATION);
        AfxMessageBox("文件" + DisplayPathFromProgramPath(path) + "已经被打开！",
                      MB_ICONEXCLAMATION);
        return pOpen->pDoc;
    }
    CQuillmarBaseDoc* pDoc = CreateDocument();
    if (pDoc == nullptr)
        return nullptr;
    BOOL ok;
    if (bCreateNew) {
        // A new file is written at once, so it exists on disk from the start.
        pDoc->SetPathName(path, FALSE);
        ok = pDoc->OnNewDocument() && pDoc->OnSaveDocument(path);
    } else {
        // A file too short to hold even the version word is refused by the document without a
        // word; the user still hears, as for a file cut short further on, why nothing opened. A
        // pipe or a device has no length to go by: the document has told why it refused it.
        CFileStatus status;
        // Measured before opening. A regular file under 4 bytes, for example 3, is refused by the
        // document without a report, so an end-of-file exception is reported here instead.
        BOOL bTooShort = CFile::GetStatus(path, status) && status.m_size < 4 &&
                         DescribeIrregularFile(path).IsEmpty();
        ok = pDoc->OnOpenDocument(path);
        if (ok) {
            pDoc->SetPathName(path, FALSE);
        } else if (bTooShort) {
            CArchiveException cutShort(CArchiveException::endOfFile, path);
            pDoc->ReportSaveLoadException(path, &cutShort, FALSE, AFX_IDP_FAILED_TO_OPEN_DOC);
        }
    }
    if (!ok || GetRootGroup(pDoc) == nullptr) {
        delete pDoc;
        return nullptr;
    }
    // A file opened or made here joins the program's recently used files.
    pDoc->SetPathName(path, TRUE);
    // The next file dialog starts in this file's folder.
    RememberFileFolder(path);
    CWaitCursor wait;
    CGroup* pRoot = GetRootGroup(pDoc);
    // A root with no name takes the title without its last extension: notes.abc becomes notes. A
    // title whose only dot is its first character is kept whole.
    if (pRoot->GetName().IsEmpty()) {
        CString title = pDoc->GetTitle();
        int dot = title.ReverseFind('.');
        pRoot->SetName(dot > 0 ? title.Left(dot) : title);
    }
    pDoc->SetTitle(pRoot->GetName());
    AddFileRoot(pDoc, nullptr, nullptr, nullptr);
    if (m_hTopItem != nullptr)
        Tree().Expand(m_hTopItem, TVE_EXPAND);
    // When the top item is current, it is shown again so its file list includes the new file.
    if (m_hCurrent == m_hTopItem)
        OnCurrentItemChanged(m_hCurrent, TRUE);
    return pDoc;
}

HTREEITEM CGroupTreeView::AddFileRoot(CQuillmarBaseDoc* pDoc, HTREEITEM hItem,
                                      LPCTSTR lpszDefaultName, CFileInfo** ppInfo) {
    CGroup* pRoot = GetRootGroup(pDoc);
    if (pRoot == nullptr)
        return nullptr;
    // An existing item is reused as it is; otherwise one is made under the top item, or at the
    // tree's root, with the root group as its record.
    if (hItem == nullptr) {
        CString name;
        GetDocumentName(name, pDoc);
        // The default name is used only when the root group has no name.
        if (name.IsEmpty() && lpszDefaultName != nullptr)
            name = lpszDefaultName;
        hItem = Tree().InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, name,
                                  m_nFileImage, m_nFileImage, 0, 0,
                                  (LPARAM) static_cast<CObject*>(pRoot),
                                  m_hTopItem != nullptr ? m_hTopItem : TVI_ROOT, TVI_LAST);
        if (hItem == nullptr)
            return nullptr;
    }
    auto* pInfo = new CFileInfo;
    pInfo->hItem = hItem;
    pInfo->strPath = pDoc->GetPathName();
    pInfo->pDoc = pDoc;
    pInfo->nFileId = NextFileId();
    pRoot->SetTreeItem((DWORD_PTR)hItem);
    // A locked file root gets overlay 1 as soon as it appears.
    if (IsFileLocked(pDoc))
        Tree().SetItemState(hItem, INDEXTOOVERLAYMASK(1), TVIS_OVERLAYMASK);
    // The file is listed before its children are built and its views created.
    m_files.AddTail(pInfo);
    OnGroupItemBuilt(hItem, pRoot);
    m_groupHelper.InsertChildren(hItem, pRoot, TVI_LAST, m_groupHelper.m_nInsertFlags);
    RegisterFileView(pInfo->nFileId, pDoc);
    NotifyParentFrame();
    // Optionally hands the new CFileInfo back to the caller.
    if (ppInfo != nullptr)
        *ppInfo = pInfo;
    return hItem;
}

CString CGroupTreeView::GetFileDialogFolder() const {
    // The last folder used wins; otherwise HOME is used; with neither, the dialog picks its own
    // folder.
    if (!m_strLastFolder.IsEmpty())
        return m_strLastFolder;
    const char* home = std::getenv("HOME");
    return home != nullptr && *home != '\0' ? ProgramPathFromOsPath(home) : CString();
}

void CGroupTreeView::RememberFileFolder(const CString& path) {
    // Keeps everything before the last slash or backslash. C:\a\b.abc gives C:\a; a path without
    // one, or whose only separator is its first character, leaves the folder as it was.
    const int cut = std::max(path.ReverseFind('\\'), path.ReverseFind('/'));
    if (cut > 0)
        m_strLastFolder = path.Left(cut);
}

BOOL CGroupTreeView::SaveFile(CFileInfo* pInfo, BOOL bSaveAs) {
    if (pInfo == nullptr || pInfo->pDoc == nullptr)
        return FALSE;
    CQuillmarBaseDoc* pDoc = pInfo->pDoc;
    // Edits still outside the records would be missing from the file while it looked saved.
    if (!SettleUnconfirmedEdits(pDoc))
        return FALSE;
    // A plain save of an unmodified file writes nothing and still succeeds.
    if (!bSaveAs && !pDoc->IsModified())
        return TRUE;
    CString path = pDoc->GetPathName();
    BOOL bCopyElsewhere = FALSE;
    // A file never saved, or Save As, asks for a path. The label, made valid, is offered as the
    // name.
    if (path.IsEmpty() || bSaveAs) {
        CString name = ValidFileName(Tree().GetItemText(pInfo->hItem));
        CFileDialog dlg(FALSE, m_strExtension, name, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        FileFilter(), this);
        const CString folder = GetFileDialogFolder();
        if (!folder.IsEmpty())
            dlg.m_ofn.lpstrInitialDir = folder.GetString();
        if (dlg.DoModal() != IDOK)
            return FALSE;
        CString chosen = dlg.GetPathName();
        // Save As on a file that already has a path writes a copy; the open file keeps its path
        // unless the chosen path is that same file.
        if (bSaveAs && !path.IsEmpty()) {
            // A copy elsewhere: the open file stays on its own path, and so do its unsaved
            // changes, unless the copy is the file itself.
            bCopyElsewhere = !IsSameProgramPath(chosen, path);
        } else {
            // A first save moves the document and its CFileInfo to the chosen path.
            pDoc->SetPathName(chosen, TRUE);
            pInfo->strPath = chosen;
        }
        path = chosen;
    }
    // The modified flag is read before writing, so a copy can put it back.
    BOOL bWasModified = pDoc->IsModified();
    if (!pDoc->OnSaveDocument(path))
        return FALSE;
    RememberFileFolder(path);
    // Example: a modified file saved as a copy elsewhere stays modified, so its star and title
    // mark remain.
    if (bCopyElsewhere) {
        pDoc->SetModifiedFlag(bWasModified);
        return TRUE;
    }
    // Only a save to the file's own path clears the modified flag.
    pDoc->SetModifiedFlag(FALSE);
    // Only the current file's title and star need redrawing.
    if (pInfo == m_pCurrentFile) {
        UpdateTitle();
        Tree().Invalidate();
    }
    return TRUE;
}

void CGroupTreeView::OnFileSave() {
    SaveFile(GetFileInfo(m_hCurrent), FALSE);
}

void CGroupTreeView::OnFileSaveAs() {
    SaveFile(GetFileInfo(m_hCurrent), TRUE);
}

void CGroupTreeView::OnFileSaveAll() {
    // Unconfirmed edits are asked about before any file is written: staying with them saves
    // nothing.
    for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;)
        if (!SettleUnconfirmedEdits(m_files.GetNext(pos)->pDoc))
            return;
    // Each file is saved on its own; a failure leaves the others to be saved.
    for (POSITION pos = m_files.GetHeadPosition(); pos != nullptr;)
        SaveFile(m_files.GetNext(pos), FALSE);
}

BOOL CGroupTreeView::CloseFile(CFileInfo* pInfo, BOOL bQuiet, BOOL bAskSave) {
    if (pInfo == nullptr)
        return FALSE;
    CQuillmarBaseDoc* pDoc = pInfo->pDoc;
    // Cancel, or a Yes whose save fails, keeps the file open and returns FALSE.
    if (bAskSave && pDoc != nullptr && pDoc->IsModified()) {
        CString prompt;
        prompt.Format("是否保存对 %s 的更改?", pDoc->GetTitle().GetString());
        int answer = AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return FALSE;
        if (answer == IDYES && !SaveFile(pInfo, FALSE))
            return FALSE;
    }
    OnFileClosing(pInfo);
    // The freed id goes to m_releasedIds, where NextFileId can hand it out again.
    m_releasedIds.AddTail((UINT)pInfo->nFileId);
    if (POSITION pos = m_files.Find(pInfo))
        m_files.RemoveAt(pos);
    if (pInfo->hItem != nullptr && Tree().IsValidItem(pInfo->hItem)) {
        // The records go with the document: their items go first, unbound.
        m_groupHelper.RemoveItemOnly(pInfo->hItem);
    }
    // No current file is left pointing at the info about to be freed.
    if (m_pCurrentFile == pInfo)
        m_pCurrentFile = nullptr;
    // The right pane's views are shared by every open file: they let go of this document (or
    // move on to another file's) while it still exists.
    UnregisterFileView(pInfo->nFileId, !bQuiet);
    // The document's contents are cleared before it is deleted.
    if (pDoc != nullptr) {
        pDoc->DeleteContents();
        delete pDoc;
    }
    delete pInfo;
    return TRUE;
}

void CGroupTreeView::OnFileClose() {
    // The key that brought the command is marked as used.
    if (auto* pFrame = dynamic_cast<CIMainFrameHost*>(AfxGetMainWnd()))
        pFrame->SetKeyConsumed();
    CFileInfo* pInfo = GetFileInfo(m_hCurrent);
    if (pInfo == nullptr)
        return;
    // The file's root is selected first; RemoveItem then moves the selection off the file and
    // closes it.
    SelectItemIfNot(pInfo->hItem);
    RemoveItem(pInfo->hItem);
}

void CGroupTreeView::OnFileCloseAll() {
    if (auto* pFrame = dynamic_cast<CIMainFrameHost*>(AfxGetMainWnd()))
        pFrame->SetKeyConsumed();
    CString prompt;
    // The question names the file type from m_nFileTypeId.
    prompt.Format("您真的想关闭所有已打开的%s吗？", LoadText(m_nFileTypeId).GetString());
    if (AfxShowMessageBox(m_hWnd, prompt, "关闭全部文件", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Nothing closes if the selection cannot move to the top item.
    if (!SelectTopItemToClose())
        return;
    // Files close from the head one at a time. Cancelling a save question stops the loop and
    // leaves the remaining files open.
    while (!m_files.IsEmpty()) {
        if (!CloseFile(m_files.GetHead(), FALSE, TRUE))
            break;
    }
    // The top item is shown again with whatever files remain.
    OnCurrentItemChanged(m_hCurrent, TRUE);
}

BOOL CGroupTreeView::SelectTopItemToClose() {
    if (m_hTopItem == nullptr)
        return TRUE;
    SelectItemIfNot(m_hTopItem);
    // A view that keeps the selection holds edits the user chose to stay with (it asked): the
    // files stay open rather than be asked about again one by one.
    return Tree().GetSelectedItem() == m_hTopItem || GetFileCount() == 0;
}

BOOL CGroupTreeView::CloseAllFiles() {
    // Returns FALSE when the selection stays on a file or when any file refuses to close; files
    // closed before that stay closed.
    if (!SelectTopItemToClose())
        return FALSE;
    while (GetFileCount() > 0) {
        if (!CloseFile(GetFileAt(0), FALSE, TRUE))
            return FALSE;
    }
    OnCurrentItemChanged(m_hCurrent, TRUE);
    return TRUE;
}

void CGroupTreeView::OnOpenFolder() {
    // Only a file that has a path on disk has a folder to open.
    CQuillmarBaseDoc* pDoc = GetItemDocument(m_hCurrent);
    if (pDoc != nullptr && !pDoc->GetPathName().IsEmpty())
        OpenContainingFolder(pDoc->GetPathName());
}

// ---- Current item and title -----------------------------------------------------------------

void CGroupTreeView::OnCurrentItemChanged(HTREEITEM hItem, BOOL bUpdateViews) {
    // The top item belongs to no file; any other item outside a file changes nothing.
    int kind = GetItemType(hItem);
    CFileInfo* pInfo = nullptr;
    if (kind != KindTop) {
        pInfo = GetFileInfo(hItem);
        if (pInfo == nullptr)
            return;
    }
    // Contents use the content view, groups and file roots the group view, and the top item fixed
    // view 1.
    int nView = kind == KindContent ? m_nContentViewNumber
                : kind == KindTop   ? 1
                                    : m_nGroupViewNumber;
    if (m_pRightPane != nullptr) {
        // A file's view is picked by its file id, so each open file keeps its own instance.
        if (pInfo != nullptr) {
            m_pRightPane->ShowView(nView, (DWORD_PTR)pInfo->nFileId, nullptr, m_nModuleKind,
                                   nullptr);
        } else {
            // The fixed view is told to list the open files, with this tree as owner to answer it,
            // before being shown.
            if (CWnd* pFixed = m_pRightPane->GetView(nView, CIRightPaneHost::FixedViews)) {
                pFixed->SetOwner(this);
                pFixed->SendMessage(WM_GROUPVIEW_LISTFILES);
            }
            m_pRightPane->ShowView(nView, 0, nullptr, CIRightPaneHost::FixedViews, this);
        }
    }
    // Only for the item that is actually current are the current file and the document's current
    // record set.
    if (hItem == m_hCurrent) {
        m_pCurrentFile = pInfo;
        if (pInfo != nullptr) {
            SetDocumentCurrentRecord(pInfo->pDoc, hItem);
            // Views are updated with the item's kind as hint and its record, and only when the
            // document has views.
            if (bUpdateViews && pInfo->pDoc->GetFirstViewPosition() != nullptr)
                pInfo->pDoc->UpdateAllViews(this, kind, m_groupHelper.GetItemObject(hItem));
        }
    }
    UpdateTitle();
    BOOL bHadFocus = TreeHasFocus();
    // Label editing is off while the top item is current and on for every other item.
    Tree().ModifyStyle(kind == KindTop ? TVS_EDITLABELS : 0, kind == KindTop ? 0 : TVS_EDITLABELS);
    // If switching views took the keyboard from the tree, it goes back, unless a label edit box
    // now holds it.
    if (bHadFocus && !TreeHasFocus() && LabelEdit() == nullptr)
        Tree().SetFocus();
}

void CGroupTreeView::ShowCurrentItemAgain() {
    // With no current item and a top item, selecting the top item shows it through OnSelChanged,
    // and nothing more is needed.
    if (m_hCurrent == nullptr && m_hTopItem != nullptr && Tree().SelectItem(m_hTopItem) &&
        m_hCurrent != nullptr)
        return; // the selection notice showed it
    // Otherwise the current item is shown again without updating the document's views.
    OnCurrentItemChanged(m_hCurrent, FALSE);
}

void CGroupTreeView::SetFrameTitle(const CString& title) {
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetWindowText(title);
}

BOOL CGroupTreeView::GetCaptionText(CObject* pRecord, CString& text) {
    text.Empty();
    if (pRecord == nullptr)
        return FALSE;
    // A group's path, or a content's path joined with " - ". A null record gives FALSE, and the
    // title then has no path.
    if (pRecord->IsKindOf(RUNTIME_CLASS(CGroup)))
        static_cast<CGroup*>(pRecord)->GetPath(text, nullptr, TRUE);
    else if (pRecord->IsKindOf(RUNTIME_CLASS(CContent)))
        static_cast<CContent*>(pRecord)->GetPath(text, nullptr, TRUE, " - ", TRUE);
    return TRUE;
}

void CGroupTreeView::UpdateTitle() {
    // Example: fixed part App - View and record path Work/Letters give App - View - Work/Letters,
    // with the modified mark added when the current file has changes.
    CString title = m_strTitleBase;
    CString text;
    if (GetCaptionText(m_groupHelper.GetItemObject(m_hCurrent), text))
        title += " - " + text;
    if (m_pCurrentFile != nullptr && IsFileChanged(m_pCurrentFile->pDoc))
        title += "（已修改）";
    SetFrameTitle(title);
    // The current file root is redrawn so its star follows the same state.
    if (m_pCurrentFile != nullptr)
        RedrawItem(m_pCurrentFile->hItem);
}

BOOL CGroupTreeView::IsFileChanged(CQuillmarBaseDoc* pDoc) {
    // Edits not yet confirmed count as changes, so the star and Save appear before those edits
    // reach the records.
    return pDoc != nullptr && (pDoc->IsModified() || HasUnconfirmedEdits(pDoc));
}

void CGroupTreeView::SetFileModified(HTREEITEM hItem, BOOL bModified) {
    CFileInfo* pInfo = GetFileInfo(hItem);
    if (pInfo == nullptr)
        return;
    // The caption is refreshed only when marking modified, only for the current file, and only
    // while the tree is visible.
    pInfo->pDoc->SetModifiedFlag(bModified);
    // The caption keeps the current item's path and gains the modified mark.
    if (bModified && pInfo == m_pCurrentFile && IsWindowVisible())
        UpdateTitle();
}

void CGroupTreeView::SetModified(BOOL bModified, BOOL bUpdateTitle, BOOL bUpdateViews) {
    // Acts only on the current file; with none there is nothing to mark.
    if (m_pCurrentFile == nullptr)
        return;
    m_pCurrentFile->pDoc->SetModifiedFlag(bModified);
    if (bUpdateTitle)
        UpdateTitle();
    if (bUpdateViews)
        m_pCurrentFile->pDoc->UpdateAllViews(nullptr);
}

void CGroupTreeView::MarkDocumentModified(CQuillmarBaseDoc* pDoc) {
    if (pDoc == nullptr)
        return;
    pDoc->SetModifiedFlag(TRUE);
    // Any document can be marked; the title is refreshed only when it is the current file's.
    if (m_pCurrentFile != nullptr && m_pCurrentFile->pDoc == pDoc)
        UpdateTitle();
}

void CGroupTreeView::RedrawItem(HTREEITEM hItem) {
    CRect rc;
    // Only the item's own row is invalidated, and only when the item has a rectangle.
    if (hItem != nullptr && Tree().GetItemRect(hItem, &rc, FALSE))
        Tree().InvalidateRect(&rc);
}

// ---- Deleting, renaming, creating -----------------------------------------------------------

void CGroupTreeView::OnDelete() {
    int kind = GetItemType(m_hCurrent);
    // The top item and items without a kind cannot be deleted.
    if (kind == KindTop || kind == KindNone)
        return;
    CString prompt = "您真的要删除该项吗？";
    // Deleting a file root closes the file, so it asks with the close prompt, or a built-in one
    // when no id is set.
    if (kind == KindFileRoot)
        prompt = m_nCloseFilePromptId != 0 ? LoadText(m_nCloseFilePromptId)
                                           : CString("即将关闭该文件。确定码？");
    if (AfxMessageBox(prompt, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RemoveItem(m_hCurrent);
}

BOOL CGroupTreeView::LeaveItem(HTREEITEM hItem, BOOL* pbLeft) {
    // The selection leaves the item first when it is on the item or anywhere below it.
    BOOL bWasCurrent = m_hCurrent != nullptr && IsBelow(m_hCurrent, hItem);
    // The caller learns whether the selection had to move.
    if (pbLeft != nullptr)
        *pbLeft = bWasCurrent;
    if (!bWasCurrent)
        return TRUE;
    // The next sibling that is not a locked group, else the parent.
    HTREEITEM hNext = Tree().GetNextSiblingItem(hItem);
    // Locked groups are skipped because selecting one would ask for its password. Example:
    // removing G with siblings H (locked) and K selects K; with no such sibling, the parent is
    // selected.
    while (hNext != nullptr) {
        CGroup* pGroup = m_groupHelper.GetGroup(hNext);
        if (pGroup == nullptr || !pGroup->IsLocked())
            break;
        hNext = Tree().GetNextSiblingItem(hNext);
    }
    if (hNext == nullptr)
        hNext = Tree().GetParentItem(hItem);
    if (hNext != nullptr)
        Tree().SelectItem(hNext);
    // A view that keeps unsaved edits of this record may refuse to be left: the record
    // stays, or the view would later write into a freed one.
    if (IsBelow(Tree().GetSelectedItem(), hItem))
        return FALSE;
    // The previous item may have been inside the subtree about to go.
    m_hPrevious = nullptr;
    return TRUE;
}

BOOL CGroupTreeView::RemoveItem(HTREEITEM hItem) {
    // The top item and items without a kind are never removed.
    int kind = GetItemType(hItem);
    if (kind == KindTop || kind == KindNone)
        return FALSE;
    BOOL bWasCurrent = FALSE;
    if (!LeaveItem(hItem, &bWasCurrent))
        return FALSE;
    if (kind == KindFileRoot) {
        CFileInfo* pInfo = GetFileInfo(hItem);
        // A file root is closed, asking to save, and the current item is shown again whatever the
        // outcome.
        BOOL ok = CloseFile(pInfo, FALSE, TRUE);
        OnCurrentItemChanged(m_hCurrent, TRUE);
        return ok;
    }
    // The document is taken before the item goes, since it cannot be found from a deleted item.
    CQuillmarBaseDoc* pDoc = GetItemDocument(hItem);
    BOOL ok = m_groupHelper.DeleteItem(hItem);
    // The current item is shown again only when the selection had to move.
    if (bWasCurrent)
        OnCurrentItemChanged(m_hCurrent, TRUE);
    if (ok)
        MarkDocumentModified(pDoc);
    return ok;
}

void CGroupTreeView::OnRename() {
    // Contents and groups have separate rename paths; the top item has none.
    int kind = GetItemType(m_hCurrent);
    if (kind == KindContent)
        m_groupHelper.RenameContent(m_hCurrent, TRUE, TRUE);
    else if (kind == KindGroup || kind == KindFileRoot)
        m_groupHelper.RenameGroup(m_hCurrent, TRUE, TRUE);
}

void CGroupTreeView::NewRecord(BOOL bGroup, int where) {
    // A label still being edited is committed first.
    m_groupHelper.FinishLabelEdit();
    int kind = GetItemType(m_hCurrent);
    if (kind == KindTop || kind == KindNone || m_hCurrent == nullptr)
        return;
    // Before or after (where -1 or 1) needs a current item of the new record's kind. It becomes
    // the reference item, and its parent is selected as the new record's group.
    if (where != 0) {
        if (kind != (bGroup ? KindGroup : KindContent))
            return;
        m_groupHelper.SetReferenceItem(m_hCurrent);
        Tree().SelectItem(Tree().GetParentItem(m_hCurrent));
    } else if (kind == KindContent) {
        // A new record asked for on a content goes into that content's group.
        Tree().SelectItem(Tree().GetParentItem(m_hCurrent));
    }
    // Read after the selection change, so it is the group that receives the new record.
    m_hPendingParent = m_hCurrent;
    // where 0 gives a sorted insert; -1 gives unsorted before the reference, 1 unsorted after it.
    BOOL bSorted = where == 0;
    BOOL bAfter = where >= 0;
    if (bGroup)
        m_groupHelper.NewGroup(TRUE, m_hPendingParent, bSorted, nullptr, bAfter);
    else
        m_groupHelper.NewContent(TRUE, m_hPendingParent, bSorted, nullptr, bAfter);
}

void CGroupTreeView::OnNewGroup() {
    NewRecord(TRUE, 0);
}
void CGroupTreeView::OnNewContent() {
    NewRecord(FALSE, 0);
}
// The before and after variants pass -1 and 1 to NewRecord.
void CGroupTreeView::OnNewContentBefore() {
    NewRecord(FALSE, -1);
}
void CGroupTreeView::OnNewContentAfter() {
    NewRecord(FALSE, 1);
}
void CGroupTreeView::OnNewGroupBefore() {
    NewRecord(TRUE, -1);
}
void CGroupTreeView::OnNewGroupAfter() {
    NewRecord(TRUE, 1);
}

void CGroupTreeView::OnResortGroups() {
    CGroup* pGroup = GetGroupOfItem(m_hCurrent);
    int moved = 0;
    // The resort runs inside RebuildKeepingCurrent, and the count it returns is kept.
    RebuildKeepingCurrent([&] {
        moved = pGroup != nullptr ? m_groupHelper.ResortSubgroups(pGroup) : 0;
    });
    // Nothing is marked or shown again when no group moved, as when they were already sorted.
    if (moved > 0) {
        MarkDocumentModified(GetItemDocument(m_hCurrent));
        OnCurrentItemChanged(m_hCurrent, TRUE);
    }
}

void CGroupTreeView::OnResortContents() {
    CGroup* pGroup = GetGroupOfItem(m_hCurrent);
    int moved = 0;
    RebuildKeepingCurrent([&] {
        moved = pGroup != nullptr ? m_groupHelper.ResortContents(pGroup) : 0;
    });
    if (moved > 0) {
        MarkDocumentModified(GetItemDocument(m_hCurrent));
        OnCurrentItemChanged(m_hCurrent, TRUE);
    }
}

void CGroupTreeView::OnCollapseAll() {
    if (m_hCurrent == nullptr)
        return;
    // Redraw stays off while the whole subtree collapses.
    Tree().SetRedraw(FALSE);
    m_groupHelper.CollapseAll(m_hCurrent);
    // A file root's image is set back to the closed file image here.
    if (GetItemType(m_hCurrent) == KindFileRoot)
        Tree().SetItemImage(m_hCurrent, m_nFileImage, m_nFileImage);
    Tree().SetRedraw(TRUE);
}

void CGroupTreeView::OnShowCounts() {
    // Toggles the counts drawn by DrawItemExtras and repaints the whole tree.
    m_bShowCounts = !m_bShowCounts;
    Tree().Invalidate();
}

void CGroupTreeView::OnMoveUp() {
    // Moving up selects the parent; a root item with no parent stays selected.
    if (m_hCurrent != nullptr && m_hCurrent != m_hTopItem) {
        if (HTREEITEM hParent = Tree().GetParentItem(m_hCurrent))
            Tree().SelectItem(hParent);
    }
}

// ---- Clipboard ------------------------------------------------------------------------------

void CGroupTreeView::OnCopy() {
    CopyToClipboard(TRUE);
}

void CGroupTreeView::OnCut() {
    CopyToClipboard(FALSE);
}

void CGroupTreeView::CopyToClipboard(BOOL bCopy) {
    // Copy puts a clone on the freshly emptied clipboard; the record stays where it is.
    if (bCopy) {
        CObject* pRecord = m_groupHelper.GetItemObject(m_hCurrent);
        if (pRecord == nullptr)
            return;
        m_clipboard.RemoveAll();
        m_groupHelper.CloneObjectInto(pRecord, &m_clipboard, TRUE);
    } else {
        // Cut moves the current item's record itself and empties the clipboard first.
        CutToClipboard(m_hCurrent, TRUE);
    }
}

void CGroupTreeView::CutToClipboard(HTREEITEM hItem, BOOL bEmptyFirst) {
    int kind = GetItemType(hItem);
    CObject* pRecord = m_groupHelper.GetItemObject(hItem);
    // Only content, group and file root items with a record can be cut.
    if (pRecord == nullptr || (kind != KindContent && kind != KindGroup && kind != KindFileRoot))
        return;
    // OnCut in the list passes TRUE only for its first row, so a multi-row cut collects
    // everything.
    if (bEmptyFirst)
        m_clipboard.RemoveAll();
    // A file root stays open as an empty file: its records move into a new group, and that group
    // is what goes onto the clipboard.
    if (kind == KindFileRoot) {
        auto* pRoot = static_cast<CGroup*>(pRecord);
        OnGroupCut(pRoot);
        // A file root that gives no group cuts nothing.
        CGroup* pNew = CreateGroupFor(pRoot);
        if (pNew == nullptr)
            return;
        if (pNew->GetName().IsEmpty())
            pNew->SetName(pRoot->GetName());
        // The root's records move into the new group in two steps: contents before the child items
        // are removed, everything else after.
        pRoot->MoveContentsTo(pNew);
        // The items go first, unbound, then the records move.
        while (HTREEITEM hChild = Tree().GetChildItem(hItem))
            m_groupHelper.RemoveItemOnly(hChild);
        pNew->MoveAllFrom(pRoot);
        // The clipboard takes the new group, named like the file when it had no name.
        m_clipboard.AddSubgroup(pNew, FALSE, nullptr, TRUE, TRUE);
        m_groupHelper.UpdateItemImage(hItem);
        Tree().SetItemImage(hItem, m_nFileImage, m_nFileImage);
        OnCurrentItemChanged(m_hCurrent, TRUE);
        UpdateTitle();
        return;
    }
    // The document is taken while the item still exists.
    CQuillmarBaseDoc* pDoc = GetItemDocument(hItem);
    if (pDoc != nullptr)
        pDoc->SetModifiedFlag(TRUE);
    OnGroupCut(pRecord);
    // The item goes unbound, so its record survives for the clipboard.
    m_groupHelper.RemoveItemOnly(hItem);
    if (kind == KindGroup) {
        auto* pGroup = static_cast<CGroup*>(pRecord);
        // The record is detached from its parent without being deleted, then added to the
        // clipboard.
        if (CGroup* pParent = pGroup->GetParent())
            pParent->RemoveSubgroup(pGroup, FALSE);
        m_clipboard.AddSubgroup(pGroup, FALSE, nullptr, TRUE, TRUE);
    } else {
        auto* pContent = static_cast<CContent*>(pRecord);
        if (CGroup* pParent = pContent->GetParent())
            pParent->RemoveContent(pContent, FALSE);
        m_clipboard.AddContent(pContent, FALSE, nullptr, TRUE, TRUE);
    }
    if (pDoc != nullptr)
        pDoc->SetModifiedFlag(TRUE);
    UpdateTitle();
}

void CGroupTreeView::CopyObjectsToClipboard(const CObArray& records) {
    // Each record is cloned in order; for example, a group and one of its contents both selected
    // in the list are both cloned.
    m_clipboard.RemoveAll();
    for (int i = 0; i < records.GetSize(); ++i)
        m_groupHelper.CloneObjectInto(records[i], &m_clipboard, TRUE);
}

void CGroupTreeView::OnPaste() {
    // Only a group or file root can receive a paste.
    int kind = GetItemType(m_hCurrent);
    if (kind != KindGroup && kind != KindFileRoot)
        return;
    if (PasteInto(m_groupHelper.GetGroup(m_hCurrent)))
        SetModified(TRUE, TRUE, TRUE);
    Tree().Invalidate();
}

BOOL CGroupTreeView::PasteInto(CGroup* pGroup) {
    if (pGroup == nullptr || IsClipboardEmpty())
        return FALSE;
    // The clipboard's records are moved, not copied, into the group.
    m_groupHelper.MoveChildren(pGroup, &m_clipboard);
    return TRUE;
}

BOOL CGroupTreeView::IsClipboardEmpty() {
    return m_clipboard.IsEmpty();
}

// ---- Passwords and locks --------------------------------------------------------------------

void CGroupTreeView::SetLockOverlay(HTREEITEM hItem, CGroup* pGroup) {
    int overlay = 0;
    // Overlay 1 marks a locked group, 2 a group with a password that is unlocked, 0 a group with
    // no password.
    if (pGroup->GetFlags() & CGroup::FLAG_PASSWORD)
        overlay = pGroup->IsLocked() ? 1 : 2;
    Tree().SetItemState(hItem, INDEXTOOVERLAYMASK(overlay), TVIS_OVERLAYMASK);
    // The list beside the tree may show the group as a row, or what the lock keeps away.
    if (m_pRightPane != nullptr)
        if (auto* pList = dynamic_cast<CGroupListView*>(m_pRightPane->GetCurrentView()))
            pList->OnGroupLockChanged();
}

BOOL CGroupTreeView::UnlockItem(HTREEITEM hItem) {
    // A group that is not locked, or an item that is not a group, needs no password: TRUE.
    CGroup* pGroup = m_groupHelper.GetGroup(hItem);
    if (pGroup == nullptr || !pGroup->IsLocked())
        return TRUE;
    CDlgInputPassword dlg(this);
    dlg.m_strName = pGroup->GetName();
    // Cancelling the dialog refuses, as a wrong password does after its message.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    if (!pGroup->CheckPassword(dlg.m_strPassword)) {
        AfxMessageBox("对不起，密码错误，您无权访问！", MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Only the locked flag is cleared; the password itself stays.
    pGroup->ModifyFlags(CGroup::FLAG_LOCKED, 0);
    SetLockOverlay(hItem, pGroup);
    return TRUE;
}

void CGroupTreeView::OnPassword() {
    // A locked group must be unlocked before its password can change.
    CGroup* pGroup = m_groupHelper.GetGroup(m_hCurrent);
    if (pGroup == nullptr || !UnlockItem(m_hCurrent))
        return;
    CDlgModifyPassword dlg(this);
    dlg.m_strName = pGroup->GetName();
    if (dlg.DoModal() != IDOK)
        return;
    // Read before the change, to know whether a password existed.
    BOOL bHad = (pGroup->GetFlags() & CGroup::FLAG_PASSWORD) != 0;
    pGroup->SetPassword(dlg.m_strPassword);
    // A new password only protects the group, which stays unlocked; an empty one removes both
    // protection and lock.
    if (!dlg.m_strPassword.IsEmpty())
        pGroup->ModifyFlags(0, CGroup::FLAG_PASSWORD);
    else
        pGroup->ModifyFlags(CGroup::FLAG_PASSWORD | CGroup::FLAG_LOCKED, 0);
    SetLockOverlay(m_hCurrent, pGroup);
    // Example: a group without a password left empty changes nothing, so the file is not marked
    // modified.
    if (!dlg.m_strPassword.IsEmpty() || bHad) {
        MarkDocumentModified(GetItemDocument(m_hCurrent));
        UpdateTitle();
    }
}

void CGroupTreeView::OnLock() {
    HTREEITEM hItem = m_hCurrent;
    CGroup* pGroup = GetGroupOfItem(hItem);
    // Only a group with a password that is unlocked now can be locked.
    if (pGroup == nullptr || !(pGroup->GetFlags() & CGroup::FLAG_PASSWORD) || pGroup->IsLocked())
        return;
    // The subtree collapses before locking, so nothing inside it stays in view.
    OnCollapseAll();
    pGroup->ModifyFlags(0, CGroup::FLAG_LOCKED);
    SetLockOverlay(hItem, pGroup);
    // The selection moves to the parent, off the locked group.
    if (HTREEITEM hParent = Tree().GetParentItem(hItem))
        Tree().SelectItem(hParent);
}

// ---- Drag and drop --------------------------------------------------------------------------

BOOL CGroupTreeView::CanDrop(HTREEITEM hSource, HTREEITEM hTarget, BOOL, BOOL bNextToTarget) {
    // The target must be a content, group or file root item.
    if (hSource == nullptr || hTarget == nullptr)
        return FALSE;
    int target = GetItemType(hTarget);
    if (target != KindContent && target != KindGroup && target != KindFileRoot)
        return FALSE;
    // A drop beside the target (Shift) is allowed only for a group beside a group.
    if (bNextToTarget && (GetItemType(hSource) != KindGroup || target != KindGroup))
        return FALSE;
    // No item may drop into itself or its own subtree: group G dragged onto its child is refused.
    return !IsBelow(hTarget, hSource);
}

BOOL CGroupTreeView::MoveFileRootInto(HTREEITEM hSource, HTREEITEM hTarget, int keyFlags) {
    CGroup* pRoot = m_groupHelper.GetGroup(hSource);
    CGroup* pTarget = GetGroupOfItem(hTarget);
    // Dropped on a content, the file goes into that content's group.
    if (pTarget == nullptr) {
        if (CContent* pContent = m_groupHelper.GetContent(hTarget))
            pTarget = pContent->GetParent();
    }
    if (pRoot == nullptr || pTarget == nullptr)
        return FALSE;
    OnBeforeMove(hSource, hTarget);
    // The file's records travel in a new group, named like the file when it has no name.
    CGroup* pNew = CreateGroupFor(pRoot);
    if (pNew == nullptr)
        return FALSE;
    if (pNew->GetName().IsEmpty())
        pNew->SetName(pRoot->GetName());
    pRoot->MoveContentsTo(pNew);
    // A new group that cannot be added is deleted, and the drop fails.
    if (!m_groupHelper.AddObjectToGroup(pNew, pTarget, TRUE)) {
        delete pNew;
        return FALSE;
    }
    HTREEITEM hNew = (HTREEITEM)pNew->GetTreeItem();
    if (hNew == nullptr)
        return FALSE;
    // Every child item is then moved into the new group with Shift cleared, so it goes in sorted
    // rather than beside. The first refusal ends the loop.
    while (HTREEITEM hChild = Tree().GetChildItem(hSource)) {
        if (!DoDrop(hChild, hNew, keyFlags & ~DRAG_KEY_SHIFT, FALSE, TRUE, nullptr))
            break;
    }
    // The source file stays open, now empty, with its closed file image.
    Tree().SetItemImage(hSource, m_nFileImage, m_nFileImage);
    return TRUE;
}

BOOL CGroupTreeView::DoDrop(HTREEITEM hSource, HTREEITEM hTarget, int keyFlags, BOOL bTest,
                            BOOL bHasNext, DRAGSTATE* pState) {
    if (hTarget == nullptr)
        return FALSE;
    // A drag state handed over by the list view is applied first.
    if (pState != nullptr)
        m_dragHelper.SetDragState(*pState);
    // Ctrl copies; Shift places the record beside the target instead of into it.
    BOOL bCopy = (keyFlags & DRAG_KEY_CTRL) != 0;
    BOOL bNext = (keyFlags & DRAG_KEY_SHIFT) != 0;
    // Dropping an item on itself is refused in a test.
    if (hSource == hTarget) {
        if (bTest)
            return FALSE;
    } else {
        BOOL bCan = CanDrop(hSource, hTarget, bCopy, bNext);
        if (bTest)
            return bCan;
        if (!bCan) {
            // A refused last item still updates the current file's views when earlier items of the
            // drop landed.
            if (!bHasNext && CDragDropHelper::GetDroppedCount() > 0 && m_pCurrentFile != nullptr)
                m_pCurrentFile->pDoc->UpdateAllViews(nullptr);
            return FALSE;
        }
    }
    int sourceKind = GetItemType(hSource);
    int targetKind = GetItemType(hTarget);
    CQuillmarBaseDoc* pSourceDoc = GetItemDocument(hSource);
    CQuillmarBaseDoc* pTargetDoc = GetItemDocument(hTarget);
    BOOL bLeftShift = GetKeyState(VK_LSHIFT) < 0;
    // Where the record lands: into the target's group, sorted, unless placed beside the target.
    HTREEITEM hInto = hTarget;
    // Defaults: into the target, sorted, after.
    BOOL bSorted = TRUE, bAfter = TRUE;
    POSITION posRef = nullptr;
    CGroup* pTargetGroup = m_groupHelper.GetGroup(hTarget);
    // Onto a content: before that content, unsorted, by its position in the parent's list.
    if (targetKind == KindContent) {
        CContent* pTargetContent = m_groupHelper.GetContent(hTarget);
        CGroup* pParent = pTargetContent->GetParent();
        bSorted = FALSE;
        bAfter = FALSE;
        posRef = pParent != nullptr ? pParent->GetContentList().Find(pTargetContent) : nullptr;
        if (!bCopy && sourceKind == KindGroup) {
            // A group dropped on a content goes into that content's group.
            bSorted = TRUE;
            bAfter = TRUE;
            posRef = nullptr;
        }
    } else if (bNext && targetKind == KindGroup && pTargetGroup->GetParent() != nullptr) {
        // Beside a group with a parent: into that parent next to the group, after it unless the
        // left Shift key is down.
        CGroup* pParent = pTargetGroup->GetParent();
        hInto = (HTREEITEM)pParent->GetTreeItem();
        bSorted = FALSE;
        posRef = pParent->Find(pTargetGroup);
        bAfter = !bLeftShift;
    } else if (!bCopy && sourceKind == KindContent && pTargetGroup != nullptr &&
               m_groupHelper.GetContent(hSource)->GetParent() == pTargetGroup) {
        // Onto its own group: to the end of the group's contents.
        bSorted = FALSE;
        bAfter = TRUE;
    }
    // A locked group shows nothing of itself before its password is given: a record goes into
    // one only once it is unlocked, else it stays where it was and so does the view. Records
    // dropped together are asked about once: when the password was not given for the first, the
    // others stay too.
    CGroup* pInto = targetKind == KindContent ? m_groupHelper.GetContent(hTarget)->GetParent()
                                              : m_groupHelper.GetGroup(hInto);
    // The first item of a drop clears the group that refused a password during an earlier drop.
    if (CDragDropHelper::GetDropIndex() <= 0)
        m_pDropRefusedGroup = nullptr;
    // Example: three records dropped onto locked G. A cancelled password on the first makes the
    // second and third fail without asking; the last one, having no next, clears the memory.
    if (pInto != nullptr && pInto->IsLocked()) {
        const BOOL bRefused =
            pInto == m_pDropRefusedGroup || !UnlockItem((HTREEITEM)pInto->GetTreeItem());
        if (bRefused) {
            m_pDropRefusedGroup = bHasNext ? pInto : nullptr;
            return FALSE;
        }
    }
    BOOL ok = FALSE;
    // A copy changes only the target's document.
    if (bCopy) {
        ok = m_groupHelper.CopyItem(hSource, hInto, bSorted, posRef, bAfter, FALSE) != nullptr;
        if (ok)
            MarkDocumentModified(pTargetDoc);
    } else {
        // A file root moves through MoveFileRootInto; any other item moves through the helper.
        if (sourceKind == KindFileRoot) {
            ok = MoveFileRootInto(hSource, hTarget, keyFlags);
        } else {
            HTREEITEM h = hSource;
            ok = m_groupHelper.MoveItem(h, hInto, bSorted, posRef, bAfter);
        }
        // A move marks both documents, which may be the same one.
        if (ok) {
            MarkDocumentModified(pSourceDoc);
            MarkDocumentModified(pTargetDoc);
        }
    }
    // Views are updated once, after the last item of a drop.
    if (!bHasNext && m_pCurrentFile != nullptr &&
        (ok || CDragDropHelper::GetDroppedCount() > 0))
        m_pCurrentFile->pDoc->UpdateAllViews(nullptr);
    return ok;
}

BOOL CGroupTreeView::DropOnListView(HTREEITEM hSource, int x, int y, int keyFlags, BOOL bTest,
                                    HWND& hTargetWnd, DRAGITEM& target, BOOL bHasNext) {
    // Needs a right pane with a current view that has a window.
    if (m_pRightPane == nullptr)
        return FALSE;
    CView* pView = m_pRightPane->GetCurrentView();
    if (pView == nullptr || pView->m_hWnd == nullptr)
        return FALSE;
    // The tree's client point becomes the view's, and points outside the view refuse the drop.
    CPoint pt(x, y);
    Tree().ClientToScreen(&pt);
    pView->ScreenToClient(&pt);
    CRect rc;
    pView->GetClientRect(&rc);
    if (!rc.PtInRect(pt))
        return FALSE;
    // A view that takes records itself (the compose form) is given the dragged record.
    if (auto* pTarget = dynamic_cast<CIRecordDropTarget*>(pView)) {
        if (!pTarget->DropRecord(m_groupHelper.GetItemObject(hSource), pt,
                                 (keyFlags & DRAG_KEY_CTRL) != 0, bTest))
            return FALSE;
        // The view window and the dragged item itself are reported as the drop's target.
        hTargetWnd = pView->m_hWnd;
        target = (DRAGITEM)hSource;
        return TRUE;
    }
    // Other views are asked with wParam 1, a hit test only.
    GROUPDROPQUERY q;
    q.pt = pt;
    q.hSource = hSource;
    q.bHitTest = TRUE;
    HWND hView = pView->m_hWnd;
    // The reply may have destroyed the view, so its window is checked after the send.
    if (!pView->SendMessage(WM_GROUPVIEW_DROPQUERY, 1, (LPARAM)&q) || !IsWindow(hView))
        return FALSE;
    // Only a group list view answers with a tree item.
    if (q.hHit == nullptr || !Tree().IsValidItem(q.hHit))
        return FALSE;
    hTargetWnd = hView;
    target = (DRAGITEM)q.hHit;
    return DoDrop(hSource, q.hHit, keyFlags, bTest, bHasNext, nullptr);
}

// ---- Notifications --------------------------------------------------------------------------

void CGroupTreeView::OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    *pResult = 0;
    // Entering a locked item asks for its password, and a refusal cancels the selection change. No
    // password is asked while closing or rebuilding.
    if (!m_bClosing && !IsRebuilding() && !UnlockItem(nm->itemNew.hItem))
        *pResult = 1;
}

void CGroupTreeView::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // The item being left is remembered as the previous one.
    m_hPrevious = m_hCurrent;
    m_hCurrent = nm->itemNew.hItem;
    if (!IsRebuilding())
        OnCurrentItemChanged(m_hCurrent, TRUE);
    *pResult = 0;
}

void CGroupTreeView::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    *pResult = 0;
    // Expanding a locked item asks for its password; collapsing never does. No password is asked
    // while closing.
    if (!m_bClosing && (nm->action & TVE_EXPAND) && !(nm->action & TVE_COLLAPSE) &&
        !UnlockItem(nm->itemNew.hItem))
        *pResult = 1;
}

void CGroupTreeView::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    HTREEITEM hItem = nm->itemNew.hItem;
    // The image follows the state after the change: expanded groups and file roots get their open
    // images.
    BOOL bExpanded = (Tree().GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    int image = -1;
    switch (GetItemType(hItem)) {
    case KindContent:
        image = m_nContentImage;
        break;
    case KindGroup:
        image = bExpanded ? m_nGroupExpandedImage : m_nGroupImage;
        break;
    case KindFileRoot:
        image = bExpanded ? m_nFileExpandedImage : m_nFileImage;
        break;
    case KindTop:
        image = m_nTopImage;
        break;
    default:
        break;
    }
    if (image >= 0)
        Tree().SetItemImage(hItem, image, image);
    *pResult = 0;
}

void CGroupTreeView::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMTREEVIEW*>(pNMHDR);
    // Handles of deleted items are forgotten so they are never used again.
    if (nm->itemOld.hItem == m_hCurrent)
        m_hCurrent = nullptr;
    if (nm->itemOld.hItem == m_hPrevious)
        m_hPrevious = nullptr;
    *pResult = 0;
}

void CGroupTreeView::OnBeginLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    // The helper decides whether this item may be renamed; result 1 cancels the edit.
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = m_groupHelper.BeginRename(di->item.hItem) ? 0 : 1;
}

HWND CGroupTreeView::PaneWindowWithFocus() const {
    // Null unless the keyboard is in the right pane itself or in one of its child windows.
    auto* pPane = dynamic_cast<CWnd*>(m_pRightPane);
    CWnd* pFocus = CWnd::GetFocus();
    if (pPane == nullptr || pFocus == nullptr || (pFocus != pPane && !pPane->IsChild(pFocus)))
        return nullptr;
    return pFocus->m_hWnd;
}

LRESULT CGroupTreeView::OnKeysToPane(WPARAM, LPARAM lParam) {
    // A window that came up meanwhile (a message, a dialog) keeps the keyboard.
    CWnd* pFocus = CWnd::GetFocus();
    if (pFocus != nullptr && pFocus->GetTopLevelParent() != GetTopLevelParent())
        return 0;
    // The window clicked keeps the keyboard while it is still on the screen, as after any click.
    if (auto hClicked = (HWND)lParam; hClicked != nullptr && ::IsWindow(hClicked)) {
        CWnd* pClicked = CWnd::FromHandle(hClicked);
        if (pClicked->IsWindowVisible()) {
            if (pFocus != pClicked)
                pClicked->SetFocus();
            return 0;
        }
    }
    // Otherwise the pane's active view takes the keyboard, when it is visible.
    auto* pPane = dynamic_cast<CFrameWnd*>(m_pRightPane);
    CView* pView = pPane != nullptr ? pPane->GetActiveView() : nullptr;
    if (pView != nullptr && pView->m_hWnd != nullptr && pView->IsWindowVisible())
        pView->SetFocus();
    return 0;
}

void CGroupTreeView::OnEndLabelEdit(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* di = reinterpret_cast<NMTVDISPINFO*>(pNMHDR);
    *pResult = 0;
    HTREEITEM hItem = di->item.hItem;
    // An empty or cancelled edit leaves the label as it was.
    if (di->item.pszText != nullptr && di->item.pszText[0] != 0)
        Tree().SetItemText(hItem, di->item.pszText);
    // The edit ended as the user moved on to the pane (a click there, Tab). The item made or
    // renamed may put another view into the pane, and the window clicked may be gone from sight
    // with it; the keyboard stays in the pane all the same, never going back to the tree.
    const HWND hClicked = PaneWindowWithFocus();
    const BOOL bOnToPane = m_bLabelLeftForPane || hClicked != nullptr;
    // Handed on once the click is over: the control clicked takes the keyboard back as its
    // press ends, even when the pane no longer shows it.
    if (bOnToPane)
        PostMessage(WM_GROUPVIEW_KEYSTOPANE, 0, (LPARAM)hClicked);
    // A pending new file is finished even when the edit was cancelled, under the name its item was
    // inserted with.
    if (m_bNewFilePending) {
        NewFileEnd(hItem);
        return;
    }
    // A rename puts the item back in its sorted place, and a new item takes the place of the
    // one edited: the selection passes over other items meanwhile, and only where it ends is
    // shown.
    HTREEITEM hDone = nullptr;
    const HTREEITEM hWas = m_hCurrent;
    // The helper commits the edit into the pending parent inside RebuildKeepingCurrent, returning
    // an item when a record was made or renamed.
    RebuildKeepingCurrent([&] { hDone = m_groupHelper.EndLabelEdit(m_hPendingParent, hItem); });
    if (hDone != nullptr || m_hCurrent != hWas)
        OnCurrentItemChanged(m_hCurrent, TRUE);
    if (hDone != nullptr)
        SetFileModified(hDone, TRUE);
}

// ---- Drawing --------------------------------------------------------------------------------

void CGroupTreeView::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    // Item notifications and post-paint stages are requested so the extras are drawn over the
    // finished item.
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        break;
    case CDDS_ITEMPREPAINT:
        *pResult = CDRF_NOTIFYPOSTPAINT;
        break;
    case CDDS_ITEMPOSTPAINT:
        // Extras are drawn after the default paint, when m_bDrawItemExtras is set.
        if (m_bDrawItemExtras)
            DrawItemExtras(CDC::FromHandle(cd->nmcd.hdc), (HTREEITEM)cd->nmcd.dwItemSpec);
        *pResult = CDRF_DODEFAULT;
        break;
    default:
        *pResult = CDRF_DODEFAULT;
        break;
    }
}

CString CGroupTreeView::FileCountText() const {
    CString text;
    // With no files open there is no text.
    if (m_files.IsEmpty())
        return text;
    // A format resource with one %d replaces the built-in text when it is set and not empty.
    CString format = m_nFileCountFormatId != 0 ? LoadText(m_nFileCountFormatId) : CString();
    if (format.IsEmpty())
        format = "（%d文件）";
    // Example: three files open put 3 into the format.
    text.Format(format, (int)m_files.GetCount());
    return text;
}

void CGroupTreeView::DrawItemExtras(CDC* pDC, HTREEITEM hItem) {
    // Nothing is drawn before the first update.
    if (pDC == nullptr || hItem == nullptr || !m_bInitialized)
        return;
    int kind = GetItemType(hItem);
    int offset = 2;
    // The top item shows only the open-file count.
    if (kind == KindTop) {
        const CString text = FileCountText();
        if (!text.IsEmpty())
            m_drawHelper.DrawTextAfterItem(pDC, hItem, text, kFileCountColour, 2);
        return;
    }
    if (kind == KindFileRoot) {
        CFileInfo* pInfo = GetFileInfo(hItem);
        if (pInfo != nullptr && IsFileChanged(pInfo->pDoc)) {
            // A changed file's star takes one colour while unsaved and another once it has a path.
            COLORREF colour =
                pInfo->pDoc->GetPathName().IsEmpty() ? m_crStarNew : m_crStarSaved;
            // The star's drawn width is added to the offset, so the counts start after it.
            offset += m_drawHelper.DrawTextAfterItem(pDC, hItem, "*", colour, 0);
        }
    }
    // Counts appear only on groups and file roots, and only while turned on.
    if ((kind == KindGroup || kind == KindFileRoot) && m_bShowCounts) {
        CGroup* pGroup = m_groupHelper.GetGroup(hItem);
        CString text;
        if (pGroup != nullptr &&
            FormatItemCount(pGroup->GetContentCount(FALSE, TRUE),
                            pGroup->GetContentCount(TRUE, TRUE), text))
            m_drawHelper.DrawTextAfterItem(pDC, hItem, text, kItemCountColour, offset);
    }
}

// ---- Context menu and destruction -----------------------------------------------------------

void CGroupTreeView::OnRButtonDown(UINT nFlags, CPoint point) {
    // A right click cancels any drag in progress.
    m_dragHelper.CancelDrag();
    HTREEITEM hItem = Tree().HitTest(point);
    // A locked group gets no click handling and no menu.
    if (CGroup* pGroup = m_groupHelper.GetGroup(hItem); pGroup != nullptr && pGroup->IsLocked())
        return;
    (void)nFlags;
    // The control handles the click itself first.
    Default();
    // The top item is never selected by a right click, but it still gets its menu.
    if (hItem != nullptr && hItem != m_hTopItem) {
        m_hPendingParent = hItem;
        Tree().SelectItem(hItem);
        // The selection may stay where it was (a page with unconfirmed changes the user chose to
        // stay on): the clicked item's menu would then act on the selected one.
        if (Tree().GetSelectedItem() != hItem)
            return;
    }
    // A click on blank space shows no menu.
    if (hItem != nullptr)
        ShowItemMenu(hItem, point);
}

void CGroupTreeView::OnContextMenu(CWnd* pWnd, CPoint point) {
    // The mouse's menu came with the right button (OnRButtonDown); the keyboard's (Shift+F10,
    // the menu key) is the selected item's menu, at the item.
    if (point.x != -1 || point.y != -1) {
        CTreeView::OnContextMenu(pWnd, point);
        return;
    }
    // The keyboard's menu is for the selected item; a locked group gets none.
    HTREEITEM hItem = Tree().GetSelectedItem();
    if (hItem == nullptr)
        return;
    if (CGroup* pGroup = m_groupHelper.GetGroup(hItem); pGroup != nullptr && pGroup->IsLocked())
        return;
    CRect rc;
    // An item without a rectangle opens the menu at the tree's client origin.
    if (!Tree().GetItemRect(hItem, &rc, TRUE))
        rc.SetRectEmpty();
    ShowItemMenu(hItem, CPoint(rc.left, rc.bottom));
}

void CGroupTreeView::ShowItemMenu(HTREEITEM hItem, CPoint point) {
    if (m_nContextMenuId == 0)
        return;
    // Each kind's submenu position comes from a member; a negative one means no menu for that
    // kind.
    int pos = -1;
    switch (GetItemType(hItem)) {
    case KindContent:
        pos = m_nMenuPosContent;
        break;
    case KindGroup:
        pos = m_nMenuPosGroup;
        break;
    case KindFileRoot:
        pos = m_nMenuPosFile;
        break;
    case KindTop:
        pos = m_nMenuPosTop;
        break;
    default:
        break;
    }
    if (pos < 0)
        return;
    CMenu menu;
    if (!menu.LoadMenu(m_nContextMenuId))
        return;
    CMenu* pPopup = menu.GetSubMenu(pos);
    if (pPopup == nullptr)
        return;
    CPoint screen = point;
    // The item's client point is turned into screen coordinates for TrackPopupMenu.
    Tree().ClientToScreen(&screen);
    CWnd* pOwner = AfxGetMainWnd() != nullptr ? AfxGetMainWnd() : this;
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, pOwner);
}

void CGroupTreeView::OnDestroy() {
    // From here OnSelChanging and OnItemExpanding ask for no passwords.
    m_bClosing = TRUE;
    m_dragHelper.CancelDrag();
    // The selection is moved to the top item before each file closes. Files close quietly, so
    // their views are not notified, but changed files are still offered a save.
    while (!m_files.IsEmpty()) {
        if (m_hTopItem != nullptr)
            SelectItemIfNot(m_hTopItem);
        CloseFile(m_files.GetHead(), TRUE, TRUE);
    }
    if (m_hTopItem != nullptr) {
        // The top item goes last, once no file root is left under it.
        Tree().DeleteItem(m_hTopItem);
        m_hTopItem = nullptr;
    }
    // The image list is detached before the window is destroyed.
    Tree().SetImageList(nullptr, TVSIL_NORMAL);
    // A frame whose active view is this one stops naming it.
    if (CFrameWnd* pFrame = GetParentFrame(); pFrame != nullptr && pFrame->GetActiveView() == this)
        pFrame->SetActiveView(nullptr, FALSE);
    CTreeView::OnDestroy();
}
