/*
 * Shows the messages of the document's current box in a list control and keeps the document's
 * current message, selection flag and remembered focus row in step with the list's focus. Filling
 * rebuilds every row from the box, and each row's item data points at its message. A focus change
 * publishes that message, refreshes the other views and starts a timer that marks an unread
 * message read. Removing and dragging move messages to other boxes or copy them into the outbox:
 * the rows are collected and deleted together, then the focus is synced again. A split view puts
 * the list above a content pane in a two-row splitter, whose bar can show a caption, and passes
 * commands and document changes to both panes.
 */
#include "sms/ui/MsgListView.h"

#include "core/MsgAccountBase.h"
#include "core/MsgBoxBase.h"
#include "core/QuillmarBaseDoc.h"
#include "platform/gui/ListCtrlItems.h"
#include "platform/gui/MessageBox.h"
#include "sms/MessageBase.h"
#include "sms/SenderDoc.h"
#include "ui/GroupTreeView.h"

#include <algorithm>
#include <map>

IMPLEMENT_DYNAMIC(CMsgListView, CListView)
IMPLEMENT_DYNAMIC(CMsgSplitView, CView)

BEGIN_MESSAGE_MAP(CMsgListView, CListView)
ON_NOTIFY_REFLECT(NM_CLICK, &CMsgListView::OnClick)
ON_NOTIFY_REFLECT(NM_DBLCLK, &CMsgListView::OnDblClick)
ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, &CMsgListView::OnItemChanged)
ON_NOTIFY_REFLECT(LVN_DELETEITEM, &CMsgListView::OnDeleteItem)
ON_WM_LBUTTONDOWN()
ON_WM_TIMER()
ON_WM_DESTROY()
ON_COMMAND(CMsgListView::ID_DELETE_PERMANENT, &CMsgListView::OnDeletePermanent)
ON_COMMAND(CMsgListView::ID_DELETE_PERMANENT2, &CMsgListView::OnDeletePermanent)
ON_COMMAND(CMsgListView::ID_DELETE, &CMsgListView::OnDelete)
ON_COMMAND(CMsgListView::ID_DELETE2, &CMsgListView::OnDelete)
ON_UPDATE_COMMAND_UI(CMsgListView::ID_DELETE_PERMANENT, &CMsgListView::OnUpdateDeletePermanent)
ON_UPDATE_COMMAND_UI(CMsgListView::ID_DELETE_PERMANENT2, &CMsgListView::OnUpdateDeletePermanent)
ON_UPDATE_COMMAND_UI(CMsgListView::ID_DELETE, &CMsgListView::OnUpdateDelete)
ON_UPDATE_COMMAND_UI(CMsgListView::ID_DELETE2, &CMsgListView::OnUpdateDelete)
END_MESSAGE_MAP()

namespace {

// Gives the message as its CIMessage base, so the state image is read through that interface.
CIMessage* MessageSide(CMessageBase* pMessage) {
    return pMessage;
}

// The topmost message box above the box (the account's or the contact's root box).
CMsgBoxBase* RootBoxOf(CMsgBoxBase* pBox) {
    // A null box gives null; the walk stops at the first parent that is not a message box.
    CMsgBoxBase* pRoot = pBox;
    while (pRoot != nullptr) {
        auto* pParent = dynamic_cast<CMsgBoxBase*>(pRoot->GetParent());
        if (pParent == nullptr)
            break;
        pRoot = pParent;
    }
    return pRoot;
}

// The rows the lists had focused, by box. A box that goes away may leave its entry: a list
// only takes a remembered row that is inside its rows.
std::map<const CMsgBoxBase*, int>& RememberedRows() {
    // A function-local static, so the map is built on first use and shared by every list view.
    static std::map<const CMsgBoxBase*, int> s_rows;
    return s_rows;
}

// Pointers to the document's fields for its message views, taken where they may be named.
struct CMessageDocFields : CQuillmarBaseDoc {
    // Derived from the document only so its protected members can be named; the free functions
    // below read and write them through these member pointers, without any other access.
    static constexpr CObject* CQuillmarBaseDoc::*kBox = &CMessageDocFields::m_pCurrentBox;
    static constexpr CObject* CQuillmarBaseDoc::*kMessage = &CMessageDocFields::m_pCurrentMessage;
    static constexpr DWORD_PTR CQuillmarBaseDoc::*kSelection =
        &CMessageDocFields::m_dwHasSelection;
};

} // namespace

// Each of the setters below does nothing for a null document.
void SetDocCurrentBox(CQuillmarBaseDoc* pDoc, CObject* pBox) {
    if (pDoc != nullptr)
        pDoc->*CMessageDocFields::kBox = pBox;
}

void SetDocCurrentMessage(CQuillmarBaseDoc* pDoc, CObject* pMessage) {
    if (pDoc != nullptr)
        pDoc->*CMessageDocFields::kMessage = pMessage;
}

void SetDocHasSelection(CQuillmarBaseDoc* pDoc, BOOL bSelected) {
    if (pDoc != nullptr)
        pDoc->*CMessageDocFields::kSelection = bSelected ? 1 : 0;
}

BOOL DocHasSelection(const CQuillmarBaseDoc* pDoc) {
    return pDoc != nullptr && pDoc->*CMessageDocFields::kSelection != 0;
}

// Gives -1 when the box has no remembered row.
int CMsgListView::GetRememberedRow(const CMsgBoxBase* pBox) {
    auto it = RememberedRows().find(pBox);
    return it != RememberedRows().end() ? it->second : -1;
}

// A negative row forgets the box's entry, and a null box is ignored. So a list whose focus went
// away stores nothing instead of -1.
void CMsgListView::SetRememberedRow(const CMsgBoxBase* pBox, int nRow) {
    if (pBox == nullptr)
        return;
    if (nRow < 0)
        RememberedRows().erase(pBox);
    else
        RememberedRows()[pBox] = nRow;
}

CMsgListView::CMsgListView() {
    // The array of collected rows starts empty and grows by 10 entries at a time.
    m_removedRows.SetSize(0, 10);
}

CMsgListView::~CMsgListView() = default;

BOOL CMsgListView::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style |= WS_CHILD | WS_VISIBLE | WS_BORDER;
    return CListView::PreCreateWindow(cs);
}

CQuillmarBaseDoc* CMsgListView::GetBaseDoc() const {
    // Null when the view has no document or its document is not a CQuillmarBaseDoc.
    return dynamic_cast<CQuillmarBaseDoc*>(GetDocument());
}

CMessageBase* CMsgListView::GetCurrentMessage() const {
    CQuillmarBaseDoc* pDoc = GetBaseDoc();
    return pDoc != nullptr ? dynamic_cast<CMessageBase*>(pDoc->GetCurrentMessageObject())
                           : nullptr;
}

CMsgBoxBase* CMsgListView::GetBox() const {
    CQuillmarBaseDoc* pDoc = GetBaseDoc();
    return pDoc != nullptr ? dynamic_cast<CMsgBoxBase*>(pDoc->GetCurrentBoxObject()) : nullptr;
}

CMsgAccountBase* CMsgListView::GetDocumentAccount() const {
    auto* pDoc = dynamic_cast<CSenderDoc*>(GetDocument());
    // Only a CSenderDoc has an account; any other document gives null.
    return pDoc != nullptr ? &pDoc->GetSender() : nullptr;
}

CMessageBase* CMsgListView::GetMessageAt(int nRow) const {
    // Null without a window or for a row outside the list. A row whose item data was cleared
    // during a removal also gives null.
    if (GetSafeHwnd() == nullptr || nRow < 0 || nRow >= List().GetItemCount())
        return nullptr;
    return reinterpret_cast<CMessageBase*>(List().GetItemData(nRow));
}

void CMsgListView::UpdateDocViews() {
    if (CDocument* pDoc = GetDocument())
        pDoc->UpdateAllViews(this);
}

void CMsgListView::SetSelectionFlag(BOOL bSelected) {
    if (CQuillmarBaseDoc* pDoc = GetBaseDoc())
        SetDocHasSelection(pDoc, bSelected);
}

void CMsgListView::StopReadTimer() {
    // KillTimer needs the window, but the flag is cleared in any case, so a destroyed view does
    // not think a timer is still running.
    if (m_bReadTimer && GetSafeHwnd() != nullptr)
        KillTimer(TIMER_READ);
    m_bReadTimer = FALSE;
}

void CMsgListView::RedrawRow(int nRow) {
    if (nRow >= 0 && nRow < List().GetItemCount())
        List().RedrawItems(nRow, nRow);
}

UINT CMsgListView::GetReadDelay(const CMessageBase* pMessage) {
    // A negative length counts as zero.
    const int nLength = pMessage != nullptr ? std::max(pMessage->GetTextLength(), 0) : 0;
    // Two seconds for every 160 bytes, read at the speed of one screen of a phone.
    const long long nDelay = (long long)nLength * 2000 / 160;
    // Worked example: 320 bytes give 320*2000/160 = 4000 ms, while 100 bytes give 1250 ms, which
    // is raised to the 2000 ms floor. The top is capped at the largest signed 32-bit value.
    return (UINT)std::max<long long>(2000, std::min<long long>(nDelay, 0x7FFFFFFF));
}

BOOL CMsgListView::IsAnySelectedOfHomeType(int nType) const {
    // True as soon as one selected row's message has the given state image; rows without a message
    // are skipped.
    POSITION pos = List().GetFirstSelectedItemPosition();
    while (pos != nullptr) {
        CMessageBase* pMessage = GetMessageAt(List().GetNextSelectedItem(pos));
        if (pMessage != nullptr && pMessage->GetStateImage() == nType)
            return TRUE;
    }
    return FALSE;
}

int CMsgListView::InsertMessage(CMessageBase* pMessage) {
    // Appends at the end, with the message pointer as item data.
    const int nRow = List().InsertItem(LVIF_PARAM, List().GetItemCount(), nullptr, 0, 0, 0,
                                       (LPARAM)pMessage);
    // The key records the row the message was filled into, and sorting with no column uses it to
    // bring back that order.
    if (nRow >= 0 && pMessage != nullptr)
        pMessage->SetKey(nRow);
    return nRow;
}

BOOL CMsgListView::CanEditCurrent() {
    CMsgBoxBase* pBox = GetBox();
    CMessageBase* pMessage = GetCurrentMessage();
    // Editing needs exactly one selected row, a box outside the recycle box, and a focused message
    // whose state image is the outbox.
    return pBox != nullptr && !pBox->IsInBoxOfType(CMsgBoxBase::BOX_RECYCLE) &&
           List().GetSelectedCount() == 1 && m_nCurRow >= 0 && pMessage != nullptr &&
           pMessage->GetStateImage() == CMsgBoxBase::BOX_OUTBOX;
}

CWnd* CMsgListView::GetNotifyTarget() const {
    // The owner is set by CMsgSplitView::SetNotifyWnd; without an owner the parent window gets the
    // notifications.
    CWnd* pOwner = GetOwner();
    return pOwner != nullptr ? pOwner : GetParent();
}

void CMsgListView::MarkModified() {
    CDocument* pDoc = GetDocument();
    if (pDoc == nullptr)
        return;
    CWnd* pTarget = GetNotifyTarget();
    // The modified notification goes out only when the document changes from unmodified to
    // modified, so repeated changes send it once.
    if (!pDoc->IsModified()) {
        pDoc->SetModifiedFlag(TRUE);
        if (pTarget != nullptr)
            pTarget->SendMessage(WM_GROUPVIEW_MODIFIED, 0, 0);
    }
    // Messages came or went: the tree draws its counts beside the boxes again, also when the
    // file was already marked.
    if (pTarget != nullptr && pTarget->GetSafeHwnd() != nullptr)
        pTarget->Invalidate();
}

// ---- Filling and sorting ---------------------------------------------------------------------

void CMsgListView::OnInitialUpdate() {
    // Binding is guarded because CMsgSplitView calls this method again; without the guard the drag
    // helper would be attached twice.
    CListView::OnInitialUpdate();
    if (!m_bDragBound) {
        m_bDragBound = TRUE;
        m_dragDrop.SetCallbacks(
            this,
            [this](CWnd*, DRAGITEM item, DWORD, DRAGITEM, int, int keyFlags, BOOL bTest,
                   BOOL bHasNext, int&) {
                // The in-list drop copies into the outbox; a batch refreshes only after the last
                // row, when bHasNext is false.
                return DropInList((int)item, keyFlags, bTest, bHasNext);
            },
            [this](CWnd*, DRAGITEM item, DWORD, int x, int y, int keyFlags, BOOL bTest, int,
                   HWND&, DRAGITEM&, BOOL bHasNext, BOOL bFirst, int&) {
                CPoint pt(x, y);
                List().ClientToScreen(&pt);
                // The rows of one drop go as one batch.
                if (bFirst && !bTest)
                    BeginRuns();
                // With more rows to come, bHasNext makes RemoveRow only collect the row, and the
                // last row of the drop deletes every collected row.
                const BOOL bDropped = DropOnOwner((int)item, pt, keyFlags, bTest, bHasNext) != 0;
                // Also runs in test mode, which leaves no runs open.
                if (!bHasNext)
                    EndRuns();
                return bDropped;
            });
        m_dragDrop.Attach(this, &List());
        // System cursor resources are passed to the drag helper, one for each of its three cursor
        // slots.
        m_dragDrop.SetDragCursors(LoadCursor(nullptr, MAKEINTRESOURCE(242)),
                                  LoadCursor(nullptr, MAKEINTRESOURCE(243)),
                                  LoadCursor(nullptr, MAKEINTRESOURCE(241)));
    }
}

void CMsgListView::OnUpdate(CView*, LPARAM, CObject*) {
    if (GetSafeHwnd() == nullptr)
        return;
    CListCtrl& list = List();
    // The rows are rebuilt from scratch on every update, so any earlier focus and selection in the
    // control is lost.
    list.DeleteAllItems();
    CMsgBoxBase* pBox = GetBox();
    if (pBox == nullptr)
        return;
    // Redraw is off while filling, so the control paints once when it is turned back on below.
    list.SetRedraw(FALSE);
    // The address column shows the sender of received messages and the recipients of the rest.
    int nField = 11;
    switch (pBox->GetTopLevelType()) {
    case CMsgBoxBase::BOX_INBOX:
        nField = 2;
        break;
    case CMsgBoxBase::BOX_OUTBOX:
    case CMsgBoxBase::BOX_SENT:
        nField = 3;
        break;
    default:
        break;
    }
    // The field number goes into the address column's header item, in its lParam.
    if (CHeaderCtrl* pHeader = list.GetHeaderCtrl()) {
        HDITEM item{};
        item.mask = HDI_LPARAM;
        item.lParam = nField;
        pHeader->SetItem(m_nAddressColumn, &item);
    }
    for (POSITION pos = pBox->GetFirstMessagePosition(); pos != nullptr;)
        if (auto* pMessage = dynamic_cast<CMessageBase*>(pBox->GetNextMessage(pos)))
            InsertMessage(pMessage);
    list.SetRedraw(TRUE);
}

void CMsgListView::SortItems(int nColumn, int nOrder) {
    // A negative column gives key 0xFFFF, which CompareRows reads as the short -1 and so sorts by
    // insertion key. For example, a mapped key of 5 with order 1 packs into 0x00050001.
    const int nKey = nColumn >= 0 ? MapColumn(nColumn) : 0xFFFF;
    List().SortItems(&CMsgListView::CompareRows,
                     (DWORD_PTR)(((DWORD)nKey << 16) | ((DWORD)nOrder & 0xFFFF)));
}

int CMsgListView::CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort) {
    auto* p1 = reinterpret_cast<CMessageBase*>(lParam1);
    auto* p2 = reinterpret_cast<CMessageBase*>(lParam2);
    // The high word is the key, cast to short so that 0xFFFF becomes negative. The low word is
    // nonzero for ascending order.
    const short nKey = (short)(((DWORD)lParamSort >> 16) & 0xFFFF);
    const BOOL bAscending = (lParamSort & 0xFFFF) != 0;
    int nResult = 0;
    if (p1 == nullptr || p2 == nullptr) {
        // Rows whose item data is zero are ordered by whether they hold a message at all.
        nResult = CompareSign(p1 != nullptr, p2 != nullptr);
    } else if (nKey < 0) {
        nResult = CompareSign((unsigned)p1->GetKey(), (unsigned)p2->GetKey());
    } else {
        nResult = p1->CompareTo(p2, nKey);
    }
    // Descending order only negates the comparison, so equal rows stay equal.
    return bAscending ? nResult : -nResult;
}

// ---- Focus and reading -------------------------------------------------------------------------

void CMsgListView::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* pInfo = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // A null header republishes the focused row instead of reading a change.
    if (pInfo == nullptr) {
        OnFocusChanged(-1);
        return;
    }
    // Only state changes matter; text or data changes are ignored.
    if ((pInfo->uChanged & LVIF_STATE) == 0)
        return;
    // The row is redrawn first, because its look depends on its selected and focused state.
    RedrawRow(pInfo->iItem);
    if ((pInfo->uNewState & LVIS_FOCUSED) == 0) {
        // A row that lost only its selection changes whether any row is selected.
        if ((pInfo->uOldState ^ pInfo->uNewState) & LVIS_SELECTED)
            SetSelectionFlag(List().GetSelectedCount() > 0);
        return;
    }
    OnFocusChanged(pInfo->iItem);
}

// A negative row republishes the message of the row already focused, m_nCurRow. A real row becomes
// the new current row.
void CMsgListView::OnFocusChanged(int nRow) {
    CQuillmarBaseDoc* pDoc = GetBaseDoc();
    if (nRow < 0) {
        // Published again: the focused row's message becomes current once more.
        if (pDoc != nullptr)
            SetDocCurrentMessage(pDoc, GetMessageAt(m_nCurRow));
        UpdateDocViews();
        return;
    }
    m_nCurRow = nRow;
    CMessageBase* pMessage = GetMessageAt(nRow);
    if (pDoc != nullptr)
        SetDocCurrentMessage(pDoc, pMessage);
    // m_bAutoUpdate is FALSE while collected rows are deleted, so focus moves made by the deletion
    // do not refresh the views; SyncFocusedRow refreshes them afterwards.
    if (m_bAutoUpdate)
        UpdateDocViews();
    SetSelectionFlag(List().GetSelectedCount() > 0);
    // Any earlier read timer is dropped, so only the newly focused message can be marked read.
    StopReadTimer();
    if (pMessage != nullptr && !pMessage->IsRead()) {
        m_nReadDelay = GetReadDelay(pMessage);
        SetTimer(TIMER_READ, m_nReadDelay, nullptr);
        m_bReadTimer = TRUE;
    }
    // Stored per box, so returning to a box can focus the same row again.
    SetRememberedRow(GetBox(), nRow);
}

void CMsgListView::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent == TIMER_READ)
        OnReadTimer();
    else
        CListView::OnTimer(nIDEvent);
}

void CMsgListView::OnReadTimer() {
    CMessageBase* pMessage = GetCurrentMessage();
    // The message is read again from the document, so a focus change that cleared the current
    // message makes the timer do nothing.
    if (pMessage != nullptr && !pMessage->IsRead()) {
        pMessage->SetRead(TRUE);
        UpdateRow(m_nCurRow, nullptr);
        UpdateDocViews();
        if (CWnd* pParent = GetParent())
            pParent->Invalidate();
        // Reading a message changes the file, so the document is marked modified and the tree's
        // counts are redrawn.
        MarkModified();
        OnAfterUpdate();
    }
    // Stopped every time, so the timer fires only once for each focus.
    StopReadTimer();
}

void CMsgListView::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    auto* pInfo = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    if (pInfo == nullptr)
        return;
    // Keeps m_nCurRow on the same message as rows go. Example: with the focus on row 5, deleting
    // row 2 moves it to 4, while deleting row 5 clears it.
    if (pInfo->iItem == m_nCurRow)
        m_nCurRow = -1;
    else if (pInfo->iItem < m_nCurRow)
        --m_nCurRow;
    // Once the focused row is gone, the document has no current message until the focus is synced.
    if (m_nCurRow < 0)
        if (CQuillmarBaseDoc* pDoc = GetBaseDoc())
            SetDocCurrentMessage(pDoc, nullptr);
}

void CMsgListView::SyncFocusedRow() {
    CListCtrl& list = List();
    // The focused row is selected as well, so the selection flag and the current message agree
    // after a removal.
    int nFocused = list.GetItemCount() > 0 ? list.GetNextItem(-1, LVNI_FOCUSED) : -1;
    if (nFocused >= 0)
        list.SetItemState(nFocused, LVIS_SELECTED, LVIS_SELECTED);
    m_nCurRow = nFocused;
    SetRememberedRow(GetBox(), nFocused);
    CQuillmarBaseDoc* pDoc = GetBaseDoc();
    if (pDoc != nullptr)
        SetDocCurrentMessage(pDoc, nFocused >= 0 ? GetMessageAt(nFocused) : nullptr);
    UpdateDocViews();
    if (CWnd* pParent = GetParent())
        pParent->Invalidate();
    OnAfterUpdate();
}

int CMsgListView::GetFlagMask(int nColumn) const {
    // Only mapped keys 4 and 6 are flag columns; any other key gives 0, which means no flag.
    return nColumn == 4 ? 0x100 : nColumn == 6 ? 0x200 : 0;
}

// ---- Mouse -------------------------------------------------------------------------------------

void CMsgListView::OnClick(NMHDR*, LRESULT* pResult) {
    *pResult = 0;
}

void CMsgListView::OnDblClick(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    // Double-click opens the message; a click on no row gives a negative row, which CanOpenRow
    // refuses.
    auto* pInfo = reinterpret_cast<NMITEMACTIVATE*>(pNMHDR);
    if (pInfo != nullptr)
        OpenRow(pInfo->iItem);
}

BOOL CMsgListView::CanOpenRow(int nRow) const {
    CMsgBoxBase* pBox = GetBox();
    CMessageBase* pMessage = GetMessageAt(nRow);
    // Nothing opens from the recycle box or from an empty row.
    if (pMessage == nullptr || pBox == nullptr || pBox->IsInBoxOfType(CMsgBoxBase::BOX_RECYCLE))
        return FALSE;
    const int nKind = MessageSide(pMessage)->GetStateImage();
    // Only messages whose state image is the outbox or sent can be opened.
    return nKind == CMsgBoxBase::BOX_OUTBOX || nKind == CMsgBoxBase::BOX_SENT;
}

BOOL CMsgListView::OpenRow(int nRow) {
    if (!CanOpenRow(nRow))
        return FALSE;
    CMessageBase* pMessage = GetMessageAt(nRow);
    // An outbox message opens for editing; a sent one opens through OpenSent.
    if (MessageSide(pMessage)->GetStateImage() == CMsgBoxBase::BOX_OUTBOX)
        OpenOutgoing(pMessage);
    else
        OpenSent(pMessage);
    return TRUE;
}

void CMsgListView::OnLButtonDown(UINT nFlags, CPoint point) {
    LVHITTESTINFO hit{};
    hit.pt = point;
    List().SubItemHitTest(&hit);
    CMessageBase* pMessage = hit.iItem >= 0 ? GetMessageAt(hit.iItem) : nullptr;
    if (pMessage != nullptr) {
        // The hit subitem is a display column, so it is mapped to a key before asking for a flag
        // mask.
        const DWORD dwMask = (DWORD)GetFlagMask(MapColumn(hit.iSubItem));
        if (dwMask != 0) {
            // A click on a flag cell toggles the flag and returns before the base handler, so the
            // click neither selects nor focuses the row.
            pMessage->ToggleFlags(dwMask);
            RedrawRow(hit.iItem);
            OnMessageFlagToggled(pMessage);
            return;
        }
    }
    CListView::OnLButtonDown(nFlags, point);
}

BOOL CMsgListView::PreTranslateMessage(MSG* pMsg) {
    // The drag helper sees the list's own messages first; any message it takes goes no further.
    if (pMsg->hwnd == List().m_hWnd && m_dragDrop.FilterMessage(pMsg))
        return TRUE;
    return CListView::PreTranslateMessage(pMsg);
}

BOOL CMsgListView::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    // A drag stops the read timer: the row dragged is not being read.
    if (message == WM_NOTIFY && lParam != 0 &&
        reinterpret_cast<NMHDR*>(lParam)->code == (UINT)LVN_BEGINDRAG)
        StopReadTimer();
    // Reflected notifications the drag helper handles are reported as handled, with a zero result.
    if (m_dragDrop.OnMessage(message, wParam, lParam)) {
        if (pResult != nullptr)
            *pResult = 0;
        return TRUE;
    }
    return CListView::OnChildNotify(message, wParam, lParam, pResult);
}

void CMsgListView::OnDestroy() {
    // Open runs are dropped and the timer is killed while the window still exists.
    EndRuns();
    StopReadTimer();
    CListView::OnDestroy();
}

// ---- Removing ----------------------------------------------------------------------------------

void CMsgListView::DeleteCollectedRows() {
    // A sorted copy lets one pass count the removed rows above the focus. The list itself is then
    // deleted from the sorted rows.
    CArray<int, int> rows;
    rows.Copy(m_removedRows);
    std::sort(rows.GetData(), rows.GetData() + rows.GetSize());
    CListCtrl& list = List();
    const int nFocused = list.GetNextItem(-1, LVNI_FOCUSED);
    int nBelow = 0;
    BOOL bFocusedGoes = FALSE;
    // Example: focus on 5, removing 2, 5 and 7 gives nBelow 1 and bFocusedGoes TRUE, so the focus
    // moves to row 4, or to the last row if fewer remain.
    for (INT_PTR i = 0; i < rows.GetSize(); ++i) {
        if (rows[i] < nFocused)
            ++nBelow;
        else if (rows[i] == nFocused)
            bFocusedGoes = TRUE;
    }
    DeleteListItems(list, rows.GetData(), (int)rows.GetSize());
    m_removedRows.RemoveAll();
    // The focus goes to the row that took the place of the focused one (or the last row).
    if (nFocused >= 0 && bFocusedGoes && list.GetItemCount() > 0 &&
        list.GetNextItem(-1, LVNI_FOCUSED) < 0)
        list.SetItemState(std::min(nFocused - nBelow, list.GetItemCount() - 1), LVIS_FOCUSED,
                          LVIS_FOCUSED);
}

void CMsgListView::BeginRuns() {
    // Any runs left open by an earlier batch are ended before a new one starts.
    EndRuns();
    m_bInRuns = TRUE;
}

void CMsgListView::AddRun(CGroup* pGroup) {
    // Outside a batch nothing is held. Each group gets one run, however many rows name it.
    if (!m_bInRuns || pGroup == nullptr ||
        std::find(m_runGroups.begin(), m_runGroups.end(), pGroup) != m_runGroups.end())
        return;
    m_runGroups.push_back(pGroup);
    // Each run object lives until EndRuns clears the vector, which destroys it.
    m_runs.push_back(std::make_unique<CGroup::CContentRun>(pGroup));
}

void CMsgListView::EndRuns() {
    m_runs.clear();
    m_runGroups.clear();
    m_bInRuns = FALSE;
}

void CMsgListView::RemoveRow(int nRow, CMsgBoxBase* pDest, BOOL bBatch) {
    CMessageBase* pMessage = GetMessageAt(nRow);
    if (pMessage == nullptr)
        return;
    // In a batch the source group and the destination box are both held for the whole batch.
    if (bBatch) {
        AddRun(pMessage->GetParent());
        AddRun(pDest);
    }
    // TRUE only while the message is moved or removed.
    m_bRemovingRow = TRUE;
    if (pDest != nullptr) {
        pMessage->MoveToBox(pDest);
    } else if (CMsgBoxBase* pBox = pMessage->GetBox()) {
        // The row's data is zeroed before the box removes the message, so the row no longer points
        // at it and GetMessageAt gives null for it.
        List().SetItemData(nRow, 0);
        pBox->RemoveMessage(pMessage, TRUE);
    }
    m_bRemovingRow = FALSE;
    // The row stays in the control until DeleteCollectedRows runs, so the other rows keep their
    // indexes meanwhile.
    m_removedRows.Add(nRow);
    if (bBatch)
        return;
    // Outside a batch the row is deleted at once, with view refreshes held back until
    // SyncFocusedRow.
    List().SetRedraw(FALSE);
    m_bAutoUpdate = FALSE;
    DeleteCollectedRows();
    m_bAutoUpdate = TRUE;
    List().SetRedraw(TRUE);
    SyncFocusedRow();
}

CMsgBoxBase* CMsgListView::GetRecycleDestination() const {
    CMsgBoxBase* pBox = GetBox();
    // Null inside the recycle box, or when the root box has no recycle sub-box.
    if (pBox == nullptr || pBox->IsInBoxOfType(CMsgBoxBase::BOX_RECYCLE))
        return nullptr;
    CMsgBoxBase* pRoot = RootBoxOf(pBox);
    return pRoot != nullptr ? pRoot->FindSubBoxByType(CMsgBoxBase::BOX_RECYCLE) : nullptr;
}

void CMsgListView::RemoveSelected(BOOL bPermanent, CMsgBoxBase* pDest) {
    // A non-permanent removal needs a box to work from or a destination.
    if (GetBox() == nullptr && pDest == nullptr && !bPermanent)
        return;
    CListCtrl& list = List();
    list.SetRedraw(FALSE);
    // When no recycle box is found, pDest stays null and the messages are removed from their boxes
    // instead of moved.
    if (pDest == nullptr && !bPermanent)
        pDest = GetRecycleDestination();
    BeginRuns();
    // Rows are only collected while the selection is walked, so the selected positions keep their
    // meaning until every row is handled.
    POSITION pos = list.GetFirstSelectedItemPosition();
    while (pos != nullptr) {
        const int nRow = list.GetNextSelectedItem(pos);
        RemoveRow(nRow, pDest, TRUE);
        // Zeroing the data keeps the row from pointing at a message that has already left this
        // box.
        list.SetItemData(nRow, 0);
    }
    EndRuns();
    // The collected rows are deleted with view refreshes held back, then the document is marked
    // modified and the focus synced once.
    m_bAutoUpdate = FALSE;
    DeleteCollectedRows();
    m_bAutoUpdate = TRUE;
    MarkModified();
    SyncFocusedRow();
    list.SetRedraw(TRUE);
}

void CMsgListView::OnDeletePermanent() {
    if (List().GetSelectedCount() == 0)
        return;
    CString text;
    // The question text comes from the subclass's string resource; rows go only when the user
    // answers yes.
    text.LoadString(GetAskDeleteTextId());
    if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) == IDYES)
        RemoveSelected(TRUE, nullptr);
}

void CMsgListView::OnDelete() {
    CMsgBoxBase* pBox = GetBox();
    // Delete does nothing from inside the recycle box; permanent delete is the command for that.
    if (List().GetSelectedCount() == 0 || pBox == nullptr ||
        pBox->IsInBoxOfType(CMsgBoxBase::BOX_RECYCLE))
        return;
    // Without a recycle box to move into, the messages would be gone: ask as for good.
    if (GetRecycleDestination() == nullptr) {
        CString text;
        text.LoadString(GetAskDeleteTextId());
        if (AfxMessageBox(text, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
    }
    RemoveSelected(FALSE, nullptr);
}

void CMsgListView::OnUpdateDeletePermanent(CCmdUI* pCmdUI) {
    // Permanent delete is enabled whenever rows are selected, even in the recycle box.
    pCmdUI->Enable(List().GetSelectedCount() > 0);
}

void CMsgListView::OnUpdateDelete(CCmdUI* pCmdUI) {
    // Matches the checks OnDelete makes before it acts.
    CMsgBoxBase* pBox = GetBox();
    pCmdUI->Enable(List().GetSelectedCount() > 0 && pBox != nullptr &&
                   !pBox->IsInBoxOfType(CMsgBoxBase::BOX_RECYCLE));
}

// ---- Drag and drop -----------------------------------------------------------------------------

BOOL CMsgListView::DropInList(int nDragged, int nKeyFlags, BOOL bTest, BOOL bNoRefresh) {
    CMsgBoxBase* pBox = GetBox();
    // A drop inside the list only copies, and only when Ctrl is held over a box inside the outbox.
    // In test mode it gives only that answer.
    const BOOL bOk = (nKeyFlags & DRAG_KEY_CTRL) != 0 && pBox != nullptr &&
                     pBox->IsInBoxOfType(CMsgBoxBase::BOX_OUTBOX);
    if (!bOk || bTest)
        return bOk;
    CMessageBase* pMessage = GetMessageAt(nDragged);
    if (pMessage == nullptr)
        return FALSE;
    CContent* pCopy = nullptr;
    // The account builds the copy when the box has one; otherwise the message is cloned and its
    // time set to now.
    if (CMsgAccountBase* pAccount = pBox->GetOwner())
        pCopy = pAccount->CreateMessageCopy(pMessage);
    else if ((pCopy = pMessage->Clone()) != nullptr)
        if (CIMessage* pSide = CIMessage::FromContent(pCopy))
            pSide->SetMessageTime(CTime::GetCurrentTime());
    if (pCopy == nullptr)
        return FALSE;
    // A copy the box refuses is deleted here, so nothing holds a copy left over.
    if (!pBox->AddMessage(pCopy)) {
        delete pCopy;
        return FALSE;
    }
    // bNoRefresh is TRUE while more rows of the drop follow, so only the last row refreshes the
    // views and marks the document.
    if (!bNoRefresh) {
        if (CDocument* pDoc = GetDocument())
            pDoc->UpdateAllViews(nullptr);
        MarkModified();
        if (CWnd* pTarget = GetNotifyTarget())
            pTarget->Invalidate();
    }
    return TRUE;
}

LRESULT CMsgListView::DropOnOwner(int nDragged, CPoint ptScreen, int nKeyFlags, BOOL bTest,
                                  BOOL bBatch) {
    CWnd* pTarget = GetNotifyTarget();
    if (pTarget == nullptr || GetMessageAt(nDragged) == nullptr)
        return 0;
    CPoint pt = ptScreen;
    // The drop counts only inside the target's client area, measured in its own coordinates.
    pTarget->ScreenToClient(&pt);
    CRect client;
    pTarget->GetClientRect(&client);
    if (!client.PtInRect(pt))
        return 0;
    // The query tells the target which row of which list is dropped, where, with which keys, and
    // whether more rows follow.
    MSGDROPQUERY q;
    q.pt = pt;
    q.keyFlags = nKeyFlags;
    q.bTest = bTest;
    q.bHasNext = bBatch;
    q.nRow = nDragged;
    q.nKind = MSGDROP_KIND_MESSAGES;
    q.pSourceList = this;
    const LRESULT lResult = pTarget->SendMessage(WM_MSGLIST_DROP, 0, (LPARAM)&q);
    // Only a real drop of the last row marks the document; test drops and earlier batch rows do
    // not.
    if (lResult != 0 && !bTest && !bBatch)
        MarkModified();
    return lResult;
}

BOOL DropMessageOnBox(MSGDROPQUERY& query, CMsgBoxBase* pBox) {
    CMsgListView* pList = query.pSourceList;
    // A Ctrl-drag is the in-list copy, so it never moves a message into a box.
    if (pList == nullptr || pBox == nullptr || (query.keyFlags & DRAG_KEY_CTRL) != 0)
        return FALSE;
    CMessageBase* pMessage = pList->GetMessageAt(query.nRow);
    if (pMessage == nullptr || !pBox->CanAcceptMessage(pMessage))
        return FALSE;
    // A test drop only says whether the box accepts the message. A real drop moves it, batched
    // while more rows follow, so the last row deletes every collected row.
    if (!query.bTest)
        pList->RemoveRow(query.nRow, pBox, query.bHasNext);
    return TRUE;
}

// ---- Splitter ----------------------------------------------------------------------------------

void CMsgSplitterWnd::SetCaption(const CString& strCaption) {
    m_strCaption = strCaption;
    // Before the window exists the caption is only stored and is drawn once the splitter paints.
    if (GetSafeHwnd() != nullptr) {
        RecalcLayout();
        Invalidate();
    }
}

void CMsgSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) {
    CSplitterWndEx::OnDrawSplitter(pDC, nType, rect);
    // The bar between the rows is wider than high.
    if (pDC == nullptr || nType != splitBar || m_strCaption.IsEmpty() ||
        rect.Width() <= rect.Height())
        return;
    // The old font, colour and background mode are put back afterwards, so the rest of the
    // splitter's drawing is unchanged.
    CFont* pOld = pDC->SelectObject(CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT)));
    const COLORREF crOld = pDC->SetTextColor(RGB(0, 0, 0));
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CRect rcText = rect;
    // A four-pixel margin on the left and right; long captions are cut with an ellipsis.
    rcText.DeflateRect(4, 0);
    pDC->DrawText(m_strCaption, &rcText,
                  DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(crOld);
    if (pOld != nullptr)
        pDC->SelectObject(pOld);
}

// ---- Split view ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMsgSplitView, CView)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CMsgSplitView::CMsgSplitView() = default;

CMsgSplitView::~CMsgSplitView() {
    // The splitter is created with new in OnCreate, and the view deletes it.
    delete m_pSplitter;
}

CMsgSplitterWnd* CMsgSplitView::CreateSplitterObject() {
    return new CMsgSplitterWnd;
}

int CMsgSplitView::OnCreate(LPCREATESTRUCT lpcs) {
    if (CView::OnCreate(lpcs) == -1)
        return -1;
    // Creation fails unless the list and content classes were set before the window is created.
    if (m_pListClass == nullptr || m_pContentClass == nullptr)
        return -1;
    m_pSplitter = CreateSplitterObject();
    // Two rows and one column: the list in the upper row and the content in the lower.
    if (!m_pSplitter->CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
        return -1;
    CCreateContext context;
    context.m_pCurrentDoc = GetDocument();
    context.m_pLastView = this;
    context.m_pCurrentFrame = GetParentFrame();
    m_pSplitter->CreateView(0, 0, m_pListClass, CSize(150, 0), &context);
    m_pSplitter->CreateView(1, 0, m_pContentClass, CSize(0, 20), &context);
    // The casts give null if the panes are not of the expected types, and the methods below check
    // for that.
    m_pListPane = dynamic_cast<CMsgListView*>(m_pSplitter->GetPane(0, 0));
    m_pContentPane = dynamic_cast<CView*>(m_pSplitter->GetPane(1, 0));
    m_pSplitter->RecalcLayout();
    return 0;
}

void CMsgSplitView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    if (m_pSplitter == nullptr || m_pSplitter->GetSafeHwnd() == nullptr)
        return;
    // The splitter's border lies just outside the view.
    m_pSplitter->MoveWindow(-1, -1, cx + 2, cy + 2);
    // The rows are laid out again only when the height changes, so a width-only resize keeps the
    // user's split.
    if (cy != m_cyLast) {
        // A quarter for the content; the bar takes its height from the upper row, so that the
        // content keeps its quarter.
        const int nLower = std::max(cy / 4, 20);
        m_pSplitter->SetRowInfo(0, std::max(cy + 2 - m_pSplitter->GetRowOverhead() - nLower, 0),
                                0);
        m_pSplitter->SetRowInfo(1, nLower, 0);
        m_pSplitter->RecalcLayout();
    }
    m_cxLast = cx;
    m_cyLast = cy;
}

void CMsgSplitView::OnSetFocus(CWnd* pOldWnd) {
    CView::OnSetFocus(pOldWnd);
    // The split view gives the focus back to the window that had it, so it never keeps the focus
    // itself.
    if (pOldWnd != nullptr && pOldWnd != this && ::IsWindow(pOldWnd->GetSafeHwnd()))
        pOldWnd->SetFocus();
}

void CMsgSplitView::OnDraw(CDC*) {}

void CMsgSplitView::OnInitialUpdate() {
    // The base update is not called; each pane gets its own initial update.
    if (m_pListPane != nullptr)
        m_pListPane->OnInitialUpdate();
    if (m_pContentPane != nullptr)
        m_pContentPane->OnInitialUpdate();
}

void CMsgSplitView::OnUpdate(CView*, LPARAM, CObject*) {}

BOOL CMsgSplitView::OnCmdMsg(UINT nID, int nCode, void* pExtra,
                             AFX_CMDHANDLERINFO* pHandlerInfo) {
    // Without a splitter the view handles no commands.
    if (m_pSplitter == nullptr || m_pSplitter->GetSafeHwnd() == nullptr)
        return FALSE;
    CWnd* pActive = m_pSplitter->GetActivePane();
    // With no active pane, commands go to the list.
    if (pActive == nullptr)
        pActive = m_pListPane;
    return pActive != nullptr && pActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMsgSplitView::SetPaneOwner(CWnd* pOwner) {
    if (m_pListPane != nullptr)
        m_pListPane->SetOwner(pOwner);
    if (m_pContentPane != nullptr)
        m_pContentPane->SetOwner(pOwner);
}

void CMsgSplitView::SetNotifyWnd(CWnd* pWnd) {
    if (pWnd == nullptr)
        return;
    // Both the view and its panes send their notifications to this window; a null window changes
    // nothing.
    SetOwner(pWnd);
    SetPaneOwner(pWnd);
}

CDocument* CMsgSplitView::SetDocument(CDocument* pDoc) {
    // The view and both panes show one document; each leaves the old one's list for the new.
    CDocument* pOld = GetDocument();
    // Gives the old document; when it is the same as pDoc, nothing moves.
    if (pOld == pDoc)
        return pOld;
    MoveViewToDocument(this, pDoc);
    MoveViewToDocument(m_pListPane, pDoc);
    MoveViewToDocument(m_pContentPane, pDoc);
    return pOld;
}

BOOL CMsgSplitView::TakeDocument(CDocument* pDoc) {
    // Always reports success; a null document leaves the view where it is.
    if (pDoc != nullptr)
        SetDocument(pDoc);
    return TRUE;
}
