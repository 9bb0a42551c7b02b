/*
 * Implements the multi-column tree as a container window over four children: a tree, a column
 * header, a corner header and a horizontal scroll bar. The tree and the header slide sideways
 * together by m_scrollOffset. UpdateColumns caches the header's column widths and then calls
 * UpdateLayout, which places all four children. Header notifications keep that cache current, and
 * every other child notification is passed to the parent as if it came from the container. A row's
 * texts are one tab-separated item text, split by ColumnTreeTextPart. The tree paints column 0,
 * and OnCustomDraw paints the grid and the other cells after each item. The child tree handles the
 * left button itself: it does click, Ctrl-click and Shift-click selection and sends its own
 * begin-drag notification.
 */
#include "ui/ColumnTreeCtrl.h"

#include "platform/gui/CommCtrl.h"
#include "platform/gui/Dc.h"
#include "platform/gui/ItemCtrlCommon.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CCustomTreeChildCtrl, CTreeCtrl)
IMPLEMENT_DYNCREATE(CColumnTreeCtrl, CStatic)

namespace {
// OnNotify tells the tree's notifications from the header's by these child ids.
constexpr UINT kHeaderId = 1;
constexpr UINT kTreeId = 2;
constexpr UINT kScrollId = 3;
constexpr UINT kCornerId = 4;
// Pixels moved by one arrow click of the horizontal bar.
constexpr int kLineStep = 15;
// Extra pixels right of column 0's text that ItemAt still counts as the label.
constexpr int kLabelSlack = 6;
} // namespace

// Skips n tabs, then takes the text up to the next tab or the end. For "a\tb\t", n=1 gives start 2
// and end 3, so "b". n=2 gives "" and n=3 finds no third tab, so "" too. A negative n skips
// nothing and gives part 0.
CString ColumnTreeTextPart(const CString& text, int n) {
    int start = 0;
    for (int i = 0; i < n; ++i) {
        int tab = text.Find('\t', start);
        if (tab < 0)
            return CString();
        start = tab + 1;
    }
    int end = text.Find('\t', start);
    return text.Mid(start, (end < 0 ? text.GetLength() : end) - start);
}

// ---- CCustomTreeChildCtrl -------------------------------------------------------------------

LRESULT CCustomTreeChildCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The drag helper hears every loss of capture, whatever handles the message afterwards.
    if (message == WM_CAPTURECHANGED && m_pDragHelper != nullptr)
        m_pDragHelper->OnMessage(message, wParam, lParam);
    // Mouse messages are offered to the hooker first; one it takes never reaches the tree.
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST &&
        OfferToHooker(this, message, wParam, lParam))
        return 0;
    return CTreeCtrl::WindowProc(message, wParam, lParam);
}

// Returns the item only for hits that count as on it. Outside the column-0 label, a label hit is a
// miss, so a press on another column's text selects nothing.
HTREEITEM CCustomTreeChildCtrl::ItemAt(CPoint pt) const {
    UINT flags = 0;
    HTREEITEM item = HitTest(pt, &flags);
    if (!item)
        return nullptr;
    if (flags & (TVHT_ONITEMBUTTON | TVHT_ONITEMICON | TVHT_ONITEMRIGHT | TVHT_ONITEMSTATEICON))
        return item;
    if (GetStyle() & TVS_FULLROWSELECT)
        return item;
    if (flags & TVHT_ONITEMLABEL) {
        // The label is column 0's text only; the rest of the row belongs to the other columns.
        CRect label;
        GetItemRect(item, &label, TRUE);
        // CClientDC needs a non-const window, and measuring does not change the control.
        CClientDC dc(const_cast<CCustomTreeChildCtrl*>(this));
        // Measured in the control's font, so the width matches the drawn text.
        CFont* old = dc.SelectObject(AfxControlFont(this));
        int width = dc.GetTextExtent(ColumnTreeTextPart(GetItemText(item), 0)).cx;
        dc.SelectObject(old);
        // With label.left 40 and text 50 wide, points up to x=96 hit the item.
        if (pt.x <= label.left + width + kLabelSlack)
            return item;
    }
    return nullptr;
}

// Keeps the tree's caret and the enhancer's multiple selection in step for one click with the
// given modifiers.
void CCustomTreeChildCtrl::ClickItem(HTREEITEM item, bool ctrl, bool shift) {
    HTREEITEM caret = GetSelectedItem();
    if (ctrl) {
        if (IsSelected(item)) {
            if (item == caret)
                CTreeCtrl::SelectItem(nullptr);
            CKovTreeCtrlEnhancer::SelectItem(item, FALSE);
        } else {
            // The new item takes the caret; the old caret stays selected.
            if (CTreeCtrl::SelectItem(item) && caret && caret != item)
                SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
            CKovTreeCtrlEnhancer::SelectItem(item, TRUE);
        }
    } else if (shift) {
        // The range's anchor is the caret, else the last selected item, else the root.
        HTREEITEM from = caret ? caret : GetLastSelected();
        if (!from)
            from = GetRootItem();
        // A Shift-click replaces the whole selection with the range.
        SelectAll(FALSE);
        SelectRange(from, item, TRUE);
    } else if (!IsSelected(item)) {
        // Only when the tree accepts the move are the other items cleared and this one selected.
        if (CTreeCtrl::SelectItem(item)) {
            SelectAll(FALSE, item);
            CKovTreeCtrlEnhancer::SelectItem(item, TRUE);
        }
    } else {
        // A press on a selected item keeps the selection (it may be the start of a drag).
        if (CTreeCtrl::SelectItem(item) && caret && caret != item)
            SetItemState(caret, TVIS_SELECTED, TVIS_SELECTED);
    }
    m_multiSelect = TRUE;
}

// Replaces the tree's default left-button handling, so selection and drag start follow ClickItem
// and the press state below.
LRESULT CCustomTreeChildCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN: {
        CPoint pt(lParam);
        UINT flags = 0;
        // The hit test only serves to let a press on the expand button run the default handling.
        HitTest(pt, &flags);
        // The expand button keeps its own behaviour.
        if (flags & TVHT_ONITEMBUTTON)
            return CTreeCtrl::DefWindowProc(message, wParam, lParam);
        // Setting focus can run handlers that destroy this window; the saved handle lets IsWindow
        // stop before the dead object is touched.
        HWND self = m_hWnd;
        if (GetFocus() != this)
            SetFocus();
        if (!IsWindow(self))
            return 0;
        // The press point and item are kept for WM_MOUSEMOVE to start a drag from; a press off any
        // item keeps the selection unchanged.
        m_hPressed = ItemAt(pt);
        m_ptPressed = pt;
        m_bDragSent = false;
        if (m_hPressed != nullptr)
            ClickItem(m_hPressed, (wParam & MK_CONTROL) != 0, (wParam & MK_SHIFT) != 0);
        return 0;
    }
    // The default double-click handling is not run; the item under the point only takes the caret.
    case WM_LBUTTONDBLCLK: {
        HWND self = m_hWnd;
        if (GetFocus() != this)
            SetFocus();
        if (!IsWindow(self))
            return 0;
        if (HTREEITEM item = ItemAt(CPoint(lParam)))
            CTreeCtrl::SelectItem(item);
        return 0;
    }
    case WM_MOUSEMOVE:
        // The pressed row may have been deleted since the press.
        if (m_hPressed != nullptr && !IsValidItem(m_hPressed))
            m_hPressed = nullptr; // deleted since the press
        // A drag starts at most once per press, and only while the button is held on a pressed
        // row, drag is allowed and the move passes the system threshold.
        if ((wParam & MK_LBUTTON) && m_hPressed != nullptr && !m_bDragSent &&
            !(GetStyle() & TVS_DISABLEDRAGDROP) && AfxBeyondDragThreshold(m_ptPressed, CPoint(lParam))) {
            m_bDragSent = true;
            NMTREEVIEW nm{};
            nm.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
            nm.itemNew.hItem = m_hPressed;
            nm.itemNew.lParam = (LPARAM)GetItemData(m_hPressed);
            nm.ptDrag = m_ptPressed;
            // Sent as the tree would, with the press point and the item data, so OnNotify and the
            // drag helper see an ordinary begin-drag.
            AfxSendNotify(this, &nm.hdr, TVN_BEGINDRAG);
            return 0;
        }
        // A move without the button means the release was missed; the press is forgotten.
        if (!(wParam & MK_LBUTTON))
            m_hPressed = nullptr;
        // Default mouse-move handling runs only over an item.
        if (!ItemAt(CPoint(lParam)))
            return 0;
        return CTreeCtrl::DefWindowProc(message, wParam, lParam);
    // Release only ends the press; the default handler never sees it.
    case WM_LBUTTONUP:
        m_hPressed = nullptr;
        return 0;
    // Every timer message is dropped before the default handler.
    case WM_TIMER:
        return 0;
    case WM_KEYDOWN:
        // GetKeyState is negative while Ctrl is down.
        if (wParam == 'A' && GetKeyState(VK_CONTROL) < 0) {
            SelectAll(TRUE);
            return 0;
        }
        return CTreeCtrl::DefWindowProc(message, wParam, lParam);
    default:
        return CTreeCtrl::DefWindowProc(message, wParam, lParam);
    }
}

// ---- CColumnTreeCtrl ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CColumnTreeCtrl, CStatic)
ON_WM_SIZE()
ON_WM_HSCROLL()
ON_WM_ENABLE()
ON_MESSAGE(WM_SETTINGCHANGE, &CColumnTreeCtrl::OnSettingChange)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CColumnTreeCtrl::CColumnTreeCtrl() = default;

CColumnTreeCtrl::~CColumnTreeCtrl() {
    if (m_hWnd)
        DestroyWindow();
}

// m_creating keeps PreSubclassWindow, which runs during CWnd::Create, from making children before
// creation has finished; they are made once Create succeeds.
BOOL CColumnTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    m_creating = TRUE;
    BOOL ok = CWnd::Create(AfxRegisterWndClass(0), "", dwStyle, rect, pParentWnd, nID);
    m_creating = FALSE;
    if (ok)
        CreateChildren();
    return ok;
}

void CColumnTreeCtrl::PreSubclassWindow() {
    CStatic::PreSubclassWindow();
    // A control subclassed from an existing window, such as a dialog item, gets its children here.
    if (!m_creating)
        CreateChildren();
}

// Asks the header to lay itself out in a 100x100 box; the cy it writes into the WINDOWPOS is the
// height its font needs.
int CColumnTreeCtrl::ReadHeaderHeight() {
    RECT rc{0, 0, 100, 100};
    WINDOWPOS wp{};
    HDLAYOUT layout{&rc, &wp};
    m_header.Layout(&layout);
    return wp.cy;
}

void CColumnTreeCtrl::CreateChildren() {
    // Creating the children twice is ruled out: a second call does nothing.
    if (m_tree.m_hWnd)
        return;
    // Children start with empty rectangles; UpdateColumns ends in UpdateLayout, which places them.
    CRect none(0, 0, 0, 0);
    // The tree has no horizontal bar of its own; the container scrolls it by moving it.
    m_tree.Create(WS_CHILD | WS_VISIBLE | TVS_NOHSCROLL | TVS_NOTOOLTIPS, none, this, kTreeId);
    m_tree.m_pDragHelper = &m_dragHelper;
    m_dragHelper.SetTreeCtrl(&m_tree);
    m_header.Create(WS_CHILD | WS_VISIBLE | HDS_BUTTONS | HDS_FULLDRAG, none, this, kHeaderId);
    // Hidden at first; UpdateLayout shows it while the tree has a vertical bar.
    m_cornerHeader.Create(WS_CHILD, none, this, kCornerId);
    m_hScroll.Create(WS_CHILD | SBS_HORZ | SBS_BOTTOMALIGN, none, this, kScrollId);
    CFont* font = AfxControlFont(&m_tree);
    m_header.SetFont(font);
    m_cornerHeader.SetFont(font);
    // The look of the current common controls.
    m_textOffset = 9;
    // Read after the font is set, so the height fits that font.
    m_headerHeight = ReadHeaderHeight();
    m_scrollOffset = 0;
    UpdateColumns();
}

int CColumnTreeCtrl::InsertColumn(int nIndex, const char* lpszText, int nFormat, int nWidth) {
    int count = m_header.GetItemCount();
    // The width and format tables hold 16 columns: a 17th is refused rather than written past
    // their end.
    if (count >= COLUMNTREE_MAX_COLUMNS || nIndex < 0)
        return -1;
    HDITEM hd{};
    hd.mask = HDI_TEXT | HDI_WIDTH | HDI_FORMAT;
    hd.pszText = const_cast<LPSTR>(lpszText ? lpszText : "");
    // A negative width means 100 pixels.
    hd.cxy = nWidth < 0 ? 100 : nWidth;
    hd.fmt = HDF_STRING | nFormat;
    // The header may put the item somewhere other than nIndex (past the end, it is appended), so
    // the answered index is used from here on.
    int at = m_header.InsertItem(nIndex, &hd);
    if (at < 0)
        return at;
    // Moves formats up by one: with 3 columns and at=1, entries 1..2 go to 2..3 and entry 1 takes
    // the new format. Widths need no shift, since UpdateColumns rereads them.
    std::copy_backward(m_columnFormats + at, m_columnFormats + count, m_columnFormats + count + 1);
    m_columnFormats[at] = (UINT)nFormat;
    if (m_header.GetItemCount() > 0) {
        HDITEM corner{};
        corner.mask = HDI_WIDTH;
        corner.cxy = GetSystemMetrics(SM_CXVSCROLL) + 5;
        m_cornerHeader.InsertItem(0, &corner);
    }
    UpdateColumns();
    return at;
}

int CColumnTreeCtrl::GetColumnCount() const {
    return m_header.m_hWnd ? m_header.GetItemCount() : 0;
}

int CColumnTreeCtrl::GetColumnWidth(int nColumn) const {
    return nColumn >= 0 && nColumn < GetColumnCount() ? m_columnWidths[nColumn] : 0;
}

// Caches each width from the header and sums them into m_totalWidth, which sizes layout, scrolling
// and drawing.
void CColumnTreeCtrl::UpdateColumns() {
    m_totalWidth = 0;
    int n = std::min(GetColumnCount(), COLUMNTREE_MAX_COLUMNS);
    for (int i = 0; i < n; ++i) {
        HDITEM hd{};
        hd.mask = HDI_WIDTH;
        m_header.GetItem(i, &hd);
        m_columnWidths[i] = hd.cxy;
        m_totalWidth += hd.cxy;
    }
    m_tree.m_firstColumnWidth = n > 0 ? m_columnWidths[0] : 0;
    // OnNotify refuses the next HDN_ITEMCHANGING once and clears this flag.
    m_ignoreNextChange = TRUE;
    UpdateLayout();
}

bool CColumnTreeCtrl::TreeHasVScroll() const {
    return m_tree.m_hWnd && (m_tree.GetStyle() & WS_VSCROLL);
}

// Example: W=300, columns 400 wide and a vertical bar of 17 give content 417, so the offset is
// clamped to 0..117. At offset 50, w=350: the header and tree sit at x=-50, so the right end lines
// up with the client's right end. The header is 333 wide, leaving the corner at x=283.
void CColumnTreeCtrl::UpdateLayout() {
    if (!m_tree.m_hWnd)
        return;
    CRect c;
    GetClientRect(&c);
    int W = c.Width(), H = c.Height(), h = m_headerHeight;
    int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
    int v = TreeHasVScroll() ? sx : 0;
    int content = m_totalWidth + v;
    m_scrollOffset = std::clamp(m_scrollOffset, 0, std::max(0, content - W));
    // The bar is shown only when the content is wider and the height has room for the header and
    // the bar.
    bool showBar = W < content && H >= h + sy;
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    si.nMax = content;
    si.nPage = (UINT)std::max(0, W);
    si.nPos = m_scrollOffset;
    m_hScroll.SetScrollInfo(&si, FALSE);
    int w = content > W ? W + m_scrollOffset : W;
    m_header.MoveWindow(-m_scrollOffset, 0, std::max(0, w - v), h, FALSE);
    m_cornerHeader.MoveWindow(W - sx, 0, sx, h, FALSE);
    m_cornerHeader.ShowWindow(v ? SW_SHOWNA : SW_HIDE);
    m_tree.MoveWindow(-m_scrollOffset, h, w, std::max(0, H - h - (showBar ? sy : 0)), FALSE);
    m_hScroll.MoveWindow(0, H - sy, std::max(0, W - v), sy, FALSE);
    m_hScroll.ShowWindow(showBar ? SW_SHOWNA : SW_HIDE);
    // The windows are moved without repainting, then all of them are invalidated once.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CColumnTreeCtrl::SetItemText(HTREEITEM item, int nColumn, const char* lpszText) {
    SetItemTexts(item, {{nColumn, lpszText}});
}

// Rebuilds the whole row text. Columns past GetColumnCount in cells are ignored, and old parts
// beyond it are dropped. With 3 columns, "a\tb\tc\t" and cells {1,"x"},{1,"y"} give "a\ty\tc\t". A
// null text gives an empty part.
void CColumnTreeCtrl::SetItemTexts(HTREEITEM item,
                                   std::initializer_list<std::pair<int, const char*>> cells) {
    const CString old = m_tree.GetItemText(item);
    CString text;
    for (int i = 0; i < GetColumnCount(); ++i) {
        // A column given twice takes its last text.
        const std::pair<int, const char*>* given = nullptr;
        for (const auto& cell : cells)
            if (cell.first == i)
                given = &cell;
        if (given != nullptr)
            text += given->second != nullptr ? given->second : "";
        else
            text += ColumnTreeTextPart(old, i);
        text += '\t';
    }
    m_tree.SetItemText(item, text);
}

CString CColumnTreeCtrl::GetItemText(HTREEITEM item, int nColumn) const {
    return ColumnTreeTextPart(m_tree.GetItemText(item), nColumn);
}

void CColumnTreeCtrl::OnSize(UINT, int, int) {
    UpdateLayout();
}

// Example: content 417 and W 300 allow 0..117, so SB_PAGERIGHT from 50 gives 350, clamped to 117.
// An unchanged position returns at once.
void CColumnTreeCtrl::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar*) {
    CRect c;
    GetClientRect(&c);
    int W = c.Width();
    int content = m_totalWidth + (TreeHasVScroll() ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    int pos = m_scrollOffset;
    switch (nSBCode) {
    case SB_LINELEFT:
        pos -= kLineStep;
        break;
    case SB_LINERIGHT:
        pos += kLineStep;
        break;
    case SB_PAGELEFT:
        pos -= W;
        break;
    case SB_PAGERIGHT:
        pos += W;
        break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
        pos = (int)nPos;
        break;
    case SB_LEFT:
        pos = 0;
        break;
    case SB_RIGHT:
        pos = content - W;
        break;
    default:
        break;
    }
    pos = std::clamp(pos, 0, std::max(0, content - W));
    if (pos == m_scrollOffset)
        return;
    m_scrollOffset = pos;
    // The tree's copy of the offset follows the container's.
    m_tree.m_offset = pos;
    m_hScroll.SetScrollPos(pos);
    UpdateLayout();
}

// Children get WM_WININICHANGE to pick up new system values. The headers then take the stock GUI
// font, and their height is read again for it.
LRESULT CColumnTreeCtrl::OnSettingChange(WPARAM, LPARAM) {
    for (CWnd* w : {(CWnd*)&m_tree, (CWnd*)&m_hScroll, (CWnd*)&m_header, (CWnd*)&m_cornerHeader})
        if (w->m_hWnd)
            w->SendMessage(WM_WININICHANGE);
    CFont* gui = CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT));
    m_header.SetFont(gui);
    m_cornerHeader.SetFont(gui);
    m_headerHeight = ReadHeaderHeight();
    UpdateLayout();
    return 0;
}

void CColumnTreeCtrl::OnEnable(BOOL bEnable) {
    for (CWnd* w : {(CWnd*)&m_header, (CWnd*)&m_cornerHeader, (CWnd*)&m_tree, (CWnd*)&m_hScroll})
        if (w->m_hWnd)
            w->EnableWindow(bEnable);
}

// The CPaintDC is made even when nothing is drawn, because it validates the update region.
void CColumnTreeCtrl::OnPaint() {
    CPaintDC dc(this);
    if (!TreeHasVScroll())
        return;
    // The square where the two scroll bars would meet.
    CRect c;
    GetClientRect(&c);
    int sx = GetSystemMetrics(SM_CXVSCROLL), sy = GetSystemMetrics(SM_CYHSCROLL);
    // Filled only while the tree has a vertical bar.
    dc.FillSolidRect(c.right - sx, c.bottom - sy, sx, sy, GetSysColor(COLOR_BTNFACE));
}

BOOL CColumnTreeCtrl::OnEraseBkgnd(CDC*) {
    // Reports the background as erased without painting it.
    return TRUE;
}

BOOL CColumnTreeCtrl::PreTranslateMessage(MSG* pMsg) {
    if (m_dragHelper.FilterMessage(pMsg))
        return TRUE;
    return CStatic::PreTranslateMessage(pMsg);
}

BOOL CColumnTreeCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam,
                                    LRESULT* pResult) {
    // A message the drag helper takes is consumed with result 0.
    if (m_dragHelper.OnMessage(message, wParam, lParam)) {
        if (pResult != nullptr)
            *pResult = 0;
        return TRUE;
    }
    return CStatic::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CColumnTreeCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* nm = reinterpret_cast<NMHDR*>(lParam);
    if (!nm)
        return FALSE;
    // The tree's custom draw is handled here and never reaches the parent.
    if (nm->idFrom == kTreeId && nm->code == NM_CUSTOMDRAW) {
        OnCustomDraw(nm, pResult);
        return TRUE;
    }
    if (nm->idFrom == kTreeId && m_dragHelper.OnMessage(WM_NOTIFY, wParam, lParam)) {
        *pResult = 0;
        return TRUE;
    }
    // Answering TRUE refuses the header change. Example: dragging column 0 to 80 answers TRUE,
    // with the request's width set to 101.
    if (nm->idFrom == kHeaderId && nm->code == HDN_ITEMCHANGING) {
        auto* hn = reinterpret_cast<NMHEADER*>(nm);
        *pResult = FALSE;
        if (m_ignoreNextChange) {
            m_ignoreNextChange = FALSE;
            *pResult = TRUE;
        } else if (hn->iItem == 0 && hn->pitem && (hn->pitem->mask & HDI_WIDTH) &&
                   hn->pitem->cxy < m_firstColumnMin) {
            hn->pitem->cxy = m_firstColumnMin + 1;
            *pResult = TRUE;
        }
        return TRUE;
    }
    if (nm->idFrom == kHeaderId && nm->code == HDN_ITEMCHANGED) {
        // The widths are recached, and the tree repainted because its cells moved.
        UpdateColumns();
        m_tree.Invalidate();
        *pResult = 0;
        return TRUE;
    }
    if (nm->idFrom == kTreeId && nm->code == TVN_ITEMEXPANDED)
        UpdateLayout();
    if (nm->idFrom == kTreeId && nm->code == TVN_DELETEITEM)
        m_tree.ForgetItem(reinterpret_cast<NMTREEVIEW*>(nm)->itemOld.hItem);
    LRESULT r = 0;
    // The base result is discarded; the parent's answer becomes the result, so a veto from the
    // parent reaches the child.
    CStatic::OnNotify(wParam, lParam, &r);
    // The parent hears the tree's and the header's notifications as ours.
    nm->hwndFrom = m_hWnd;
    nm->idFrom = (UINT_PTR)GetDlgCtrlID();
    if (CWnd* parent = GetParent())
        r = parent->SendMessage(WM_NOTIFY, nm->idFrom, lParam);
    *pResult = r;
    return TRUE;
}

// Prepaint asks for item notifications, and item prepaint asks for postpaint. Postpaint then
// repaints over the row the tree drew with all its tab-joined text.
void CColumnTreeCtrl::OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(pNMHDR);
    *pResult = CDRF_DODEFAULT;
    switch (cd->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW;
        return;
    case CDDS_ITEMPREPAINT:
        if (cd->nmcd.uItemState & CDIS_SELECTED)
            cd->clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
        *pResult = CDRF_NOTIFYPOSTPAINT;
        return;
    case CDDS_ITEMPOSTPAINT:
        break;
    default:
        return;
    }
    CRect row(cd->nmcd.rc);
    if (row.IsRectEmpty())
        return;
    auto item = (HTREEITEM)cd->nmcd.dwItemSpec;
    CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
    CRect label;
    m_tree.GetItemRect(item, &label, TRUE);
    bool enabled = IsWindowEnabled() != FALSE;
    bool selected = (cd->nmcd.uItemState & CDIS_SELECTED) != 0;
    COLORREF window = GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE);
    COLORREF labelBack = selected ? GetSysColor(COLOR_HIGHLIGHT) : window;
    COLORREF textColor = selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : cd->clrText;
    // The tree's label holds the whole joined text, so it is blanked, and column 0 is drawn again
    // alone below.
    dc->FillSolidRect(&label, window);

    int n = GetColumnCount();
    int columnsEnd = 0;
    for (int i = 0; i < n; ++i)
        columnsEnd += m_columnWidths[i];
    CString text = m_tree.GetItemText(item);
    CString first = ColumnTreeTextPart(text, 0);
    int firstWidth = n > 0 ? m_columnWidths[0] : row.Width();
    // Example: label.left 40, text 200 wide, column 0 120 wide gives right 116; the text is then
    // cut with an ellipsis.
    label.right = std::min((int)(label.left + dc->GetTextExtent(first).cx + 4), firstWidth - 4);
    DWORD treeStyle = m_tree.GetStyle();
    const bool fullRow = (treeStyle & TVS_FULLROWSELECT) != 0;
    if (labelBack != window) {
        // A full-row tree highlights the row from its label to the last column's end.
        CRect fill = label;
        if (fullRow)
            fill.right = std::max(firstWidth, columnsEnd);
        dc->FillSolidRect(&fill, labelBack);
    }

    // Grid: each column's right end, then the row's bottom.
    int x = 0;
    // Coordinates are the tree's own, and the tree is shifted by the same offset as the header.
    // Widths 120 and 80 draw edges at 118..120 and 198..200, and a bottom line to 200.
    for (int i = 0; i < n; ++i) {
        x += m_columnWidths[i];
        CRect edge(x - 2, row.top, x, row.bottom);
        dc->DrawEdge(&edge, BDR_SUNKENINNER, BF_RIGHT);
    }
    CRect bottom(0, row.bottom - 2, x, row.bottom);
    dc->DrawEdge(&bottom, BDR_SUNKENINNER, BF_BOTTOM);
    if (labelBack != window && (cd->nmcd.uItemState & CDIS_FOCUS)) {
        CRect focus(0, label.top, label.right, label.bottom);
        dc->DrawFocusRect(&focus);
    }
    CFont underline;
    CFont* before = nullptr;
    if ((treeStyle & TVS_TRACKSELECT) && cd->nmcd.uItemState) {
        LOGFONT lf{};
        AfxControlFont(&m_tree)->GetLogFont(&lf);
        lf.lfUnderline = 1;
        underline.CreateFontIndirect(&lf);
        // The old font goes back at 662, before the underline font is destroyed at the end of
        // scope.
        before = dc->SelectObject(&underline);
    }
    // Transparent, so the fills above show through the text.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(textColor);
    CRect tr = label;
    tr.DeflateRect(2, 1);
    dc->DrawText(first, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (before)
        dc->SelectObject(before);
    if (enabled && !fullRow)
        dc->SetTextColor(GetSysColor(COLOR_MENUTEXT));
    else if (selected && !fullRow)
        // Only the label is highlighted: the other cells stand on the window's ground and would
        // vanish in the highlight's text colour.
        dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
    CRect client;
    m_tree.GetClientRect(&client);
    // Cells start after column 0. With widths 120 and 80, cell 1 spans 130..197. Cells wholly
    // outside the tree's client area are skipped.
    x = n > 0 ? m_columnWidths[0] : 0;
    for (int i = 1; i < n; ++i) {
        CRect cell(x + m_textOffset + 1, row.top + 1, x + m_columnWidths[i] - 3, row.bottom - 1);
        x += m_columnWidths[i];
        if (cell.right <= client.left || cell.left >= client.right)
            continue;
        DrawCellText(dc, item, i, ColumnTreeTextPart(text, i), cell);
    }
    *pResult = CDRF_DODEFAULT;
}

void CColumnTreeCtrl::DrawCellText(CDC* pDC, HTREEITEM, int nColumn, const CString& text,
                                   const RECT& rc) {
    UINT fmt = nColumn >= 0 && nColumn < COLUMNTREE_MAX_COLUMNS ? m_columnFormats[nColumn] : 0;
    // The header's format bits: HDF_RIGHT (1) wins over HDF_CENTER (2). A column outside the table
    // is drawn left-aligned.
    UINT align = (fmt & 0x1) ? DT_RIGHT : (fmt & 0x2) ? DT_CENTER : DT_LEFT;
    CRect r(rc);
    pDC->DrawText(text, &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}
