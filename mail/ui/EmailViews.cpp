/*
 * Builds the e-mail message list, its header, the read-only text pane and the split view that
 * holds them. CEmailListView draws every row itself in eight columns, each mapped to a mail field
 * by kColumns. It also watches the current box's account, so that mails moving into or out of the
 * box add, remove or redraw rows. CMsgHeaderCtrl stores each column's field in its header item,
 * draws titles, icons and the sort mark, and turns clicks into SortItems calls. The sort takes one
 * key per row on several threads and orders the keys with a byte-wise radix sort. CEmailSplitView
 * pairs the list with a content frame whose text view follows the same document.
 */
#include "mail/ui/EmailViews.h"

#include "core/QuillmarBaseDoc.h"
#include "mail/EmailBox.h"
#include "mail/EmailMessage.h"
#include "platform/base/Collate.h"
#include "platform/base/Parallel.h"
#include "platform/gui/MessageBox.h"
#include "ui/KovMenu.h"
#include "ui/RightPaneView.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

IMPLEMENT_DYNCREATE(CEmailListView, CMsgListView)
IMPLEMENT_DYNCREATE(CViewEmailTxtContent, CTxtEditView)
IMPLEMENT_DYNCREATE(CEmailContentFrame, CKovEditFrame)
IMPLEMENT_DYNCREATE(CEmailSplitView, CMsgSplitView)

namespace {

struct ColumnInfo {
    int nField;
    int nWidth;
};
// Columns in list order, each pair being the field shown and its starting width. Column 2 shows
// field 11, which OnUpdate writes back into the header after the base has set it.
const ColumnInfo kColumns[CEmailListView::ColumnCount] = {
    {0, 30}, {1, 30}, {11, 200}, {4, 20}, {5, 300}, {6, 20}, {7, 118}, {8, 56},
};

// Titles indexed by field number, not by column, as GetFieldTitle and the header's drawing use
// them.
const char* const kTitles[] = {"状态", "标签", "发件人", "收件人", "已读",   "主题",
                               "垃圾", "日期", "大小",   "标记",   "优先级", "对方名字"};

// The fonts of every e-mail list: bold, bold italic and plain, made once from the first list's
// font.
CFont g_fontBold;
CFont g_fontBoldItalic;
CFont g_fontPlain;

// A mail's place in a sort, its key taken once before the sort: another field's value as an
// unsigned number in the same order, or the first bytes of a text field's collation key (compared
// bytewise, not by collating the texts at every comparison), turned over for a descending sort.
// The rows are sorted as these small records side by side, not through a callback reaching into
// the list: a large box sorts at the pace of its mails.
struct RowKey {
    // The sort's primary value, already inverted for a descending sort; ties fall to nMessageKey
    // in ascending order in both directions.
    ULONGLONG nNumber = 0;
    int nMessageKey = 0;
    int nRow = 0; // as listed before the sort
};

// Fields compared by their text's collation key rather than by a number from NumberField.
bool IsTextField(int nField) {
    return nField == 2 || nField == 3 || nField == 5 || nField == 11;
}

// A signed number in unsigned form, keeping its order.
ULONGLONG Ordered(LONGLONG n) {
    // Flipping the top bit maps the signed range onto the unsigned one in the same order:
    // LLONG_MIN becomes 0, -1 becomes 0x7FFFFFFFFFFFFFFF and 0 becomes 0x8000000000000000.
    return (ULONGLONG)n ^ (1ULL << 63);
}

// The first eight bytes of a collation key as a number in the same order (a key holds no zero
// byte, so the zeros after a short key order it before the longer keys it begins): most
// comparisons are decided by it, without reaching for the keys themselves.
ULONGLONG KeyPrefix(const std::string& key) {
    ULONGLONG n = 0;
    for (size_t i = 0; i < 8; ++i)
        n = (n << 8) | (i < key.size() ? (unsigned char)key[i] : 0);
    return n;
}

// Byte nByte of a row's place, the lowest first: the mail's key (its sign turned over, so that
// its bytes order it as a number), then the field's number.
unsigned SortByte(const RowKey& row, int nByte) {
    if (nByte < 4)
        return ((uint32_t)row.nMessageKey ^ 0x80000000u) >> (8 * nByte) & 0xFF;
    return (unsigned)(row.nNumber >> (8 * (nByte - 4))) & 0xFF;
}

// Sorts the rows by their numbers, then by their mails' keys, rows alike keeping their order: a
// byte at a time from the lowest (a radix sort), passing over the bytes that every row has alike.
// Its time grows with the number of rows alone, where a sort by comparisons grows faster.
void SortByNumber(std::vector<RowKey>& rows) {
    constexpr int kBytes = 12;
    // All twelve byte histograms are counted in one pass before any row moves; they stay valid
    // because every pass only reorders the same rows.
    std::vector<std::array<size_t, 256>> counts(kBytes, std::array<size_t, 256>{});
    for (const RowKey& row : rows)
        for (int b = 0; b < kBytes; ++b)
            ++counts[(size_t)b][SortByte(row, b)];
    std::vector<RowKey> moved(rows.size());
    for (int b = 0; b < kBytes; ++b) {
        std::array<size_t, 256>& count = counts[(size_t)b];
        // A byte where one value holds every row would leave the order unchanged, so its pass is
        // skipped. With no rows, every histogram is zero and all passes are skipped.
        if (std::find(count.begin(), count.end(), rows.size()) != count.end())
            continue;
        size_t at = 0;
        // The counts become each value's first slot: counts 3, 0, 2 give starts 0, 3, 3.
        for (size_t& c : count) {
            const size_t n = c;
            c = at;
            at += n;
        }
        for (const RowKey& row : rows)
            moved[count[SortByte(row, b)]++] = row;
        // After the swap, rows holds this pass's result and moved holds the stale order, which is
        // reused as the next target.
        rows.swap(moved);
    }
}

ULONGLONG NumberField(const CEmailMessage* pMail, int nField) {
    // Fields with no number, including -1 when the sort is cleared, answer 0, which leaves the
    // mail key to order the rows.
    switch (nField) {
    case 0:
        return Ordered(pMail->GetState());
    case 1:
        return Ordered(pMail->GetImportance());
    case 4:
        // Flag fields sort by the masked bit itself, so mails with the flag set and mails without
        // it form two groups.
        return pMail->GetFlags() & CMessageBase::FLAG_UNREAD;
    case 6:
        return pMail->GetFlags() & CEmailListView::FLAG_JUNK;
    case 7:
        return Ordered(pMail->GetTime().GetTime());
    case 8:
        return pMail->GetMailSize();
    default:
        return 0;
    }
}

} // namespace

// ---- CMsgHeaderCtrl ----

void CMsgHeaderCtrl::Bind(CMsgListView* pView, CHeaderCtrl* pHeader, const int* pFields,
                          int nCount) {
    // The view and header are kept for the drawing and sort calls that follow; without a header
    // nothing else is set up.
    m_pView = pView;
    m_pHeader = pHeader;
    if (pHeader == nullptr)
        return;
    CRect rc;
    pHeader->GetClientRect(&rc);
    m_nImageHeight = std::max(rc.Height(), pHeader->GetPreferredHeight()) - 2;
    if (m_images.GetSafeHandle() == nullptr)
        m_images.Create(IDB_HEADER_IMAGES, 16, 0, RGB(255, 0, 255));
    for (int i = 0; i < nCount && i < pHeader->GetItemCount(); ++i) {
        HDITEM item{};
        item.mask = HDI_LPARAM;
        // Each header item keeps its field number in lParam, which OnCustomDraw passes on as
        // itemData so DrawItem knows what to draw. Fields beyond the header's item count are
        // ignored.
        item.lParam = pFields[i];
        pHeader->SetItem(i, &item);
    }
}

void CMsgHeaderCtrl::OnItemClick(int nColumn) {
    if (m_pHeader == nullptr || nColumn < 0)
        return;
    const int nOld = m_nSortColumn;
    // A click on the sorted column flips its direction; any other column starts ascending.
    if (nColumn == m_nSortColumn)
        m_bAscending = !m_bAscending;
    else
        m_bAscending = TRUE;
    m_nSortColumn = nColumn;
    if (nOld >= 0 && nOld != nColumn) {
        CRect r;
        if (m_pHeader->GetItemRect(nOld, &r))
            m_pHeader->InvalidateRect(&r);
    }
    m_pHeader->Invalidate();
    if (m_pView != nullptr)
        m_pView->SortItems(m_nSortColumn, m_bAscending);
}

void CMsgHeaderCtrl::OnItemDoubleClick(int nColumn) {
    // Only a double click on the sorted column clears the sort; SortItems(-1) then orders the rows
    // by mail key alone.
    if (nColumn < 0 || nColumn != m_nSortColumn)
        return;
    m_nSortColumn = -1;
    m_bAscending = TRUE;
    if (m_pHeader != nullptr)
        m_pHeader->Invalidate();
    if (m_pView != nullptr)
        m_pView->SortItems(-1, TRUE);
}

void CMsgHeaderCtrl::OnCustomDraw(NMCUSTOMDRAW* pCD, LRESULT* pResult) {
    *pResult = CDRF_DODEFAULT;
    switch (pCD->dwDrawStage) {
    case CDDS_PREPAINT:
        *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
        break;
    case CDDS_ITEMPREPAINT: {
        // Every item is drawn here, in place of the header's own drawing.
        HDITEM item{};
        item.mask = HDI_LPARAM;
        m_pHeader->GetItem((int)pCD->dwItemSpec, &item);
        DRAWITEMSTRUCT dis{};
        dis.CtlType = ODT_HEADER;
        dis.itemID = (UINT)pCD->dwItemSpec;
        dis.itemState = (pCD->uItemState & CDIS_SELECTED) ? ODS_SELECTED : 0;
        dis.hwndItem = m_pHeader->GetSafeHwnd();
        dis.hDC = pCD->hdc;
        dis.rcItem = pCD->rc;
        // The field number stored by Bind travels as itemData, just as an owner-drawn header item
        // would carry it.
        dis.itemData = (ULONG_PTR)item.lParam;
        DrawItem(&dis);
        *pResult = CDRF_SKIPDEFAULT;
        break;
    }
    case CDDS_POSTPAINT:
        DrawFrame(CDC::FromHandle(pCD->hdc));
        break;
    default:
        break;
    }
}

void CMsgHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    if (pDC == nullptr || m_pHeader == nullptr)
        return;
    CRect rc = lpDIS->rcItem;
    const BOOL bPressed = (lpDIS->itemState & ODS_SELECTED) != 0;
    pDC->FillSolidRect(&rc, GetSysColor(COLOR_BTNFACE));
    // A pressed item gets a flat shadow edge, and its content moves 2 pixels right and down.
    if (bPressed)
        pDC->Draw3dRect(&rc, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    else
        pDC->Draw3dRect(&rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    CRect inner = rc;
    inner.DeflateRect(4, 1);
    if (bPressed)
        inner.OffsetRect(2, 2);
    const int nField = (int)lpDIS->itemData;
    int nImage = -1, nIndent = 0;
    // Fields 0, 1, 4 and 6 show an image from the header strip, each with its own indent; every
    // other field shows its title.
    switch (nField) {
    case 0: nImage = 3; nIndent = 4; break;
    case 1: nImage = 2; nIndent = 2; break;
    case 4: nImage = 4; nIndent = 1; break;
    case 6: nImage = 6; nIndent = 0; break;
    default: break;
    }
    if (nImage >= 0) {
        const int y = inner.top + (inner.Height() - 14) / 2;
        m_images.Draw(pDC, nImage, CPoint(inner.left + nIndent, y), ILD_TRANSPARENT);
    } else {
        CString title = CEmailListView::GetFieldTitle(nField);
        const int nOldMode = pDC->SetBkMode(TRANSPARENT);
        const COLORREF crOld = pDC->SetTextColor(GetSysColor(COLOR_BTNTEXT));
        CRect text = inner;
        // The sort mark takes the right end of the sorted column.
        if ((int)lpDIS->itemID == m_nSortColumn)
            text.right -= 12;
        pDC->DrawText(title, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        pDC->SetTextColor(crOld);
        pDC->SetBkMode(nOldMode);
    }
    // The mark is drawn only when the inner rectangle is wider than 10 pixels, so a narrow column
    // shows no triangle.
    if ((int)lpDIS->itemID == m_nSortColumn && inner.Width() > 10) {
        // A small triangle: up for ascending, down for descending.
        const int cx = inner.right - 5, cy = inner.top + inner.Height() / 2;
        CPen pen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        CPen* pOld = pDC->SelectObject(&pen);
        for (int i = 0; i < 4; ++i) {
            const int y = m_bAscending ? cy - 2 + i : cy + 1 - i;
            pDC->MoveTo(cx - i, y);
            pDC->LineTo(cx + i + 1, y);
        }
        pDC->SelectObject(pOld);
    }
}

void CMsgHeaderCtrl::DrawFrame(CDC* pDC) {
    if (m_pHeader == nullptr || pDC == nullptr)
        return;
    CRect rc;
    m_pHeader->GetClientRect(&rc);
    const int n = m_pHeader->GetItemCount();
    CRect last;
    // The frame reaches past the client rectangle when the columns together are wider than it.
    if (n > 0 && m_pHeader->GetItemRect(n - 1, &last))
        rc.right = std::max(rc.right, last.right);
    pDC->Draw3dRect(&rc, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

// ---- CEmailListView ----

BEGIN_MESSAGE_MAP(CEmailListView, CMsgListView)
ON_WM_SIZE()
ON_COMMAND(CMsgListView::ID_DELETE, &CEmailListView::OnDeleteChecked)
ON_COMMAND(CMsgListView::ID_DELETE2, &CEmailListView::OnDeleteChecked)
ON_COMMAND(CMsgListView::ID_DELETE_PERMANENT, &CEmailListView::OnDeletePermanentChecked)
ON_COMMAND(CMsgListView::ID_DELETE_PERMANENT2, &CEmailListView::OnDeletePermanentChecked)
ON_WM_CONTEXTMENU()
ON_COMMAND(CEmailListView::ID_WRITE_EMAIL, &CEmailListView::OnWriteEmail)
ON_UPDATE_COMMAND_UI(CEmailListView::ID_WRITE_EMAIL, &CEmailListView::OnUpdateWriteEmail)
ON_COMMAND(CEmailListView::ID_OPEN, &CEmailListView::OnOpen)
ON_UPDATE_COMMAND_UI(CEmailListView::ID_OPEN, &CEmailListView::OnUpdateOpen)
END_MESSAGE_MAP()

CEmailListView::CEmailListView() {
    // Column 2 is the one whose field the base rewrites for an address; OnUpdate restores it.
    m_nAddressColumn = 2;
}

CEmailListView::~CEmailListView() {
    // Unregisters from the observed account, so that the account no longer holds this list as an
    // observer.
    Observe(nullptr);
}

CString CEmailListView::GetFieldTitle(int nField) {
    // Fields outside the twelve titles, including -1, have an empty title.
    return nField >= 0 && nField < (int)(sizeof kTitles / sizeof kTitles[0]) ? kTitles[nField] : "";
}

int CEmailListView::GetColumnField(int nColumn) {
    return nColumn >= 0 && nColumn < ColumnCount ? kColumns[nColumn].nField : -1;
}

int CEmailListView::GetColumnWidth(int nColumn) {
    return nColumn >= 0 && nColumn < ColumnCount ? kColumns[nColumn].nWidth : 0;
}

int CEmailListView::GetStateImage(const CEmailMessage* pMessage) {
    if (pMessage == nullptr)
        return -1;
    // Only state 3 depends on the unread flag, choosing image 1 for unread and 0 for read; unknown
    // states draw no image.
    switch (pMessage->GetState()) {
    case 0:
        return 3;
    case 1:
        return 2;
    case 2:
        return 4;
    case 3:
        return (pMessage->GetFlags() & CMessageBase::FLAG_UNREAD) ? 1 : 0;
    default:
        return -1;
    }
}

int CEmailListView::GetPriorityImage(const CEmailMessage* pMessage) {
    if (pMessage == nullptr)
        return -1;
    // Importance 3 draws tag image 0 and importance 1 draws tag image 1; any other importance
    // draws none.
    return pMessage->GetImportance() == 3 ? 0 : pMessage->GetImportance() == 1 ? 1 : -1;
}

CEmailAccount* CEmailListView::GetAccount() const {
    auto* pBox = dynamic_cast<CEmailBox*>(GetBox());
    return pBox != nullptr ? pBox->GetAccount() : nullptr;
}

void CEmailListView::Observe(CEmailAccount* pAccount) {
    // Switching accounts first leaves the old account's observers, so at most one account notifies
    // this list.
    if (pAccount == m_pObserved)
        return;
    if (m_pObserved != nullptr)
        m_pObserved->RemoveObserver(this);
    m_pObserved = pAccount;
    if (m_pObserved != nullptr)
        m_pObserved->AddObserver(this);
}

void CEmailListView::OnEmailAccountClosing(CEmailAccount* pAccount) {
    if (pAccount == m_pObserved)
        m_pObserved = nullptr;
}

void CEmailListView::CreateFonts() {
    // The fonts are globals shared by every e-mail list and made once, so later lists reuse fonts
    // built from the first list's font.
    if (g_fontPlain.GetSafeHandle() != nullptr)
        return;
    LOGFONT lf{};
    CFont* pFont = List().GetFont();
    if (pFont == nullptr)
        pFont = CFont::FromHandle((HFONT)::GetStockObject(DEFAULT_GUI_FONT));
    if (pFont != nullptr)
        pFont->GetLogFont(&lf);
    // The plain font keeps the list font's weight; the bold font sets weight 700 on the same
    // description, and the bold italic font adds italic to that.
    lf.lfItalic = FALSE;
    g_fontPlain.CreateFontIndirect(&lf);
    lf.lfWeight = 700;
    g_fontBold.CreateFontIndirect(&lf);
    lf.lfItalic = TRUE;
    g_fontBoldItalic.CreateFontIndirect(&lf);
}

CFont* CEmailListView::GetRowFont(const CEmailMessage* pMessage) {
    CreateFonts();
    // Unread mails are bold, and italic as well when their state is 1; read mails and rows without
    // a mail use the plain font.
    if (pMessage != nullptr && (pMessage->GetFlags() & CMessageBase::FLAG_UNREAD))
        return pMessage->GetState() == 1 ? &g_fontBoldItalic : &g_fontBold;
    return &g_fontPlain;
}

void CEmailListView::OnInitialUpdate() {
    CMsgListView::OnInitialUpdate();
    // Image lists and columns are made once per view; later initial updates only refresh the rows.
    if (!m_bInitialized) {
        m_bInitialized = TRUE;
        m_imgStates.Create(IDB_STATES, 16, 0, RGB(255, 0, 255));
        m_imgTags.Create(IDB_TAGS, 7, 0, RGB(255, 0, 255));
        m_imgRead.Create(IDB_READ, 14, 0, RGB(255, 0, 255));
        m_imgJunk.Create(IDB_JUNK, 7, 0, RGB(255, 0, 255));
        CListCtrl& list = List();
        list.SetImageList(&m_imgStates, LVSIL_SMALL);
        // Fixed owner-drawn report rows: every row comes through WM_DRAWITEM to DrawItem, and its
        // height is set by MeasureItem.
        ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_OWNERDRAWFIXED | LVS_SHOWSELALWAYS);
        list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP);
        int fields[ColumnCount];
        for (int i = 0; i < ColumnCount; ++i) {
            // Each column's subitem is its own index, and its starting width comes from kColumns.
            list.InsertColumn(i, "", LVCFMT_LEFT, kColumns[i].nWidth, i);
            fields[i] = kColumns[i].nField;
        }
        m_header.Bind(this, list.GetHeaderCtrl(), fields, ColumnCount);
        CreateFonts();
    }
    OnUpdate(nullptr, 0, nullptr);
}

void CEmailListView::OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) {
    // The account of the box now shown becomes the observed one before the base refills the rows.
    Observe(GetAccount());
    CMsgListView::OnUpdate(pSender, lHint, pHint);
    // The base writes the address column's field for SMS boxes; this list keeps its own.
    if (CHeaderCtrl* pHeader = GetSafeHwnd() != nullptr ? List().GetHeaderCtrl() : nullptr) {
        HDITEM item{};
        item.mask = HDI_LPARAM;
        item.lParam = kColumns[m_nAddressColumn].nField;
        pHeader->SetItem(m_nAddressColumn, &item);
    }
    // A sort that was chosen earlier is applied again to the refilled rows.
    if (m_header.GetSortColumn() >= 0)
        SortItems(m_header.GetSortColumn(), m_header.IsSortAscending());
}

void CEmailListView::SortItems(int nColumn, int nOrder) {
    if (GetSafeHwnd() == nullptr)
        return;
    // A negative column clears the sort: field -1 gives every row the same number, so the rows
    // follow their mail keys.
    const int nField = nColumn >= 0 ? MapColumn(nColumn) : -1;
    const bool bText = IsTextField(nField);
    const bool bAscending = nOrder != 0;
    const size_t nCount = (size_t)List().GetItemCount();
    // Messages are read from the list on this thread, and the worker threads index this vector
    // instead of calling into the list.
    std::vector<CMessageBase*> messages(nCount);
    for (size_t i = 0; i < nCount; ++i)
        messages[i] = GetMessageAt((int)i);
    // The keys are taken by several threads, each over rows of its own: a large box's mails lie
    // spread over the memory, and one thread spends most of its time waiting for them to arrive.
    std::vector<RowKey> rows(nCount);
    // One char per row rather than vector<bool>, because threads writing neighbouring rows would
    // share the packed bits of a vector<bool>.
    std::vector<char> isMail(nCount, 0);
    // Full collation keys are kept only for text sorts, indexed by original row, for the tie-break
    // further down.
    std::vector<std::string> keys(bText ? nCount : 0);
    ParallelFor(nCount, 4096, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i) {
            auto* pMail = dynamic_cast<CEmailMessage*>(messages[i]);
            if (pMail == nullptr)
                continue;
            isMail[i] = 1;
            RowKey& row = rows[i];
            row.nMessageKey = pMail->GetKey();
            row.nRow = (int)i;
            if (bText) {
                keys[i] = GbkCollationKey(pMail->GetText(nField));
                row.nNumber = KeyPrefix(keys[i]);
            } else {
                row.nNumber = NumberField(pMail, nField);
            }
            // Inverting all bits reverses the unsigned order, which turns the ascending radix sort
            // into a descending one. The mail key is left alone, so ties stay ascending by key.
            if (!bAscending)
                row.nNumber = ~row.nNumber;
        }
    });
    // Rows that hold no mail come first, as they were listed.
    std::vector<int> order;
    order.reserve(nCount);
    size_t nMails = 0;
    // Compacts the mail rows to the front in place, which works because nMails never passes i; the
    // indices of rows without a mail are queued first, in their listed order.
    for (size_t i = 0; i < nCount; ++i) {
        if (isMail[i])
            rows[nMails++] = rows[i];
        else
            order.push_back((int)i);
    }
    rows.resize(nMails);
    SortByNumber(rows);
    // Texts whose keys begin alike are told apart by their whole keys. The runs are in their
    // mails' order already, which a stable sort keeps among equal texts.
    if (bText) {
        for (size_t begin = 0; begin < rows.size();) {
            size_t end = begin + 1;
            // A run is a group of rows sharing the 8-byte prefix, for example two subjects whose
            // keys begin with the same eight bytes; only such runs compare whole keys.
            while (end < rows.size() && rows[end].nNumber == rows[begin].nNumber)
                ++end;
            if (end - begin > 1)
                std::stable_sort(rows.begin() + (long)begin, rows.begin() + (long)end,
                                 [&](const RowKey& a, const RowKey& b) {
                                     const int c = keys[(size_t)a.nRow].compare(keys[(size_t)b.nRow]);
                                     // A descending sort compares the other way round; equal keys
                                     // keep their mail-key order through stable_sort.
                                     return bAscending ? c < 0 : c > 0;
                                 });
            begin = end;
        }
    }
    for (const RowKey& row : rows)
        order.push_back(row.nRow);
    // order lists original row indices in their new order: rows without a mail first, then the
    // sorted mails.
    List().ArrangeItems(order);
}

void CEmailListView::OnMessageFlagToggled(CMessageBase* pMessage) {
    auto* pMail = dynamic_cast<CEmailMessage*>(pMessage);
    // A toggled flag is written back through the account, for the flags field only.
    if (CEmailAccount* pAccount = GetAccount(); pAccount != nullptr && pMail != nullptr)
        pAccount->UpdateMessageField(pMail, CEmailAccount::FIELD_FLAGS);
}

void CEmailListView::OpenOutgoing(CMessageBase* pMessage) {
    auto* pMail = dynamic_cast<CEmailMessage*>(pMessage);
    if (CEmailAccount* pAccount = GetAccount(); pAccount != nullptr && pMail != nullptr)
        pAccount->Compose(pMail);
}

void CEmailListView::OpenSent(CMessageBase* pMessage) {
    auto* pMail = dynamic_cast<CEmailMessage*>(pMessage);
    CEmailAccount* pAccount = GetAccount();
    if (pAccount == nullptr || pMail == nullptr)
        return;
    // A sent mail is composed from a Clone, not from itself; the copy is deleted here only when
    // Compose answers null.
    auto* pCopy = dynamic_cast<CEmailMessage*>(pMail->Clone());
    if (pCopy != nullptr && pAccount->Compose(pCopy) == nullptr)
        delete pCopy;
}

int CEmailListView::FindRow(const CMessageBase* pMessage) const {
    if (GetSafeHwnd() == nullptr || pMessage == nullptr)
        return -1;
    for (int i = 0; i < List().GetItemCount(); ++i)
        if (GetMessageAt(i) == pMessage)
            return i;
    return -1;
}

void CEmailListView::OnEmailMessageChanged(CEmailAccount*, CEmailMessage* pMessage,
                                           CEmailBox* pOldBox) {
    if (GetSafeHwnd() == nullptr || pMessage == nullptr)
        return;
    CMsgBoxBase* pBox = GetBox();
    const int nRow = FindRow(pMessage);
    const BOOL bHere = pBox != nullptr && pMessage->GetBox() == pBox;
    // There are four cases, by whether the mail has a row and whether it now belongs to the shown
    // box. It either left during the list's own removal, left some other way, arrived, or changed
    // in place; a mail that is neither listed nor here is ignored.
    if (nRow >= 0 && !bHere && m_bRemovingRow) {
        // The list moves or deletes the mail itself and removes its row when it is done.
    } else if (nRow >= 0 && !bHere) {
        // The mail left the listed box (a sent mail out of the outbox).
        List().SetItemData(nRow, 0);
        m_removedRows.Add(nRow);
        // Automatic updates are held off while the row is deleted and turned back on afterwards.
        m_bAutoUpdate = FALSE;
        DeleteCollectedRows();
        m_bAutoUpdate = TRUE;
        SyncFocusedRow();
    } else if (nRow < 0 && bHere) {
        InsertMessage(pMessage);
        // A newly arrived mail is moved to its place under the active sort rather than left where
        // InsertMessage put it.
        if (m_header.GetSortColumn() >= 0)
            SortItems(m_header.GetSortColumn(), m_header.IsSortAscending());
    } else if (nRow >= 0) {
        RedrawRow(nRow);
        // The document's other views are refreshed only when the changed mail is the one they
        // show.
        if (pMessage == GetCurrentMessage())
            UpdateDocViews();
    }
    (void)pOldBox;
}

BOOL CEmailListView::DropBusyFromSelection() {
    CEmailAccount* pAccount = GetAccount();
    // Without an account no mail is busy, so the answer is just whether anything is selected.
    if (pAccount == nullptr)
        return List().GetSelectedCount() > 0;
    BOOL bDropped = FALSE;
    for (int i = 0; i < List().GetItemCount(); ++i) {
        if (!(List().GetItemState(i, LVIS_SELECTED) & LVIS_SELECTED))
            continue;
        auto* pMail = dynamic_cast<CEmailMessage*>(GetMessageAt(i));
        // Busy mails are deselected one by one, and a single message tells the user after the
        // scan. Whatever stays selected decides whether the command goes on.
        if (pMail != nullptr && pAccount->IsMessageBusy(pMail)) {
            List().SetItemState(i, 0, LVIS_SELECTED);
            bDropped = TRUE;
        }
    }
    if (bDropped)
        AfxMessageBox("正在编写或发送的邮件不能删除或移动，请先关闭它的写邮件窗口或等发送结束。",
                      MB_OK | MB_ICONINFORMATION);
    return List().GetSelectedCount() > 0;
}

void CEmailListView::OnDeleteChecked() {
    if (DropBusyFromSelection())
        OnDelete();
}

void CEmailListView::OnDeletePermanentChecked() {
    if (DropBusyFromSelection())
        OnDeletePermanent();
}

void CEmailListView::OnContextMenu(CWnd*, CPoint point) {
    point = ListContextMenuPoint(List(), point);
    // The frame routes the chosen command to its active view; without a frame the list takes it.
    CWnd* pFrame = GetTopLevelFrame();
    ShowPopupMenu(IDR_CONTEXT_MENU, 0, point, TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                  pFrame != nullptr ? pFrame : this);
}

void CEmailListView::OnWriteEmail() {
    CEmailAccount* pAccount = GetAccount();
    if (pAccount != nullptr && pAccount->Compose(nullptr) == nullptr)
        AfxMessageBox("无法打开撰写邮件的窗口。", MB_ICONEXCLAMATION);
}

void CEmailListView::OnUpdateWriteEmail(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetAccount() != nullptr);
}

void CEmailListView::OnOpen() {
    OpenRow(List().GetNextItem(-1, LVNI_FOCUSED));
}

void CEmailListView::OnUpdateOpen(CCmdUI* pCmdUI) {
    // Enabled only when exactly one row is selected and the focused row can be opened.
    pCmdUI->Enable(List().GetSelectedCount() == 1 && CanOpenRow(List().GetNextItem(-1, LVNI_FOCUSED)));
}

BOOL CEmailListView::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    auto* pHdr = reinterpret_cast<NMHDR*>(lParam);
    CHeaderCtrl* pHeader = m_header.GetHeader();
    // Only notifications from this list's own header are taken over; all others go to the base.
    if (pHdr != nullptr && pHeader != nullptr && pHdr->hwndFrom == pHeader->GetSafeHwnd()) {
        switch (pHdr->code) {
        case HDN_ITEMCLICK:
            m_header.OnItemClick(reinterpret_cast<NMHEADER*>(lParam)->iItem);
            *pResult = 0;
            return TRUE;
        case HDN_ITEMDBLCLICK:
            m_header.OnItemDoubleClick(reinterpret_cast<NMHEADER*>(lParam)->iItem);
            *pResult = 0;
            return TRUE;
        case NM_CUSTOMDRAW:
            m_header.OnCustomDraw(reinterpret_cast<NMCUSTOMDRAW*>(lParam), pResult);
            // OnCustomDraw sets pResult itself, so it is not reset to 0 here.
            return TRUE;
        default:
            break;
        }
    }
    return CMsgListView::OnNotify(wParam, lParam, pResult);
}

LRESULT CEmailListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DRAWITEM && lParam != 0) {
        auto* pDIS = reinterpret_cast<LPDRAWITEMSTRUCT>(lParam);
        // Owner-drawn list rows are drawn here and WM_DRAWITEM does not reach the base; other
        // controls' drawing goes on as usual.
        if (pDIS->CtlType == ODT_LISTVIEW) {
            DrawItem(pDIS);
            return TRUE;
        }
    }
    if (message == WM_MEASUREITEM && lParam != 0) {
        // Every WM_MEASUREITEM that carries a structure gets the fixed RowHeight.
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CMsgListView::WindowProc(message, wParam, lParam);
}

void CEmailListView::MeasureItem(LPMEASUREITEMSTRUCT lpMIS) {
    lpMIS->itemHeight = RowHeight;
}

void CEmailListView::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    const int nRow = (int)lpDIS->itemID;
    auto* pMail = dynamic_cast<CEmailMessage*>(GetMessageAt(nRow));
    if (pDC == nullptr)
        return;
    CRect rcRow = lpDIS->rcItem;
    const BOOL bSelected = (List().GetItemState(nRow, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    // The row's background is painted even when the row holds no mail, so an empty row is cleared.
    pDC->FillSolidRect(&rcRow, bSelected ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255));
    if (pMail == nullptr)
        return;
    const COLORREF crOld =
        pDC->SetTextColor(bSelected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : RGB(0, 0, 0));
    const int nOldMode = pDC->SetBkMode(TRANSPARENT);
    CFont* pOldFont = pDC->SelectObject(GetRowFont(pMail));
    int x = rcRow.left;
    // Cells are laid out from the live column widths, so a resized column draws in its new place;
    // x advances even past a zero-width column.
    for (int nCol = 0; nCol < ColumnCount; ++nCol) {
        const int cx = List().GetColumnWidth(nCol);
        CRect cell(x, rcRow.top, x + cx, rcRow.bottom);
        x += cx;
        if (cx <= 0)
            continue;
        const int nField = kColumns[nCol].nField;
        // Places an image of height h at dx pixels into the cell, centred vertically.
        auto at = [&](int dx, int h) { return CPoint(cell.left + dx, cell.top + (cell.Height() - h) / 2); };
        // Each cell is clipped so that long text or an image cannot spill into the next cell; the
        // clip is removed before the next cell is drawn.
        pDC->IntersectClipRect(&cell);
        switch (nField) {
        case 0:
            if (int n = GetStateImage(pMail); n >= 0)
                m_imgStates.Draw(pDC, n, at(7, 14), ILD_TRANSPARENT);
            break;
        case 1:
            if (int n = GetPriorityImage(pMail); n >= 0)
                m_imgTags.Draw(pDC, n, at(0, 14), ILD_TRANSPARENT);
            if (pMail->GetAttachmentCount() > 0)
                m_imgTags.Draw(pDC, 2, at(23, 14), ILD_TRANSPARENT);
            break;
        case 4:
            m_imgRead.Draw(pDC, (pMail->GetFlags() & CMessageBase::FLAG_UNREAD) ? 1 : 0,
                           at(3, 14), ILD_TRANSPARENT);
            break;
        case 6:
            m_imgJunk.Draw(pDC, (pMail->GetFlags() & FLAG_JUNK) ? 1 : 0, at(7, 7),
                           ILD_TRANSPARENT);
            break;
        default: {
            CRect text = cell;
            text.DeflateRect(3, 0);
            // Text fields are drawn from the mail's own text for that field, ending with an
            // ellipsis when too long.
            pDC->DrawText(pMail->GetText(nField), &text,
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            break;
        }
        }
        pDC->SelectClipRgn(nullptr);
    }
    pDC->SelectObject(pOldFont);
    pDC->SetBkMode(nOldMode);
    pDC->SetTextColor(crOld);
}

void CEmailListView::OnSize(UINT nType, int cx, int cy) {
    CMsgListView::OnSize(nType, cx, cy);
    // With the default widths the columns end at 774. A list widening from 700 to 900 invalidates
    // 700 to 900; one narrowing from 900 to 850 invalidates 774 to 900.
    if (cx != m_cxLast && GetSafeHwnd() != nullptr) {
        // The area right of the last column is repainted in the list's ground.
        int nRight = 0;
        for (int i = 0; i < ColumnCount; ++i)
            nRight += List().GetColumnWidth(i);
        CRect rc(std::min(nRight, std::min(cx, m_cxLast)), 0, std::max(cx, m_cxLast), cy);
        List().InvalidateRect(&rc);
    }
    m_cxLast = cx;
}

// ---- CViewEmailTxtContent, CEmailContentFrame ----

void CViewEmailTxtContent::OnInitialUpdate() {
    CTxtEditView::OnInitialUpdate();
    // The content pane only displays mail; editing is turned off.
    GetEditCtrl().SetReadOnly(TRUE);
    OnUpdate(nullptr, 0, nullptr);
}

void CViewEmailTxtContent::OnUpdate(CView*, LPARAM, CObject*) {
    if (GetSafeHwnd() == nullptr)
        return;
    auto* pDoc = dynamic_cast<CQuillmarBaseDoc*>(GetDocument());
    auto* pMail =
        pDoc != nullptr ? dynamic_cast<CEmailMessage*>(pDoc->GetCurrentMessageObject()) : nullptr;
    // Shows the plain text of the document's current message, and empty text when there is none or
    // it is not an e-mail.
    SetText(pMail != nullptr ? pMail->GetPlainText() : CString());
}

CEmailContentFrame::CEmailContentFrame() {
    // The edit frame builds its view from this class, and GetTextView finds it as edit view 1.
    m_pViewClass = RUNTIME_CLASS(CViewEmailTxtContent);
}

CViewEmailTxtContent* CEmailContentFrame::GetTextView() const {
    return dynamic_cast<CViewEmailTxtContent*>(GetEditView(1));
}

// ---- CEmailSplitView ----

CEmailSplitView::CEmailSplitView() {
    m_pListClass = RUNTIME_CLASS(CEmailListView);
    m_pContentClass = RUNTIME_CLASS(CEmailContentFrame);
}

CMsgSplitterWnd* CEmailSplitView::CreateSplitterObject() {
    return new CEmailSplitterWnd;
}

CEmailListView* CEmailSplitView::GetEmailList() const {
    return dynamic_cast<CEmailListView*>(m_pListPane);
}

CEmailContentFrame* CEmailSplitView::GetContentFrame() const {
    if (m_pSplitter == nullptr || m_pSplitter->GetSafeHwnd() == nullptr)
        return nullptr;
    // The content frame is the splitter's pane in row 1, column 0, below the list; before the
    // splitter window exists there is no content frame.
    return dynamic_cast<CEmailContentFrame*>(m_pSplitter->GetPane(1, 0));
}

CDocument* CEmailSplitView::SetDocument(CDocument* pDoc) {
    CDocument* pOld = CMsgSplitView::SetDocument(pDoc);
    if (CEmailContentFrame* pFrame = GetContentFrame())
        MoveViewToDocument(pFrame->GetTextView(), pDoc);
    return pOld;
}

void CEmailSplitView::OnInitialUpdate() {
    CMsgSplitView::OnInitialUpdate();
    if (CEmailContentFrame* pFrame = GetContentFrame())
        if (CViewEmailTxtContent* pText = pFrame->GetTextView())
            pText->OnInitialUpdate();
}
