/*
 * Shows the tasks of the chosen schedule group, or of it and all its subgroups, as a column tree:
 * texts fill the columns, and importance, urgency, recurrence and reminder marks are painted after
 * each row. Each tree item keeps its CTask pointer as item data and each task keeps its item
 * handle, and FindItem accepts a handle only while both still agree. Changes made here are
 * announced through Tell with the view as source; OnScheduleChanged skips those and adds,
 * refreshes or removes rows for changes made elsewhere. The task filter decides which tasks get
 * rows, and in day, week or month mode its date range follows the calendar, with Refill rebuilding
 * the list when the range moves. Rows dragged out are dropped on the schedule tree, and cut or
 * copied tasks wait in the schedule tree's task clipboard or, with no tree linked, in the view's
 * own.
 */
#include "calendar/ui/TaskListView.h"

#include "calendar/ui/CalendarItemsHandler.h"
#include "calendar/ui/CalendarPane.h"
#include "calendar/ui/DlgTaskFilter.h"
#include "calendar/ui/ScheduleTreeView.h"
#include "platform/base/ModuleDir.h"
#include "platform/gui/Icon.h"
#include "platform/gui/MessageBox.h"
#include "ui/KovMenu.h"

#include <algorithm>

namespace {
// Control id by which OnNotify recognises the tree's notifications.
constexpr UINT kTreeId = 1000;
// Menu id handed to ShowPopupMenu for the list's context menu.
constexpr UINT kPopupMenu = 2007;
// Task flag bit mirroring whether its row is expanded: written on TVN_ITEMEXPANDED and read by
// InsertTask, so a refill opens the same rows again.
constexpr DWORD kExpandedFlag = 0x400;

// The qualified call uses CGroupItem's GetParent rather than any override in CTask; every walk up
// from a task in this file goes through it.
CGroup* RawParent(CTask* pTask) {
    return pTask->CGroupItem::GetParent();
}
} // namespace

// ---- Column tree ----------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTaskColumnTreeCtrl, CColumnTreeCtrl)

void CTaskColumnTreeCtrl::FlagPlaces(const _CEvent& event, int xs[4]) {
    // Offsets of the four marks from the end of the first column, -1 where none is drawn; level 1
    // is the one with no mark. Places are fixed, so an event with importance 0, urgency 1, a rule
    // and a reminder gets {0, -1, 2*LevelWidth, 2*LevelWidth + MarkWidth}, leaving the urgency gap
    // empty.
    xs[0] = event.m_base.m_nImportance != 1 ? 0 : -1;
    xs[1] = event.m_base.m_nUrgency != 1 ? LevelWidth : -1;
    xs[2] = event.IsRecurring() ? 2 * LevelWidth : -1;
    xs[3] = event.m_remind.m_bEnabled ? 2 * LevelWidth + MarkWidth : -1;
}

namespace {
// The icon file of the program folder at the size given; FALSE (nothing added) when it is
// missing, so that its flag is simply not drawn.
BOOL AddFlagIcon(CImageList& images, LPCTSTR lpszRelativePath, int cx) {
    const CString path = GetModuleDirectory() + "\\" + lpszRelativePath;
    // Width cx and height 16, read from the file rather than from a resource.
    HICON hIcon = (HICON)::LoadImage(nullptr, path, IMAGE_ICON, cx, 16, LR_LOADFROMFILE);
    if (hIcon == nullptr)
        return FALSE;
    // The image list keeps its own copy of the icon, so the loaded handle is destroyed whether or
    // not the add worked.
    const BOOL bAdded = images.Add(hIcon) >= 0;
    ::DestroyIcon(hIcon);
    return bAdded;
}
} // namespace

// The level icons take indexes 0 and 1 in m_levels, and the recurrence and reminder icons 0 and 1
// in m_marks, the order OnCustomDraw relies on. The && stops at the first icon that fails, and a
// list lacking either icon is never drawn.
void CTaskColumnTreeCtrl::CreateChildren() {
    CColumnTreeCtrl::CreateChildren();
    m_levels.Create(LevelWidth, 16, ILC_COLOR32 | ILC_MASK, 4, 5);
    m_bLevels = AddFlagIcon(m_levels, "Icons\\LowImportance.ico", LevelWidth) &&
                AddFlagIcon(m_levels, "Icons\\HighImportance.ico", LevelWidth);
    m_marks.Create(MarkWidth, 16, ILC_COLOR32 | ILC_MASK, 4, 5);
    m_bMarks = AddFlagIcon(m_marks, "Icons\\Recurrence.ico", MarkWidth) &&
               AddFlagIcon(m_marks, "Icons\\Remind.ico", MarkWidth);
}

// The base control paints first; the marks are added only in the per-item post-paint stage, over
// the finished row.
void CTaskColumnTreeCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    CColumnTreeCtrl::OnCustomDraw(pNMHDR, pResult);
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    if (cd->nmcd.dwDrawStage != CDDS_ITEMPOSTPAINT || m_pView == nullptr)
        return;
    auto hItem = (HTREEITEM)cd->nmcd.dwItemSpec;
    CTask* pTask = m_pView->GetItemTask(hItem);
    if (pTask == nullptr)
        return;
    CRect row(cd->nmcd.rc);
    // Marks start where the first column ends; y centres a 16-pixel icon, for example top + 2 in a
    // 20-pixel row.
    const int left = GetColumnWidth(0);
    const int y = row.top + (row.Height() - 16) / 2;
    CDC* pDC = CDC::FromHandle(cd->nmcd.hdc);
    int xs[4];
    FlagPlaces(*pTask->GetEvent(), xs);
    const _CEvent& e = *pTask->GetEvent();
    // Importance or urgency 0 shows image 0, and any other level except 1 shows image 1.
    if (xs[0] >= 0 && m_bLevels)
        m_levels.Draw(pDC, e.m_base.m_nImportance == 0 ? 0 : 1, CPoint(left + xs[0], y), ILD_TRANSPARENT);
    if (xs[1] >= 0 && m_bLevels)
        m_levels.Draw(pDC, e.m_base.m_nUrgency == 0 ? 0 : 1, CPoint(left + xs[1], y), ILD_TRANSPARENT);
    if (xs[2] >= 0 && m_bMarks)
        m_marks.Draw(pDC, 0, CPoint(left + xs[2], y), ILD_TRANSPARENT);
    if (xs[3] >= 0 && m_bMarks)
        m_marks.Draw(pDC, 1, CPoint(left + xs[3], y), ILD_TRANSPARENT);
}

// ---- View -----------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTaskListView, CKovColumnTreeView)

BEGIN_MESSAGE_MAP(CTaskListView, CKovColumnTreeView)
ON_WM_CONTEXTMENU()
ON_WM_DESTROY()
ON_MESSAGE(WM_INITMENUPOPUP, &CTaskListView::OnInitMenuPopup)
END_MESSAGE_MAP()

CTaskListView::CTaskListView() {
    // Makes the base view create the task tree control, which OnInitialUpdate then links back to
    // this view.
    m_pControlClass = RUNTIME_CLASS(CTaskColumnTreeCtrl);
}

CTaskListView::~CTaskListView() {
    // Cut tasks never pasted go with the view that kept them.
    while (!m_ownClipboard.IsEmpty())
        m_ownClipboard.RemoveSubgroup(static_cast<CGroup*>(m_ownClipboard.GetHead()), TRUE);
}

void CTaskListView::OnDestroy() {
    // The month grid and the schedule windows outlive the list: none of them may tell it
    // anything once it has gone.
    if (m_pCalendar != nullptr && m_pCalendar->m_pOwner == this)
        m_pCalendar->m_pOwner = nullptr;
    m_pCalendar = nullptr;
    m_pScheduleTree = nullptr;
    // The view leaves the manager's listeners before the base class destroys the window.
    if (CScheduleUIManager* pManager = GetManager())
        pManager->RemoveListener(this);
    CKovColumnTreeView::OnDestroy();
}

void CTaskListView::OnInitialUpdate() {
    // A second initial update would insert the columns a second time.
    if (m_bInitialized)
        return;
    CKovColumnTreeView::OnInitialUpdate();
    if (m_pColumnTree == nullptr)
        return;
    if (auto* pCtrl = dynamic_cast<CTaskColumnTreeCtrl*>(m_pColumnTree))
        pCtrl->m_pView = this;
    // The flags column gets no text; its marks are painted by the control's custom draw.
    m_pColumnTree->InsertColumn(ColTitle, "任务名", HDF_LEFT, 350);
    m_pColumnTree->InsertColumn(ColFlags, "标志", HDF_LEFT, 80);
    m_pColumnTree->InsertColumn(ColState, "状态", HDF_LEFT, 150);
    m_pColumnTree->InsertColumn(ColPercent, "完成率", HDF_CENTER, 60);
    m_pColumnTree->InsertColumn(ColStart, "开始时间", HDF_LEFT, 180);
    m_pColumnTree->InsertColumn(ColEnd, "结束时间", HDF_LEFT, 180);
    // Rows are at least 20 pixels high, so the 16-pixel marks fit inside them.
    m_pColumnTree->SetItemHeight((SHORT)std::max<int>(20, m_pColumnTree->GetItemHeight()));
    // The view is the tree's hooker; OnHookedMessage below answers its double clicks.
    Tree().SetHooker(this);
    CTreeCtrlExDragDropHelper& drag = m_pColumnTree->m_dragHelper;
    drag.Attach(this, &Tree());
    drag.SetDragCursors(LoadCursor(nullptr, MAKEINTRESOURCE(242)),
                        LoadCursor(nullptr, MAKEINTRESOURCE(243)),
                        LoadCursor(nullptr, MAKEINTRESOURCE(241)));
    // Rows do not move inside the list (its order is the tasks' own); they go to the tree.
    drag.SetCallbacks(this, nullptr,
                      [this](CWnd*, DRAGITEM item, DWORD, int x, int y, int keyFlags, BOOL bTest, int,
                             HWND& hTargetWnd, DRAGITEM& target, BOOL bHasNext, BOOL bFirst, int&) {
                          return DropOnTree(item, x, y, keyFlags, bTest, bHasNext, bFirst,
                                            hTargetWnd, target);
                      });
    drag.Enable(TRUE);
}

BOOL CTaskListView::DropOnTree(DRAGITEM item, int x, int y, int keyFlags, BOOL bTest,
                               BOOL bHasNext, BOOL bFirst, HWND& hTargetWnd, DRAGITEM& target) {
    // The outputs are cleared first, so every early FALSE leaves no target behind.
    hTargetWnd = nullptr;
    target = 0;
    CScheduleTreeView* pTree = m_pScheduleTree;
    if (pTree == nullptr || pTree->GetSafeHwnd() == nullptr)
        return FALSE;
    // On the first real drop, every dragged handle is paired with its task before anything moves.
    // A drop can make the list remove rows, and a handle read later might no longer name the same
    // task.
    if (!bTest && bFirst) {
        m_dropped.clear();
        for (INT_PTR i = 0; i < m_pColumnTree->m_dragHelper.GetItems().GetSize(); ++i) {
            const DRAGITEM d = m_pColumnTree->m_dragHelper.GetItems()[i];
            m_dropped.emplace_back(d, GetItemTask((HTREEITEM)d));
        }
    }
    CTask* pTask = nullptr;
    // Hover tests read the live row, while real drops use the pairs taken above.
    if (bTest) {
        pTask = GetItemTask((HTREEITEM)item);
    } else {
        for (const auto& [d, t] : m_dropped)
            if (d == item)
                pTask = t;
    }
    if (pTask == nullptr)
        return FALSE;
    // A sub-task dragged along with its task goes with it.
    if (!bTest)
        for (CGroup* p = RawParent(pTask); p != nullptr; p = p->CGroupItem::GetParent())
            for (const auto& dropped : m_dropped)
                if (dropped.second == p)
                    return TRUE;
    // x and y are in the list tree's client coordinates; they pass through the screen into the
    // schedule tree's own, and a point outside its client area is no drop.
    CPoint pt(x, y);
    Tree().ClientToScreen(&pt);
    pTree->ScreenToClient(&pt);
    CRect client;
    pTree->GetClientRect(&client);
    if (!client.PtInRect(pt))
        return FALSE;
    // The schedule tree decides the drop itself from this query; with bTest set, the send asks
    // only whether the drop would be accepted.
    GROUPDROPQUERY q;
    q.pt = pt;
    q.keyFlags = keyFlags;
    q.bTest = bTest;
    q.bHasNext = bHasNext;
    q.pRecord = pTask;
    // The handle is saved before sending because handling the drop may destroy the tree, and after
    // that only the handle can still be checked.
    const HWND hTree = pTree->m_hWnd;
    const BOOL bResult = (BOOL)pTree->SendMessage(WM_GROUPVIEW_DROPQUERY, 0, (LPARAM)&q);
    if (!::IsWindow(hTree))
        return FALSE;
    // A target window is given only when the query hit an item.
    hTargetWnd = q.hHit != nullptr ? hTree : nullptr;
    target = (DRAGITEM)q.hHit;
    // The last real drop of the batch empties the pairs.
    if (!bTest && !bHasNext)
        m_dropped.clear();
    return bResult;
}

CTask* CTaskListView::GetItemTask(HTREEITEM hItem) const {
    // Item data holds the CTask pointer that InsertTask set.
    return hItem != nullptr ? reinterpret_cast<CTask*>(Tree().GetItemData(hItem)) : nullptr;
}

CString CTaskListView::GetItemText(HTREEITEM hItem, int nColumn) const {
    return m_pColumnTree != nullptr ? m_pColumnTree->GetItemText(hItem, nColumn) : CString();
}

HTREEITEM CTaskListView::FindItem(CTask* pTask) const {
    if (pTask == nullptr)
        return nullptr;
    auto hItem = (HTREEITEM)pTask->GetTreeItem();
    // A task's saved handle counts only while it is valid and its data still points to that task,
    // so a handle left over from an earlier fill is not taken for the task's row.
    return hItem != nullptr && Tree().IsValidItem(hItem) && GetItemTask(hItem) == pTask ? hItem
                                                                                       : nullptr;
}

void CTaskListView::FillTexts(HTREEITEM hItem, CTask* pTask) {
    const _CEvent& e = *pTask->GetEvent();
    CString percent, start, end;
    // %% prints a literal percent sign, so 75 becomes "75%".
    percent.Format("%d%%", e.m_base.m_nPercentDone);
    e.GetPeriodText(start);
    e.GetEndText(end);
    // The flags column is left out here; its content is painted, not text.
    m_pColumnTree->SetItemTexts(hItem, {{ColTitle, e.GetTitle()},
                                        {ColState, _CEvent::GetStateName(e.m_base.m_nState)},
                                        {ColPercent, percent},
                                        {ColStart, start},
                                        {ColEnd, end}});
}

BOOL CTaskListView::ShowsTask(CTask* pTask) const {
    if (pTask == nullptr || m_pGroup == nullptr)
        return FALSE;
    // A task belongs to the list when it sits directly in the current group or, with all levels
    // on, when the current group is any ancestor of the task's group.
    CScheduleGroup* pGroup = CEventsManager::GroupOf(pTask);
    if (pGroup == m_pGroup)
        return TRUE;
    if (!m_bAllLevels)
        return FALSE;
    for (CGroup* p = pGroup; p != nullptr; p = p->GetParent())
        if (p == m_pGroup)
            return TRUE;
    return FALSE;
}

HTREEITEM CTaskListView::InsertTask(CTask* pTask, HTREEITEM hParent, BOOL bWithSubs) {
    // A rejected task gets no row, and neither do its subtasks, even those the filter would
    // accept.
    if (!m_filter.Accepts(pTask))
        return nullptr;
    HTREEITEM hItem = Tree().InsertItem(pTask->GetEvent()->GetTitle(), hParent, TVI_LAST);
    if (hItem == nullptr)
        return nullptr;
    Tree().SetItemData(hItem, (DWORD_PTR)pTask);
    // The link is made both ways before the texts are filled, so FindItem finds the task's row
    // from here on.
    pTask->SetTreeItem((DWORD_PTR)hItem);
    FillTexts(hItem, pTask);
    if (bWithSubs) {
        for (POSITION pos = pTask->GetHeadPosition(); pos != nullptr;)
            InsertTask(pTask->GetNextSubTask(pos), hItem, TRUE);
        // Expanding comes after the subtasks are inserted, because an item without children has
        // nothing to open.
        if (pTask->GetFlags() & kExpandedFlag)
            Tree().Expand(hItem, TVE_EXPAND);
    }
    return hItem;
}

void CTaskListView::RemoveItem(HTREEITEM hItem) {
    if (hItem == nullptr)
        return;
    // The tasks below forget their items first.
    struct Walk {
        static void Run(CTaskListView* v, HTREEITEM h) {
            if (CTask* t = v->GetItemTask(h))
                t->SetTreeItem(0);
            for (HTREEITEM c = v->Tree().GetChildItem(h); c != nullptr; c = v->Tree().GetNextSiblingItem(c))
                Run(v, c);
        }
    };
    Walk::Run(this, hItem);
    // Deleting an item also removes its children from the tree.
    Tree().DeleteItem(hItem);
}

void CTaskListView::SetCurrentGroup(CScheduleGroup* pGroup) {
    // Any change of group rebuilds the list from scratch.
    m_pGroup = pGroup;
    Refill();
}

void CTaskListView::Refill() {
    if (m_pColumnTree == nullptr)
        return;
    CCustomTreeChildCtrl& tree = Tree();
    tree.SetRedraw(FALSE);
    // The last item goes first: the items after one that goes move up, and thousands of them
    // would move again for each.
    std::vector<HTREEITEM> roots;
    // The handles are collected first, so the deletions do not disturb the walk over siblings.
    for (HTREEITEM h = tree.GetRootItem(); h != nullptr; h = tree.GetNextSiblingItem(h))
        roots.push_back(h);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        RemoveItem(*it);
    if (m_pGroup != nullptr) {
        // This is a breadth-first walk: with all levels on, each group's subgroups are appended
        // and later walked in turn. Indexes are used because push_back may move the vector's
        // storage. Only CScheduleGroup subgroups are followed.
        std::vector<CScheduleGroup*> groups{m_pGroup};
        for (size_t i = 0; m_bAllLevels && i < groups.size(); ++i)
            for (POSITION pos = groups[i]->GetFirstSubgroupPosition(); pos != nullptr;)
                if (auto* p = dynamic_cast<CScheduleGroup*>(groups[i]->GetNextSubgroup(pos)))
                    groups.push_back(p);
        for (CScheduleGroup* g : groups) {
            // Each group's top tasks sit under its task holder and become root rows, with their
            // subtasks below them.
            CTask& holder = g->GetTaskHolder();
            for (POSITION pos = holder.GetHeadPosition(); pos != nullptr;)
                InsertTask(holder.GetNextSubTask(pos), TVI_ROOT, TRUE);
        }
    }
    // Redraw stayed off during the rebuild, so thousands of inserts are painted once.
    tree.SetRedraw(TRUE);
    tree.Invalidate();
    m_pColumnTree->UpdateLayout();
}

void CTaskListView::SetAllLevels(BOOL b) {
    m_bAllLevels = b;
    Refill();
}

CGroup& CTaskListView::Clipboard() {
    // With a schedule tree linked, both views share its clipboard, so tasks cut in one can be
    // pasted in the other.
    return m_pScheduleTree != nullptr ? m_pScheduleTree->GetTaskClipboard() : m_ownClipboard;
}

CScheduleDoc* CTaskListView::DocumentOf(CTask* pTask) {
    CEventsManager* pEvents = GetEventsManager();
    // Without a manager or sink no document is known, and callers then skip their document
    // updates.
    return pEvents != nullptr && pEvents->m_pSink != nullptr ? pEvents->m_pSink->GetDocumentOf(pTask)
                                                             : nullptr;
}

CScheduleDoc* CTaskListView::DocumentOfTarget(CGroup* pTarget) {
    CEventsManager* pEvents = GetEventsManager();
    if (pTarget == nullptr || pEvents == nullptr || pEvents->m_pSink == nullptr)
        return nullptr;
    // A task target is resolved as a task; any other group is resolved as a group.
    if (auto* pTask = dynamic_cast<CTask*>(pTarget))
        return pEvents->m_pSink->GetDocumentOf(pTask);
    return pEvents->m_pSink->GetDocumentOfGroup(pTarget);
}

void CTaskListView::Tell(CTask* pTask, int nKind, CGroup* pParent, int nFlag) {
    // The view names itself as the source, which is how OnScheduleChanged recognises and skips its
    // own notices.
    if (GetManager() != nullptr)
        GetManager()->Tell(DocumentOf(pTask), this, nKind, pTask, pParent, nFlag);
}

// ---- Changes from elsewhere -----------------------------------------------------------------

void CTaskListView::OnScheduleChanged(CScheduleUI* pSource, int nKind, CScheduleElement* pElement,
                                      CGroup* pParent, int nFlag, CGroup*) {
    // A group choice arrives in pParent and is cast to CScheduleGroup, so a group of any other
    // kind clears the list.
    if (nKind == ScheduleGroupChosen) {
        SetCurrentGroup(dynamic_cast<CScheduleGroup*>(pParent));
        return;
    }
    if (nKind == ScheduleGroupsChanged) {
        // A file about to close takes its groups: the list lets go of them first.
        if (pParent != nullptr && m_pGroup != nullptr) {
            // If the closing group is the current group or any of its ancestors, the list drops
            // the group before it is freed.
            for (CGroup* p = m_pGroup; p != nullptr; p = p->GetParent())
                if (p == pParent) {
                    SetCurrentGroup(nullptr);
                    break;
                }
        }
        return;
    }
    if (pSource == this)
        return;
    // Only task elements concern the list.
    CTask* pTask = AsTask(pElement);
    if (pTask == nullptr)
        return;
    switch (nKind) {
    case ScheduleCreated:
    case ScheduleMoving:
        // A move with flag 0 is the leaving step, as CutOrCopy sends it, and the row goes. Any
        // other move, like a creation, adds a row when the task has none and belongs to the shown
        // groups.
        if (nKind == ScheduleMoving && nFlag == 0) {
            RemoveItem(FindItem(pTask));
            break;
        }
        if (FindItem(pTask) == nullptr && ShowsTask(pTask)) {
            CTask* pParentTask = dynamic_cast<CTask*>(RawParent(pTask));
            HTREEITEM hParent = pParentTask != nullptr ? FindItem(pParentTask) : nullptr;
            // A subtask whose parent task has no row is skipped, so it does not turn up alone at
            // the root. A task directly under its group's task holder goes to the root.
            if (pParentTask != nullptr && hParent == nullptr &&
                pParentTask != &CEventsManager::GroupOf(pTask)->GetTaskHolder())
                break; // its parent is not listed
            if (HTREEITEM h = InsertTask(pTask, hParent != nullptr ? hParent : TVI_ROOT, TRUE)) {
                Tree().CTreeCtrl::SelectItem(h);
                Tree().EnsureVisible(h);
            }
        }
        break;
    case ScheduleChanged:
        if (HTREEITEM h = FindItem(pTask)) {
            // Texts are refreshed in place; the invalidate repaints the marks as well.
            FillTexts(h, pTask);
            Tree().Invalidate();
        }
        break;
    case ScheduleDeleting:
        RemoveItem(FindItem(pTask));
        break;
    default:
        break;
    }
}

CGroup* CTaskListView::GetSelection(CScheduleDoc** ppDoc) {
    // The focused task alone is the selection; ppDoc, when given, receives its document or null.
    CTask* pTask = GetFocusedTask();
    if (ppDoc != nullptr)
        *ppDoc = pTask != nullptr ? DocumentOf(pTask) : nullptr;
    return pTask;
}

BOOL CTaskListView::SelectElement(CScheduleElement* pElement) {
    HTREEITEM h = FindItem(AsTask(pElement));
    if (h == nullptr)
        return FALSE;
    Tree().CTreeCtrl::SelectItem(h);
    Tree().EnsureVisible(h);
    return TRUE;
}

// ---- Date following -------------------------------------------------------------------------

void CTaskListView::OnCalendarDateChanged(int) {
    // There is nothing to follow unless the filter uses dates.
    if (!(m_filter.GetCriteria() & CTaskFilter::BY_DATE))
        return;
    CDate from, to;
    m_filter.GetRange(from, to);
    const BOOL moved = UpdateDateRange();
    CDate newFrom, newTo;
    m_filter.GetRange(newFrom, newTo);
    // The list is refilled when the range start moved, and always in day mode, where the range is
    // the picked day itself.
    if (moved || m_nViewMode == ModeDay || !(newFrom == from))
        Refill();
}

void CTaskListView::SetViewMode(int nMode) {
    // Choosing the active mode again, or ModeNone, turns date filtering off; any other mode turns
    // it on.
    if (nMode == ModeNone || nMode == m_nViewMode) {
        m_filter.SetCriteria(CTaskFilter::BY_DATE, 0);
        m_nViewMode = ModeNone;
    } else {
        m_filter.SetCriteria(CTaskFilter::BY_DATE, CTaskFilter::BY_DATE);
        m_nViewMode = nMode;
    }
    UpdateDateRange();
    Refill();
}

// Derives the filter range from the calendar date. In day mode, from is that date and to is a
// default CDate. In week mode the range runs from the calendar's week start for 6 more days. In
// month mode it runs from the 1st to the last day: 2024-02-15 gives 2024-02-01 to 2024-02-29.
// Returns FALSE with no mode and TRUE in day mode; when the week or month branch runs, it returns
// TRUE only if the start moved.
BOOL CTaskListView::UpdateDateRange() {
    if (m_nViewMode == ModeNone)
        return FALSE;
    CDate ref;
    // Without a calendar, ref stays a default CDate, and the month branch, which needs a valid
    // date, is skipped.
    if (m_pCalendar != nullptr)
        m_pCalendar->GetDate(ref);
    CDate oldFrom, oldTo;
    m_filter.GetRange(oldFrom, oldTo);
    CDate from = ref, to;
    BOOL result = TRUE;
    if (m_nViewMode == ModeWeek && m_pCalendar != nullptr) {
        m_pCalendar->GetWeekStartDate(from);
        to = from;
        to.AddDays(6);
        result = !(from == oldFrom);
    } else if (m_nViewMode == ModeMonth && ref.IsValid()) {
        from.Set(ref.GetYear(), ref.GetMonth(), 1);
        to.Set(ref.GetYear(), ref.GetMonth(), CDate::GetDaysInMonth(ref.GetYear(), ref.GetMonth()));
        result = !(from == oldFrom);
    }
    m_filter.SetRange(from, to);
    return result;
}

// ---- Commands -------------------------------------------------------------------------------

std::vector<CTask*> CTaskListView::GetSelectedTasks() {
    // Marked rows come first; with none marked, the focused row alone counts.
    std::vector<CTask*> tasks;
    CCustomTreeChildCtrl& tree = Tree();
    for (HTREEITEM h = tree.GetFirstSelected(); h != nullptr; h = tree.GetNextSelected(h))
        if (CTask* t = GetItemTask(h))
            tasks.push_back(t);
    if (tasks.empty())
        if (CTask* t = GetItemTask(tree.GetSelectedItem()))
            tasks.push_back(t);
    return tasks;
}

CTask* CTaskListView::GetFocusedTask() {
    return m_pColumnTree != nullptr ? GetItemTask(Tree().GetSelectedItem()) : nullptr;
}

CTask* CTaskListView::NewTask(CGroup* pParent) {
    CEventsManager* pEvents = GetEventsManager();
    // pParent is the current group for a top-level task or the focused task for a subtask; without
    // it, nothing is made.
    if (pParent == nullptr || pEvents == nullptr)
        return nullptr;
    CScheduleDoc* pDoc = DocumentOfTarget(pParent);
    CDate date;
    // The calendar's date seeds the task only when it is valid.
    if (m_pCalendar != nullptr)
        m_pCalendar->GetDate(date);
    CTask* pTask = pEvents->NewTask(pParent, pDoc, nullptr, date.IsValid() ? &date : nullptr, this);
    if (pTask == nullptr)
        return nullptr;
    // A subtask's row goes under its parent's row, which is then opened; a task placed in a group
    // goes to the root.
    HTREEITEM hParent = dynamic_cast<CTask*>(pParent) != nullptr ? FindItem(static_cast<CTask*>(pParent))
                                                                 : nullptr;
    if (HTREEITEM h = InsertTask(pTask, hParent != nullptr ? hParent : TVI_ROOT, TRUE)) {
        if (hParent != nullptr)
            Tree().Expand(hParent, TVE_EXPAND);
        Tree().CTreeCtrl::SelectItem(h);
    }
    // Other views learn of the task only after its row exists here.
    Tell(pTask, ScheduleCreated, pParent);
    return pTask;
}

void CTaskListView::CutOrCopy(BOOL bCut) {
    std::vector<CTask*> tasks = GetSelectedTasks();
    if (tasks.empty())
        return;
    // A task under another selected task goes along with it.
    auto under = [&](CTask* t) {
        for (CGroup* p = RawParent(t); p != nullptr; p = p->CGroupItem::GetParent())
            if (std::find(tasks.begin(), tasks.end(), p) != tasks.end())
                return true;
        return false;
    };
    // tops keeps only the selected tasks that have no selected ancestor, so each subtree enters
    // the clipboard once.
    std::vector<CTask*> tops;
    for (CTask* t : tasks)
        if (!under(t))
            tops.push_back(t);
    CGroup& clip = Clipboard();
    // The clipboard is emptied first, so a new cut or copy replaces whatever it held.
    while (!clip.IsEmpty())
        clip.RemoveSubgroup(static_cast<CGroup*>(clip.GetHead()), TRUE);
    for (CTask* t : tops) {
        if (!bCut) {
            // Copying clones each task into a new CAdvTask and leaves the task itself where it is.
            auto* pCopy = new CAdvTask;
            pCopy->CopyFrom(t);
            clip.AddSubgroup(pCopy, FALSE, nullptr, TRUE, FALSE);
            continue;
        }
        // The document is looked up before DetachTask, while the task still sits in its group.
        CScheduleDoc* pDoc = DocumentOf(t);
        // Flag 0 tells other views that the task is leaving, which is how OnScheduleChanged reads
        // it.
        Tell(t, ScheduleMoving, CEventsManager::GroupOf(t), 0);
        // Out of the document's indexes: a cut task neither shows nor reminds.
        if (pDoc != nullptr)
            pDoc->IndexTask(t, FALSE, TRUE);
        RemoveItem(FindItem(t));
        CEventsManager::DetachTask(t);
        clip.AddSubgroup(t, FALSE, nullptr, TRUE, FALSE);
    }
}

void CTaskListView::Paste() {
    CEventsManager* pEvents = GetEventsManager();
    CGroup& clip = Clipboard();
    if (pEvents == nullptr || clip.IsEmpty())
        return;
    // Pasting goes under the focused task, or into the current group when no row is focused.
    CGroup* pTarget = GetFocusedTask();
    if (pTarget == nullptr)
        pTarget = m_pGroup;
    if (pTarget == nullptr)
        return;
    CScheduleDoc* pDoc = DocumentOfTarget(pTarget);
    std::vector<CTask*> made;
    for (POSITION pos = clip.GetHeadPosition(); pos != nullptr;) {
        auto* pTemplate = dynamic_cast<CTask*>(clip.GetNext(pos));
        if (pTemplate == nullptr)
            continue;
        // Each clipboard entry serves as the template of a new task; entries that are not tasks
        // are passed over.
        if (CTask* pTask = pEvents->NewTask(pTarget, pDoc, pTemplate, nullptr, this))
            made.push_back(pTask);
    }
    // The cut originals are freed: their copies stand in their place.
    while (!clip.IsEmpty())
        clip.RemoveSubgroup(static_cast<CGroup*>(clip.GetHead()), TRUE);
    // Rows are added once all the copies exist: under the target task's row for a paste into a
    // task, otherwise at the root.
    HTREEITEM hParent = dynamic_cast<CTask*>(pTarget) != nullptr ? FindItem(static_cast<CTask*>(pTarget))
                                                                 : nullptr;
    for (CTask* t : made) {
        InsertTask(t, hParent != nullptr ? hParent : TVI_ROOT, TRUE);
        Tell(t, ScheduleCreated, pTarget);
    }
}

void CTaskListView::DeleteSelected(BOOL bAsk) {
    std::vector<CTask*> tasks = GetSelectedTasks();
    CEventsManager* pEvents = GetEventsManager();
    if (tasks.empty() || pEvents == nullptr)
        return;
    // bAsk lets callers skip the confirmation.
    if (bAsk && AfxMessageBox("您真的要删除该项吗？", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // A task below another one being deleted goes with it.
    std::vector<CTask*> tops;
    for (CTask* t : tasks) {
        bool under = false;
        for (CGroup* p = RawParent(t); p != nullptr && !under; p = p->CGroupItem::GetParent())
            under = std::find(tasks.begin(), tasks.end(), p) != tasks.end();
        if (!under)
            tops.push_back(t);
    }
    // Others are told while the task still exists, and its row goes before the task that the row's
    // data points to.
    for (CTask* t : tops) {
        CScheduleDoc* pDoc = DocumentOf(t);
        Tell(t, ScheduleDeleting, nullptr);
        RemoveItem(FindItem(t));
        if (pDoc != nullptr)
            pDoc->SetModifiedFlag(TRUE);
        pEvents->DeleteTask(t);
    }
}

void CTaskListView::SetStateOfSelected(int nState) {
    for (CTask* t : GetSelectedTasks()) {
        // Texts are refreshed here because this view is not told of its own change.
        t->GetEvent()->m_base.m_nState = nState;
        if (HTREEITEM h = FindItem(t))
            FillTexts(h, t);
        Tell(t, ScheduleChanged, nullptr);
    }
    Tree().Invalidate();
}

// No texts change: a level shows only as a mark, which the final invalidate repaints.
void CTaskListView::SetLevelOfSelected(BOOL bImportance, int nLevel) {
    for (CTask* t : GetSelectedTasks()) {
        (bImportance ? t->GetEvent()->m_base.m_nImportance : t->GetEvent()->m_base.m_nUrgency) = nLevel;
        Tell(t, ScheduleChanged, nullptr);
    }
    Tree().Invalidate();
}

void CTaskListView::EditFocused() {
    CTask* pTask = GetFocusedTask();
    if (pTask != nullptr && GetManager() != nullptr && GetManager()->Edit(this, pTask, this)) {
        // The view made the change, so it is not told: it rebuilds the item itself.
        if (HTREEITEM h = FindItem(pTask)) {
            FillTexts(h, pTask);
        }
        Tree().Invalidate();
    }
}

BOOL CTaskListView::OnHookedMessage(CWnd*, UINT message, WPARAM, LPARAM) {
    // Returning TRUE consumes the double click; every other message goes on as usual.
    if (message != WM_LBUTTONDBLCLK)
        return FALSE;
    EditFocused();
    return TRUE;
}

void CTaskListView::UpdateCommand(CCmdUI* pCmdUI, UINT nID) {
    CTask* pFocused = GetFocusedTask();
    const BOOL selected = pFocused != nullptr;
    if (nID >= ID_STATE_FIRST && nID <= ID_STATE_LAST) {
        pCmdUI->Enable(TRUE);
        // Command ids map to values by offset, so ID_STATE_FIRST + 2 is checked when the focused
        // task's state is 2. Check marks need a focused task, while the items stay enabled without
        // one.
        pCmdUI->SetCheck(selected && pFocused->GetEvent()->m_base.m_nState == (int)(nID - ID_STATE_FIRST));
    } else if (nID >= ID_IMPORTANCE_FIRST && nID <= ID_IMPORTANCE_LAST) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(selected && pFocused->GetEvent()->m_base.m_nImportance == (int)(nID - ID_IMPORTANCE_FIRST));
    } else if (nID >= ID_URGENCY_FIRST && nID <= ID_URGENCY_LAST) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(selected && pFocused->GetEvent()->m_base.m_nUrgency == (int)(nID - ID_URGENCY_FIRST));
    } else if (nID == ID_CUT || nID == ID_COPY) {
        pCmdUI->Enable(selected);
    } else if (nID == ID_PASTE) {
        // Paste is enabled whenever the clipboard in use, the schedule tree's or the view's own,
        // holds something.
        pCmdUI->Enable(!Clipboard().IsEmpty());
    } else if (nID == ID_ALL_LEVELS) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_bAllLevels);
    } else if (nID == ID_DAY_MODE || nID == ID_WEEK_MODE || nID == ID_MONTH_MODE) {
        const int mode = nID == ID_DAY_MODE ? ModeDay : nID == ID_WEEK_MODE ? ModeWeek : ModeMonth;
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck(m_nViewMode == mode);
    } else if (nID == ID_FILTER) {
        pCmdUI->Enable(TRUE);
        pCmdUI->SetCheck((m_filter.GetCriteria() & 0x7C) != 0);
    } else {
        pCmdUI->Enable(TRUE);
    }
}

BOOL CTaskListView::DoCommand(UINT nID) {
    // Same offsets as in UpdateCommand: ID_IMPORTANCE_FIRST + 1 sets importance 1 on every
    // selected task.
    if (nID >= ID_STATE_FIRST && nID <= ID_STATE_LAST) {
        SetStateOfSelected((int)(nID - ID_STATE_FIRST));
        return TRUE;
    }
    if (nID >= ID_IMPORTANCE_FIRST && nID <= ID_IMPORTANCE_LAST) {
        SetLevelOfSelected(TRUE, (int)(nID - ID_IMPORTANCE_FIRST));
        return TRUE;
    }
    if (nID >= ID_URGENCY_FIRST && nID <= ID_URGENCY_LAST) {
        SetLevelOfSelected(FALSE, (int)(nID - ID_URGENCY_FIRST));
        return TRUE;
    }
    switch (nID) {
    case ID_NEW_TASK: NewTask(m_pGroup); return TRUE;
    // A new subtask takes the focused task as its parent; with nothing focused, NewTask returns at
    // once.
    case ID_NEW_SUBTASK: NewTask(GetFocusedTask()); return TRUE;
    case ID_CUT: CutOrCopy(TRUE); return TRUE;
    case ID_COPY: CutOrCopy(FALSE); return TRUE;
    case ID_PASTE: Paste(); return TRUE;
    case ID_SELECT_ALL: Tree().SelectAll(TRUE); Tree().Invalidate(); return TRUE;
    case ID_INVERT_SELECTION: Tree().InvertSelection(); Tree().Invalidate(); return TRUE;
    case ID_SELECT_SUBTASKS:
        if (HTREEITEM h = Tree().GetSelectedItem())
            Tree().SelectChildren(h);
        Tree().Invalidate();
        return TRUE;
    case ID_EDIT: EditFocused(); return TRUE;
    case ID_DELETE: DeleteSelected(TRUE); return TRUE;
    case ID_ALL_LEVELS: SetAllLevels(!m_bAllLevels); return TRUE;
    case ID_DAY_MODE: SetViewMode(ModeDay); return TRUE;
    case ID_WEEK_MODE: SetViewMode(ModeWeek); return TRUE;
    case ID_MONTH_MODE: SetViewMode(ModeMonth); return TRUE;
    case ID_FILTER: {
        CDlgTaskFilter dlg(&m_filter, this);
        if (dlg.DoModal() == IDOK)
            Refill();
        return TRUE;
    }
    default:
        return FALSE;
    }
}

BOOL CTaskListView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // These are the ids this view handles itself; all others go to the base class.
    const bool mine = (nID >= ID_STATE_FIRST && nID <= ID_STATE_LAST) ||
                      (nID >= ID_IMPORTANCE_FIRST && nID <= ID_IMPORTANCE_LAST) ||
                      (nID >= ID_URGENCY_FIRST && nID <= ID_URGENCY_LAST) || nID == ID_NEW_TASK ||
                      nID == ID_NEW_SUBTASK || nID == ID_CUT || nID == ID_COPY || nID == ID_PASTE ||
                      nID == ID_SELECT_ALL || nID == ID_INVERT_SELECTION ||
                      nID == ID_SELECT_SUBTASKS || nID == ID_EDIT || nID == ID_DELETE ||
                      nID == ID_ALL_LEVELS || nID == ID_DAY_MODE || nID == ID_WEEK_MODE ||
                      nID == ID_MONTH_MODE || nID == ID_FILTER;
    if (mine && nCode == (int)CN_UPDATE_COMMAND_UI) {
        UpdateCommand(static_cast<CCmdUI*>(pExtra), nID);
        return TRUE;
    }
    if (mine && nCode == (int)CN_COMMAND) {
        // A non-null pHandlerInfo only asks whether a handler exists, so the command is not run
        // then.
        if (pHandlerInfo == nullptr)
            DoCommand(nID);
        return TRUE;
    }
    return CKovColumnTreeView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CTaskListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (nm != nullptr && nm->idFrom == kTreeId) {
        // Returning 1 stops the tree's own double-click handling; editing comes through
        // OnHookedMessage instead.
        if (nm->code == NM_DBLCLK) {
            *pResult = 1;
            return TRUE;
        }
        if (nm->code == NM_RCLICK) {
            // The tree shows no menu of its own: the row under the pointer joins the selection
            // (alone, when it was not in it) and the list's menu comes up there.
            const DWORD pos = ::GetMessagePos();
            // GetMessagePos packs the screen coordinates into two words; the short casts keep
            // negative values on monitors left of or above the primary one.
            const CPoint screen((short)LOWORD(pos), (short)HIWORD(pos));
            CPoint client = screen;
            Tree().ScreenToClient(&client);
            if (HTREEITEM h = Tree().HitTest(client); h != nullptr && !Tree().IsSelected(h)) {
                Tree().SelectAll(FALSE);
                Tree().CTreeCtrl::SelectItem(h);
            }
            OnContextMenu(this, screen);
            *pResult = 1;
            return TRUE;
        }
        // The new expanded state is saved in the task's flags, so a later refill restores it.
        if (nm->code == TVN_ITEMEXPANDED) {
            auto* tv = reinterpret_cast<NMTREEVIEW*>(nm);
            if (CTask* t = GetItemTask(tv->itemNew.hItem)) {
                const BOOL expanded = (Tree().GetItemState(tv->itemNew.hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
                t->ModifyFlags(kExpandedFlag, expanded ? kExpandedFlag : 0);
            }
        }
    }
    return CKovColumnTreeView::OnNotify(wParam, lParam, pResult);
}

void CTaskListView::OnContextMenu(CWnd*, CPoint point) {
    // (-1, -1) arrives with a keyboard-opened menu, which then opens at the window's top-left
    // corner.
    if (point.x == -1 && point.y == -1) {
        CRect rc;
        GetWindowRect(&rc);
        point = rc.TopLeft();
    }
    ShowPopupMenu(kPopupMenu, 0, point, TPM_LEFTALIGN | TPM_RIGHTBUTTON, this);
}

LRESULT CTaskListView::OnInitMenuPopup(WPARAM wParam, LPARAM lParam) {
    // A nonzero high word of lParam marks the window menu, which is left untouched.
    if (HIWORD(lParam) == 0)
        CCalendarItemsHandler::UpdatePopupMenu((HMENU)wParam, this);
    return 0;
}
