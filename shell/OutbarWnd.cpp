/*
 * Keeps an ordered list of folders, each a child window, and shows the selected folder's window in
 * the client area while painting buttons that switch between folders. AddFolderView and
 * AddFolderPage both finish in AppendFolder. SelectFolder then tells the old and new windows,
 * calls LayoutFolderWnds to hide every folder window and place the selected one, and hands it the
 * active view or the focus. Painting, hit testing and layout all derive their geometry from
 * GetBaseRect plus the button height and tab width that SetStyle fixes, so they always agree. The
 * hot button is one static index plus the file-level g_pHotBar, shared by every bar and kept
 * consistent by mouse moves, OnDestroy and the destructor.
 */
#include "shell/OutbarWnd.h"

#include "ui/DrawHelpers.h"

#include "platform/base/Archive.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Frame.h"
#include "platform/gui/Icon.h"

#include <algorithm>

// Dynamic creation needs a constructor callable with no arguments; the default nStyle of
// StyleDrawer supplies it.
IMPLEMENT_DYNCREATE(COutbarWnd, CWnd)

int COutbarWnd::s_nHotButton = -1;

namespace {

// The bar whose button is hot: the index is one value for all bars, and only the bar that has
// the mouse paints it.
COutbarWnd* g_pHotBar = nullptr;

// Out-of-range indices return a reference to this, so GetFolderCaption can hand back a const
// reference that outlives the call.
const CString g_strNoCaption;

// Caption of a hovered drawer button or a hovered unselected tab, unless the folder is busy or
// disabled.
constexpr COLORREF kHotCaption = RGB(0, 0, 255);
constexpr COLORREF kModernCaption = RGB(14, 25, 106);
constexpr COLORREF kTabCaption = RGB(7, 30, 129);
// The caption of a folder whose window is busy.
constexpr COLORREF kBusyCaption = RGB(192, 0, 0);
// Tab gradients run top to bottom from the From colour to the To colour; a hovered unselected tab
// ends in kTabToHot instead.
constexpr COLORREF kTabFrom = RGB(238, 246, 254);
constexpr COLORREF kTabTo = RGB(183, 214, 245);
constexpr COLORREF kTabToHot = RGB(227, 240, 255);
constexpr COLORREF kTabSelectedFrom = RGB(169, 217, 255);
constexpr COLORREF kTabLine = RGB(35, 103, 195);

// The modern drawer's button frames: light blue tones from RGB(46, 104, 212) up to white.
struct ModernPalette {
    // DrawModernButton passes these fields to DrawRoundGradientBox in this order, so the field
    // order must match those parameters.
    COLORREF border, top, bottom, bottomActive, corner, cornerEdge, line1, line2, sideFrom, sideTo;
};
constexpr ModernPalette kModernNormal = {RGB(120, 160, 220), RGB(255, 255, 255), RGB(214, 229, 250),
                                         RGB(214, 229, 250), RGB(170, 198, 236), RGB(222, 233, 250),
                                         RGB(178, 203, 240), RGB(150, 183, 232), RGB(240, 246, 255),
                                         RGB(196, 216, 245)};
constexpr ModernPalette kModernHot = {RGB(46, 104, 212),  RGB(255, 255, 255), RGB(130, 178, 246),
                                      RGB(130, 178, 246), RGB(100, 148, 226), RGB(196, 216, 248),
                                      RGB(120, 165, 232), RGB(82, 132, 220),  RGB(232, 241, 255),
                                      RGB(140, 180, 240)};

} // namespace

BEGIN_MESSAGE_MAP(COutbarWnd, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_SETCURSOR()
ON_WM_SIZE()
ON_WM_SETFOCUS()
ON_WM_ENABLE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

COutbarWnd::COutbarWnd(int nStyle) {
    // The style also sets the button height and tab width, so the geometry is right before any
    // window exists.
    SetStyle(nStyle);
}

COutbarWnd::~COutbarWnd() {
    if (m_hWnd)
        DestroyWindow();
    // m_bSharedCursor starts TRUE, so a cursor that was never set, or was set as shared, is left
    // alone.
    if (m_hCursor && !m_bSharedCursor)
        DestroyCursor(m_hCursor);
    // Clears the shared hot state so that a later bar at the same address is not taken for the hot
    // one.
    if (g_pHotBar == this) {
        g_pHotBar = nullptr;
        s_nHotButton = -1;
    }
}

BOOL COutbarWnd::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    dwStyle &= ~(WS_BORDER | WS_HSCROLL | WS_VSCROLL);
    // Starts with an empty rectangle; once the parent sizes the bar, OnSize lays out the selected
    // folder.
    return CWnd::Create("AfxMDIFrame90s", nullptr, dwStyle | WS_CHILD | WS_VISIBLE,
                        CRect(0, 0, 0, 0), pParentWnd, nID);
}

// The drawer styles get 17-pixel buttons and no strip, and tabs get 70-pixel buttons in a 23-pixel
// strip. StyleSingle and unknown values get height zero, which IsDrawn, GetButtonRect and OnPaint
// all read as "no buttons".
void COutbarWnd::SetStyle(int nStyle) {
    m_nStyle = nStyle;
    switch (nStyle) {
    case StyleDrawer:
    case StyleModernDrawer:
        m_nButtonHeight = DrawerButtonHeight;
        m_nTabWidth = 0;
        break;
    case StyleTabs:
        m_nButtonHeight = TabHeight;
        m_nTabWidth = TabStripWidth;
        break;
    default:
        m_nButtonHeight = 0;
        m_nTabWidth = 0;
        break;
    }
}

const CString& COutbarWnd::GetFolderCaption(int i) const {
    if (i < 0 || i >= m_nFolders)
        return g_strNoCaption;
    return m_folders[(size_t)i].strCaption;
}

CWnd* COutbarWnd::AddFolderView(CRuntimeClass* pClass, CCreateContext* pContext,
                                LPCTSTR lpszCaption, int nImage) {
    // The new folder's slot. The view is found later by FolderViewId(index), so a child already
    // using that id would be mistaken for it and is refused.
    const int index = m_nFolders;
    if (!m_hWnd || !pClass || GetDlgItem((int)FolderViewId(index)))
        return nullptr;
    // A copy, so the caller's context keeps its own view class; only m_pNewViewClass is replaced.
    CCreateContext context;
    if (pContext)
        context = *pContext;
    context.m_pNewViewClass = pClass;
    CRect area;
    GetFolderArea(area);
    // Created without WS_VISIBLE, in the current folder area; it shows only once selected and laid
    // out.
    CWnd* pWnd = CView::CreateFromContext(&context, this, FolderViewId(index), WS_CHILD, area);
    if (!pWnd)
        return nullptr;
    // The view gets its initial update before it becomes a folder, so a SelectFolder it triggers
    // cannot reach it half-made.
    pWnd->SendMessage(WM_INITIALUPDATE);
    // As a view folder it keeps no pointer and is found again by its child id.
    AppendFolder(pWnd, lpszCaption, nImage, TRUE);
    return pWnd;
}

// Every folder window starts hidden. Pages keep their pointer and handle so GetFolderWnd can check
// the window is still that object. m_nFolders is kept equal to m_folders.size().
void COutbarWnd::AppendFolder(CWnd* pWnd, LPCTSTR lpszCaption, int nImage, BOOL bView) {
    pWnd->ShowWindow(SW_HIDE);
    CFolderInfo info;
    info.nIndex = m_nFolders;
    info.strCaption = lpszCaption ? lpszCaption : "";
    info.nImage = nImage;
    info.bView = bView ? 1 : 0;
    info.pWnd = bView ? nullptr : pWnd;
    info.hWnd = bView ? nullptr : pWnd->GetSafeHwnd();
    m_folders.push_back(info);
    ++m_nFolders;
}

CWnd* COutbarWnd::AddFolderPage(CRuntimeClass* pClass, CCreateContext* pContext,
                                LPCTSTR lpszCaption, UINT nID, CWnd* pParent, int nImage) {
    if (!pClass || !pParent || !pParent->GetSafeHwnd())
        return nullptr;
    CWnd* pWnd = nullptr;
    if (pClass->IsDerivedFrom(RUNTIME_CLASS(CDialog))) {
        // A page made from a dialog template: the class's constructor names the template.
        CDialog* pDialog = nullptr;
        try {
            // Any exception during construction means no folder and no object to clean up.
            pDialog = dynamic_cast<CDialog*>(pClass->CreateObject());
        } catch (...) {
            return nullptr;
        }
        if (!pDialog)
            return nullptr;
        // A zero template id means the constructor named none. With no window, nothing else would
        // delete the object, so it is deleted here.
        if (!pDialog->m_nIDTemplate || !pDialog->Create(pDialog->m_nIDTemplate, pParent)) {
            delete pDialog;
            return nullptr;
        }
        // Turns the popup dialog into a hidden child; without WS_CHILD it would float outside the
        // parent, and without removing WS_VISIBLE it would show before being selected.
        pDialog->ModifyStyle(WS_POPUP | WS_CAPTION | WS_VISIBLE, WS_CHILD);
        // Gives the dialog the caller's id, as CreateFromContext does for the view branch.
        pDialog->SetDlgCtrlID((int)nID);
        pWnd = pDialog;
    } else {
        CCreateContext context;
        if (pContext)
            context = *pContext;
        context.m_pNewViewClass = pClass;
        // Given an empty rectangle; LayoutFolderWnds sizes it when it is selected.
        pWnd = CView::CreateFromContext(&context, pParent, nID, WS_CHILD, CRect(0, 0, 0, 0));
        if (!pWnd)
            return nullptr;
    }
    AppendFolder(pWnd, lpszCaption, nImage, FALSE);
    return pWnd;
}

CWnd* COutbarWnd::GetFolderWnd(int i) const {
    if (i < 0 || i >= m_nFolders)
        return nullptr;
    const CFolderInfo& info = m_folders[(size_t)i];
    // Views are looked up by child id on every call, so a view destroyed since is simply not
    // found.
    if (info.bView)
        return m_hWnd ? GetDlgItem((int)FolderViewId(i)) : nullptr;
    // The handle's permanent object must still be the stored pointer, so a page whose window has
    // gone, or whose handle now belongs to another window, yields null.
    CWnd* pWnd = info.hWnd ? CWnd::FromHandlePermanent(info.hWnd) : nullptr;
    return pWnd == info.pWnd ? pWnd : nullptr;
}

void COutbarWnd::SetFolderCaption(int i, LPCTSTR lpszCaption, BOOL bRelayout) {
    if (i < 0 || i >= m_nFolders)
        return;
    m_folders[(size_t)i].strCaption = lpszCaption ? lpszCaption : "";
    // LayoutFolderWnds also invalidates every button, which repaints the new caption.
    if (bRelayout)
        LayoutFolderWnds();
}

void COutbarWnd::EnableFolder(int i, BOOL bEnable) {
    if (i < 0 || i >= m_nFolders)
        return;
    m_folders[(size_t)i].bDisabled = bEnable ? 0 : 1;
    if (m_hWnd)
        Invalidate();
}

BOOL COutbarWnd::IsFolderEnabled(int i) const {
    return i >= 0 && i < m_nFolders && !m_folders[(size_t)i].bDisabled;
}

// Only a real change sends the deactivation, lays out and activates. Reselecting the current
// folder skips the enabled check and only re-notifies. For example, with folder 2 selected,
// SelectFolder(2, TRUE) sends ACTIVATED to folder 2 and calls OnFolderChanged(2), with no layout.
// With no previous selection (-1), GetFolderWnd finds no window, so no deactivation is sent.
BOOL COutbarWnd::SelectFolder(int i, BOOL bNotify) {
    if (i != m_nSelFolder) {
        if (!IsFolderEnabled(i))
            return FALSE;
        const int old = m_nSelFolder;
        if (CWnd* pOld = GetFolderWnd(old); pOld && pOld->GetSafeHwnd())
            pOld->SendMessage(WM_OUTBAR_FOLDER, OUTBAR_FOLDER_DEACTIVATED, old);
        // Must be set before LayoutFolderWnds, because GetFolderArea and GetButtonRect read it.
        m_nSelFolder = i;
        LayoutFolderWnds();
        ActivateFolderWnd(i);
    }
    if (bNotify)
        if (CWnd* pWnd = GetFolderWnd(i); pWnd && pWnd->GetSafeHwnd())
            pWnd->SendMessage(WM_OUTBAR_FOLDER, OUTBAR_FOLDER_ACTIVATED, i);
    OnFolderChanged(i);
    return TRUE;
}

void COutbarWnd::ShowFolderOf(CWnd* pWnd) {
    // The first folder whose window matches is shown, without notifying it; a null pWnd ends the
    // loop at once.
    for (int i = 0; pWnd != nullptr && i < GetFolderCount(); ++i)
        if (GetFolderWnd(i) == pWnd) {
            if (i != m_nSelFolder)
                SelectFolder(i, FALSE);
            return;
        }
}

void COutbarWnd::SetFolderBusyOf(CWnd* pWnd, BOOL bBusy) {
    for (int i = 0; pWnd != nullptr && i < GetFolderCount(); ++i)
        if (GetFolderWnd(i) == pWnd) {
            // Repainting picks up the busy colour through CaptionColor.
            m_folders[(size_t)i].bBusy = bBusy ? 1 : 0;
            if (m_hWnd)
                Invalidate();
            return;
        }
}

BOOL COutbarWnd::IsFolderBusy(int i) const {
    return i >= 0 && i < m_nFolders && m_folders[(size_t)i].bBusy;
}

void COutbarWnd::ActivateFolderWnd(int i) {
    CWnd* pWnd = GetFolderWnd(i);
    if (!pWnd || !pWnd->GetSafeHwnd())
        return;
    CFrameWnd* pFrame = m_hWnd ? GetParentFrame() : nullptr;
    // A view becomes the frame's active view. Any other window clears the active view, so the
    // frame does not keep the previous one, and then takes the focus. A view with no parent frame
    // falls through and just gets the focus.
    if (auto* pView = dynamic_cast<CView*>(pWnd); pView && pFrame) {
        pFrame->SetActiveView(pView);
        return;
    }
    if (pFrame)
        pFrame->SetActiveView(nullptr);
    pWnd->SetFocus();
}

void COutbarWnd::LayoutFolderWnds() {
    // Hides every folder window first so only the selected one is left visible. Without a bar
    // window, nothing more is done.
    for (int i = 0; i < m_nFolders; ++i)
        if (CWnd* pWnd = GetFolderWnd(i); pWnd && pWnd->GetSafeHwnd())
            pWnd->ShowWindow(SW_HIDE);
    if (!m_hWnd)
        return;
    // Invalidates every button, because in the drawer styles buttons move between the top and
    // bottom stacks when the selection changes.
    for (int i = 0; i < m_nFolders; ++i) {
        CRect button;
        if (GetButtonRect(i, button))
            DrawFolderButton(nullptr, button, i, FALSE);
    }
    CWnd* pSel = GetSelFolderWnd();
    if (!pSel || !pSel->GetSafeHwnd())
        return;
    CRect area;
    GetFolderArea(area);
    CWnd* pParent = pSel->GetParent();
    // A page created under another parent gets the area converted from the bar's client
    // coordinates to that parent's, so it still covers the bar's folder area.
    if (pParent && pParent != this)
        MapWindowPoints(pParent, &area);
    pSel->MoveWindow(&area);
    pSel->ShowWindow(SW_SHOW);
}

// The old handle is returned, not destroyed, whatever its shared flag was.
HCURSOR COutbarWnd::SetCursorHandle(HCURSOR hCursor, BOOL bShared) {
    HCURSOR hOld = m_hCursor;
    m_hCursor = hCursor;
    m_bSharedCursor = bShared;
    return hOld;
}

void COutbarWnd::GetBaseRect(CRect& rect) const {
    if (m_hWnd)
        GetClientRect(&rect);
    else
        rect.SetRectEmpty();
    // The margins start at zero, so by default the base is the whole client area; without a window
    // it is empty.
    rect.DeflateRect(m_cxMargin, m_cyMargin);
}

void COutbarWnd::GetFolderArea(CRect& rect) const {
    GetBaseRect(rect);
    switch (m_nStyle) {
    case StyleDrawer:
    // Buttons up to the selected one sit above the area, and the rest sit below it. For example,
    // with 5 folders, selection 1, height 17 and a base of 0..300, the area is 34..249. With no
    // selection (-1), the top stays put and all five buttons stack at the bottom, 300 - 85 = 215.
    case StyleModernDrawer: {
        const int s = m_nSelFolder;
        const int bottom = rect.bottom - (m_nFolders - s - 1) * m_nButtonHeight;
        rect.top += (s + 1) * m_nButtonHeight;
        rect.bottom = bottom;
        break;
    }
    case StyleTabs:
        rect.left += m_nTabWidth;
        break;
    default:
        break;
    }
}

BOOL COutbarWnd::GetButtonRect(int i, CRect& rect) const {
    // The single window (and a look the bar does not know) has no buttons.
    if (i < 0 || i >= m_nFolders || m_nButtonHeight <= 0)
        return FALSE;
    CRect base;
    GetBaseRect(base);
    rect = base;
    if (m_nStyle == StyleTabs) {
        rect.top = base.top + i * m_nButtonHeight;
        rect.bottom = rect.top + m_nButtonHeight;
        rect.right = base.left + m_nTabWidth;
    } else if (i > m_nSelFolder) {
        rect.bottom = base.bottom - (m_nFolders - i - 1) * m_nButtonHeight;
        rect.top = rect.bottom - m_nButtonHeight;
    } else {
        rect.top = base.top + i * m_nButtonHeight;
        rect.bottom = rect.top + m_nButtonHeight;
    }
    return TRUE;
}

int COutbarWnd::HitTest(CPoint point) const {
    CRect area;
    GetFolderArea(area);
    // With nothing selected, the folder area is never reported as hit.
    if (m_nSelFolder >= 0 && area.PtInRect(point))
        return HitFolderArea;
    CRect base;
    GetBaseRect(base);
    int index = -1;
    switch (m_nStyle) {
    case StyleDrawer:
    case StyleModernDrawer:
        if (point.y < area.top)
            index = (point.y - base.top) / m_nButtonHeight;
        else if (point.y >= area.bottom)
            index = m_nFolders - (base.bottom - point.y - 1) / m_nButtonHeight - 1;
        break;
    case StyleTabs:
        if (point.y >= base.top + 2)
            index = (point.y - base.top - 2) / m_nButtonHeight;
        break;
    default:
        break;
    }
    CRect button;
    // The computed index is only a guess; the button rectangle must confirm it, which also rejects
    // the gap and anything in the 2-pixel band above the tabs.
    if (index >= 0 && index < m_nFolders && GetButtonRect(index, button) && button.PtInRect(point))
        return index;
    return HitNothing;
}

BOOL COutbarWnd::IsDrawn(int i) const {
    return i >= 0 && i < m_nFolders && m_nButtonHeight > 0;
}

COLORREF COutbarWnd::DisabledText() const {
    return GetSysColor(COLOR_GRAYTEXT);
}

// The busy colour wins over the disabled grey, and m_bEnabled (the whole bar's state from
// OnEnable) greys every button.
COLORREF COutbarWnd::CaptionColor(int i, COLORREF normal) const {
    // A busy folder is closed off while it works (the other folders' trees do that), yet it is
    // the one the user has to come back to: it says so whether it can be chosen or not.
    if (IsFolderBusy(i))
        return kBusyCaption;
    if (!m_bEnabled || !IsFolderEnabled(i))
        return DisabledText();
    return normal;
}

CFont* COutbarWnd::GetBoldFont() {
    // Made once per bar on first use, from the stock GUI font at weight 700, and kept as long as
    // the bar.
    if (!m_boldFont.GetSafeHandle()) {
        LOGFONT lf{};
        CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT))->GetLogFont(&lf);
        lf.lfWeight = 700;
        m_boldFont.CreateFontIndirect(&lf);
    }
    return &m_boldFont;
}

CFont* COutbarWnd::GetVerticalFont() {
    // Shared by every bar for the rest of the run.
    static CFont font;
    if (!font.GetSafeHandle()) {
        LOGFONT lf{};
        CFont::FromHandle((HFONT)GetStockObject(DEFAULT_GUI_FONT))->GetLogFont(&lf);
        // 900 tenths of a degree turns the text a quarter, so it reads bottom to top.
        lf.lfEscapement = 900;
        lf.lfOrientation = 900;
        lf.lfClipPrecision |= CLIP_LH_ANGLES;
        font.CreateFontIndirect(&lf);
    }
    return &font;
}

void COutbarWnd::DrawFolderButton(CDC* pDC, const CRect& rect, int i, BOOL bHot) {
    // Layout and mouse moves use the null-DC path to invalidate only. No erase is asked for, since
    // OnPaint fills the background itself.
    if (!pDC) {
        if (m_hWnd)
            InvalidateRect(&rect, FALSE);
        return;
    }
    if (!IsDrawn(i))
        return;
    switch (m_nStyle) {
    case StyleDrawer:
        DrawDrawerButton(pDC, rect, i, bHot);
        break;
    case StyleModernDrawer:
        DrawModernButton(pDC, rect, i, bHot);
        break;
    case StyleTabs:
        DrawTabButton(pDC, rect, i, bHot);
        break;
    default:
        break;
    }
}

void COutbarWnd::DrawDrawerButton(CDC* pDC, const CRect& rect, int i, BOOL bHot) {
    // Two frames, an outer highlight/dark-shadow one and an inner highlight/shadow one, give the
    // raised look; the caption is centred in the whole button.
    CRect r(rect);
    pDC->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    pDC->Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    r.DeflateRect(1, 1);
    pDC->Draw3dRect(&r, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    const COLORREF text = CaptionColor(i, bHot ? kHotCaption : GetSysColor(COLOR_WINDOWTEXT));
    CFont* pOld = pDC->SelectObject(GetBoldFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(text);
    CRect t(rect);
    pDC->DrawText(m_folders[(size_t)i].strCaption, &t,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // Restores the previous font so the DC is not left holding the bar's font.
    pDC->SelectObject(pOld);
}

void COutbarWnd::DrawModernButton(CDC* pDC, const CRect& rect, int i, BOOL bHot) {
    const ModernPalette& p = bHot ? kModernHot : kModernNormal;
    // Filled white first so the rounded corners of the gradient box stand on white.
    pDC->FillSolidRect(&rect, RGB(255, 255, 255));
    DrawRoundGradientBox(pDC, rect, bHot, RGB(255, 255, 255), p.border, p.top, p.bottom,
                         p.bottomActive, p.corner, p.cornerEdge, p.line1, p.line2, p.sideFrom,
                         p.sideTo);
    CFont* pOld = pDC->SelectObject(GetBoldFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(CaptionColor(i, kModernCaption));
    CRect t(rect);
    pDC->DrawText(m_folders[(size_t)i].strCaption, &t,
                  DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    pDC->SelectObject(pOld);
}

void COutbarWnd::DrawTabStrip(CDC* pDC) {
    CRect base;
    GetBaseRect(base);
    CRect strip(base.left, base.top, base.left + m_nTabWidth, base.bottom);
    // The strip runs the full base height at the left edge, shaded top to bottom.
    DrawGradientRect(pDC, strip, TRUE, kTabFrom, kTabTo);
    // Light edge lines along both sides of the strip.
    DrawLineGdiPlus(pDC, CPoint(strip.left, strip.top), CPoint(strip.left, strip.bottom - 1),
                    RGB(255, 255, 255));
    DrawLineGdiPlus(pDC, CPoint(strip.right - 1, strip.top),
                    CPoint(strip.right - 1, strip.bottom - 1), RGB(214, 232, 250));
}

void COutbarWnd::DrawTabButton(CDC* pDC, const CRect& rect, int i, BOOL bHot) {
    const bool selected = i == m_nSelFolder;
    CRect r(rect);
    if (selected) {
        // This covers the strip's right edge line, so the selected tab merges with the folder
        // area; OnPaint's clip allows that extra pixel.
        r.right += 1; // the selected tab reaches one pixel into the folder area
        DrawGradientRect(pDC, r, TRUE, kTabSelectedFrom, RGB(255, 255, 255));
    } else {
        DrawGradientRect(pDC, r, TRUE, kTabFrom, bHot ? kTabToHot : kTabTo);
        DrawLineGdiPlus(pDC, CPoint(r.left, r.top), CPoint(r.left, r.bottom - 1),
                        RGB(255, 255, 255));
    }
    // Every tab gets a dark line along its bottom, separating it from the next.
    DrawLineGdiPlus(pDC, CPoint(r.left, r.bottom - 1), CPoint(r.right - 1, r.bottom - 1), kTabLine);

    // A selected tab never takes the hot colour.
    const COLORREF text = CaptionColor(i, (bHot && !selected) ? kHotCaption : kTabCaption);
    CFont* pOld = pDC->SelectObject(GetVerticalFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(text);
    const CString& caption = m_folders[(size_t)i].strCaption;
    // Turned a quarter, the text runs upwards from its start: its length goes along the tab and
    // its height across it.
    CSize extent = pDC->GetTextExtent(caption);
    // With a 23x70 tab and a text extent of 40x13, x = left + 5 and y = top + 55. The text runs
    // upward from there to top + 15, centred both ways.
    const int x = rect.left + (rect.Width() - extent.cy) / 2;
    const int y = rect.top + (rect.Height() + extent.cx) / 2;
    pDC->TextOut(x, y, caption);
    pDC->SelectObject(pOld);
}

void COutbarWnd::OnPaint() {
    // The paint DC is made before the early return, so the update region is validated even when
    // nothing is painted.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    // Styles without buttons paint nothing; the folder window covers the area.
    if (m_nButtonHeight <= 0)
        return;
    if (m_nStyle == StyleModernDrawer)
        dc.FillSolidRect(&client, RGB(255, 255, 255));
    else if (m_nStyle == StyleDrawer)
        dc.FillSolidRect(&client, GetSysColor(COLOR_BTNFACE));
    if (m_nStyle == StyleTabs) {
        // Only the strip is the bar's own; the rest is the folder's window.
        dc.IntersectClipRect(client.left, client.top, client.left + m_nTabWidth + 1, client.bottom);
        DrawTabStrip(&dc);
    }
    for (int i = 0; i < m_nFolders; ++i) {
        CRect button;
        if (GetButtonRect(i, button))
            DrawFolderButton(&dc, button, i, g_pHotBar == this && s_nHotButton == i);
    }
}

BOOL COutbarWnd::OnEraseBkgnd(CDC* pDC) {
    // With buttons, erasing is skipped because OnPaint fills everything, which avoids flicker;
    // otherwise the default erase runs.
    if (m_nButtonHeight <= 0)
        return CWnd::OnEraseBkgnd(pDC);
    return TRUE;
}

void COutbarWnd::OnLButtonDown(UINT nFlags, CPoint point) {
    CWnd::OnLButtonDown(nFlags, point);
    if (m_bMouseLock)
        return;
    const int hit = HitTest(point);
    // Only a button hit switches folders, and it notifies the chosen folder.
    if (hit >= 0 && hit < m_nFolders)
        SelectFolder(hit, TRUE);
}

void COutbarWnd::OnMouseMove(UINT nFlags, CPoint point) {
    CWnd::OnMouseMove(nFlags, point);
    int hit = HitTest(point);
    if (hit < 0 || hit >= m_nFolders)
        hit = -1;
    // When another bar owns the hot index, this bar counts as having no hot button.
    const int old = g_pHotBar == this ? s_nHotButton : -1;
    if (hit == old)
        return;
    CRect r;
    // Leaving the buttons releases the capture taken on entry and repaints the old button;
    // GetButtonRect fails for -1, so nothing is redrawn when none was hot.
    if (hit < 0) {
        if (GetCapture() == this)
            ReleaseCapture();
        s_nHotButton = -1;
        g_pHotBar = nullptr;
        if (GetButtonRect(old, r))
            DrawFolderButton(nullptr, r, old, FALSE);
        return;
    }
    // Capture keeps mouse moves coming while over a button, so the move that leaves the bar is
    // still seen and clears the hot state.
    if (GetCapture() != this)
        SetCapture();
    if (m_hCursor)
        ::SetCursor(m_hCursor);
    s_nHotButton = hit;
    g_pHotBar = this;
    if (GetButtonRect(old, r))
        DrawFolderButton(nullptr, r, old, FALSE);
    if (GetButtonRect(hit, r))
        DrawFolderButton(nullptr, r, hit, TRUE);
}

BOOL COutbarWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (m_hCursor) {
        CPoint point;
        GetCursorPos(&point);
        ScreenToClient(&point);
        const int hit = HitTest(point);
        // The custom cursor shows only over buttons; elsewhere the default handling picks the
        // cursor.
        if (hit >= 0 && hit < m_nFolders) {
            ::SetCursor(m_hCursor);
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void COutbarWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // Skips minimising and empty sizes, and only lays out when a folder is selected to place.
    if (nType != SIZE_MINIMIZED && cx > 0 && cy > 0 && m_nSelFolder >= 0)
        LayoutFolderWnds();
}

void COutbarWnd::OnSetFocus(CWnd* pOldWnd) {
    CWnd::OnSetFocus(pOldWnd);
    // Passes the focus on, so keyboard input goes to the selected folder's window rather than the
    // bar.
    if (CWnd* pSel = GetSelFolderWnd(); pSel && pSel->GetSafeHwnd())
        pSel->SetFocus();
}

void COutbarWnd::OnEnable(BOOL bEnable) {
    CWnd::OnEnable(bEnable);
    // Kept for CaptionColor; the full repaint greys or restores every caption.
    m_bEnabled = bEnable;
    Invalidate();
}

void COutbarWnd::OnDestroy() {
    // Releases capture and clears the shared hot state while the window still exists.
    if (g_pHotBar == this) {
        if (GetCapture() == this)
            ReleaseCapture();
        g_pHotBar = nullptr;
        s_nHotButton = -1;
    }
    CWnd::OnDestroy();
}

BOOL COutbarWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The selected folder's window sees commands first, so its handlers win over the bar's own and
    // those further up the route.
    if (CWnd* pSel = GetSelFolderWnd(); pSel && pSel->GetSafeHwnd())
        if (pSel->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void COutbarWnd::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Writes six values per folder; bBusy is never written, so it reads back as 0.
        ar << m_nFolders;
        for (const CFolderInfo& info : m_folders) {
            ar << info.nIndex;
            ar << info.strCaption;
            ar << info.nImage;
            ar << info.bView;
            ar << (DWORD)0;
            ar << info.bDisabled;
        }
        return;
    }
    int count = 0;
    ar >> count;
    // Each folder takes at least 21 bytes: five integers and an empty caption's length.
    if (count < 0)
        AfxThrowArchiveException(CArchiveException::badIndex);
    // Checks that enough bytes remain before anything is allocated. For example, a count of 1000
    // needs at least 21000 bytes.
    ar.RequireBytes((ULONGLONG)count * 21);
    // Read into a separate vector and swapped in only at the end, so a throw partway leaves the
    // current folders unchanged.
    std::vector<CFolderInfo> folders((size_t)count);
    for (CFolderInfo& info : folders) {
        DWORD window = 0;
        ar >> info.nIndex;
        ar >> info.strCaption;
        ar >> info.nImage;
        ar >> info.bView;
        ar >> window; // never a window of this run
        ar >> info.bDisabled;
        info.pWnd = nullptr;
        // With no handle, a loaded page folder is never found by GetFolderWnd; view folders are
        // found again by child id.
        info.hWnd = nullptr;
    }
    m_folders.swap(folders);
    m_nFolders = count;
    // A selection beyond the loaded folders is dropped, so GetFolderArea and SelectFolder never
    // index past the list.
    if (m_nSelFolder >= m_nFolders)
        m_nSelFolder = -1;
}
