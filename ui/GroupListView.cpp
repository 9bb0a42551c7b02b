/*
 * Shows the direct subgroups, then the contents, of the group that GetGroup names, one row per
 * record, with each row's item data being that record. Every action on a row goes to the owning
 * CGroupTreeView through the record's tree item. Refill rebuilds all rows on each update and
 * restores the group's remembered focus row; OnItemChanged writes user focus changes back unless a
 * refill is running. Delete and cut gather every tree item before the first removal, because each
 * removal refreshes this list. Drops on rows go to DropRows, drops outside to DropOutside, which
 * asks the tree through WM_GROUPVIEW_DROPQUERY; the tree asks back through OnDropQuery.
 */
#include "ui/GroupListView.h"
#include "ui/KovMenu.h"

#include <algorithm>

#include "platform/base/ModuleDir.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WinApp.h"

#include <vector>

// The update ranges rely on adjacent ids from the header: ID_DELETE2 310 and ID_DELETE 311,
// ID_COPY 57634 and ID_CUT 57635, and the four view modes plus gridlines 59408 to 59412. The
// command range ID_VIEW_SMALLICON..ID_VIEW_DETAILS covers all four modes.
IMPLEMENT_DYNAMIC(CGroupListView, CListView)

BEGIN_MESSAGE_MAP(CGroupListView, CListView)
ON_COMMAND(ID_DELETE, &CGroupListView::OnDelete)
ON_COMMAND(ID_DELETE2, &CGroupListView::OnDelete)
ON_COMMAND(ID_COPY, &CGroupListView::OnCopy)
ON_COMMAND(ID_CUT, &CGroupListView::OnCut)
ON_COMMAND_RANGE(ID_VIEW_SMALLICON, ID_VIEW_DETAILS, &CGroupListView::OnViewMode)
ON_COMMAND(ID_VIEW_GRIDLINES, &CGroupListView::OnGridLines)
ON_COMMAND_RANGE(CBkManager::IdChooseBkColor, CBkManager::IdDefaultTextColor,
                 &CGroupListView::OnBkCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_DELETE2, ID_DELETE, &CGroupListView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_COPY, ID_CUT, &CGroupListView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_SMALLICON, ID_VIEW_GRIDLINES, &CGroupListView::OnUpdateCommand)
ON_UPDATE_COMMAND_UI_RANGE(CBkManager::IdChooseBkColor, CBkManager::IdDefaultTextColor,
                           &CGroupListView::OnUpdateCommand)
ON_WM_CONTEXTMENU()
ON_WM_KEYDOWN()
ON_WM_DESTROY()
ON_WM_CAPTURECHANGED()
ON_NOTIFY_REFLECT(NM_DBLCLK, &CGroupListView::OnDblClk)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CGroupListView::OnItemChanged)
ON_MESSAGE(WM_GROUPVIEW_DROPQUERY, &CGroupListView::OnDropQuery)
ON_MESSAGE(WM_DRAG_HIGHLIGHT, &CGroupListView::OnDragHighlight)
END_MESSAGE_MAP()

namespace {

// The tree item bound to a row's record.
HTREEITEM TreeItemOf(CObject* pRecord) {
    // Rows hold CObject pointers. A record that is not a CGroupItem gives no tree item, and every
    // caller treats that null as a row that cannot be acted on.
    auto* pNode = dynamic_cast<CGroupItem*>(pRecord);
    return pNode != nullptr ? (HTREEITEM)pNode->GetTreeItem() : nullptr;
}

} // namespace

CGroupListView::CGroupListView() = default;

CGroupListView::~CGroupListView() = default;

// Null when the owner (or, with none set, the parent) is not a group tree view. That disables the
// row commands in OnUpdateCommand and turns every open, delete and drop into a no-op.
CGroupTreeView* CGroupListView::GetTreeView() const {
    return dynamic_cast<CGroupTreeView*>(GetOwner());
}

// A null window leaves the owner as it was, so the rows stay tied to the tree already set.
void CGroupListView::SetNotifyWnd(CWnd* pWnd) {
    if (pWnd != nullptr)
        SetOwner(pWnd);
}

// Delete, Copy and Cut are enabled here only while the keyboard is in the list, which keeps them
// apart from the tree's own handlers for the same ids.
BOOL CGroupListView::ListHasFocus() const {
    CWnd* pFocus = CWnd::GetFocus();
    return pFocus != nullptr && pFocus == &List();
}

// Out-of-range rows give null, for example row 3 of a three-row list or row -1 from a hit test on
// blank space.
HTREEITEM CGroupListView::GetRowTreeItem(int nRow) {
    if (nRow < 0 || nRow >= List().GetItemCount())
        return nullptr;
    return TreeItemOf(reinterpret_cast<CObject*>(List().GetItemData(nRow)));
}

// ---- First update and filling ---------------------------------------------------------------

void CGroupListView::OnInitialUpdate() {
    // A second call returns at once, so styles, background and drag callbacks are attached only
    // once.
    if (m_bInitialized)
        return;
    m_bInitialized = TRUE;
    CListView::OnInitialUpdate();
    CListCtrl& list = List();
    m_nViewMode = ModeLargeIcons;
    // The type bits are replaced with icon view, matching m_nViewMode, which was just set to large
    // icons.
    list.ModifyStyle(LVS_TYPEMASK, LVS_ICON | LVS_SHOWSELALWAYS | LVS_AUTOARRANGE);
    DWORD ex = LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT;
    list.SetExtendedStyleMasked(ex, ex);
    // The derived view fills the image lists here; a list it leaves without a handle is not given
    // to the control.
    InitView();
    if (m_smallImages.GetSafeHandle() != nullptr)
        list.SetImageList(&m_smallImages, LVSIL_SMALL);
    if (m_normalImages.GetSafeHandle() != nullptr)
        list.SetImageList(&m_normalImages, LVSIL_NORMAL);
    // Attached after the image lists, with the default image path the derived view set before the
    // first update.
    m_bkManager.AttachList(&list, nullptr, m_strDefaultBkImage);
    OnViewReady();
    m_dragHelper.Attach(this, &list);
    // The same three system cursors as the group tree view's drag helper, so a drag looks alike in
    // both panes.
    m_dragHelper.SetDragCursors(LoadCursor(nullptr, MAKEINTRESOURCE(242)),
                                LoadCursor(nullptr, MAKEINTRESOURCE(243)),
                                LoadCursor(nullptr, MAKEINTRESOURCE(241)));
    // The first callback gets row indexes for a drop on this list; the second gets the list's
    // client point for a drop elsewhere. Each lambda passes on only what the drop code uses.
    m_dragHelper.SetCallbacks(
        this,
        [this](CWnd*, DRAGITEM item, DWORD, DRAGITEM target, int, int keyFlags, BOOL bTest,
               BOOL bHasNext, int&) { return DropRows(item, target, keyFlags, bTest, bHasNext); },
        [this](CWnd*, DRAGITEM item, DWORD, int x, int y, int keyFlags, BOOL bTest, int,
               HWND& hTargetWnd, DRAGITEM& target, BOOL bHasNext, BOOL, int&) {
            return DropOutside(item, x, y, keyFlags, bTest, bHasNext, hTargetWnd, target);
        });
    m_dragHelper.Enable(TRUE);
}

// The hint is ignored: every document update rebuilds all rows.
void CGroupListView::OnUpdate(CView*, LPARAM, CObject*) {
    Refill();
}

// Appended at the end with the content as item data. A replacement must keep a CObject record as
// item data, or GetRowTreeItem finds no tree item for the row.
void CGroupListView::InsertContentItem(CContent* pContent) {
    CListCtrl& list = List();
    list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, list.GetItemCount(), pContent->GetName(),
                    0, 0, m_nContentImage, (LPARAM)pContent);
}

void CGroupListView::Refill() {
    CListCtrl& list = List();
    // Before the control exists there is nothing to fill.
    if (list.m_hWnd == nullptr)
        return;
    // The state changes below are the view's own, not a row the user focused.
    BOOL bWasRefilling = m_bRefilling;
    // The old value is saved and restored rather than cleared, so a Refill reached while another
    // runs leaves the outer one's flag set.
    m_bRefilling = TRUE;
    list.SetRedraw(FALSE);
    list.DeleteAllItems();
    // The snapshot indexes would now name different rows.
    m_dragRows.clear();
    // A derived view that shows no group (or is not beside a group tree) lists nothing.
    CGroup* pGroup = GetGroup();
    if (pGroup != nullptr) {
        for (POSITION pos = pGroup->GetFirstSubgroupPosition(); pos != nullptr;) {
            CGroup* pSub = pGroup->GetNextSubgroup(pos);
            // The overlay indexes match the tree's: 1 for a locked group, 2 for one with a
            // password that is unlocked, 0 otherwise.
            int overlay = 0;
            if (pSub->IsLocked())
                overlay = 1;
            else if (pSub->GetFlags() & CGroup::FLAG_PASSWORD)
                overlay = 2;
            // Cast to CObject* first so that TreeItemOf's dynamic_cast starts from the record's
            // CObject base.
            list.InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE,
                            list.GetItemCount(), pSub->GetName(), INDEXTOOVERLAYMASK(overlay),
                            LVIS_OVERLAYMASK, m_nGroupImage, (LPARAM)(CObject*)pSub);
        }
        for (POSITION pos = pGroup->GetFirstContentPosition(); pos != nullptr;)
            InsertContentItem(pGroup->GetNextContent(pos));
        // The remembered row may no longer exist. For example, if the group remembered row 5 and
        // now has 4 rows, it forgets it and nothing is focused.
        int row = pGroup->GetFocusRow();
        if (row >= 0 && row < list.GetItemCount()) {
            list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
            list.EnsureVisible(row, FALSE);
        } else {
            pGroup->SetFocusRow(-1);
        }
    }
    // Called while redraw is off, so a derived view's sorting is not drawn step by step.
    OnRefilled();
    // Small-icon mode is passed through icon mode so the new rows are arranged again, as SetMode
    // does.
    if (m_nViewMode == ModeSmallIcons) {
        // Icons first, then small icons: the switch arranges the rows anew.
        list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        list.ModifyStyle(LVS_TYPEMASK, LVS_SMALLICON);
    }
    list.SetRedraw(TRUE);
    list.Invalidate();
    // Restores the flag as it was before this call.
    m_bRefilling = bWasRefilling;
}

void CGroupListView::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    *pResult = 0;
    if (m_bRefilling || !(nm->uChanged & LVIF_STATE))
        return;
    // Only a row gaining focus is recorded; selection-only changes and focus loss leave the
    // group's row as it was.
    if ((nm->uNewState & LVIS_FOCUSED) && !(nm->uOldState & LVIS_FOCUSED)) {
        if (CGroup* pGroup = GetGroup())
            pGroup->SetFocusRow(nm->iItem);
    }
}

// ---- Commands -------------------------------------------------------------------------------

void CGroupListView::GetSelectedRecords(CObArray& records) {
    // Appends to records without clearing them, in row order.
    CListCtrl& list = List();
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = list.GetNextItem(i, LVNI_SELECTED))
        records.Add(reinterpret_cast<CObject*>(list.GetItemData(i)));
}

// The tree items are taken before anything is removed. Removal refills this list, so row indexes
// read afterwards would point at other records.
std::vector<HTREEITEM> CGroupListView::TakeSelectedTreeItems() {
    // All of them before the first goes: removing a record refreshes the views, this list
    // among them. The group forgets its focused row when that row leaves.
    CGroup* pGroup = GetGroup();
    std::vector<HTREEITEM> items;
    CListCtrl& list = List();
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0;
         i = list.GetNextItem(i, LVNI_SELECTED)) {
        // Clearing the focus row here keeps Refill from re-selecting a row that has since moved up
        // into the deleted one's place.
        if (pGroup != nullptr && pGroup->GetFocusRow() == i)
            pGroup->SetFocusRow(-1);
        if (HTREEITEM h = GetRowTreeItem(i))
            items.push_back(h);
    }
    // A row whose record lies inside a selected group goes with that group: handing it on as
    // well would reach a record freed with the group.
    if (CGroupTreeView* pTree = GetTreeView()) {
        CTreeCtrl& tree = pTree->GetTreeCtrl();
        std::vector<HTREEITEM> outer;
        // Each selected item is kept only if none of its tree ancestors is also selected. For
        // example, with group G and its content C both selected, only G is handed on.
        for (HTREEITEM h : items) {
            bool inside = false;
            for (HTREEITEM p = tree.GetParentItem(h); p != nullptr && !inside;
                 p = tree.GetParentItem(p))
                inside = std::find(items.begin(), items.end(), p) != items.end();
            if (!inside)
                outer.push_back(h);
        }
        // Without a tree view nothing is filtered.
        items.swap(outer);
    }
    return items;
}

// Needs a tree view and at least one selected row; the question is asked once for the whole
// selection.
void CGroupListView::OnDelete() {
    CGroupTreeView* pTree = GetTreeView();
    if (pTree == nullptr || List().GetSelectedCount() == 0)
        return;
    CString question;
    // A missing id or string falls back to a built-in question.
    if (m_nDeleteQuestionId == 0 || !question.LoadString(m_nDeleteQuestionId))
        question = "您真的要删除所有选择的项吗？";
    if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    std::vector<HTREEITEM> items = TakeSelectedTreeItems();
    // The tree's handle is kept because a removal may destroy windows. The loop stops once the
    // tree is gone, and an item whose removal is refused is skipped while the rest go on.
    HWND hTree = pTree->m_hWnd;
    for (HTREEITEM h : items) {
        if (!::IsWindow(hTree))
            break;
        pTree->RemoveItem(h);
    }
    // Rows are rebuilt once at the end from the group's current records.
    Refill();
}

// Copy removes nothing, so it reads the records straight from the rows. The tree clears its
// clipboard before cloning them.
void CGroupListView::OnCopy() {
    CGroupTreeView* pTree = GetTreeView();
    if (pTree == nullptr)
        return;
    CObArray records;
    GetSelectedRecords(records);
    if (records.GetSize() > 0)
        pTree->CopyObjectsToClipboard(records);
}

// Cut removes records, so, like delete, it first takes the filtered tree items.
void CGroupListView::OnCut() {
    CGroupTreeView* pTree = GetTreeView();
    if (pTree == nullptr || List().GetSelectedCount() == 0)
        return;
    std::vector<HTREEITEM> items = TakeSelectedTreeItems();
    // The clipboard is emptied before the first row only.
    BOOL bFirst = TRUE;
    // Only the first call empties the clipboard, so all cut rows end up on it together.
    for (HTREEITEM h : items) {
        pTree->CutToClipboard(h, bFirst);
        bFirst = FALSE;
    }
    Refill();
}

void CGroupListView::SetMode(int nMode) {
    CListCtrl& list = List();
    // The mode is stored before the style changes. An unknown value gets icon style but is still
    // stored as given.
    m_nViewMode = nMode;
    switch (nMode) {
    case ModeSmallIcons:
        // Through the icons: the switch re-arranges the rows.
        list.SetRedraw(FALSE);
        list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        list.ModifyStyle(LVS_TYPEMASK, LVS_SMALLICON);
        list.SetRedraw(TRUE);
        list.Invalidate();
        break;
    case ModeDetails:
        list.ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
        break;
    case ModeList:
        list.ModifyStyle(LVS_TYPEMASK, LVS_LIST);
        break;
    default:
        list.ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        break;
    }
}

// Maps each command id to its mode; other ids in the range are ignored.
void CGroupListView::OnViewMode(UINT nID) {
    switch (nID) {
    case ID_VIEW_LARGEICON:
        SetMode(ModeLargeIcons);
        break;
    case ID_VIEW_SMALLICON:
        SetMode(ModeSmallIcons);
        break;
    case ID_VIEW_LIST:
        SetMode(ModeList);
        break;
    case ID_VIEW_DETAILS:
        SetMode(ModeDetails);
        break;
    default:
        break;
    }
}

void CGroupListView::OnGridLines() {
    CListCtrl& list = List();
    DWORD on = list.GetExtendedStyle() & LVS_EX_GRIDLINES;
    // Turns the gridline bit off when it is on, and on when it is off.
    list.SetExtendedStyleMasked(LVS_EX_GRIDLINES, on ? 0 : LVS_EX_GRIDLINES);
}

// The whole background command range goes to the manager, which decides per id.
void CGroupListView::OnBkCommand(UINT nID) {
    m_bkManager.OnCommand(nID);
}

void CGroupListView::OnUpdateCommand(CCmdUI* pCmdUI) {
    CListCtrl& list = List();
    // Delete, Copy and Cut need a tree view, list focus and a selection; the three pickable modes
    // are always enabled and checked when current.
    switch (pCmdUI->m_nID) {
    case ID_DELETE:
    case ID_DELETE2:
    case ID_COPY:
    case ID_CUT:
        // The records belong to the tree view: without one the rows cannot be acted on.
        pCmdUI->Enable(GetTreeView() != nullptr && ListHasFocus() && list.GetSelectedCount() > 0);
        break;
    case ID_VIEW_LARGEICON:
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nViewMode == ModeLargeIcons);
        break;
    case ID_VIEW_SMALLICON:
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nViewMode == ModeSmallIcons);
        break;
    case ID_VIEW_LIST:
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nViewMode == ModeList);
        break;
    case ID_VIEW_DETAILS:
        // Shown for the mode in force, never chosen from here.
        pCmdUI->SetCheck(m_nViewMode == ModeDetails);
        // Details is shown checked when current but is never enabled here.
        pCmdUI->Enable(FALSE);
        break;
    case ID_VIEW_GRIDLINES:
        pCmdUI->SetCheck((list.GetExtendedStyle() & LVS_EX_GRIDLINES) != 0);
        pCmdUI->Enable((list.GetStyle() & LVS_REPORT) != 0);
        break;
    default:
        // Any id in the background range is left for the manager to enable and check.
        if (CBkManager::IsBkCommand(pCmdUI->m_nID))
            m_bkManager.OnUpdateCommand(pCmdUI);
        break;
    }
}

// ---- Opening rows, keys and the context menu ------------------------------------------------

void CGroupListView::OpenRow(int nRow) {
    // Opening a row selects its record in the tree, which then shows that record in the right
    // pane.
    CGroupTreeView* pTree = GetTreeView();
    HTREEITEM hItem = GetRowTreeItem(nRow);
    if (pTree == nullptr || hItem == nullptr)
        return;
    HWND hList = List().m_hWnd;
    // Sent, not posted: the tree has finished changing its selection by the time the call returns.
    // The view it shows may replace this list, so focus is set only if the list's window still
    // exists.
    pTree->SendMessage(WM_GROUPVIEW_SELECTITEM, 0, (LPARAM)hItem);
    if (::IsWindow(hList))
        List().SetFocus();
}

void CGroupListView::OnDblClk(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    *pResult = 0;
    // A double click on blank space reports row -1, so the focused row is opened instead, if there
    // is one.
    int row = nm->iItem;
    if (row < 0)
        row = List().GetNextItem(-1, LVNI_FOCUSED);
    if (row >= 0)
        OpenRow(row);
}

void CGroupListView::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    CListCtrl& list = List();
    if (nChar == VK_RETURN) {
        int row = list.GetNextItem(-1, LVNI_FOCUSED);
        // Enter opens the focused row only while it is also selected; otherwise the key goes to
        // the default handling.
        if (row >= 0 && (list.GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)) {
            OpenRow(row);
            return;
        }
    } else if (nChar == 'A' && GetKeyState(VK_CONTROL) < 0) {
        // Index -1 applies the state to every row, so Ctrl+A selects all.
        list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
        return;
    }
    CListView::OnKeyDown(nChar, nRepCnt, nFlags);
}

// Any drag in progress is cancelled first, so the menu does not open mid-drag.
void CGroupListView::OnContextMenu(CWnd*, CPoint point) {
    m_dragHelper.CancelDrag();
    if (m_nContextMenuId == 0)
        return;
    CMenu menu;
    if (!menu.LoadMenu(m_nContextMenuId))
        return;
    CMenu* pPopup = menu.GetSubMenu(m_nContextMenuPos);
    if (pPopup == nullptr)
        return;
    point = ListContextMenuPoint(List(), point);
    // The main window owns the menu, so its commands route through the frame to whichever view
    // handles them.
    CWnd* pOwner = AfxGetMainWnd() != nullptr ? AfxGetMainWnd() : this;
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, pOwner);
}

// Background settings are saved while the control still exists.
void CGroupListView::OnDestroy() {
    m_dragHelper.CancelDrag();
    m_bkManager.SaveToProfile();
    CListView::OnDestroy();
}

// ---- Drag and drop --------------------------------------------------------------------------

BOOL CGroupListView::PreTranslateMessage(MSG* pMsg) {
    // Only messages for the list control go to the drag helper; a message it takes is not
    // translated further.
    if (pMsg->hwnd == List().m_hWnd && m_dragHelper.FilterMessage(pMsg))
        return TRUE;
    return CListView::PreTranslateMessage(pMsg);
}

BOOL CGroupListView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                   LRESULT* pResult) {
    if (message == WM_NOTIFY) {
        auto* hdr = reinterpret_cast<NMHDR*>(lParam);
        // The snapshot maps each row index at the drag's start to its tree item. For example, with
        // rows 2 and 4 dragged, the first drop refills the list, but row 4 still means the record
        // that was row 4 when the drag began.
        if (hdr != nullptr && hdr->code == LVN_BEGINDRAG) {
            // The rows' tree items as the drag starts: a drop refreshes the list, and the rows
            // after it would no longer be the rows dragged.
            m_dragRows.clear();
            for (int i = 0; i < List().GetItemCount(); ++i)
                m_dragRows.push_back(GetRowTreeItem(i));
        }
    }
    // A message the drag helper takes ends here with result 0 instead of reaching the base view.
    if (m_dragHelper.OnMessage(message, wParam, lParam)) {
        if (pResult != nullptr)
            *pResult = 0;
        return TRUE;
    }
    return CListView::OnChildNotify(message, wParam, lParam, pResult);
}

// The helper learns which window took the mouse, so a drag in progress can end; the default
// handling still runs.
void CGroupListView::OnCaptureChanged(CWnd* pWnd) {
    m_dragHelper.OnMessage(WM_CAPTURECHANGED, 0,
                           (LPARAM)(pWnd != nullptr ? pWnd->m_hWnd : nullptr));
    Default();
}

// Uses the snapshot during a drag and falls back to the live rows otherwise. Row -1 gives null
// either way.
HTREEITEM CGroupListView::DraggedRowItem(int nRow) {
    if (nRow >= 0 && nRow < (int)m_dragRows.size())
        return m_dragRows[(size_t)nRow];
    return GetRowTreeItem(nRow);
}

BOOL CGroupListView::DropRows(DRAGITEM item, DRAGITEM target, int keyFlags, BOOL bTest,
                              BOOL bHasNext) {
    CGroupTreeView* pTree = GetTreeView();
    if (pTree == nullptr)
        return FALSE;
    HTREEITEM hSource = DraggedRowItem((int)item);
    // Outside the rows: the group shown.
    HTREEITEM hTarget = DraggedRowItem((int)target);
    // A drop on blank space, or on a row with no tree item, targets the group shown. The record is
    // then dropped onto its own group.
    if (target < 0 || hTarget == nullptr) {
        CGroup* pGroup = GetGroup();
        hTarget = pGroup != nullptr ? (HTREEITEM)pGroup->GetTreeItem() : nullptr;
    }
    if (hSource == nullptr || hTarget == nullptr)
        return FALSE;
    // The tree decides and performs the move or copy, or only tests it when bTest is set.
    return pTree->DoDrop(hSource, hTarget, keyFlags, bTest, bHasNext, nullptr);
}

BOOL CGroupListView::DropOutside(DRAGITEM item, int x, int y, int keyFlags, BOOL bTest,
                                 BOOL bHasNext, HWND& hTargetWnd, DRAGITEM& target) {
    CGroupTreeView* pTree = GetTreeView();
    if (pTree == nullptr)
        return FALSE;
    // Turns the list's client point into the tree's client coordinates; a point outside the tree's
    // client area refuses the drop.
    CPoint pt(x, y);
    List().ClientToScreen(&pt);
    CTreeCtrl& tree = pTree->GetTreeCtrl();
    tree.ScreenToClient(&pt);
    CRect rc;
    tree.GetClientRect(&rc);
    if (!rc.PtInRect(pt))
        return FALSE;
    GROUPDROPQUERY q;
    q.pt = pt;
    q.keyFlags = keyFlags;
    q.bTest = bTest;
    q.bHasNext = bHasNext;
    q.bHitTest = TRUE;
    // A copy of the drag state travels with the query, and the tree's DoDrop applies it before
    // dropping.
    DRAGSTATE state = m_dragHelper.GetDragState();
    q.pDragState = &state;
    HWND hTree = pTree->m_hWnd;
    HTREEITEM hSource = DraggedRowItem((int)item);
    BOOL bResult = FALSE;
    // With no dragged record, wParam 1 asks the tree for a hit test only. The result stays FALSE,
    // but the hit item is still reported as the target.
    if (item < 0 || hSource == nullptr) {
        // A drag of the list itself: only where it is.
        pTree->SendMessage(WM_GROUPVIEW_DROPQUERY, 1, (LPARAM)&q);
    } else {
        q.hSource = hSource;
        bResult = (BOOL)pTree->SendMessage(WM_GROUPVIEW_DROPQUERY, 0, (LPARAM)&q);
    }
    // The drop may have destroyed the tree; nothing read from it is trusted afterwards.
    if (!::IsWindow(hTree))
        return FALSE;
    // The tree window is named as target only when the point hit an item.
    hTargetWnd = q.hHit != nullptr ? hTree : nullptr;
    target = (DRAGITEM)q.hHit;
    return bResult;
}

LRESULT CGroupListView::OnDropQuery(WPARAM wParam, LPARAM lParam) {
    auto* q = reinterpret_cast<GROUPDROPQUERY*>(lParam);
    if (q == nullptr)
        return 0;
    // The point comes in the view's client coordinates.
    CPoint pt(q->pt);
    // Converted from the view's client coordinates to the list control's before the hit test.
    ClientToScreen(&pt);
    List().ScreenToClient(&pt);
    LVHITTESTINFO hit{};
    hit.pt = pt;
    int row = List().SubItemHitTest(&hit);
    HTREEITEM hItem = nullptr;
    // Blank space answers with the group shown, the same target DropRows uses.
    if (row < 0) {
        CGroup* pGroup = GetGroup();
        hItem = pGroup != nullptr ? (HTREEITEM)pGroup->GetTreeItem() : nullptr;
    } else {
        hItem = GetRowTreeItem(row);
    }
    q->nRow = row;
    q->hHit = hItem;
    // With wParam set the hit item is returned, so a null item reads as a refusal to
    // DropOnListView. Without wParam the caller reads only the fields of q.
    return wParam != 0 ? (LRESULT)hItem : 0;
}

LRESULT CGroupListView::OnDragHighlight(WPARAM wParam, LPARAM lParam) {
    // A drag from the tree names its target by tree item: the row of that item lights up.
    auto hItem = (HTREEITEM)lParam;
    CListCtrl& list = List();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        if (GetRowTreeItem(i) == hItem) {
            // Only the first row bound to the item changes; wParam 0 removes the highlight. An
            // item with no row here is ignored.
            list.SetItemState(i, wParam != 0 ? LVIS_DROPHILITED : 0, LVIS_DROPHILITED);
            list.Update(i);
            break;
        }
    }
    return 0;
}
