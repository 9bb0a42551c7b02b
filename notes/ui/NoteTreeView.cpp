/*
 * Fits the generic group tree to notebooks. It supplies the notebook, group and page classes,
 * images and ids, and maps the notes menu's commands onto the tree's own. It also guards the page
 * in the editor: before the selection changes or a notebook closes, CanLeaveEditedPage asks about
 * unconfirmed edits and ends them through the editor's frame. m_pLastOpened keeps the notebook
 * opened last for direct printing, and is cleared when that notebook closes. PrintNotebook reads
 * one notebook's pages through a hidden editor and prints them as one job.
 */
#include "notes/ui/NoteTreeView.h"

#include "notes/NoteContent.h"
#include "notes/WordPadDoc.h"
#include "notes/ui/NoteFrame.h"
#include "notes/ui/NoteImages.h"
#include "notes/ui/WordPadView.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Print.h"

#include <QPainter>
#include <QPrinter>

#include <vector>

IMPLEMENT_DYNCREATE(CNoteTreeView, CGroupTreeView)

BEGIN_MESSAGE_MAP(CNoteTreeView, CGroupTreeView)
ON_NOTIFY_REFLECT(TVN_SELCHANGING, &CNoteTreeView::OnSelChangingGuard)
END_MESSAGE_MAP()

CNoteTreeView::CNoteTreeView() {
    m_nViewNameId = 4900;
    m_nNewFileNameId = 4901;
    m_nNewGroupNameId = 4902;
    m_nNewContentNameId = 4903;
    m_nFileTypeId = 4904;
    m_nFileCountFormatId = 4905;
    m_nContextMenuId = 4950;
    m_nMenuPosContent = 0;
    m_nMenuPosGroup = 1;
    m_nMenuPosFile = 2;
    m_nMenuPosTop = 3;
    m_strExtension = "ntp";
    m_pGroupClass = RUNTIME_CLASS(CNoteGroup);
    m_pContentClass = RUNTIME_CLASS(CNoteContent);
    m_nTopImage = m_nTopSelImage = NoteImgTop;
    m_nFileImage = NoteImgBook;
    m_nFileExpandedImage = NoteImgBookOpen;
    m_nGroupImage = NoteImgGroup;
    m_nGroupExpandedImage = NoteImgGroupOpen;
    m_nContentImage = NoteImgPage;
    m_nContentSelImage = NoteImgPageSel;
    m_nGroupViewNumber = ViewPageList;
    m_nContentViewNumber = ViewEditor;
    m_nModuleKind = kModuleKind;
}

// Ids not listed are passed through unchanged.
UINT CNoteTreeView::MapCommand(UINT nID) {
    switch (nID) {
    case ID_NOTE_NEW_PAGE: return ID_NEW_CONTENT;
    case ID_NOTE_NEW_GROUP: return ID_NEW_GROUP;
    case ID_NOTE_DELETE: return ID_DELETE;
    case ID_NOTE_PAGE_BEFORE: return ID_NEW_CONTENT_BEFORE;
    case ID_NOTE_PAGE_AFTER: return ID_NEW_CONTENT_AFTER;
    case ID_NOTE_GROUP_BEFORE: return ID_NEW_GROUP_BEFORE;
    case ID_NOTE_GROUP_AFTER: return ID_NEW_GROUP_AFTER;
    case ID_NOTE_RESORT_GROUPS: return ID_RESORT_GROUPS;
    case ID_NOTE_RESORT_PAGES: return ID_RESORT_CONTENTS;
    default: return nID;
    }
}

BOOL CNoteTreeView::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                             AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Printing straight away with a notebook selected prints its pages; with the folder's top
    // item selected, as it is when the shell opened a file to print it, the notebook opened last.
    // With a page selected the editor prints the page.
    if (nID == ID_FILE_PRINT_DIRECT) {
        // For example, a notebook item prints the current notebook, and the top item prints
        // m_pLastOpened. A group or page gives nullptr and falls through to the normal routing.
        const int kind = GetItemType(GetCurrentItem());
        CQuillmarBaseDoc* pDoc = kind == KindFileRoot                  ? GetCurrentDocument()
                                 : kind == KindTop || kind == KindNone ? m_pLastOpened
                                                                       : nullptr;
        if (pDoc != nullptr && nCode == (int)CN_UPDATE_COMMAND_UI) {
            static_cast<CCmdUI*>(pExtra)->Enable(TRUE);
            return TRUE;
        }
        if (pDoc != nullptr && nCode == CN_COMMAND) {
            // A non-null pHandlerInfo only asks whether a handler exists, so printing happens only
            // on the real call.
            if (pHandlerInfo == nullptr)
                PrintNotebook(pDoc);
            return TRUE;
        }
    }
    // The command and its enabling go through the same mapping.
    return RouteMapped(nID, nCode, pExtra, [&](UINT mapped) {
        return CGroupTreeView::OnCmdMsg(mapped, nCode, pExtra, pHandlerInfo);
    });
}

void CNoteTreeView::InitView() {
    MakeNoteImages(m_imageList, 16);
}

void CNoteTreeView::OnInitialUpdate() {
    CGroupTreeView::OnInitialUpdate();
    m_bLoaded = TRUE;
}

CQuillmarBaseDoc* CNoteTreeView::CreateDocument() {
    return new CWordPadDoc;
}

CGroup* CNoteTreeView::GetRootGroup(CQuillmarBaseDoc* pDoc) {
    auto* pNotes = dynamic_cast<CWordPadDoc*>(pDoc);
    return pNotes != nullptr ? &pNotes->GetRootGroup() : nullptr;
}

CQuillmarBaseDoc* CNoteTreeView::OpenFile(LPCTSTR lpszPath, BOOL bCreateNew) {
    // Only a successful open replaces the notebook remembered for printing.
    CQuillmarBaseDoc* pDoc = CGroupTreeView::OpenFile(lpszPath, bCreateNew);
    if (pDoc != nullptr)
        m_pLastOpened = pDoc;
    return pDoc;
}

CGroup* CNoteTreeView::CreateGroupFor(CObject*) {
    return new CNoteGroup;
}

CWordPadView* CNoteTreeView::GetEditor() {
    if (m_pRightPane == nullptr)
        return nullptr;
    // The editor lives in the note frame in the right pane; with no pane or frame there is no
    // editor.
    auto* pFrame = dynamic_cast<CNoteFrame*>(m_pRightPane->GetView(ViewEditor, kModuleKind));
    return pFrame != nullptr ? pFrame->GetEditor() : nullptr;
}

BOOL CNoteTreeView::HasUnconfirmedEdits(CQuillmarBaseDoc* pDoc) {
    CWordPadView* pEditor = GetEditor();
    // A null pDoc counts edits in any notebook; otherwise only edits in that notebook count.
    return pEditor != nullptr && pEditor->GetPage() != nullptr &&
           (pDoc == nullptr || pEditor->GetNotebook() == pDoc) && pEditor->HasUnsavedEdits();
}

BOOL CNoteTreeView::CanLeaveEditedPage(CQuillmarBaseDoc* pDocClosing) {
    if (!HasUnconfirmedEdits(pDocClosing))
        return TRUE;
    CWordPadView* pEditor = GetEditor();
    auto* pFrame = dynamic_cast<CNoteFrame*>(pEditor->GetParentFrame());
    // Yes confirms the edits, No discards them, and Cancel stays on the page.
    int answer = AfxMessageBox(LoadText(4906), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return FALSE;
    if (pFrame != nullptr)
        pFrame->EndEdit(answer == IDYES);
    return TRUE;
}

void CNoteTreeView::OnSelChangingGuard(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // No question while the tree is closing or rebuilding. Returning 1 vetoes the selection
    // change.
    if (!m_bClosing && !IsRebuilding() && !CanLeaveEditedPage(nullptr)) {
        *pResult = 1;
        return;
    }
    OnSelChanging(pNMHDR, pResult);
}

BOOL CNoteTreeView::CloseFile(CFileInfo* pInfo, BOOL bQuiet, BOOL bAskSave) {
    if (pInfo == nullptr)
        return FALSE;
    // Asked before anything closes, so Cancel keeps both the notebook and the edit.
    if (!CanLeaveEditedPage(pInfo->pDoc))
        return FALSE;
    // The editor lets go of the closing notebook's page before its records go.
    if (CWordPadView* pEditor = GetEditor(); pEditor != nullptr && pEditor->GetNotebook() == pInfo->pDoc)
        pEditor->ShowPage(nullptr, nullptr);
    CQuillmarBaseDoc* pDoc = pInfo->pDoc;
    if (!CGroupTreeView::CloseFile(pInfo, bQuiet, bAskSave))
        return FALSE;
    // Cleared so a later direct print cannot reach the closed notebook.
    if (pDoc == m_pLastOpened)
        m_pLastOpened = nullptr;
    return TRUE;
}

namespace {

// The pages under the group in the tree's order; a locked group keeps its pages to itself.
void CollectPages(CGroup* pGroup, std::vector<CNoteContent*>& pages) {
    if (pGroup == nullptr || pGroup->IsLocked())
        return;
    // Subgroups are walked before a group's own pages, so their pages come first.
    for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;)
        CollectPages(pGroup->GetNextSubgroup(pos), pages);
    for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;)
        if (auto* page = dynamic_cast<CNoteContent*>(pGroup->GetNextContent(pos)))
            pages.push_back(page);
}

} // namespace

BOOL CNoteTreeView::PrintNotebook(CQuillmarBaseDoc* pDoc) {
    std::vector<CNoteContent*> pages;
    CollectPages(GetRootGroup(pDoc), pages);
    CString name;
    GetDocumentName(name, pDoc);
    // An empty notebook gets a message instead of an empty print job.
    if (pages.empty()) {
        AfxMessageBox("记事本“" + name + "”中没有可以打印的页面。", MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    const CPageSetup& setup = AfxGetPageSetup();
    // The user can still stop at the printer choice; nothing is printed then.
    if (!AfxConfirmPrintTarget(setup))
        return FALSE;
    // Each page is read by an editor of its own kind, out of sight, so that it prints in the
    // formats the editor shows it in.
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CWordPadView);
    auto* reader = dynamic_cast<CWordPadView*>(
        CView::CreateFromContext(&context, this, AFX_IDW_PANE_LAST, 0, CRect(0, 0, 600, 400)));
    if (reader == nullptr)
        return FALSE;
    CRichTextPages texts;
    for (CNoteContent* page : pages) {
        const CString body = page->GetBodyText();
        // An empty body is given as a minimal RTF document, so the page still goes through the
        // reader.
        reader->SetStreamText(SF_RTF, body.IsEmpty() ? CString("{\\rtf1 }") : body);
        if (QTextDocument* text = AfxRichEditDocument(&reader->GetRichEditCtrl()))
            texts.AddText(*text);
    }
    reader->DestroyWindow();

    QPrinter printer(QPrinter::HighResolution);
    setup.ApplyTo(printer);
    const QRect sheet = printer.paperRect(QPrinter::DevicePixel).toRect();
    // Pages are laid out on the whole sheet, in device pixels at high resolution, within the page
    // setup's margins. Layout returns the number of sheets to print.
    const int count =
        texts.Layout(&printer, CSize(sheet.width(), sheet.height()), setup.m_rectMargin);
    // One failure message covers the whole job.
    if (!AfxPrintPages(printer, count,
                       [&](QPainter& painter, int nPage) { texts.DrawPage(painter, nPage); })) {
        AfxMessageBox("无法打印记事本“" + name + "”。请检查打印设置。", MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
