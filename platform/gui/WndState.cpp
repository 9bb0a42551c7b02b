// The window's geometry, text, state, timers and dialog-item helpers; system colours and metrics.
#include "platform/gui/Controls.h"
#include "platform/gui/Dc.h"
#include "platform/gui/NonClientMetrics.h"
#include "platform/gui/Resource.h"
#include "platform/gui/WinApp.h"
#include "platform/gui/Wnd.h"
#include "platform/gui/WndPrivate.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

// ---- System colours and metrics -------------------------------------------------------------

DWORD GetSysColor(int nIndex) {
    // Each colour is a fixed value and is not read from the desktop's theme. An index with no case
    // answers 0, which as an RGB value is black.
    switch (nIndex) {
    case COLOR_SCROLLBAR:
        return RGB(200, 200, 200);
    case COLOR_BACKGROUND:
        return RGB(0, 0, 0);
    case COLOR_ACTIVECAPTION:
        return RGB(153, 180, 209);
    case COLOR_INACTIVECAPTION:
        return RGB(191, 205, 219);
    case COLOR_MENU:
        return RGB(240, 240, 240);
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWFRAME:
        return RGB(100, 100, 100);
    case COLOR_MENUTEXT:
        return RGB(0, 0, 0);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_CAPTIONTEXT:
        return RGB(0, 0, 0);
    case COLOR_ACTIVEBORDER:
        return RGB(180, 180, 180);
    case COLOR_INACTIVEBORDER:
        return RGB(244, 247, 252);
    case COLOR_APPWORKSPACE:
        return RGB(171, 171, 171);
    case COLOR_HIGHLIGHT:
        return RGB(51, 153, 255);
    case COLOR_HIGHLIGHTTEXT:
        return RGB(255, 255, 255);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_INACTIVECAPTIONTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    case COLOR_INFOTEXT:
        return RGB(0, 0, 0);
    case COLOR_INFOBK:
        return RGB(255, 255, 225);
    case COLOR_HOTLIGHT:
        return RGB(0, 102, 204);
    default:
        return 0;
    }
}

HBRUSH GetSysColorBrush(int nIndex) {
    // One brush per index is made on the first request and kept for the rest of the run, so every
    // call for an index answers the same handle. Indices outside 0..31 answer null. An index that
    // GetSysColor does not know gets a black brush, since that function answers 0 for it.
    static HBRUSH brushes[32] = {};
    if (nIndex < 0 || nIndex >= 32)
        return nullptr;
    if (!brushes[nIndex]) {
        CBrush b;
        b.CreateSolidBrush(GetSysColor(nIndex));
        // Detach hands the handle over to the table, so the local CBrush going out of scope does
        // not take the brush with it.
        brushes[nIndex] = b.Detach();
    }
    return brushes[nIndex];
}

static QRect PrimaryScreen(bool available) {
    // Qt only knows its screens once a GUI application exists. Without a primary screen, a fixed
    // 1024x768 rectangle at the origin is answered. With available set, the screen's available
    // geometry is used, which leaves out what the window system reserves for its panels.
    AfxEnsureGuiApp();
    QScreen* s = QGuiApplication::primaryScreen();
    if (!s)
        return QRect(0, 0, 1024, 768);
    return available ? s->availableGeometry() : s->geometry();
}

int GetSystemMetrics(int nIndex) {
    // Only the screen sizes come from Qt; every other metric is a fixed pixel count, and an index
    // with no case answers 0. Callers that add up metrics (NONCLIENTMETRICS, client areas less
    // scroll bars) all see these same numbers.
    switch (nIndex) {
    case SM_CXSCREEN:
        return PrimaryScreen(false).width();
    case SM_CYSCREEN:
        return PrimaryScreen(false).height();
    case SM_CXFULLSCREEN:
        return PrimaryScreen(true).width();
    case SM_CYFULLSCREEN:
        // The available height less the same 23 that SM_CYCAPTION answers. For example, an
        // available area 1040 high gives 1017.
        return PrimaryScreen(true).height() - 23;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return 23;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return 20;
    default:
        return 0;
    }
}

// A desktop font as a logical font: its pixel height, weight, slant and family.
static LOGFONT LogFontOf(const QFont& f) {
    // The zero-initialisation matters: strncpy below copies at most LF_FACESIZE-1 bytes, so the
    // last byte of lfFaceName stays zero and even a cut family name is terminated.
    LOGFONT lf{};
    // The negative height asks for a character height, not a cell height. QFontInfo answers the
    // pixel size the font actually resolved to, even for a font given in points.
    lf.lfHeight = -QFontInfo(f).pixelSize();
    lf.lfWeight = f.weight();
    lf.lfItalic = f.italic() ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    CString face = AfxFromQt(f.family());
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return lf;
}

BOOL SystemParametersInfo(UINT uiAction, UINT, void* pvParam, UINT) {
    // Only three actions are answered; every other action, and a null pvParam, fails with nothing
    // written. The second and fourth arguments are not read.
    if (!pvParam)
        return FALSE;
    switch (uiAction) {
    case SPI_GETWORKAREA: {
        QRect r = PrimaryScreen(true);
        *static_cast<RECT*>(pvParam) = RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
        return TRUE;
    }
    case SPI_GETWHEELSCROLLLINES:
        *static_cast<UINT*>(pvParam) = 3;
        return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
        auto* m = static_cast<NONCLIENTMETRICS*>(pvParam);
        // The caller must set cbSize to the structure's size; any other value fails before
        // anything is written.
        if (m->cbSize != sizeof(NONCLIENTMETRICS))
            return FALSE;
        AfxEnsureGuiApp();
        m->iBorderWidth = GetSystemMetrics(SM_CXBORDER);
        m->iScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
        m->iScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
        // Caption, small caption and menu cells are square here: width and height get the same
        // metric.
        m->iCaptionWidth = m->iCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
        m->iSmCaptionWidth = m->iSmCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
        m->iMenuWidth = m->iMenuHeight = GetSystemMetrics(SM_CYMENU);
        // The caption font is the application font made bold. The other fonts are the ones Qt
        // keeps for the named widget classes, which is the application font unless a font was set
        // for that class.
        QFont caption = QApplication::font();
        caption.setBold(true);
        m->lfCaptionFont = m->lfSmCaptionFont = LogFontOf(caption);
        m->lfMenuFont = LogFontOf(QApplication::font("QMenu"));
        m->lfStatusFont = LogFontOf(QApplication::font("QStatusBar"));
        m->lfMessageFont = LogFontOf(QApplication::font("QMessageBox"));
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// ---- Style and relations --------------------------------------------------------------------

DWORD CWnd::GetStyle() const {
    if (!m_hWnd)
        return 0;
    // The stored style never holds WS_VISIBLE or WS_DISABLED (ModifyStyle strips them), so both
    // are read from the widget each time. isHidden is the widget's own flag, so a child shown
    // inside a hidden parent still reports WS_VISIBLE, unlike IsWindowVisible. Without a widget,
    // the stored bits are answered as they are.
    DWORD s = m_p->style;
    if (QWidget* w = GetWidget()) {
        if (!w->isHidden())
            s |= WS_VISIBLE;
        if (!w->isEnabled())
            s |= WS_DISABLED;
        else
            s &= ~WS_DISABLED;
    }
    return s;
}

DWORD CWnd::GetExStyle() const {
    return m_hWnd ? m_p->exStyle : 0;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT) {
    if (!m_hWnd)
        return FALSE;
    // old comes from GetStyle, so it holds the live visible and disabled bits. A change of either
    // is carried out through ShowWindow (SW_SHOWNA, no activation) or EnableWindow rather than
    // stored. Handlers of WM_STYLECHANGED already see the new style through GetStyle. The answer
    // is whether any bit changed.
    DWORD old = GetStyle();
    DWORD now = (old & ~dwRemove) | dwAdd;
    m_p->style = now & ~(WS_VISIBLE | WS_DISABLED);
    if ((old ^ now) & WS_VISIBLE)
        ShowWindow((now & WS_VISIBLE) ? SW_SHOWNA : SW_HIDE);
    if ((old ^ now) & WS_DISABLED)
        EnableWindow(!(now & WS_DISABLED));
    if (QWidget* w = GetWidget())
        w->update();
    if (old != now) {
        // The window hears of it, as when its style is set directly (a view hosting a control
        // keeps the control's style bits the same as its own).
        STYLESTRUCT ss{old, now};
        SendMessage(WM_STYLECHANGED, (WPARAM)GWL_STYLE, (LPARAM)&ss);
    }
    return old != now;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT) {
    if (!m_hWnd)
        return FALSE;
    DWORD old = m_p->exStyle;
    m_p->exStyle = (old & ~dwRemove) | dwAdd;
    QWidget* w = GetWidget();
    // Only WS_EX_TOPMOST acts on the widget, and only for a top-level window. The other extended
    // bits are just stored.
    if (w && w->isWindow() && ((old ^ m_p->exStyle) & WS_EX_TOPMOST)) {
        bool visible = w->isVisible();
        // Changing a window flag hides a widget that is shown, so a window that was visible is
        // shown again.
        w->setWindowFlag(Qt::WindowStaysOnTopHint, (m_p->exStyle & WS_EX_TOPMOST) != 0);
        if (visible)
            w->show();
    }
    return old != m_p->exStyle;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? m_p->id : 0;
}

int CWnd::SetDlgCtrlID(int nID) {
    if (!m_hWnd)
        return 0;
    // Stores the new id and answers the old one.
    return std::exchange(m_p->id, nID);
}

CString CWnd::GetClassName() const {
    return m_hWnd ? m_p->className : CString();
}

CWnd* CWnd::GetParent() const {
    QWidget* w = GetWidget();
    if (!w)
        return nullptr;
    // A pop-up's parent, as the system answers it, is its owner.
    if (w->isWindow() || !(m_p->style & WS_CHILD))
        return FromHandlePermanent(m_p->owner);
    return FromWidget(w->parentWidget());
}

CWnd* CWnd::SetParent(CWnd* pWndNewParent) {
    QWidget* w = GetWidget();
    if (!w)
        return nullptr;
    // The answer is the parent as GetParent saw it before the change.
    CWnd* old = GetParent();
    // A child's widget moves to the new parent's widget, and a null or widgetless new parent fails
    // with nothing changed. For a pop-up only the owner handle changes; its widget keeps its Qt
    // parent.
    if (m_p->style & WS_CHILD) {
        if (!pWndNewParent || !pWndNewParent->GetWidget())
            return nullptr;
        bool visible = !w->isHidden();
        // Re-parenting hides a widget in Qt, so its own shown state is put back afterwards.
        w->setParent(pWndNewParent->GetWidget());
        w->setVisible(visible);
    } else {
        m_p->owner = pWndNewParent ? pWndNewParent->m_hWnd : nullptr;
    }
    return old;
}

CWnd* CWnd::GetOwner() const {
    if (!m_hWnd)
        return nullptr;
    // An owner set explicitly comes first; without one, a child's owner is its parent.
    if (m_p->owner)
        return FromHandlePermanent(m_p->owner);
    return GetParent();
}

void CWnd::SetOwner(CWnd* pOwnerWnd) {
    if (m_hWnd)
        m_p->owner = pOwnerWnd ? pOwnerWnd->m_hWnd : nullptr;
}

CWnd* CWnd::GetTopLevelParent() const {
    const CWnd* w = this;
    // Climbs only while the window is WS_CHILD and its parent widget belongs to a window object.
    // It stops at the first pop-up or overlapped window and never follows owners, so a window that
    // is not a child answers itself.
    while (w && w->GetWidget() && (w->m_p->style & WS_CHILD)) {
        CWnd* parent = FromWidget(w->GetWidget()->parentWidget());
        if (!parent)
            break;
        w = parent;
    }
    return const_cast<CWnd*>(w);
}

static std::vector<CWnd*> ChildWindows(const CWnd* parent) {
    std::vector<CWnd*> out;
    QWidget* w = parent->GetWidget();
    if (!w)
        return out;
    // Qt keeps children in creation order, which is the z-order of a dialog's controls. A
    // pop-up the window owns is a Qt child too, but no child window: it would end a walk through
    // the children (it has no next sibling) before the controls made after it.
    for (QObject* o : w->children())
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow())
            if (CWnd* c = CWnd::FromWidget(static_cast<QWidget*>(o));
                c && c != parent && c->GetWidget() == o)
                out.push_back(c);
    return out;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    // Searches the direct children only, in creation order, so of two controls with the same id
    // the one made first is found. A control inside a nested control parent is not found from the
    // dialog.
    for (CWnd* c : ChildWindows(this))
        if (c->GetDlgCtrlID() == nID)
            return c;
    return nullptr;
}

CWnd* CWnd::GetWindow(UINT nCmd) const {
    if (!m_hWnd)
        return nullptr;
    // GW_CHILD is the first child made, and GW_OWNER is the stored owner only. The sibling
    // commands work only for a WS_CHILD window found in its parent's list; for a top-level window
    // they answer null.
    if (nCmd == GW_CHILD) {
        auto kids = ChildWindows(this);
        return kids.empty() ? nullptr : kids.front();
    }
    if (nCmd == GW_OWNER)
        return FromHandlePermanent(m_p->owner);
    CWnd* parent = (m_p->style & WS_CHILD) ? GetParent() : nullptr;
    if (!parent)
        return nullptr;
    auto kids = ChildWindows(parent);
    auto it = std::find(kids.begin(), kids.end(), this);
    if (it == kids.end())
        return nullptr;
    switch (nCmd) {
    case GW_HWNDFIRST:
        return kids.front();
    case GW_HWNDLAST:
        return kids.back();
    case GW_HWNDNEXT:
        return it + 1 == kids.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == kids.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

static bool IsTabStop(CWnd* c) {
    DWORD s = c->GetStyle();
    // Uses GetStyle, so the visibility is the control's own shown state, not whether its dialog is
    // shown yet.
    return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// A child that holds controls of the dialog's own (a property page, a pane laid over the
// dialog): Tab goes through its controls in their place instead of stopping at it.
static bool IsControlParent(CWnd* c) {
    DWORD s = c->GetStyle();
    return ((c->GetExStyle() & WS_EX_CONTROLPARENT) ||
            ((s & DS_CONTROL) && c->GetClassName() == "#32770")) &&
           (s & WS_CHILD) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The controls of a dialog in Tab order: its children in order, with the controls of each
// control parent in its place.
static void TabOrder(const CWnd* parent, std::vector<CWnd*>& out) {
    for (CWnd* c : ChildWindows(parent)) {
        // A control parent that is itself a tab stop stays one entry, and Tab stops at it. For
        // example, with edit A, a page P (a control parent without WS_TABSTOP) holding B and C,
        // and then OK, the order is A, B, C, OK.
        if (!(c->GetStyle() & WS_TABSTOP) && IsControlParent(c))
            TabOrder(c, out);
        else
            out.push_back(c);
    }
}

CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const {
    std::vector<CWnd*> kids;
    TabOrder(this, kids);
    if (kids.empty())
        return nullptr;
    int n = (int)kids.size();
    // start is the last entry that is pWndCtl or holds it (a control's inner widget given instead
    // of the control). Without one (a null or unknown control), going forward begins at the first
    // entry and going back at the last.
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[(size_t)i] == pWndCtl || (pWndCtl && kids[(size_t)i]->IsChild(pWndCtl)))
            start = i;
    for (int step = 1; step <= n; ++step) {
        // The double modulo wraps negative steps too. For example, with n 4, start 0 and
        // bPrevious, the first step gives ((0-1)%4+4)%4 = 3. Step n lands on start itself, so a
        // lone tab stop answers itself, and null comes only when no entry qualifies.
        int i = start < 0 ? (bPrevious ? n - step : step - 1)
                          : ((start + (bPrevious ? -step : step)) % n + n) % n;
        CWnd* c = kids[(size_t)i];
        // Visible within this window: a dialog not shown yet (its first control getting the
        // focus at initialisation) has its controls counted as they will show.
        QWidget* w = c->GetWidget();
        if (IsTabStop(c) && w != nullptr && w->isVisibleTo(GetWidget()))
            return c;
    }
    return nullptr;
}

CWnd* CWnd::GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious) const {
    auto kids = ChildWindows(this);
    auto it = std::find(kids.begin(), kids.end(), pWndCtl);
    // pWndCtl must be a direct child; otherwise null.
    if (it == kids.end())
        return nullptr;
    // The group runs from a WS_GROUP control to the control before the next one.
    auto first = it;
    // The group starts at the nearest WS_GROUP control at or before pWndCtl (or at the first
    // child) and ends just before the next WS_GROUP control after it. For example, with R1
    // (WS_GROUP), R2, R3 and B (WS_GROUP), the group of R2 is R1..R3, and the next item after R3
    // is R1.
    while (first != kids.begin() && !((*first)->GetStyle() & WS_GROUP))
        --first;
    auto last = it + 1;
    while (last != kids.end() && !((*last)->GetStyle() & WS_GROUP))
        ++last;
    std::vector<CWnd*> group(first, last);
    int n = (int)group.size();
    int pos = (int)(std::find(group.begin(), group.end(), pWndCtl) - group.begin());
    // A tab stop is not needed here, only visible and enabled. When no other member qualifies, the
    // last step lands on pWndCtl itself, and pWndCtl is answered in any case.
    for (int step = 1; step <= n; ++step) {
        CWnd* c = group[(size_t)(((pos + (bPrevious ? -step : step)) % n + n) % n)];
        DWORD s = c->GetStyle();
        if ((s & WS_VISIBLE) && !(s & WS_DISABLED))
            return c;
    }
    return pWndCtl;
}

BOOL CWnd::IsChild(const CWnd* pWnd) const {
    QWidget* w = GetWidget();
    // Any depth in the widget tree counts, so a pop-up whose widget is a Qt child of this window's
    // widget is a child here too. A window is not its own child.
    return w && pWnd && pWnd->GetWidget() && pWnd != this && w->isAncestorOf(pWnd->GetWidget());
}

// ---- Showing and painting -------------------------------------------------------------------

BOOL CWnd::ShowWindow(int nCmdShow) {
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // The answer is the earlier shown state taken from the widget's own flag, not whether its
    // ancestors are shown.
    BOOL wasVisible = !w->isHidden();
    // The earlier value is saved and put back rather than cleared, so a ShowWindow nested in a
    // handler run by the show or hide does not end the outer call's mark early. AfxTopLevelChanged
    // reads the mark so that it does not report this change as a system command from the user.
    bool wasSetting = m_p->settingState;
    m_p->settingState = true;
    switch (nCmdShow) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
        // Only a top-level window has a state to restore; a child is just shown.
        w->isWindow() ? w->showNormal() : w->show();
        break;
    default:
        w->show();
        break;
    }
    m_p->settingState = wasSetting;
    // Only a top-level window shown by a command that activates is made active. SW_MINIMIZE and
    // SW_SHOWMINIMIZED activate too, while SW_SHOWMINNOACTIVE does not.
    if (w->isWindow() && nCmdShow != SW_HIDE && nCmdShow != SW_SHOWNA &&
        nCmdShow != SW_SHOWNOACTIVATE && nCmdShow != SW_SHOWMINNOACTIVE)
        w->activateWindow();
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    QWidget* w = GetWidget();
    // Unlike WS_VISIBLE in GetStyle, this is false while any ancestor is hidden.
    return w && w->isVisible();
}
BOOL CWnd::IsIconic() const {
    QWidget* w = GetWidget();
    return w && w->isMinimized();
}
BOOL CWnd::IsZoomed() const {
    QWidget* w = GetWidget();
    return w && w->isMaximized();
}

// Raises a window; the offscreen platform of the tests has no stacking of top-level windows.
static void Raise(QWidget* w) {
    // A child is always raised among its siblings; only a top-level window is left where it is on
    // the offscreen platform.
    if (!w->isWindow() || QGuiApplication::platformName() != QLatin1String("offscreen"))
        w->raise();
}

namespace {
// Our top-level windows in the order they were last active, the latest first.
std::vector<QPointer<QWidget>>& ActiveHistory() {
    static std::vector<QPointer<QWidget>> history;
    return history;
}
} // namespace

void AfxTrackActiveWindows() {
    // Connects once, and only once an application exists. A change that leaves none of our windows
    // active (the user went to another program) leaves the history as it is, so the window used
    // last stays first.
    static bool tracking = false;
    if (tracking || !qApp)
        return;
    tracking = true;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow*) {
        QWidget* w = QApplication::activeWindow();
        if (!w)
            return;
        auto& history = ActiveHistory();
        // Entries for destroyed widgets and an earlier entry for w go, so each window appears
        // once; at most 16 are kept.
        history.erase(std::remove_if(history.begin(), history.end(),
                                     [w](const QPointer<QWidget>& p) { return !p || p == w; }),
                      history.end());
        history.insert(history.begin(), w);
        if (history.size() > 16)
            history.resize(16);
    });
}

QWidget* AfxWorkingWindow() {
    if (!QApplication::instance())
        return nullptr;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    // A modal window shown but not yet activated is where the user goes next.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // Skips windows since hidden or minimised, going from the most recently active one.
    for (const QPointer<QWidget>& p : ActiveHistory())
        if (p && p->isVisible() && !p->isMinimized())
            return p;
    return nullptr;
}

namespace {
// The windows that have the keyboard to themselves, the latest last, each with the modal window
// that ran when it took the keyboard.
struct ExclusiveKeys {
    // Kept as a handle, so a window object destroyed meanwhile is looked up and not found.
    HWND hWnd;
    // Compared by pointer only: the entry holds while that same modal window, or none, is the one
    // running.
    QWidget* modalBefore;
};
std::vector<ExclusiveKeys>& ExclusiveKeyWindows() {
    // Used as a stack: CExclusiveKeys objects must end in the reverse order they were made, since
    // the destructor removes the latest entry whichever object it belongs to.
    static std::vector<ExclusiveKeys> windows;
    return windows;
}

// The window that has the keyboard to itself: the modal window that runs, or the latest window
// that took the keyboard while no newer modal window runs. Null when every window has it.
QWidget* KeyboardOwner() {
    QWidget* modal = QApplication::instance() ? QApplication::activeModalWidget() : nullptr;
    const auto& exclusive = ExclusiveKeyWindows();
    // A modal window opened after the exclusive window took the keyboard takes over, and once it
    // closes the exclusive window has the keyboard again. If the exclusive window's object is
    // gone, the modal window (or none) decides.
    if (!exclusive.empty() && exclusive.back().modalBefore == modal)
        if (CWnd* w = CWnd::FromHandlePermanent(exclusive.back().hWnd); w && w->GetWidget())
            return w->GetWidget();
    return modal;
}
} // namespace

CExclusiveKeys::CExclusiveKeys(CWnd* pWnd) {
    QWidget* modal = QApplication::instance() ? QApplication::activeModalWidget() : nullptr;
    // Records the modal window running now, so a later modal window can tell it is newer.
    ExclusiveKeyWindows().push_back({pWnd ? pWnd->m_hWnd : nullptr, modal});
}

CExclusiveKeys::~CExclusiveKeys() {
    ExclusiveKeyWindows().pop_back();
}

bool AfxKeyBlockedFor(const MSG* pMsg, const CWnd* pWnd) {
    // Only the key messages from WM_KEYFIRST to WM_KEYLAST can be blocked.
    if (!pMsg || pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST)
        return false;
    QWidget* owner = KeyboardOwner();
    if (!owner)
        return false;
    // A pop-up's widget is a child of its owner's: the lists and menus a modal window opens are
    // part of it.
    for (QWidget* w = pWnd ? pWnd->GetWidget() : nullptr; w; w = w->parentWidget())
        if (w == owner)
            return false;
    return true;
}

// A window that can own a dialog: shown, and a framed window or dialog to the window manager.
static bool CanOwnDialogs(CWnd* pWnd) {
    // Tool windows, pop-ups and tool tips have other Qt window types and fail here, as do
    // frameless windows and hidden ones.
    QWidget* w = pWnd->GetWidget();
    if (!w || !w->isWindow() || !w->isVisible())
        return false;
    const Qt::WindowType type = w->windowType();
    return (type == Qt::Window || type == Qt::Dialog) &&
           !w->windowFlags().testFlag(Qt::FramelessWindowHint);
}

CWnd* AfxDialogOwner(CWnd* pWnd) {
    // Owners go up a few steps at most; the bound only guards against an owner loop.
    CWnd* top = pWnd && pWnd->m_hWnd ? pWnd->GetTopLevelParent() : nullptr;
    CWnd* w = top;
    for (int step = 0; w && step < 16; ++step) {
        if (CanOwnDialogs(w))
            return w;
        CWnd* owner = w->GetOwner();
        w = owner ? owner->GetTopLevelParent() : nullptr;
    }
    // The main window is answered if it has a handle, even when it is hidden. Without one, top is
    // answered, which is null when pWnd had no handle.
    CWnd* main = AfxGetMainWnd();
    return main && main->m_hWnd ? main : top;
}

// The window is taken when the loop begins; the QPointer turns null if that window is destroyed
// before the loop ends.
CModalActivation::CModalActivation() : m_window(AfxWorkingWindow()) {}

CModalActivation::~CModalActivation() {
    QWidget* w = m_window;
    // A window since hidden, minimised or destroyed is not brought back.
    if (!w || !w->isVisible() || w->isMinimized())
        return;
    // Another modal window still open keeps the activation.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != w)
        return;
    Raise(w);
    w->activateWindow();
}

void CWnd::BringWindowToTop() {
    if (QWidget* w = GetWidget())
        Raise(w);
}

BOOL CWnd::SetForegroundWindow() {
    // TRUE whenever the window has a widget: raising and activation are asked of the window
    // system, and the outcome is not checked.
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    Raise(w);
    w->activateWindow();
    return TRUE;
}

void CWnd::UpdateWindow() {
    // repaint paints at once, where update would only queue a paint. A hidden window paints
    // nothing.
    if (QWidget* w = GetWidget())
        if (w->isVisible())
            w->repaint();
}

void CWnd::Invalidate(BOOL) {
    // The erase flag is not read; the whole client area is invalidated.
    InvalidateRect(nullptr);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL) {
    QWidget* w = GetWidget();
    if (!w)
        return;
    // A RECT's right and bottom lie one past its last pixel, so its width is right-left. For
    // example, {10,20,50,60} becomes QRect(10,20,40,40). A null rect means the whole widget.
    QRect r = lpRect ? QRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left,
                             lpRect->bottom - lpRect->top)
                     : w->rect();
    // The region builds up across calls until a paint takes it, so several invalidations before
    // one paint are painted together.
    m_p->invalidRegion += r;
    w->update(r);
    // The same rectangle goes to the covering child, whose coordinates match since it covers the
    // whole window; that child may forward it further in turn.
    if (CWnd* inner = m_p->invalidateAlso ? FromHandlePermanent(m_p->invalidateAlso) : nullptr)
        inner->InvalidateRect(lpRect);
}

void CWnd::ValidateRect(LPCRECT) {}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, HRGN, UINT flags) {
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // RDW_INVALIDATE marks the rectangle (the whole window when null), and RDW_UPDATENOW paints at
    // once if shown. Either may be given alone.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(lpRectUpdate);
    if ((flags & RDW_UPDATENOW) && w->isVisible())
        w->repaint();
    return TRUE;
}

void CWnd::SetRedraw(BOOL bRedraw) {
    // Goes through the window's procedure, so a procedure put in front of it or the window's own
    // handler deals with the flag.
    SendMessage(WM_SETREDRAW, bRedraw, 0);
}

CDC* CWnd::GetDC() {
    // Each DC is allocated anew, and ReleaseDC deletes it. Every GetDC or GetWindowDC must
    // therefore end in ReleaseDC, and the pointer is not used afterwards.
    return m_hWnd ? new CClientDC(this) : nullptr;
}
CDC* CWnd::GetWindowDC() {
    return m_hWnd ? new CWindowDC(this) : nullptr;
}
int CWnd::ReleaseDC(CDC* pDC) {
    delete pDC;
    // Always answers 1, including for a null pointer, which delete accepts.
    return 1;
}

// ---- Geometry -------------------------------------------------------------------------------

// A top-level window's rectangles are its frame's, title bar and borders included; the widget's
// geometry is its client area. The margins between the two are known once the window manager
// has framed the window (none for a window without a frame).
static QMargins FrameMargins(QWidget* w) {
    // Both rectangles use inclusive right and bottom, so the differences come out as widths. For
    // example, a frame from (100,100) to (909,632) around a client from (104,131) to (905,628)
    // gives margins 4, 31, 4, 4.
    QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                    f.bottom() - g.bottom());
}

static bool FrameKnown(QWidget* w) {
    // A frameless window's zero margins are final at once. Otherwise zero margins mean the window
    // manager has not framed it yet.
    return (w->windowFlags() & Qt::FramelessWindowHint) || !FrameMargins(w).isNull();
}

static bool NormalState(Qt::WindowStates s) {
    return !(s & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
}

static bool NormalState(QWidget* w) {
    return NormalState(w->windowState());
}

static bool IsDialogClass(const CWnd* wnd) {
    return wnd->m_p->className == "#32770";
}

static QRect FrameRect(const CWnd* wnd, QWidget* w) {
    const WndPrivate& p = *wnd->m_p;
    // The asked-for frame is answered only while the window is still unframed and nothing has
    // moved or resized the widget since the placement. After that, Qt's frame geometry is the
    // truth.
    if (p.wantedFrame && !FrameKnown(w) && w->geometry() == p.provisionalGeometry)
        return *p.wantedFrame;
    return w->frameGeometry();
}

void AfxPlaceFrame(CWnd* wnd, const QRect& r) {
    QWidget* w = wnd->GetWidget();
    if (!w)
        return;
    // Negative sizes become 0.
    QRect to(r.topLeft(), QSize(std::max(0, r.width()), std::max(0, r.height())));
    bool known = FrameKnown(w);
    // Until the frame is known the margins are taken as zero, so the client is first given the
    // whole rectangle, and AfxTopLevelChanged places it again once the margins exist.
    QMargins m = known ? FrameMargins(w) : QMargins();
    // A dialog without a sizing border keeps the size the program gives it: the window
    // manager is told so, and offers no maximise box for it.
    bool fixed = IsDialogClass(wnd) && !(wnd->m_p->style & WS_THICKFRAME);
    // An earlier fixed size is lifted first, otherwise the resize below could not change it. The
    // new size is then locked again.
    if (fixed) {
        w->setMinimumSize(0, 0);
        w->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // Qt places a window by its frame when it is moved; its size is the client's.
    w->move(to.topLeft());
    // The client gets the rectangle less the margins. For example, an 800x600 frame with margins
    // 4, 31, 4, 4 gives a 792x565 client.
    w->resize(std::max(0, to.width() - m.left() - m.right()),
              std::max(0, to.height() - m.top() - m.bottom()));
    if (fixed)
        w->setFixedSize(w->size());
    if (known) {
        wnd->m_p->wantedFrame.reset();
    } else {
        wnd->m_p->wantedFrame = to;
        wnd->m_p->provisionalGeometry = w->geometry();
    }
}

void AfxTopLevelChanged(CWnd* wnd, QEvent* e) {
    QWidget* w = wnd->GetWidget();
    WndPrivate& p = *wnd->m_p;
    // The waiting placement is done only in the normal state, since a minimised or maximised
    // window's frame does not show where its normal frame will go.
    if (p.wantedFrame && !(w->windowFlags() & Qt::FramelessWindowHint) &&
        !FrameMargins(w).isNull() && NormalState(w)) {
        QRect to = *p.wantedFrame;
        p.wantedFrame.reset();
        // A dialog is measured by its client area (its template, a sheet's pages): framed, it
        // keeps that size and only its place is the frame's.
        if (IsDialogClass(wnd))
            to.setSize(w->frameGeometry().size());
        if (w->frameGeometry() != to)
            AfxPlaceFrame(wnd, to);
    }
    // A hidden window has no frame buttons for the user: a change of its state is the window
    // manager's own, as it lets go of a window withdrawn (hidden to the tray), and taken as a
    // command it would put the window back on the screen.
    if (e->type() != QEvent::WindowStateChange || p.settingState || !w->isVisible())
        return;
    // The user used the frame's buttons (or the task bar): the window hears of it as of the
    // system command, and then of its new size, in the order the system tells them.
    Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(e)->oldState();
    Qt::WindowStates now = w->windowState();
    UINT cmd = 0;
    // A restore from minimised back to maximised counts as SC_MAXIMIZE: with an old state of
    // minimised and maximised, the masked old state is not maximised alone. A window that stays
    // maximised when its minimised bit is dropped is excluded only by old being maximised alone.
    if ((now & Qt::WindowMinimized) && !(old & Qt::WindowMinimized))
        cmd = SC_MINIMIZE;
    else if ((now & Qt::WindowMaximized) && !(now & Qt::WindowMinimized) &&
             (old & (Qt::WindowMinimized | Qt::WindowMaximized)) != Qt::WindowMaximized)
        cmd = SC_MAXIMIZE;
    else if (NormalState(w) && !NormalState(old))
        cmd = SC_RESTORE;
    if (!cmd)
        return;
    // Runs once the current event is over, and not at all if the widget is destroyed first. The
    // handle is captured rather than the object, so a window object gone meanwhile is found
    // missing.
    QTimer::singleShot(0, w, [h = wnd->m_hWnd, cmd] {
        // Only a state that still holds: the window manager may report a state the program has
        // since left (a window minimised and hidden, then shown again).
        CWnd* target = CWnd::FromHandlePermanent(h);
        QWidget* now = target ? target->GetWidget() : nullptr;
        if (!now || !now->isVisible() ||
            (cmd == SC_MINIMIZE ? !now->isMinimized()
             : cmd == SC_MAXIMIZE ? !now->isMaximized() || now->isMinimized()
                                  : !NormalState(now)))
            return;
        target->SendMessage(WM_SYSCOMMAND, cmd, 0);
        // The WM_SYSCOMMAND handler may have destroyed the window, so it is looked up again. A
        // minimise is followed by no WM_SIZE. MAKELPARAM puts the width in the low word and the
        // height in the high word.
        target = CWnd::FromHandlePermanent(h);
        QWidget* q = target ? target->GetWidget() : nullptr;
        if (q && cmd != SC_MINIMIZE)
            target->SendMessage(WM_SIZE, q->isMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED,
                                MAKELPARAM(q->width(), q->height()));
    });
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    QWidget* w = GetWidget();
    if (!w)
        return;
    // A top-level window is placed by its frame in screen coordinates; a child gets its geometry
    // in its parent's client coordinates, with negative sizes turned into 0. bRepaint only queues
    // a paint.
    if (w->isWindow())
        AfxPlaceFrame(this, QRect(x, y, nWidth, nHeight));
    else
        w->setGeometry(x, y, std::max(0, nWidth), std::max(0, nHeight));
    if (bRepaint)
        w->update();
}

void CWnd::MoveWindow(LPCRECT r, BOOL bRepaint) {
    MoveWindow(r->left, r->top, r->right - r->left, r->bottom - r->top, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // Starts from the current rectangle (the frame for a top-level window), so SWP_NOMOVE and
    // SWP_NOSIZE keep those parts. When nothing changes, no geometry is set.
    QRect g = w->isWindow() ? FrameRect(this, w) : w->geometry();
    QRect was = g;
    if (!(nFlags & SWP_NOMOVE))
        g.moveTo(x, y);
    if (!(nFlags & SWP_NOSIZE))
        g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (g != was) {
        if (!w->isWindow()) {
            w->setGeometry(g);
        } else if (nFlags & SWP_NOSIZE) {
            // Only the place changes; the size stays whatever the frame turns out to be.
            w->move(g.topLeft());
            // A placement still waiting for the frame moves with the window, and the geometry to
            // compare against is taken anew, so FrameRect keeps answering the asked-for rectangle.
            if (m_p->wantedFrame) {
                m_p->wantedFrame->moveTopLeft(g.topLeft());
                m_p->provisionalGeometry = w->geometry();
            }
        } else {
            AfxPlaceFrame(this, g);
        }
    }
    if (!(nFlags & SWP_NOZORDER)) {
        // A null insert-after window means HWND_TOP. The special positions are told apart by the
        // handle of the object given.
        HWND after = pWndInsertAfter ? pWndInsertAfter->m_hWnd : HWND_TOP;
        if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
            bool top = after == HWND_TOPMOST;
            ModifyStyleEx(top ? 0 : WS_EX_TOPMOST, top ? WS_EX_TOPMOST : 0);
            Raise(w);
        } else if (after == HWND_BOTTOM) {
            w->lower();
        } else if (after == HWND_TOP || !pWndInsertAfter->GetWidget()) {
            Raise(w);
        } else if (QWidget* behind = pWndInsertAfter->GetWidget();
                   !w->isWindow() && w->parentWidget() && behind->parentWidget() == w->parentWidget()) {
            // A child comes next after the given sibling in its parent's order (the order
            // GetWindow and the Tab key follow: Qt's children list, first made first).
            QWidget* next = nullptr;
            bool passed = false;
            // Qt's children list follows the stacking order, so stacking w under the first other
            // widget after behind puts w just after behind in that list. For example, with
            // children A, B, C, D, placing D after A stacks it under B, giving A, D, B, C. When
            // behind is last, raising w puts it last.
            for (QObject* o : w->parentWidget()->children()) {
                if (passed && o != w && o->isWidgetType()) {
                    next = static_cast<QWidget*>(o);
                    break;
                }
                passed = passed || o == behind;
            }
            if (next)
                w->stackUnder(next);
            else
                w->raise();
        } else {
            // Placed just behind the given window.
            w->stackUnder(behind);
        }
    }
    // SWP_NOACTIVATE is honoured only for the showing; the move itself never activates.
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow((nFlags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    return TRUE;
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    QWidget* w = GetWidget();
    if (!w) {
        *lpRect = RECT{0, 0, 0, 0};
        return;
    }
    // A top-level window answers its frame (or the frame still waiting to be placed); a child
    // answers its client origin in screen coordinates and its size. Without a widget the rectangle
    // is empty.
    QPoint tl = w->isWindow() ? FrameRect(this, w).topLeft() : w->mapToGlobal(QPoint(0, 0));
    QSize s = w->isWindow() ? FrameRect(this, w).size() : w->size();
    *lpRect = RECT{tl.x(), tl.y(), tl.x() + s.width(), tl.y() + s.height()};
}

void CWnd::GetClientRect(LPRECT lpRect) const {
    QWidget* w = GetWidget();
    *lpRect = w ? RECT{0, 0, w->width(), w->height()} : RECT{0, 0, 0, 0};
    // A window that draws its own scroll bars keeps them outside its client area; Qt controls
    // (an adapter) place theirs themselves.
    if (w && !m_p->adapter) {
        if (m_p->style & WS_VSCROLL)
            lpRect->right = std::max<LONG>(0, lpRect->right - GetSystemMetrics(SM_CXVSCROLL));
        if (m_p->style & WS_HSCROLL)
            lpRect->bottom = std::max<LONG>(0, lpRect->bottom - GetSystemMetrics(SM_CYHSCROLL));
    }
}

void CWnd::ClientToScreen(LPPOINT p) const {
    // Without a widget the point is left as it is.
    if (QWidget* w = GetWidget()) {
        QPoint g = w->mapToGlobal(QPoint(p->x, p->y));
        p->x = g.x(), p->y = g.y();
    }
}

void CWnd::ClientToScreen(LPRECT r) const {
    // A RECT's left and top, and its right and bottom, lie in memory as two POINTs, so both
    // corners are converted.
    ClientToScreen(reinterpret_cast<LPPOINT>(&r->left));
    ClientToScreen(reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ScreenToClient(LPPOINT p) const {
    if (QWidget* w = GetWidget()) {
        QPoint c = w->mapFromGlobal(QPoint(p->x, p->y));
        p->x = c.x(), p->y = c.y();
    }
}

void CWnd::ScreenToClient(LPRECT r) const {
    ScreenToClient(reinterpret_cast<LPPOINT>(&r->left));
    ScreenToClient(reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    for (UINT i = 0; i < nCount; ++i) {
        // Goes through screen coordinates. A null pwndTo leaves the points in screen coordinates.
        ClientToScreen(&lpPoint[i]);
        if (pwndTo)
            pwndTo->ScreenToClient(&lpPoint[i]);
    }
}

void CWnd::MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    MapWindowPoints(pwndTo, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
    QWidget* w = GetWidget();
    if (!w)
        return;
    CRect area;
    // An alternate owner given replaces the owner as the window to centre on.
    CWnd* center = pAlternateOwner ? pAlternateOwner : GetOwner();
    if (w->isWindow()) {
        // A maximized owner covers the work area, also before the window manager has given it
        // that size (a dialog opened as the program starts).
        QWidget* cw = center ? center->GetWidget() : nullptr;
        // A hidden owner, or a top-level window without an owner, is centred on the work area as
        // well. A child without a parent leaves area empty, so it centres on the origin.
        if (center && center->IsWindowVisible() && !(cw && cw->isMaximized()))
            center->GetWindowRect(&area);
        else
            SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    } else if (CWnd* parent = GetParent()) {
        parent->GetClientRect(&area);
    }
    CRect mine;
    GetWindowRect(&mine);
    // For example, an owner spanning 0..1920 by 0..1040 and a window 800x600 give x 560 and y 220.
    int x = area.left + (area.Width() - mine.Width()) / 2;
    int y = area.top + (area.Height() - mine.Height()) / 2;
    if (w->isWindow()) {
        CRect work;
        SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
        // The window is kept inside the work area. One larger than the work area keeps its left
        // and top edges on the work area's.
        x = std::clamp(x, (int)work.left, std::max((int)work.left, (int)work.right - mine.Width()));
        y = std::clamp(y, (int)work.top, std::max((int)work.top, (int)work.bottom - mine.Height()));
    }
    // For a child, x and y are already in its parent's client coordinates, since that client rect
    // starts at 0,0.
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- Text, font, state ----------------------------------------------------------------------

void CWnd::SetWindowText(LPCTSTR lpszString) {
    // Goes through WM_SETTEXT, so the window's own handling (a control's adapter, a procedure put
    // in front) stores and shows the text.
    SendMessage(WM_SETTEXT, 0, (LPARAM)lpszString);
}

int CWnd::GetWindowTextLength() const {
    return (int)const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH);
}

int CWnd::GetWindowText(LPTSTR buf, int nMaxCount) const {
    return (int)const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, (WPARAM)nMaxCount, (LPARAM)buf);
}

void CWnd::GetWindowText(CString& rString) const {
    int n = GetWindowTextLength();
    // The buffer has one more byte for the terminating zero. The copy is cut to the length
    // answered first if the text grew between the two messages, and a negative answer gives an
    // empty string.
    std::string buf((size_t)n + 1, '\0');
    int got = GetWindowText(buf.data(), n + 1);
    rString = CString(buf.data(), std::max(0, got));
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
    // A null font object sends a null handle; bRedraw travels in lParam.
    SendMessage(WM_SETFONT, (WPARAM)(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle((HFONT) const_cast<CWnd*>(this)->SendMessage(WM_GETFONT));
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // The answer is the earlier disabled state, nonzero when the window was disabled. When the
    // state does not change, no WM_ENABLE is sent. The message follows the Qt change, so its
    // handler already sees the new state.
    BOOL wasDisabled = !w->isEnabled();
    if (wasDisabled == !bEnable)
        return wasDisabled;
    w->setEnabled(bEnable != 0);
    SendMessage(WM_ENABLE, bEnable, 0);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    QWidget* w = GetWidget();
    return w && w->isEnabled();
}

CWnd* CWnd::SetFocus() {
    CWnd* old = GetFocus();
    if (QWidget* w = GetWidget()) {
        // A widget with a focus proxy (a control whose inner widget takes the keys) hands the
        // focus to it. A shown window is activated first, since Qt's keyboard focus only works
        // within the active window.
        QWidget* target = w->focusProxy() ? w->focusProxy() : w;
        if (w->window()->isVisible() && !w->window()->isActiveWindow())
            w->window()->activateWindow();
        target->setFocus(Qt::OtherFocusReason);
    }
    return old;
}

CWnd* CWnd::GetFocus() {
    QWidget* f = QApplication::instance() ? QApplication::focusWidget() : nullptr;
    // FromWidget maps the focused widget, which may be a control's inner part, to a window object.
    return f ? FromWidget(f) : nullptr;
}

CWnd* CWnd::SetCapture() {
    extern HWND AfxSetCaptureHandle(HWND);
    // The capture handle is swapped, and the previous holder is told of the new one in lParam, but
    // only when the capture changes hands.
    CWnd* old = FromHandle(AfxSetCaptureHandle(m_hWnd));
    if (old && old != this)
        old->SendMessage(WM_CAPTURECHANGED, 0, (LPARAM)m_hWnd);
    return old;
}

CWnd* CWnd::GetActiveWindow() {
    QWidget* w = QApplication::instance() ? QApplication::activeWindow() : nullptr;
    return w ? FromWidget(w) : nullptr;
}

CWnd* CWnd::SetActiveWindow() {
    CWnd* old = GetActiveWindow();
    if (QWidget* w = GetWidget())
        w->activateWindow();
    return old;
}

// ---- Timers ---------------------------------------------------------------------------------

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse,
                        void (*lpfnTimer)(HWND, UINT, UINT_PTR, DWORD)) {
    QWidget* w = GetWidget();
    if (!w)
        return 0;
    // Setting an id that is already running replaces that timer.
    KillTimer(nIDEvent);
    // The system never fires a timer faster than every 10 ms.
    int qid = w->startTimer((int)std::max<UINT>(nElapse, 10), Qt::PreciseTimer);
    if (!qid)
        return 0;
    // Both directions are kept: Qt's timer events carry Qt's id, while KillTimer is given the
    // window's id.
    m_p->qtTimerToId[qid] = nIDEvent;
    m_p->idToQtTimer[nIDEvent] = qid;
    // A callback left over from an earlier timer with this id was removed by KillTimer above, so a
    // null lpfnTimer means the timer raises WM_TIMER.
    if (lpfnTimer)
        m_p->timerCallbacks[nIDEvent] = lpfnTimer;
    // An id of 0 is answered as 1 so the answer is nonzero on success.
    return nIDEvent ? nIDEvent : 1;
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) {
    QWidget* w = GetWidget();
    if (!w)
        return FALSE;
    // An id not set, or already killed, answers FALSE.
    auto it = m_p->idToQtTimer.find(nIDEvent);
    if (it == m_p->idToQtTimer.end())
        return FALSE;
    w->killTimer(it->second);
    m_p->qtTimerToId.erase(it->second);
    m_p->idToQtTimer.erase(it);
    m_p->timerCallbacks.erase(nIDEvent);
    return TRUE;
}

// ---- Dialog item helpers --------------------------------------------------------------------

// ---- Scroll bars -----------------------------------------------------------------------------

void AfxMergeScrollInfo(SCROLLINFO& bar, const SCROLLINFO& in) {
    if (in.fMask & SIF_RANGE) {
        bar.nMin = in.nMin;
        // nMax is never below nMin.
        bar.nMax = std::max(in.nMin, in.nMax);
    }
    if (in.fMask & SIF_PAGE)
        bar.nPage = in.nPage;
    // The page is capped to the range even when the mask leaves the page out. For example, a range
    // of 0..9 caps a page of 20 to 10.
    bar.nPage = std::min<UINT>(bar.nPage, (UINT)(bar.nMax - bar.nMin + 1));
    if (in.fMask & SIF_POS)
        bar.nPos = in.nPos;
    // The position is clamped even without SIF_POS, so narrowing the range pulls the position in.
    // For example, with range 0..99, page 10 and position 95, last is 99-9 = 90 and the position
    // becomes 90. A page of 0 lets the position reach nMax.
    int last = bar.nMax - std::max(0, (int)bar.nPage - 1);
    bar.nPos = std::clamp(bar.nPos, bar.nMin, std::max(bar.nMin, last));
    // The tracking position always follows the set position.
    bar.nTrackPos = bar.nPos;
}

void AfxCopyScrollInfo(const SCROLLINFO& bar, SCROLLINFO& out, UINT mask) {
    // Only the fields named in the mask are written; the caller's other fields stay as they were.
    out.fMask = mask;
    if (mask & SIF_RANGE)
        out.nMin = bar.nMin, out.nMax = bar.nMax;
    if (mask & SIF_PAGE)
        out.nPage = bar.nPage;
    if (mask & SIF_POS)
        out.nPos = bar.nPos;
    if (mask & SIF_TRACKPOS)
        out.nTrackPos = bar.nTrackPos;
}

BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL) {
    if (!lpScrollInfo || !m_hWnd)
        return FALSE;
    // SB_CTL means the window is itself a scroll bar control, so the control's own message
    // answers.
    if (nBar == SB_CTL)
        return (BOOL)SendMessage(SBM_SETSCROLLINFO, TRUE, (LPARAM)lpScrollInfo);
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return FALSE;
    // bars is indexed by the bar, SB_HORZ first and SB_VERT second.
    AfxMergeScrollInfo(m_p->bars[nBar], *lpScrollInfo);
    // The window draws its own bars, so the widget is repainted to show the new values.
    if (QWidget* w = GetWidget())
        w->update();
    // The answer is the position after clamping, not a success flag.
    return m_p->bars[nBar].nPos;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask) {
    if (!lpScrollInfo || !m_hWnd)
        return FALSE;
    if (nBar == SB_CTL) {
        // The control reads from fMask which fields to fill, so it is set before sending.
        lpScrollInfo->fMask = nMask;
        return (BOOL)SendMessage(SBM_GETSCROLLINFO, 0, (LPARAM)lpScrollInfo);
    }
    if (nBar != SB_HORZ && nBar != SB_VERT)
        return FALSE;
    AfxCopyScrollInfo(m_p->bars[nBar], *lpScrollInfo, nMask);
    return TRUE;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) {
    // The answer is the position before the change; the new one may be clamped by the range and
    // page.
    int old = GetScrollPos(nBar);
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(nBar, &si, bRedraw);
    return old;
}

int CWnd::GetScrollPos(int nBar) const {
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
    // An unknown bar leaves nPos at 0.
    const_cast<CWnd*>(this)->GetScrollInfo(nBar, &si, SIF_POS);
    return si.nPos;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw) {
    SCROLLINFO si{sizeof si, SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    SetScrollInfo(nBar, &si, bRedraw);
}

void CWnd::GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
    SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
    const_cast<CWnd*>(this)->GetScrollInfo(nBar, &si, SIF_RANGE);
    if (lpMinPos)
        *lpMinPos = si.nMin;
    if (lpMaxPos)
        *lpMaxPos = si.nMax;
}

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) {
    if (nBar == SB_CTL) {
        ShowWindow(bShow ? SW_SHOW : SW_HIDE);
        return;
    }
    // Any value other than SB_HORZ or SB_VERT (SB_BOTH) acts on both bars.
    DWORD bits = nBar == SB_HORZ   ? WS_HSCROLL
                 : nBar == SB_VERT ? WS_VSCROLL
                                   : WS_HSCROLL | WS_VSCROLL;
    // Through ModifyStyle, so the window hears WM_STYLECHANGED, and GetClientRect gains or loses
    // the bar's width.
    ModifyStyle(bShow ? 0 : bits, bShow ? bits : 0);
}

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString) {
    if (CWnd* c = GetDlgItem(nID))
        c->SetWindowText(lpszString);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const {
    // Without such an item the text is empty and 0 is answered.
    rString.Empty();
    if (CWnd* c = GetDlgItem(nID))
        c->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned) {
    CString s;
    // A signed value shows the bits as an int, so 0xFFFFFFFF is written as -1.
    if (bSigned)
        s.Format("%d", (int)nValue);
    else
        s.Format("%u", nValue);
    SetDlgItemText(nID, s);
}

UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const {
    if (lpTrans)
        *lpTrans = FALSE;
    CString s;
    // A missing item, or a text that is empty after trimming, answers 0 untranslated.
    if (!GetDlgItem(nID))
        return 0;
    GetDlgItemText(nID, s);
    s.Trim();
    const char* p = s.GetString();
    if (!*p)
        return 0;
    char* end = nullptr;
    // errno is cleared so that an ERANGE seen below comes from this conversion alone.
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    // Anything but one whole number in range is not translated.
    if (*end || errno == ERANGE || (!bSigned && (v < 0 || v > 0xFFFFFFFFLL)) ||
        (bSigned && (v < INT32_MIN || v > INT32_MAX)) || (!bSigned && *p == '-'))
        return 0;
    if (lpTrans)
        *lpTrans = TRUE;
    return (UINT)v;
}

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck) {
    SendDlgItemMessage(nIDButton, BM_SETCHECK, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const {
    return (UINT) const_cast<CWnd*>(this)->SendDlgItemMessage(nIDButton, BM_GETCHECK, 0, 0);
}

void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
    // Every id in the range is sent a check state, including ids with no control. A button to
    // check that lies outside the range leaves them all unchecked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        CheckDlgButton(id, id == nIDCheckButton ? BST_CHECKED : BST_UNCHECKED);
}

int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) {
    // The first button in id order with any nonzero state wins, an indeterminate one included; 0
    // means none is checked.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
        if (IsDlgButtonChecked(id))
            return id;
    return 0;
}

LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) {
    // A missing item answers 0 without any message being sent.
    CWnd* c = GetDlgItem(nID);
    return c ? c->SendMessage(message, wParam, lParam) : 0;
}

// ---- Lookup of top-level windows ------------------------------------------------------------

CWnd* CWnd::FindWindow(LPCTSTR lpszClassName, LPCTSTR lpszWindowName) {
    if (!QApplication::instance())
        return nullptr;
    // Walks Qt's top-level widgets in Qt's order and answers the first match, hidden windows
    // included. Only widgets that are themselves a window's widget count. A null class or title
    // matches any, and both compare exactly; the title is read through WM_GETTEXT.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        CWnd* wnd = FromWidget(w);
        if (!wnd || wnd->GetWidget() != w)
            continue;
        if (lpszClassName && wnd->m_p->className != lpszClassName)
            continue;
        if (lpszWindowName) {
            CString title;
            wnd->GetWindowText(title);
            if (title != lpszWindowName)
                continue;
        }
        return wnd;
    }
    return nullptr;
}

CWnd* CWnd::WindowFromPoint(POINT point) {
    if (!QApplication::instance())
        return nullptr;
    // The point is in screen coordinates. The widget found there, possibly a control's inner part,
    // is mapped to its window object.
    QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y));
    return w ? FromWidget(w) : nullptr;
}

BOOL CWnd::SaveScreenshot(LPCTSTR lpszPngPath) {
    QWidget* w = GetWidget();
    if (!w || !lpszPngPath)
        return FALSE;
    QString path = AfxToQt(lpszPngPath);
    // The folders of the path are made first, so the save does not fail on a missing folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A widget never shown gets its style applied first, so the picture shows it as it will look.
    // grab renders the widget even when it is not on screen.
    if (!w->testAttribute(Qt::WA_WState_Created) || w->isHidden())
        w->ensurePolished();
    return w->grab().save(path, "PNG");
}

// ---- Default handlers -----------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) {
    // Each of these handlers passes the message it stands for to Default, so a derived handler
    // that calls the base class gets the window's default processing for the current message.
    // Handlers with a result answer what that processing returns.
    return (int)Default();
}
void CWnd::OnDestroy() {
    Default();
}
void CWnd::OnClose() {
    Default();
}
void CWnd::OnPaint() {
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*) {
    return (BOOL)Default();
}
void CWnd::OnSize(UINT, int, int) {
    Default();
}
void CWnd::OnMove(int, int) {
    Default();
}
void CWnd::OnTimer(UINT_PTR) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}
void CWnd::OnEnable(BOOL) {
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT) {
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint) {
    Default();
}
void CWnd::OnRButtonDblClk(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) {
    return (BOOL)Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint) {
    Default();
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {
    Default();
}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {
    Default();
}
// The dialog code comes from the default processing, which for a text control is the code
// AfxTextControlDlgCode works out.
UINT CWnd::OnGetDlgCode() {
    return (UINT)Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return (BOOL)Default();
}
void CWnd::OnCaptureChanged(CWnd*) {
    Default();
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT) {
    Default();
}
void CWnd::OnMeasureItem(int, LPMEASUREITEMSTRUCT) {
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) {
    // The brush answered is whatever the default processing gave for this WM_CTLCOLOR* message;
    // AfxApplyCtlColor gives a brush chosen here to the Qt widget.
    return (HBRUSH)Default();
}
