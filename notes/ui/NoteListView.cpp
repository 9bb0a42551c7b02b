/*
 * Sets up the notes module's page list on top of the generic group list: its images, context menu
 * and background section. It lists only the current group, and only when that group is unlocked.
 * The notes menu's delete reaches it under the list's own id.
 */
#include "notes/ui/NoteListView.h"

#include "core/QuillmarBaseDoc.h"
#include "notes/ui/NoteImages.h"
#include "notes/ui/NoteTreeView.h"

IMPLEMENT_DYNCREATE(CNoteListView, CGroupListView)

CNoteListView::CNoteListView() {
    m_nGroupImage = NoteImgGroup;
    m_nContentImage = NoteImgPage;
    m_nContextMenuId = 4951;
    m_nContextMenuPos = 0;
    m_strDefaultBkImage = "Images\\background6.jpg";
}

void CNoteListView::InitView() {
    MakeNoteImages(m_smallImages, 16);
    MakeNoteImages(m_normalImages, 32);
    GetBkManager().SetSection("Bkground\\NotebookList");
}

CGroup* CNoteListView::GetGroup() {
    auto* pDoc = dynamic_cast<CQuillmarBaseDoc*>(GetDocument());
    if (pDoc == nullptr)
        return nullptr;
    // The current object may be a page or a notebook rather than a group; either way the list gets
    // nothing.
    auto* pGroup = dynamic_cast<CGroup*>(pDoc->GetCurrentObject());
    // A locked group keeps its pages to itself.
    return pGroup != nullptr && !pGroup->IsLocked() ? pGroup : nullptr;
}

BOOL CNoteListView::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                             AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The notes menu's delete is the list's; its state is the list's delete's too.
    if (nID != CNoteTreeView::ID_NOTE_DELETE)
        return CGroupListView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // For both the command and its update, ID_NOTE_DELETE reaches the base list as the id the
    // tree's mapping gives it (ID_DELETE).
    return CNoteTreeView::RouteMapped(nID, nCode, pExtra, [&](UINT mapped) {
        return CGroupListView::OnCmdMsg(mapped, nCode, pExtra, pHandlerInfo);
    });
}
