/*
 * Implements a tree-view control drawn through Qt. A TreeCtrlState behind each CTreeCtrl holds a
 * tree of heap-allocated TreeItemData nodes whose addresses serve as HTREEITEM handles. A set of
 * live items decides which handles are accepted. The visible rows are a cached pre-order list of
 * top-level items and the children of expanded items; it is rebuilt only after the tree's shape
 * changes, while a separately kept count follows each insert, delete, expand and collapse. Changes
 * reach the parent window as notifications (selection, expansion, label edit, deletion, drag,
 * clicks, custom draw). After each notification the code checks again that the window and the item
 * still exist, as the parent may destroy either. DefWindowProc maps TVM_ messages to the member
 * functions and turns mouse and key input into caret moves, expands and label edits.
 */
#include "platform/gui/TreeCtrl.h"

#include "platform/base/Collate.h"
#include "platform/base/Gbk.h"
#include "platform/gui/Dc.h"
#include "platform/gui/ItemCtrlCommon.h"
#include "platform/gui/WndPrivate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <algorithm>
#include <cassert>
#include <cstring>
#include <unordered_set>
#include <vector>

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

// Dialog templates name the control by its window class.
static const bool s_registered = (AfxRegisterControlClass<CTreeCtrl>("SysTreeView32"), true);

// Each item is allocated with new, and its address is the HTREEITEM given to the program.
// DeleteOne unlinks and deletes it, and the destructor deletes what remains.
struct TreeItemData {
    CString text;
    int image = 0;
    int selImage = 0;
    UINT state = 0;
    LPARAM data = 0;
    int children = 0; // the children flag the program set; real children count too
    TreeItemData* parent = nullptr;
    // Children in display order. A top-level item's parent is the state's root sentinel, never
    // null.
    std::vector<TreeItemData*> kids;
    // The item's index in the visible rows, while rowStamp is the stamp of the rows listed last.
    int row = 0;
    unsigned rowStamp = 0;
    // Where the item last stood among its parent's kids: stepping from sibling to sibling then
    // finds each without a search (a search from the front made a walk over many siblings
    // quadratic). Checked before use, as inserts and deletes before it move it on.
    mutable size_t siblingHint = 0;

    // The item's index among its parent's kids.
    size_t SiblingIndex() const {
        // Needs a parent, so it is never called on the root. For example, with a hint of 3 after
        // an insert at the front moved the item to 4, sib[3] is another item, so one linear search
        // sets the hint to 4.
        const auto& sib = parent->kids;
        if (siblingHint >= sib.size() || sib[siblingHint] != this)
            siblingHint = (size_t)(std::find(sib.begin(), sib.end(), this) - sib.begin());
        return siblingHint;
    }
};

namespace {
constexpr UINT_PTR kEditTimer = 0x7E01; // a click on the selected label starts editing later
// Width in pixels of the column that holds state images or check boxes, taken only when either is
// in use.
constexpr int kStateIconWidth = 16;
} // namespace

// Per-control state. root is a sentinel whose kids are the top-level items, and live holds every
// inserted item not yet deleted. caret, dropHilite, hot and pressItem point into the tree, and
// DeleteOne clears any of them that names the item it deletes.
struct TreeCtrlState {
    CTreeCtrl* self;
    TreeItemData root;
    std::unordered_set<TreeItemData*> live;
    TreeItemData* caret = nullptr;
    TreeItemData* dropHilite = nullptr;
    TreeItemData* hot = nullptr;
    // Image lists the owner lends; the control stores the pointers and never deletes them.
    CImageList* normal = nullptr;
    CImageList* stateImages = nullptr;
    // Pixels per nesting level; SetIndent keeps it at 4 or more.
    int indent = 19;
    int itemHeight = -1; // -1: from the font
    // CLR_NONE here means the system colour, resolved at each paint.
    COLORREF bk = CLR_NONE;
    COLORREF text = CLR_NONE;
    // UpdateScroll clamps it so the last page is full.
    int top = 0; // index of the first visible row
    // Mirrors whether UpdateScroll last added WS_VSCROLL, so the style is changed only when the
    // need changes.
    bool hasVScroll = false;
    CItemLabelEdit edit;
    TreeItemData* editItem = nullptr;
    // The caret item whose label was clicked again; its edit starts when kEditTimer fires, unless
    // a double click or drag cancels it.
    TreeItemData* pendingEdit = nullptr;
    // The left-button press that may turn into a drag. dragSent limits TVN_BEGINDRAG to one per
    // press.
    TreeItemData* pressItem = nullptr;
    CPoint pressPt;
    bool dragSent = false;

    explicit TreeCtrlState(CTreeCtrl* s) : self(s) {}

    // Answers 0 before the window exists, so layout and sorting work on a control not yet created.
    DWORD Style() const { return self->m_hWnd ? self->GetStyle() : 0; }
    // Null, TVI_ROOT-style special values and deleted or foreign handles all give null, since only
    // live items pass.
    TreeItemData* Valid(HTREEITEM h) const { return h && live.count(h) ? h : nullptr; }
    // Null and TVI_ROOT both name the root sentinel, so callers get null only for a bad handle.
    TreeItemData* ParentOf(HTREEITEM h) const {
        if (h == nullptr || h == TVI_ROOT)
            return const_cast<TreeItemData*>(&root);
        return Valid(h);
    }
    // Top-level items are level 0; each ancestor below the root adds one.
    int Level(const TreeItemData* it) const {
        int n = 0;
        for (auto* p = it->parent; p && p != &root; p = p->parent)
            ++n;
        return n;
    }
    bool Expanded(const TreeItemData* it) const { return (it->state & TVIS_EXPANDED) != 0; }
    // An item shows a button either for real children or for a positive children flag, so the
    // parent can fill it on TVN_ITEMEXPANDING.
    bool HasKids(const TreeItemData* it) const { return !it->kids.empty() || it->children > 0; }

    // The visible rows are listed once and kept until the tree's shape changes (an item shown
    // or hidden by an insert, a delete, an expand or a collapse, or a sort), so that stepping
    // through them, scrolling and painting do not walk the whole tree each time. Their number
    // is counted as the shape changes, so that an insert does not list them either.
    mutable std::vector<TreeItemData*> rows;
    mutable bool rowsValid = false;
    mutable unsigned rowStamp = 0;
    // Kept equal to the size of the row list, and Rows asserts this whenever it rebuilds.
    int shownCount = 0;

    // Only marks the list stale; it is rebuilt on the next Rows call.
    void RowsChanged() { rowsValid = false; }
    // Whether the item is a row: every item above it is expanded.
    bool Shown(const TreeItemData* it) const {
        // Top-level items are always rows. The item need not be expanded itself; only its
        // ancestors must be.
        for (auto* p = it->parent; p && p != &root; p = p->parent)
            if (!Expanded(p))
                return false;
        return true;
    }
    // The rows below the item while it is expanded and shown.
    int RowsBelow(const TreeItemData* it) const {
        // Treats the item as open and counts its kids, descending only into kids that are
        // expanded. For example, three kids, one of them expanded with two kids of its own, give
        // 5.
        int n = 0;
        std::vector<const TreeItemData*> stack{it};
        while (!stack.empty()) {
            const TreeItemData* p = stack.back();
            stack.pop_back();
            n += (int)p->kids.size();
            for (const TreeItemData* k : p->kids)
                if (Expanded(k))
                    stack.push_back(k);
        }
        return n;
    }
    // Every change of an item's state goes through here: opening or closing a shown item shows
    // or hides the rows below it.
    void SetState(TreeItemData* it, UINT state) {
        // The count changes only when the expanded bit flips on an item that is itself a row. A
        // hidden item's rows are counted later, through RowsBelow, when its ancestors open.
        const bool was = Expanded(it), now = (state & TVIS_EXPANDED) != 0;
        if (was != now && Shown(it)) {
            const int below = RowsBelow(it);
            shownCount += now ? below : -below;
            RowsChanged();
        }
        it->state = state;
    }

    // Rows in visible order: roots and the children of expanded items.
    const std::vector<TreeItemData*>& Rows() const {
        // Rebuilds with an explicit stack, pushing kids in reverse so the first kid pops first and
        // the order is pre-order.
        if (rowsValid)
            return rows;
        rows.clear();
        // Each rebuild gets a new stamp, so items not reached keep an older one. This is how RowOf
        // tells a hidden item from a row.
        ++rowStamp;
        std::vector<TreeItemData*> stack(root.kids.rbegin(), root.kids.rend());
        while (!stack.empty()) {
            TreeItemData* it = stack.back();
            stack.pop_back();
            it->row = (int)rows.size();
            it->rowStamp = rowStamp;
            rows.push_back(it);
            if (Expanded(it))
                stack.insert(stack.end(), it->kids.rbegin(), it->kids.rend());
        }
        rowsValid = true;
        assert((int)rows.size() == shownCount);
        return rows;
    }
    // -1 for an item under a collapsed ancestor, since its stamp is from an older list.
    int RowOf(const TreeItemData* it) const {
        Rows();
        return it->rowStamp == rowStamp ? it->row : -1;
    }

    QFont Font() const { return AfxQFont((HFONT)*AfxControlFont(self)); }
    int TextWidth(const CString& s) const {
        return QFontMetrics(Font()).horizontalAdvance(AfxToQt(s));
    }
    // A height set through SetItemHeight wins. Otherwise the font height plus 3 is raised to the
    // height of image 0 and to at least 16. For example, a 13-pixel font gives 16, and 20-pixel
    // images give 20.
    int RowHeight() const {
        if (itemHeight > 0)
            return itemHeight;
        int h = QFontMetrics(Font()).height() + 3;
        if (normal && normal->GetSafeHandle()) {
            IMAGEINFO ii;
            if (normal->GetImageInfo(0, &ii))
                h = std::max(h, (int)(ii.rcImage.bottom - ii.rcImage.top));
        }
        return std::max(h, 16);
    }
    // With WS_VSCROLL the window layer keeps the bar outside the client area; we draw it there.
    CRect Client() const {
        CRect r;
        if (self->m_hWnd)
            self->GetClientRect(&r);
        // An empty rectangle before the window exists.
        return r;
    }

    // The parts of a row, in client coordinates.
    struct Parts {
        CRect row, button, stateIcon, icon, label;
    };
    // y counts from the first visible row, so rows above it get negative y. With TVS_LINESATROOT
    // plus lines or buttons, every item moves one level right so top-level items get a button. For
    // example, with indent 19, a level-1 item moves to level 2 and x is 38. Its button is 19..38,
    // a check box 38..54, then the icon, a 3-pixel gap and the label, which is as wide as the text
    // plus 6.
    Parts Layout(const TreeItemData* it, int rowIndex) const {
        Parts p;
        int h = RowHeight();
        CRect c = Client();
        int y = (rowIndex - top) * h;
        p.row = CRect(c.left, y, c.right, y + h);
        DWORD st = Style();
        int level = Level(it);
        if ((st & TVS_LINESATROOT) && (st & (TVS_HASLINES | TVS_HASBUTTONS)))
            ++level;
        int x = level * indent;
        p.button = CRect(x - indent, y, x, y + h);
        if (stateImages || (st & TVS_CHECKBOXES)) {
            p.stateIcon = CRect(x, y, x + kStateIconWidth, y + h);
            x += kStateIconWidth;
        } else {
            p.stateIcon = CRect(x, y, x, y + h);
        }
        int iw = AfxItemImageSize(normal).cx;
        p.icon = CRect(x, y, x + iw, y + h);
        // With no image list the icon is 0 wide and the gap is left out.
        x += iw ? iw + 3 : 0;
        p.label = CRect(x, y, x + TextWidth(it->text) + 6, y + h);
        return p;
    }

    // A bar is needed when all rows are taller than the client area and TVS_NOSCROLL is off.
    void UpdateScroll() {
        if (!self->m_hWnd)
            return;
        CRect r;
        self->GetClientRect(&r);
        int h = RowHeight();
        int n = shownCount;
        bool need = !(Style() & TVS_NOSCROLL) && n * h > r.Height();
        if (need != hasVScroll) {
            hasVScroll = need;
            self->ModifyStyle(need ? 0 : WS_VSCROLL, need ? WS_VSCROLL : 0);
        }
        // At least one row per page, even for a client area shorter than a row. For example, 50
        // rows at 10 per page let top go up to 40.
        int perPage = std::max(1, (int)r.Height() / h);
        top = std::clamp(top, 0, std::max(0, n - perPage));
    }
    void Repaint() {
        if (destroying)
            return; // image lists and fonts the owner lent may already be gone
        UpdateScroll();
        if (self->m_hWnd)
            self->Invalidate(FALSE);
    }

    // Reports every field. cChildren is reduced to 0 or 1, and the text points at the item's own
    // buffer, which stays good only while the item and its text are unchanged.
    void Fill(TVITEM& tv, TreeItemData* it) const {
        tv.hItem = it;
        tv.state = it->state;
        tv.lParam = it->data;
        tv.iImage = it->image;
        tv.iSelectedImage = it->selImage;
        tv.cChildren = HasKids(it) ? 1 : 0;
        tv.pszText = const_cast<LPSTR>(it->text.GetString());
        tv.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE |
                  TVIF_TEXT | TVIF_CHILDREN;
        tv.stateMask = 0xFFFF;
    }

    // Returns the parent's answer. For TVN_SELCHANGING a nonzero answer refuses the change.
    LRESULT NotifyTree(UINT code, UINT action, TreeItemData* oldItem, TreeItemData* newItem,
                       POINT pt = POINT{0, 0}) {
        NMTREEVIEW nm{};
        nm.action = action;
        if (oldItem)
            Fill(nm.itemOld, oldItem);
        if (newItem)
            Fill(nm.itemNew, newItem);
        nm.ptDrag = pt;
        return AfxSendNotify(self, &nm.hdr, code);
    }
    LRESULT NotifySimple(UINT code) {
        NMHDR h{};
        return AfxSendNotify(self, &h, code);
    }

    // Moves the caret; the parent may refuse with TVN_SELCHANGING.
    bool SetCaret(TreeItemData* it, UINT action) {
        // Selecting the caret again sends no notifications and succeeds.
        if (it == caret)
            return true;
        HWND hwnd = self->m_hWnd;
        // The parent may refuse, or may destroy the window while answering; both stop the move.
        if (NotifyTree(TVN_SELCHANGING, action, caret, it))
            return false;
        if (!IsWindow(hwnd))
            return false;
        TreeItemData* old = caret;
        // The old caret may have been deleted by the parent during TVN_SELCHANGING, so it is
        // touched only while still live.
        if (old && live.count(old))
            old->state &= ~TVIS_SELECTED;
        caret = it;
        if (it) {
            it->state |= TVIS_SELECTED;
            // Ancestors are opened first, as program requests, so the new caret is a row before
            // MakeVisible looks for it.
            for (auto* p = it->parent; p && p != &root; p = p->parent)
                ExpandItem(p, TVE_EXPAND, action, false);
            MakeVisible(it);
        }
        Repaint();
        // The old item is reported only if it still exists.
        NotifyTree(TVN_SELCHANGED, action, old && live.count(old) ? old : nullptr, it);
        return true;
    }

    // Expands or collapses; user actions always notify, program requests only until the item
    // was expanded once (the program clears TVIS_EXPANDEDONCE to be told again).
    bool ExpandItem(TreeItemData* it, UINT code, UINT action, bool byUser) {
        // The low two bits give the operation; TVE_COLLAPSERESET is a flag above them.
        UINT op = code & 3;
        bool expanded = Expanded(it);
        if (op == TVE_TOGGLE)
            op = expanded ? TVE_COLLAPSE : TVE_EXPAND;
        // Returns false without notifying when there is nothing to do. A collapse with reset still
        // goes on for a collapsed item, so its children are dropped.
        if (op == TVE_EXPAND && expanded)
            return false;
        if (op == TVE_COLLAPSE && !expanded && !(code & TVE_COLLAPSERESET))
            return false;
        // User actions and collapses always notify. A program expand notifies only before the
        // first expand; for example, an item once opened and since closed reopens silently.
        bool notify = byUser || op == TVE_COLLAPSE || !(it->state & TVIS_EXPANDEDONCE);
        // A program expand of an item without kids notifies only when its children flag is
        // positive.
        if (op == TVE_EXPAND && !HasKids(it) && !byUser)
            notify = notify && it->children > 0;
        if (notify) {
            HWND hwnd = self->m_hWnd;
            NMTREEVIEW nm{};
            nm.action = op;
            Fill(nm.itemNew, it);
            // A nonzero answer to TVN_ITEMEXPANDING vetoes the change.
            if (AfxSendNotify(self, &nm.hdr, TVN_ITEMEXPANDING))
                return false;
            // The parent may have destroyed the window or deleted the item while answering.
            if (!IsWindow(hwnd) || !live.count(it))
                return false;
        }
        if (op == TVE_EXPAND) {
            // EXPANDEDONCE is set together with EXPANDED, so later program expands of this item
            // skip the notifications.
            SetState(it, it->state | TVIS_EXPANDED | TVIS_EXPANDEDONCE);
        } else {
            SetState(it, it->state & ~TVIS_EXPANDED);
            // The reset clears EXPANDEDONCE and deletes every child, each with its own
            // TVN_DELETEITEM, so the next expand asks the parent again.
            if (code & TVE_COLLAPSERESET) {
                it->state &= ~TVIS_EXPANDEDONCE;
                DeleteKids(it);
            }
            // A hidden caret moves up to the collapsed item.
            for (auto* p = caret ? caret->parent : nullptr; p && p != &root; p = p->parent)
                if (p == it) {
                    SetCaret(it, action);
                    break;
                }
        }
        Repaint();
        // TVN_ITEMEXPANDED follows only when TVN_ITEMEXPANDING was sent.
        if (notify) {
            NMTREEVIEW nm{};
            nm.action = op;
            Fill(nm.itemNew, it);
            AfxSendNotify(self, &nm.hdr, TVN_ITEMEXPANDED);
        }
        return true;
    }

    // Does nothing for a hidden item. UpdateScroll runs first so the page size reflects the
    // current rows. The list scrolls the least needed; for example, 10 rows per page, top 0 and
    // row 14 give top 5.
    void MakeVisible(TreeItemData* it) {
        int row = RowOf(it);
        if (row < 0 || !self->m_hWnd)
            return;
        UpdateScroll();
        CRect r;
        self->GetClientRect(&r);
        int perPage = std::max(1, (int)r.Height() / RowHeight());
        if (row < top)
            top = row;
        else if (row >= top + perPage)
            top = row - perPage + 1;
    }

    void DeleteKids(TreeItemData* it) {
        // Deleting from the back keeps each erase at the end of the vector.
        while (!it->kids.empty())
            DeleteOne(it->kids.back());
    }
    // Children go first, so each child's TVN_DELETEITEM comes before its parent's. The
    // notification is sent while the item is still in the tree and live, so the parent can still
    // read it.
    void DeleteOne(TreeItemData* it) {
        DeleteKids(it);
        if (editItem == it)
            EndEdit(true);
        NotifyTree(TVN_DELETEITEM, 0, it, nullptr);
        TreeItemData* parent = it->parent;
        // Shown must be asked before unlinking, as it walks the parent chain. Only this item is
        // subtracted, since its children were removed, and counted, first.
        if (Shown(it)) {
            --shownCount;
            RowsChanged();
        }
        auto& sib = parent->kids;
        size_t idx = it->SiblingIndex();
        sib.erase(sib.begin() + (long)idx);
        live.erase(it);
        if (dropHilite == it)
            dropHilite = nullptr;
        if (hot == it)
            hot = nullptr;
        if (pressItem == it)
            pressItem = nullptr;
        if (caret == it) {
            // The selection moves to a neighbour, as a person expects after a delete.
            caret = nullptr;
            // The erase moved the next sibling to idx, so the order is next sibling, then
            // previous, then the parent unless the item was top-level. For example, deleting X's
            // only child selects X.
            TreeItemData* next = idx < sib.size()  ? sib[idx]
                                 : idx > 0         ? sib[idx - 1]
                                 : parent != &root ? parent
                                                   : nullptr;
            // While the control is being destroyed, no new caret is chosen and nothing is sent.
            if (next && !destroying) {
                next->state |= TVIS_SELECTED;
                caret = next;
                // Only TVN_SELCHANGED with no old item is sent; there is no TVN_SELCHANGING, so
                // the parent cannot refuse this move.
                NotifyTree(TVN_SELCHANGED, TVC_UNKNOWN, nullptr, next);
            }
        }
        delete it;
    }
    // Set by the destructor and around WM_DESTROY's delete-all, so Repaint and the caret hand-over
    // skip their work.
    bool destroying = false;

    // ---- Label editing ----
    CEdit* BeginEdit(TreeItemData* it) {
        if (!it || !self->m_hWnd)
            return nullptr;
        if (!AfxEndItemEdit(self, edit, [&] { EndEdit(false); }))
            return nullptr;
        MakeVisible(it);
        NMTVDISPINFO di{};
        Fill(di.item, it);
        if (AfxSendNotify(self, &di.hdr, TVN_BEGINLABELEDIT))
            return nullptr;
        if (!live.count(it))
            return nullptr;
        Parts p = Layout(it, RowOf(it));
        CRect r = p.label;
        // The box is 20 pixels wider than the label, at least 60 wide, and cut at the client's
        // right edge. For example, a label at 100..130 gives a box from 100 to 160.
        r.right = std::max(r.right + 20, r.left + 60);
        r.right = std::min(r.right, Client().right);
        editItem = it;
        CEdit* e = edit.Open(
            self, r, it->text,
            [](void* t, bool cancel) { static_cast<TreeCtrlState*>(t)->EndEdit(cancel); }, this);
        if (!e)
            editItem = nullptr;
        return e;
    }
    // Returns false when no edit is open. Cancelling sends a null pszText. The new text is kept
    // only when not cancelled, the parent answered nonzero, and the item still exists.
    bool EndEdit(bool cancel) {
        CString text;
        if (!edit.Take(text))
            return false;
        TreeItemData* it = editItem;
        NMTVDISPINFO di{};
        Fill(di.item, it);
        di.item.pszText = cancel ? nullptr : const_cast<LPSTR>(text.GetString());
        di.item.cchTextMax = text.GetLength();
        HWND hwnd = self->m_hWnd;
        LRESULT accepted = AfxSendNotify(self, &di.hdr, TVN_ENDLABELEDIT);
        // A parent that closed the tree took its edit along (and maybe this state).
        if (!IsWindow(hwnd))
            return true;
        if (!cancel && accepted && live.count(it)) {
            it->text = text;
            Repaint();
        }
        edit.Close();
        editItem = nullptr;
        return true;
    }

    void Paint(CDC* dc);
    bool PaintItems(CDC* dc, const CRect& client, LRESULT pre, COLORREF bkColor,
                    COLORREF textColor);
    void PaintItem(CDC* dc, TreeItemData* it, const Parts& p, COLORREF fg, COLORREF back,
                   COLORREF bkColor, bool focused, const CRect& c);
};

// The whole client area is filled with the background first; AfxPaintItemCtrl then runs the
// custom-draw stages around PaintItems.
void TreeCtrlState::Paint(CDC* dc) {
    CRect client;
    self->GetClientRect(&client);
    COLORREF bkColor = AfxColourOr(bk, COLOR_WINDOW);
    COLORREF textColor = AfxColourOr(text, COLOR_WINDOWTEXT);
    dc->FillSolidRect(&client, bkColor);
    AfxPaintItemCtrl<NMTVCUSTOMDRAW>(self, dc, client, [&](LRESULT pre) {
        return PaintItems(dc, client, pre, bkColor, textColor);
    });
}

bool TreeCtrlState::PaintItems(CDC* dc, const CRect& client, LRESULT pre, COLORREF bkColor,
                               COLORREF textColor) {
    CRect c = Client();
    DWORD st = Style();
    bool focused = CWnd::GetFocus() == self;
    bool enabled = self->IsWindowEnabled();
    HWND hwnd = self->m_hWnd;
    int h = RowHeight();
    // The rows of this page, copied: the parent's custom drawing may change the tree.
    const int rowCount = (int)Rows().size();
    const int first = std::min(top, rowCount);
    // Two rows beyond the whole rows that fit cover partly shown rows. For example, a 100-pixel
    // client with 16-pixel rows paints up to 8 rows.
    const int last = std::min(rowCount, first + client.Height() / h + 2);
    const std::vector<TreeItemData*> page(Rows().begin() + first, Rows().begin() + last);
    for (int i = first; i < last; ++i) {
        TreeItemData* it = page[(size_t)(i - first)];
        Parts p = Layout(it, i);
        if (p.row.top >= client.bottom)
            break;
        bool selected = (it->state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0;
        UINT cdis = 0;
        if (it->state & TVIS_SELECTED)
            cdis |= CDIS_SELECTED;
        if (it == caret && focused)
            cdis |= CDIS_FOCUS;
        if (it == hot)
            cdis |= CDIS_HOT;
        if (!enabled)
            cdis |= CDIS_DISABLED;
        // A selected or drop-highlighted row is highlighted when the tree has the focus, with
        // TVS_SHOWSELALWAYS, or when it is the drop target whatever the focus.
        bool highlight =
            selected && (focused || (st & TVS_SHOWSELALWAYS) || (it->state & TVIS_DROPHILITED));
        COLORREF fg = highlight && focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor;
        // Without the focus a kept selection gets the button face colour and ordinary text; a drop
        // target still gets the highlight colour.
        COLORREF back =
            highlight ? (focused || (it->state & TVIS_DROPHILITED) ? GetSysColor(COLOR_HIGHLIGHT)
                                                                   : GetSysColor(COLOR_BTNFACE))
                      : bkColor;
        // A disabled tree greys all text, whatever the highlight.
        if (!enabled)
            fg = GetSysColor(COLOR_GRAYTEXT);
        NMTVCUSTOMDRAW ic{};
        ic.nmcd.hdc = dc->GetSafeHdc();
        ic.nmcd.rc = p.row;
        // The item handle travels in dwItemSpec, so the parent's custom draw can identify the row.
        ic.nmcd.dwItemSpec = (DWORD_PTR)it;
        ic.nmcd.uItemState = cdis;
        ic.nmcd.lItemlParam = it->data;
        ic.clrText = fg;
        ic.clrTextBk = back;
        ic.iLevel = Level(it);
        // The last function tells AfxCustomDrawItem whether the window and the item survived the
        // parent's drawing. A false result ends the paint at once.
        bool alive = AfxCustomDrawItem(
            self, dc, pre, ic,
            [&](COLORREF itemFg, COLORREF itemBack, LRESULT) {
                PaintItem(dc, it, p, itemFg, itemBack, bkColor, focused, c);
            },
            [&] { return IsWindow(hwnd) && live.count(it) != 0; });
        if (!alive)
            return false;
    }
    // The bar is drawn just right of the client area, SM_CXVSCROLL wide, with the current top,
    // page and row count.
    if (hasVScroll) {
        int perPage = std::max(1, (int)client.Height() / h);
        AfxDrawScrollBar(
            dc, CRect(c.right, client.top, c.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom),
            true, top, perPage, rowCount);
    }
    return true;
}

// The default look of one row: lines, button, state image, image and label.
void TreeCtrlState::PaintItem(CDC* dc, TreeItemData* it, const Parts& p, COLORREF fg, COLORREF back,
                              COLORREF bkColor, bool focused, const CRect& c) {
    DWORD st = Style();
    int h = RowHeight();
    // Lines and buttons.
    if (st & TVS_HASLINES) {
        CPen pen(PS_DOT, 1, GetSysColor(COLOR_GRAYTEXT));
        CPen* oldPen = dc->SelectObject(&pen);
        int cx = (p.button.left + p.button.right) / 2;
        int cy = (p.row.top + p.row.bottom) / 2;
        if (p.button.right > 0) {
            dc->MoveTo(cx, cy);
            dc->LineTo(p.button.right, cy);
            dc->MoveTo(cx, p.row.top);
            bool last = it->parent->kids.back() == it;
            dc->LineTo(cx, last ? cy : p.row.bottom);
        }
        dc->SelectObject(oldPen);
    }
    // A 9x9 box with a minus sign, to which a collapsed item adds the vertical stroke of a plus.
    if ((st & TVS_HASBUTTONS) && HasKids(it) && p.button.right > 0) {
        int cx = (p.button.left + p.button.right) / 2;
        int cy = (p.row.top + p.row.bottom) / 2;
        CRect b(cx - 4, cy - 4, cx + 5, cy + 5);
        dc->FillSolidRect(&b, GetSysColor(COLOR_WINDOW));
        CBrush frame(GetSysColor(COLOR_BTNSHADOW));
        dc->FrameRect(&b, &frame);
        CPen pen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
        CPen* oldPen = dc->SelectObject(&pen);
        dc->MoveTo(cx - 2, cy);
        dc->LineTo(cx + 3, cy);
        if (!Expanded(it)) {
            dc->MoveTo(cx, cy - 2);
            dc->LineTo(cx, cy + 3);
        }
        dc->SelectObject(oldPen);
    }
    // Bits 12 to 15 of the state give the state image index; 0 means none.
    UINT stateImage = (it->state & TVIS_STATEIMAGEMASK) >> 12;
    if (stateImages && stateImage > 0) {
        stateImages->Draw(dc, (int)stateImage, CPoint(p.stateIcon.left, p.row.top + (h - 16) / 2),
                          ILD_TRANSPARENT);
    } else if (!stateImages && stateImage > 0 && (Style() & TVS_CHECKBOXES)) {
        // A check-box tree without its own state images draws the system's check boxes: state 1
        // clear, state 2 ticked.
        CRect box(p.stateIcon.left + 2, p.row.top + (h - 13) / 2, p.stateIcon.left + 15,
                  p.row.top + (h - 13) / 2 + 13);
        dc->DrawFrameControl(&box, DFC_BUTTON,
                             DFCS_BUTTONCHECK | (stateImage == 2 ? DFCS_CHECKED : 0));
    }
    if (normal && normal->GetSafeHandle()) {
        int img = (it->state & TVIS_SELECTED) ? it->selImage : it->image;
        IMAGEINFO ii{};
        // Image 0's height centres every image, and 16 is used when it cannot be read. The overlay
        // bits of the state pass straight to the draw call.
        int ih = normal->GetImageInfo(0, &ii) ? ii.rcImage.bottom - ii.rcImage.top : 16;
        normal->Draw(dc, img, CPoint(p.icon.left, p.row.top + (h - ih) / 2),
                     ILD_TRANSPARENT | (it->state & TVIS_OVERLAYMASK));
    }
    CRect label = p.label;
    // With full-row select the fill and frame reach the client's right edge.
    if (st & TVS_FULLROWSELECT)
        label.right = c.right;
    // The row is filled only when its colour differs from the control's background, which is
    // already painted.
    if (back != bkColor)
        dc->FillSolidRect(&label, back);
    // The selection a tree keeps while another window has the focus is framed as well: its
    // pale fill alone is lost on a light background.
    if (!focused && (it->state & TVIS_SELECTED) && (st & TVS_SHOWSELALWAYS) &&
        !(it->state & TVIS_DROPHILITED)) {
        CBrush frame(GetSysColor(COLOR_BTNSHADOW));
        dc->FrameRect(&label, &frame);
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(fg);
    CFont styled;
    // A bold item and, with TVS_TRACKSELECT, the hot item get a styled font. A non-null result is
    // the font to put back afterwards.
    CFont* before = AfxSelectStyledFont(dc, styled, (it->state & TVIS_BOLD) != 0,
                                        (st & TVS_TRACKSELECT) && it == hot);
    CRect tr = p.label;
    tr.DeflateRect(3, 0);
    dc->DrawText(it->text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
    if (before)
        dc->SelectObject(before);
    // The focus rectangle marks the caret only while the tree has the focus.
    if (it == caret && focused)
        dc->DrawFocusRect(&label);
}

// ---- CTreeCtrl --------------------------------------------------------------------------

CTreeCtrl::CTreeCtrl() : m_t(std::make_unique<TreeCtrlState>(this)) {}

// Destroying the window first runs WM_DESTROY, which deletes the items with notifications.
// Whatever remains is then deleted silently: each top-level subtree is collected breadth-first by
// index, then freed.
CTreeCtrl::~CTreeCtrl() {
    if (m_hWnd)
        DestroyWindow();
    m_t->destroying = true;
    m_t->edit.Drop();
    while (!m_t->root.kids.empty()) {
        TreeItemData* it = m_t->root.kids.back();
        std::vector<TreeItemData*> all{it};
        for (size_t i = 0; i < all.size(); ++i)
            all.insert(all.end(), all[i]->kids.begin(), all[i]->kids.end());
        for (auto* d : all)
            delete d;
        m_t->root.kids.pop_back();
    }
}

// Creates the window under the class name dialog templates use.
BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    return CWnd::Create("SysTreeView32", nullptr, dwStyle, rect, pParentWnd, nID);
}

// StrongFocus lets both clicks and Tab give the tree the focus. Mouse tracking delivers
// WM_MOUSEMOVE without a button, which hot tracking needs.
void CTreeCtrl::OnWidgetCreated() {
    if (QWidget* w = GetWidget()) {
        w->setFocusPolicy(Qt::StrongFocus);
        w->setMouseTracking(true);
    }
}

// A bad parent handle gives null. The selected bit is stripped from the given state because only
// the caret moves the selection.
HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCT s) {
    if (!s)
        return nullptr;
    TreeItemData* parent = m_t->ParentOf(s->hParent);
    if (!parent)
        return nullptr;
    auto* it = new TreeItemData;
    it->parent = parent;
    const TVITEM& tv = s->item;
    if ((tv.mask & TVIF_TEXT) && tv.pszText)
        it->text = tv.pszText;
    if (tv.mask & TVIF_IMAGE)
        it->image = tv.iImage;
    if (tv.mask & TVIF_SELECTEDIMAGE)
        it->selImage = tv.iSelectedImage;
    if (tv.mask & TVIF_PARAM)
        it->data = tv.lParam;
    if (tv.mask & TVIF_STATE)
        it->state = (tv.state & tv.stateMask) & ~(UINT)TVIS_SELECTED;
    if (tv.mask & TVIF_CHILDREN)
        it->children = tv.cChildren;
    auto& kids = parent->kids;
    HTREEITEM after = s->hInsertAfter;
    // A TVI_SORT item goes before the first sibling that collates greater without case, so equal
    // texts keep their insertion order. For example, "B" lands between "a" and "c".
    if (after == TVI_FIRST) {
        kids.insert(kids.begin(), it);
    } else if (after == TVI_SORT) {
        auto pos = std::find_if(kids.begin(), kids.end(), [&](TreeItemData* k) {
            return GbkCollateNoCase(k->text, it->text) > 0;
        });
        kids.insert(pos, it);
    } else {
        // The last place is taken without looking for it, and the item to go after is looked
        // for from the end: lists are filled in order, each item after the one made before it,
        // which a search from the front would make quadratic in the number of siblings.
        auto pos = after == TVI_LAST ? kids.rend() : std::find(kids.rbegin(), kids.rend(), after);
        // An hInsertAfter that is not among the siblings puts the item last.
        if (pos == kids.rend()) {
            it->siblingHint = kids.size();
            kids.push_back(it);
        } else {
            // base() of the reverse iterator points just after the found item, which is where the
            // new item goes.
            it->siblingHint = (size_t)(pos.base() - kids.begin());
            kids.insert(pos.base(), it);
        }
    }
    m_t->live.insert(it);
    // Only an item that is a row adds to the visible count.
    if (m_t->Shown(it)) {
        ++m_t->shownCount;
        m_t->RowsChanged();
    }
    m_t->Repaint();
    return it;
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage,
                                UINT nState, UINT nStateMask, LPARAM lParam, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    // cChildren is left at 0, and nMask decides which of the given values are used.
    TVINSERTSTRUCT s{};
    s.hParent = hParent;
    s.hInsertAfter = hInsertAfter;
    s.item.mask = nMask;
    s.item.pszText = const_cast<LPSTR>(lpszItem);
    s.item.iImage = nImage;
    s.item.iSelectedImage = nSelectedImage;
    s.item.state = nState;
    s.item.stateMask = nStateMask;
    s.item.lParam = lParam;
    return InsertItem(&s);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage,
                      0, 0, 0, hParent, hInsertAfter);
}

// Null and TVI_ROOT both delete every item.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    if (hItem == TVI_ROOT || hItem == nullptr)
        return DeleteAllItems();
    if (!m_t->Valid(hItem))
        return FALSE;
    m_t->DeleteOne(hItem);
    m_t->Repaint();
    return TRUE;
}

BOOL CTreeCtrl::DeleteAllItems() {
    m_t->DeleteKids(&m_t->root);
    // With no rows left, the view goes back to the first row.
    m_t->top = 0;
    m_t->Repaint();
    return TRUE;
}

BOOL CTreeCtrl::IsValidItem(HTREEITEM hItem) const {
    return m_t->Valid(hItem) != nullptr;
}

// Text is copied only into a buffer of positive size. The state is cut to the caller's stateMask.
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const {
    if (!pItem)
        return FALSE;
    TreeItemData* it = m_t->Valid(pItem->hItem);
    if (!it)
        return FALSE;
    if (pItem->mask & TVIF_TEXT) {
        if (pItem->pszText && pItem->cchTextMax > 0)
            AfxCopyTextOut(it->text, pItem->pszText, (size_t)pItem->cchTextMax);
    }
    if (pItem->mask & TVIF_IMAGE)
        pItem->iImage = it->image;
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        pItem->iSelectedImage = it->selImage;
    if (pItem->mask & TVIF_PARAM)
        pItem->lParam = it->data;
    if (pItem->mask & TVIF_STATE)
        pItem->state = it->state & pItem->stateMask;
    if (pItem->mask & TVIF_CHILDREN)
        pItem->cChildren = m_t->HasKids(it) ? 1 : 0;
    return TRUE;
}

// TVIF_TEXT with a null pointer clears the text. State goes through SetState so the row count
// follows an expand or collapse; selected bits set here do not move the caret.
BOOL CTreeCtrl::SetItem(TVITEM* pItem) {
    if (!pItem)
        return FALSE;
    TreeItemData* it = m_t->Valid(pItem->hItem);
    if (!it)
        return FALSE;
    if (pItem->mask & TVIF_TEXT)
        it->text = pItem->pszText ? pItem->pszText : "";
    if (pItem->mask & TVIF_IMAGE)
        it->image = pItem->iImage;
    if (pItem->mask & TVIF_SELECTEDIMAGE)
        it->selImage = pItem->iSelectedImage;
    if (pItem->mask & TVIF_PARAM)
        it->data = pItem->lParam;
    if (pItem->mask & TVIF_CHILDREN)
        it->children = pItem->cChildren;
    if (pItem->mask & TVIF_STATE) {
        // Expanding through the state bits shows the children without notifications.
        UINT mask = pItem->stateMask;
        m_t->SetState(it, (it->state & ~mask) | (pItem->state & mask));
    }
    m_t->Repaint();
    return TRUE;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, LPCTSTR lpszItem, int nImage,
                        int nSelectedImage, UINT nState, UINT nStateMask, LPARAM lParam) {
    // The values follow TVITEM's field order: mask, item, state, state mask, text, text size,
    // image, selected image, children, lParam.
    TVITEM tv{nMask, hItem,  nState,         nStateMask, const_cast<LPSTR>(lpszItem),
              0,     nImage, nSelectedImage, 0,          lParam};
    return SetItem(&tv);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    TreeItemData* it = m_t->Valid(hItem);
    return it ? it->text : CString();
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem) {
    return SetItem(hItem, TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    TreeItemData* it = m_t->Valid(hItem);
    if (!it)
        return FALSE;
    nImage = it->image;
    nSelectedImage = it->selImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0,
                   0);
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const {
    TreeItemData* it = m_t->Valid(hItem);
    return it ? it->state & nStateMask : 0;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask) {
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    TreeItemData* it = m_t->Valid(hItem);
    return it ? (DWORD_PTR)it->data : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData) {
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)dwData);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const {
    TreeItemData* it = m_t->Valid(hItem);
    return it && m_t->HasKids(it);
}

UINT CTreeCtrl::GetCount() const {
    // Counts every item, hidden ones too.
    return (UINT)m_t->live.size();
}

UINT CTreeCtrl::GetVisibleCount() const {
    CRect r;
    GetClientRect(&r);
    // Only whole rows count; a partly shown last row does not.
    return (UINT)(r.Height() / m_t->RowHeight());
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const {
    // State image 2 means ticked, and 1 means clear.
    return (GetItemState(hItem, TVIS_STATEIMAGEMASK) >> 12) == 2;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck) {
    return SetItemState(hItem, INDEXTOSTATEIMAGEMASK(fCheck ? 2 : 1), TVIS_STATEIMAGEMASK);
}

// The first switch handles codes that need no item; TVGN_CHILD with null or TVI_ROOT gives the
// first top-level item. Every other code needs a live handle.
HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const {
    TreeCtrlState& t = *m_t;
    switch (nCode) {
    case TVGN_ROOT:
        return t.root.kids.empty() ? nullptr : t.root.kids.front();
    case TVGN_CARET:
        return t.caret;
    case TVGN_DROPHILITE:
        return t.dropHilite;
    case TVGN_FIRSTVISIBLE: {
        const auto& rows = t.Rows();
        return t.top < (int)rows.size() ? rows[(size_t)t.top] : nullptr;
    }
    case TVGN_LASTVISIBLE: {
        const auto& rows = t.Rows();
        return rows.empty() ? nullptr : rows.back();
    }
    case TVGN_CHILD: {
        TreeItemData* it = t.ParentOf(hItem);
        return it && !it->kids.empty() ? it->kids.front() : nullptr;
    }
    default:
        break;
    }
    TreeItemData* it = t.Valid(hItem);
    if (!it)
        return nullptr;
    switch (nCode) {
    case TVGN_PARENT:
        // Top-level items have no parent to report.
        return it->parent == &t.root ? nullptr : it->parent;
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        auto& sib = it->parent->kids;
        // The sibling hint makes each step of a walk from sibling to sibling constant-time.
        long pos = (long)it->SiblingIndex();
        pos += nCode == TVGN_NEXT ? 1 : -1;
        return pos >= 0 && pos < (long)sib.size() ? sib[(size_t)pos] : nullptr;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const auto& rows = t.Rows();
        // A hidden item has no visible neighbour, so it gives null.
        const int row = t.RowOf(it);
        if (row < 0)
            return nullptr;
        long i = row + (nCode == TVGN_NEXTVISIBLE ? 1 : -1);
        return i >= 0 && i < (long)rows.size() ? rows[(size_t)i] : nullptr;
    }
    default:
        return nullptr;
    }
}

// A null handle is allowed and clears the caret or the drop target; a handle that is not live
// fails.
BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode) {
    TreeCtrlState& t = *m_t;
    TreeItemData* it = hItem ? t.Valid(hItem) : nullptr;
    if (hItem && !it)
        return FALSE;
    switch (nCode) {
    case TVGN_CARET:
        return t.SetCaret(it, TVC_UNKNOWN);
    case TVGN_DROPHILITE:
        // The drop target changes without notifications.
        if (t.dropHilite && t.live.count(t.dropHilite))
            t.dropHilite->state &= ~TVIS_DROPHILITED;
        t.dropHilite = it;
        if (it)
            it->state |= TVIS_DROPHILITED;
        t.Repaint();
        return TRUE;
    case TVGN_FIRSTVISIBLE:
        if (it) {
            EnsureVisible(it);
            // Ancestors are opened first so the item is a row. Repaint then clamps top so the last
            // page stays full.
            t.top = t.RowOf(it);
            t.Repaint();
        }
        return TRUE;
    default:
        return FALSE;
    }
}

// Always a program request, so TVN_ITEMEXPANDING follows the once-only rule.
BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode) {
    TreeItemData* it = m_t->Valid(hItem);
    return it && m_t->ExpandItem(it, nCode, TVC_UNKNOWN, false);
}

// Opens ancestors from the outermost inward. It fails when the parent refused an expand and the
// item stays hidden.
BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    TreeItemData* it = m_t->Valid(hItem);
    if (!it)
        return FALSE;
    std::vector<TreeItemData*> chain;
    for (auto* p = it->parent; p && p != &m_t->root; p = p->parent)
        chain.push_back(p);
    for (auto p = chain.rbegin(); p != chain.rend(); ++p)
        m_t->ExpandItem(*p, TVE_EXPAND, TVC_UNKNOWN, false);
    if (m_t->RowOf(it) < 0)
        return FALSE;
    m_t->MakeVisible(it);
    m_t->Repaint();
    return TRUE;
}

// A hidden or unknown item gives FALSE. bTextOnly picks the label rectangle, otherwise the full
// row.
BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const {
    TreeItemData* it = m_t->Valid(hItem);
    int row = it ? m_t->RowOf(it) : -1;
    if (row < 0 || !lpRect)
        return FALSE;
    auto p = m_t->Layout(it, row);
    *lpRect = bTextOnly ? p.label : p.row;
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const {
    TVHITTESTINFO hi{pt, 0, nullptr};
    HTREEITEM h = HitTest(&hi);
    if (pFlags)
        *pFlags = hi.flags;
    return h;
}

// A point outside the client area gets only the direction flags and no item.
HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* hi) const {
    if (!hi)
        return nullptr;
    TreeCtrlState& t = *m_t;
    CRect c = t.Client();
    hi->hItem = nullptr;
    hi->flags = 0;
    if (hi->pt.y < c.top)
        hi->flags |= TVHT_ABOVE;
    if (hi->pt.y >= c.bottom)
        hi->flags |= TVHT_BELOW;
    if (hi->pt.x < c.left)
        hi->flags |= TVHT_TOLEFT;
    if (hi->pt.x >= c.right)
        hi->flags |= TVHT_TORIGHT;
    if (hi->flags)
        return nullptr;
    const auto& rows = t.Rows();
    // The row is the first visible row plus whole row heights down.
    int row = t.top + hi->pt.y / t.RowHeight();
    if (row < 0 || row >= (int)rows.size()) {
        hi->flags = TVHT_NOWHERE;
        return nullptr;
    }
    TreeItemData* it = rows[(size_t)row];
    auto p = t.Layout(it, row);
    hi->hItem = it;
    // x is tested from right to left against the row's parts. For example, with the layout above,
    // x 25 on an item with kids and TVS_HASBUTTONS is on the button.
    int x = hi->pt.x;
    if (x >= p.label.right)
        hi->flags = TVHT_ONITEMRIGHT;
    else if (x >= p.label.left)
        hi->flags = TVHT_ONITEMLABEL;
    else if (x >= p.icon.left && p.icon.Width() > 0)
        hi->flags = TVHT_ONITEMICON;
    else if (x >= p.stateIcon.left && p.stateIcon.Width() > 0)
        hi->flags = TVHT_ONITEMSTATEICON;
    else if (x >= p.button.left && x < p.button.right && t.HasKids(it) &&
             (t.Style() & TVS_HASBUTTONS))
        hi->flags = TVHT_ONITEMBUTTON;
    else
        hi->flags = TVHT_ONITEMINDENT;
    return it;
}

namespace {
// stable_sort keeps equal items in their current order. Recursion sorts every descendant, expanded
// or not.
template <class Less> void SortKids(TreeItemData* parent, bool recurse, Less less) {
    std::stable_sort(parent->kids.begin(), parent->kids.end(), less);
    if (recurse)
        for (auto* k : parent->kids)
            SortKids(k, true, less);
}
} // namespace

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem, BOOL bRecurse) {
    TreeItemData* parent = m_t->ParentOf(hItem);
    if (!parent)
        return FALSE;
    SortKids(parent, bRecurse != FALSE, [](TreeItemData* a, TreeItemData* b) {
        return GbkCollateNoCase(a->text, b->text) < 0;
    });
    // A sort reorders rows without hiding any, so only the list, not the count, is renewed.
    m_t->RowsChanged();
    m_t->Repaint();
    return TRUE;
}

BOOL CTreeCtrl::SortChildrenCB(LPTVSORTCB pSort) {
    if (!pSort || !pSort->lpfnCompare)
        return FALSE;
    TreeItemData* parent = m_t->ParentOf(pSort->hParent);
    if (!parent)
        return FALSE;
    SortKids(parent, false, [&](TreeItemData* a, TreeItemData* b) {
        // The program's callback compares the items' lParam values; this sort never recurses.
        return pSort->lpfnCompare(a->data, b->data, pSort->lParam) < 0;
    });
    m_t->RowsChanged();
    m_t->Repaint();
    return TRUE;
}

// The item is selected first; if the parent refuses that, no edit starts.
CEdit* CTreeCtrl::EditLabel(HTREEITEM hItem) {
    TreeItemData* it = m_t->Valid(hItem);
    if (!it)
        return nullptr;
    if (m_t->caret != it && !m_t->SetCaret(it, TVC_UNKNOWN))
        return nullptr;
    return m_t->BeginEdit(it);
}

CEdit* CTreeCtrl::GetEditControl() const {
    return m_t->edit.Get();
}

BOOL CTreeCtrl::EndEditLabelNow(BOOL fCancelWithoutSave) {
    return m_t->EndEdit(fCancelWithoutSave != FALSE);
}

CImageList* CTreeCtrl::GetImageList(int nImageListType) const {
    return nImageListType == TVSIL_STATE ? m_t->stateImages : m_t->normal;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType) {
    // TVSIL_STATE picks the state list, and every other type the normal one. The previous list is
    // returned.
    CImageList*& slot = nImageListType == TVSIL_STATE ? m_t->stateImages : m_t->normal;
    CImageList* old = slot;
    slot = pImageList;
    m_t->Repaint();
    return old;
}

UINT CTreeCtrl::GetIndent() const {
    return (UINT)m_t->indent;
}

void CTreeCtrl::SetIndent(UINT nIndent) {
    m_t->indent = std::max(4, (int)nIndent);
    m_t->Repaint();
}

SHORT CTreeCtrl::GetItemHeight() const {
    return (SHORT)m_t->RowHeight();
}

SHORT CTreeCtrl::SetItemHeight(SHORT cyHeight) {
    SHORT old = GetItemHeight();
    // Zero or less returns to the height from the font. The old effective height is returned.
    m_t->itemHeight = cyHeight > 0 ? cyHeight : -1;
    m_t->Repaint();
    return old;
}

// -1 (CLR_NONE) stands for the system colours.
COLORREF CTreeCtrl::GetBkColor() const {
    return m_t->bk;
}

COLORREF CTreeCtrl::SetBkColor(COLORREF clr) {
    // The swap leaves the previous colour in clr for the return.
    std::swap(m_t->bk, clr);
    m_t->Repaint();
    return clr;
}

COLORREF CTreeCtrl::GetTextColor() const {
    return m_t->text;
}

COLORREF CTreeCtrl::SetTextColor(COLORREF clr) {
    std::swap(m_t->text, clr);
    m_t->Repaint();
    return clr;
}

// A hidden item gives null. The image spans from the icon's left to the label's right in the row's
// own height.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem) {
    TreeItemData* it = m_t->Valid(hItem);
    int row = it ? m_t->RowOf(it) : -1;
    if (row < 0)
        return nullptr;
    // The icon and the label as they are drawn, on a transparent ground.
    auto p = m_t->Layout(it, row);
    CRect r(p.icon.left, p.row.top, p.label.right, p.row.bottom);
    return AfxRenderDragImage(this, r, [&](CDC* dc) {
        if (m_t->normal && m_t->normal->GetSafeHandle())
            m_t->normal->Draw(dc, it->image, CPoint(p.icon.left, p.icon.top), ILD_TRANSPARENT);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
        CRect tr = p.label;
        tr.DeflateRect(3, 0);
        dc->DrawText(it->text, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    });
}

LRESULT CTreeCtrl::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    TreeCtrlState& t = *m_t;
    switch (message) {
    case TVM_INSERTITEM:
        return (LRESULT)InsertItem(reinterpret_cast<LPTVINSERTSTRUCT>(lParam));
    case TVM_DELETEITEM:
        return DeleteItem((HTREEITEM)lParam);
    case TVM_EXPAND:
        return Expand((HTREEITEM)lParam, (UINT)wParam);
    case TVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        // On entry the buffer holds the item handle, which is read before GetItemRect writes the
        // rectangle over it.
        return r ? GetItemRect(*reinterpret_cast<HTREEITEM*>(lParam), r, (BOOL)wParam) : FALSE;
    }
    case TVM_GETCOUNT:
        return GetCount();
    case TVM_GETINDENT:
        return GetIndent();
    case TVM_SETINDENT:
        SetIndent((UINT)wParam);
        return 0;
    case TVM_GETIMAGELIST:
        return AfxImageListResult(GetImageList((int)wParam));
    case TVM_SETIMAGELIST:
        return AfxImageListResult(
            SetImageList(CImageList::FromHandle((HIMAGELIST)lParam), (int)wParam));
    case TVM_GETNEXTITEM:
        return (LRESULT)GetNextItem((HTREEITEM)lParam, (UINT)wParam);
    case TVM_SELECTITEM:
        return Select((HTREEITEM)lParam, (UINT)wParam);
    case TVM_GETITEM:
        return GetItem(reinterpret_cast<TVITEM*>(lParam));
    case TVM_SETITEM:
        return SetItem(reinterpret_cast<TVITEM*>(lParam));
    case TVM_EDITLABEL: {
        CEdit* e = EditLabel((HTREEITEM)lParam);
        return (LRESULT)(e ? e->m_hWnd : nullptr);
    }
    case TVM_GETEDITCONTROL:
        return (LRESULT)(t.edit ? t.edit.Get()->m_hWnd : nullptr);
    case TVM_GETVISIBLECOUNT:
        return GetVisibleCount();
    case TVM_HITTEST:
        return (LRESULT)HitTest(reinterpret_cast<TVHITTESTINFO*>(lParam));
    case TVM_CREATEDRAGIMAGE:
        return AfxDragImageResult(CreateDragImage((HTREEITEM)lParam));
    case TVM_SORTCHILDREN:
        return SortChildren((HTREEITEM)lParam, (BOOL)wParam);
    case TVM_SORTCHILDRENCB:
        return SortChildrenCB(reinterpret_cast<LPTVSORTCB>(lParam));
    case TVM_ENSUREVISIBLE:
        return EnsureVisible((HTREEITEM)lParam);
    case TVM_ENDEDITLABELNOW:
        return EndEditLabelNow((BOOL)wParam);
    case TVM_SETITEMHEIGHT:
        return SetItemHeight((SHORT)wParam);
    case TVM_GETITEMHEIGHT:
        return GetItemHeight();
    case TVM_SETBKCOLOR:
        return (LRESULT)SetBkColor((COLORREF)lParam);
    case TVM_GETBKCOLOR:
        return (LRESULT)GetBkColor();
    case TVM_SETTEXTCOLOR:
        return (LRESULT)SetTextColor((COLORREF)lParam);
    case TVM_GETTEXTCOLOR:
        return (LRESULT)GetTextColor();
    case TVM_SETITEMSTATE: {
        auto* tv = reinterpret_cast<TVITEM*>(lParam);
        // The item comes in wParam; state and mask come from the TVITEM.
        return tv ? SetItemState((HTREEITEM)wParam, tv->state, tv->stateMask) : FALSE;
    }

    case WM_PAINT:
        return AfxPaintControl(this, wParam, [&](CDC* dc) { t.Paint(dc); });
    case WM_ERASEBKGND:
        // Painting fills the whole background itself, so erasing is skipped.
        return 1;
    case WM_SIZE:
    case WM_SETFONT: {
        // The font goes to the base first so AfxControlFont sees it, then the row height and
        // scroll bar are worked out again.
        LRESULT r = message == WM_SETFONT ? CWnd::DefWindowProc(message, wParam, lParam) : 0;
        t.Repaint();
        return r;
    }
    case WM_DESTROY:
        // The edit is cancelled, and the items are deleted with notifications. destroying
        // suppresses repaints and caret hand-over during the delete and is cleared after, as the
        // object can outlive its window.
        t.EndEdit(true);
        t.destroying = true;
        DeleteAllItems();
        t.destroying = false;
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        AfxItemFocusChanged(this, message);
        // Taking the focus with nothing selected, the tree selects its first visible item (the
        // parent may refuse), so the keys have a place to start and the parent shows that item.
        if (message == WM_SETFOCUS && t.caret == nullptr && t.editItem == nullptr) {
            const auto& rows = t.Rows();
            if (!rows.empty())
                t.SetCaret(rows[(size_t)std::clamp(t.top, 0, (int)rows.size() - 1)], TVC_UNKNOWN);
        }
        return 0;
    case WM_GETDLGCODE:
        // In a dialog the arrow and character keys stay with the tree instead of moving the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_VSCROLL: {
        CRect r;
        GetClientRect(&r);
        int perPage = std::max(1, (int)r.Height() / t.RowHeight());
        int n = t.shownCount;
        // A line step is one row and a page is the rows that fit; the result is limited to the
        // visible row count.
        t.top = AfxScrollRequestPos(wParam, t.top, 1, perPage, n);
        t.Repaint();
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Each wheel notch scrolls 3 rows, upward for a positive delta: 120 gives -3. Repaint
        // clamps top to the valid range.
        int lines = -GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3;
        t.top += lines;
        t.Repaint();
        return 1;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
        HWND self = m_hWnd;
        // A press first ends any open edit, keeping its text; AfxItemCtrlPressed may stop the
        // press there.
        if (!AfxItemCtrlPressed(this, t.edit, [&] { t.EndEdit(false); }))
            return 0;
        CPoint pt(lParam);
        UINT flags = 0;
        TreeItemData* it = HitTest(pt, &flags);
        if (message == WM_RBUTTONDOWN) {
            // Unanswered, the click asks for the menu at the mouse, in screen coordinates.
            if (!t.NotifySimple(NM_RCLICK) && IsWindow(self)) {
                CPoint screen = pt;
                ClientToScreen(&screen);
                // The menu request carries the tree's handle and the screen point.
                CWnd::DefWindowProc(WM_CONTEXTMENU, (WPARAM)self, MAKELPARAM(screen.x, screen.y));
            }
            return 0;
        }
        // Any press cancels a label edit that was waiting.
        KillTimer(kEditTimer);
        t.pendingEdit = nullptr;
        if (!it)
            return 0;
        if (flags & TVHT_ONITEMBUTTON) {
            t.ExpandItem(it, TVE_TOGGLE, TVC_BYMOUSE, true);
            return 0;
        }
        // With full-row select the whole row counts as the item.
        bool onItem = (flags & TVHT_ONITEM) || (GetStyle() & TVS_FULLROWSELECT);
        if (!onItem)
            return 0;
        if ((flags & TVHT_ONITEMSTATEICON) && (GetStyle() & TVS_CHECKBOXES)) {
            UINT s = (it->state & TVIS_STATEIMAGEMASK) >> 12;
            // Toggles between 2 and 1; an item with no check state (0) becomes ticked.
            SetCheck(it, s != 2);
        }
        t.pressItem = it;
        t.pressPt = pt;
        t.dragSent = false;
        // A second click on the caret's label waits one double-click interval before editing, so a
        // double click (which kills the timer) opens or closes the item instead.
        if (it == t.caret && (flags & TVHT_ONITEMLABEL) && (GetStyle() & TVS_EDITLABELS)) {
            t.pendingEdit = it;
            SetTimer(kEditTimer, (UINT)QApplication::doubleClickInterval(), nullptr);
        } else {
            t.SetCaret(it, TVC_BYMOUSE);
        }
        return 0;
    }
    case WM_MOUSEMOVE: {
        CPoint pt(lParam);
        // A drag starts once per press, after the pointer passes the drag threshold. It cancels a
        // pending edit and reports the press point.
        if ((wParam & MK_LBUTTON) && t.pressItem && !t.dragSent &&
            !(GetStyle() & TVS_DISABLEDRAGDROP) && AfxBeyondDragThreshold(t.pressPt, pt)) {
            t.dragSent = true;
            KillTimer(kEditTimer);
            t.pendingEdit = nullptr;
            t.NotifyTree(TVN_BEGINDRAG, 0, nullptr, t.pressItem, t.pressPt);
            return 0;
        }
        // Only the item's own parts make it hot; the blank part of a row clears it.
        if (GetStyle() & TVS_TRACKSELECT) {
            UINT flags = 0;
            TreeItemData* it = HitTest(pt, &flags);
            if (!(flags & TVHT_ONITEM))
                it = nullptr;
            if (it != t.hot) {
                t.hot = it;
                Invalidate(FALSE);
            }
        }
        return 0;
    }
    case WM_LBUTTONUP:
        t.pressItem = nullptr;
        // NM_CLICK is sent on release, whatever was pressed.
        t.NotifySimple(NM_CLICK);
        return 0;
    case WM_LBUTTONDBLCLK: {
        KillTimer(kEditTimer);
        t.pendingEdit = nullptr;
        HWND self = m_hWnd;
        UINT flags = 0;
        TreeItemData* it = HitTest(CPoint(lParam), &flags);
        // A nonzero answer to NM_DBLCLK keeps the default toggle from running.
        if (!t.NotifySimple(NM_DBLCLK) && IsWindow(self) && it && (flags & TVHT_ONITEM))
            t.ExpandItem(it, TVE_TOGGLE, TVC_BYMOUSE, true);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kEditTimer) {
            KillTimer(kEditTimer);
            TreeItemData* it = t.pendingEdit;
            t.pendingEdit = nullptr;
            // The edit starts only if the item still exists and is still the caret.
            if (it && t.live.count(it) && it == t.caret)
                t.BeginEdit(it);
            return 0;
        }
        return CWnd::DefWindowProc(message, wParam, lParam);
    case WM_KEYDOWN: {
        HWND self = m_hWnd;
        // A nonzero answer to TVN_KEYDOWN takes the key.
        if (AfxNotifyKeyDown<NMTVKEYDOWN>(this, TVN_KEYDOWN, wParam, lParam) || !IsWindow(self))
            return 0;
        TreeItemData* c = t.caret;
        const auto& rows = t.Rows();
        switch (wParam) {
        case VK_RETURN:
            t.NotifySimple(NM_RETURN);
            return 0;
        case VK_F2:
            if (c && (GetStyle() & TVS_EDITLABELS))
                t.BeginEdit(c);
            return 0;
        case VK_UP:
        case VK_DOWN:
        case VK_HOME:
        case VK_END: {
            if (rows.empty())
                return 0;
            // With no caret, i is -1, so Down and Up both land on row 0.
            int i = c ? t.RowOf(c) : -1;
            if (wParam == VK_UP)
                i = std::max(0, i - 1);
            else if (wParam == VK_DOWN)
                i = std::min((int)rows.size() - 1, i + 1);
            else
                i = wParam == VK_HOME ? 0 : (int)rows.size() - 1;
            t.SetCaret(rows[(size_t)i], TVC_BYKEYBOARD);
            return 0;
        }
        case VK_LEFT:
            // Left closes an open item, or else moves to its parent.
            if (c && t.Expanded(c))
                t.ExpandItem(c, TVE_COLLAPSE, TVC_BYKEYBOARD, true);
            else if (c && c->parent != &t.root)
                t.SetCaret(c->parent, TVC_BYKEYBOARD);
            return 0;
        case VK_RIGHT:
            // Right opens a closed item that has children, or else moves to its first real child.
            if (c && t.HasKids(c)) {
                if (!t.Expanded(c))
                    t.ExpandItem(c, TVE_EXPAND, TVC_BYKEYBOARD, true);
                else if (!c->kids.empty())
                    t.SetCaret(c->kids.front(), TVC_BYKEYBOARD);
            }
            return 0;
        case VK_ADD:
        case VK_SUBTRACT:
            if (c)
                t.ExpandItem(c, wParam == VK_ADD ? TVE_EXPAND : TVE_COLLAPSE, TVC_BYKEYBOARD, true);
            return 0;
        default:
            return 0;
        }
    }
    default:
        return CWnd::DefWindowProc(message, wParam, lParam);
    }
}
