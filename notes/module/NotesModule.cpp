/*
 * Connects the notes and the information base to the main frame. Each module names its folder's
 * tree view class and registers the right-pane views it shows. On ConnectFrame, each module hands
 * the frame's right pane to its tree. The notes module keeps only its tree's window handle and
 * looks the view up again on every call, so opening, settling edits, closing and listing files all
 * go through the tree and do nothing when no tree window exists. RegisterNotesModule registers
 * both modules as static objects that live as long as the program.
 */
#include "notes/module/NotesModule.h"

#include "notes/ui/BrowseFileView.h"
#include "notes/ui/InfoListView.h"
#include "notes/ui/InfoView.h"
#include "notes/ui/NoteFrame.h"
#include "notes/ui/NoteListView.h"
#include "notes/ui/NoteTreeView.h"
#include "shell/MainFrm.h"
#include "shell/OutbarWnd.h"
#include "shell/RightPaneFrame.h"

CRuntimeClass* CNotesModule::GetFolderClass() const {
    return RUNTIME_CLASS(CNoteTreeView);
}

void CNotesModule::RegisterViews() {
    CRightPaneFrame::RegisterViewClass(CRightPaneFrame::KindNotes, CNoteTreeView::ViewPageList,
                                       RUNTIME_CLASS(CNoteListView));
    CRightPaneFrame::RegisterViewClass(CRightPaneFrame::KindNotes, CNoteTreeView::ViewEditor,
                                       RUNTIME_CLASS(CNoteFrame));
    // The file list every module tree shows for its top item.
    CRightPaneFrame::RegisterViewClass(CRightPaneFrame::KindFixed, 1,
                                       RUNTIME_CLASS(CBrowseFileView));
}

// The handle is checked with IsWindow before its object is looked up, so a tree window destroyed
// after ConnectFrame gives null.
CNoteTreeView* CNotesModule::GetTree() const {
    return m_hTree != nullptr && ::IsWindow(m_hTree)
               ? dynamic_cast<CNoteTreeView*>(CWnd::FromHandle(m_hTree))
               : nullptr;
}

void CNotesModule::ConnectFrame(CMainFrame* pFrame) {
    // Cleared first, so a frame without a notes tree leaves GetTree returning null rather than the
    // tree of an earlier frame.
    m_hTree = nullptr;
    if (pFrame == nullptr || pFrame->GetOutbar() == nullptr)
        return;
    auto* pTree = dynamic_cast<CNoteTreeView*>(pFrame->GetOutbar()->GetFolderWnd(FolderNotes));
    if (pTree == nullptr)
        return;
    pTree->m_pRightPane = pFrame->GetRightPane();
    m_hTree = pTree->GetSafeHwnd();
}

CDocument* CNotesModule::OpenFile(CMainFrame*, LPCTSTR lpszPath, const CString&) {
    CNoteTreeView* pTree = GetTree();
    return pTree != nullptr ? pTree->OpenFile(lpszPath, FALSE) : nullptr;
}

BOOL CNotesModule::SettleEditsBeforeClose(CMainFrame* pFrame) {
    CNoteTreeView* pTree = GetTree();
    // With no tree, or no page with unconfirmed edits, there is nothing to ask and the close may
    // go on.
    if (pTree == nullptr || !pTree->HasUnconfirmedEdits(nullptr))
        return TRUE;
    // The question is about the page: it is asked with the page in front, before the other
    // trees close their files and put their own items into the pane and the title, and in a
    // window on the screen (退出 comes from the tray's menu too, the window hidden there).
    if (pFrame != nullptr)
        pFrame->BringBackToScreen();
    // The notes folder is selected only when another folder is in front.
    if (pFrame != nullptr && pFrame->GetOutbar() != nullptr &&
        pFrame->GetOutbar()->GetSelFolder() != FolderNotes)
        pFrame->GetOutbar()->SelectFolder(FolderNotes, TRUE);
    // The tree's answer decides whether the close goes on.
    return pTree->SettleUnconfirmedEdits(nullptr);
}

BOOL CNotesModule::CloseFiles(CMainFrame*) {
    CNoteTreeView* pTree = GetTree();
    // With no tree, no notebook is open, so closing counts as done.
    return pTree == nullptr || pTree->CloseAllFiles();
}

// The extension is not looked at, since this module opens one kind of file.
std::vector<CString> CNotesModule::GetOpenFiles(const CString&) const {
    std::vector<CString> files;
    if (CNoteTreeView* pTree = GetTree()) {
        CStringList list;
        pTree->GetOpenFiles(list, TRUE);
        for (POSITION pos = list.GetHeadPosition(); pos != nullptr;)
            files.push_back(list.GetNext(pos));
    }
    return files;
}

CRuntimeClass* CInfoModule::GetFolderClass() const {
    return RUNTIME_CLASS(CInfoView);
}

void CInfoModule::RegisterViews() {
    CRightPaneFrame::RegisterViewClass(CRightPaneFrame::KindFixed, CInfoView::ListViewNumber,
                                       RUNTIME_CLASS(CInfoListView));
}

void CInfoModule::ConnectFrame(CMainFrame* pFrame) {
    if (pFrame == nullptr || pFrame->GetOutbar() == nullptr)
        return;
    // Unlike the notes module, this one keeps no handle and only links its tree to the right pane.
    if (auto* pTree = dynamic_cast<CInfoView*>(pFrame->GetOutbar()->GetFolderWnd(FolderInfo)))
        pTree->m_pRightPane = pFrame->GetRightPane();
}

void RegisterNotesModule() {
    static CNotesModule s_notes;
    static CInfoModule s_info;
    AfxRegisterShellModule(&s_notes);
    AfxRegisterShellModule(&s_info);
}
