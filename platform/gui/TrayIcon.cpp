/*
 * Keeps notification-area icons in one process-wide map keyed by window handle and icon id. Each
 * entry holds the last state the program set and, once the desktop has a notification area, a
 * QSystemTrayIcon. Shell_NotifyIcon adds, updates or removes entries. Apply copies only the
 * flagged fields into the stored state, and ShowOnDesktop creates or refreshes the desktop icon,
 * or starts a timer that asks again while no area exists. Clicks on the desktop icon reach the
 * owning window as its callback message, with the id as wParam and a mouse message as lParam.
 * AfxGetTrayIcon, AfxClickTrayIcon and the availability override let code read the state and feed
 * clicks without a desktop.
 */
#include "platform/gui/TrayIcon.h"

#include "platform/base/Gbk.h"
#include "platform/gui/Icon.h"
#include "platform/gui/WndPrivate.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTextDocument>
#include <QTimer>

#include <map>
#include <memory>

namespace {

// state always holds what the program last asked for. qt stays null while the icon waits for a
// notification area, and WatchForTray finds waiting icons by that null.
struct TrayEntry {
    TrayIconState state;
    std::unique_ptr<QSystemTrayIcon> qt;
};

// A function-local static, so the map is built on first use. The key pairs window and id because
// the shell names an icon by both.
std::map<std::pair<HWND, UINT>, TrayEntry>& Icons() {
    static std::map<std::pair<HWND, UINT>, TrayEntry> icons;
    return icons;
}

// A fixed-size text field of the record, which may lack its terminator.
CString FieldText(const char* field, size_t size) {
    // strnlen stops at the field's end when the field has no terminator. GbkFitLength is then
    // given a limit of size - 1, so a full 128-byte tip with no terminator keeps at most 127
    // bytes.
    size_t n = strnlen(field, size);
    return CString(field, (int)GbkFitLength(field, n, size - 1));
}

// Sends nothing for an icon that is gone or has no callback message (0). This lets a click
// arriving after NIM_DELETE fall silent.
void SendClick(HWND hWnd, UINT uID, UINT msg) {
    auto it = Icons().find({hWnd, uID});
    if (it == Icons().end() || !it->second.state.uCallbackMessage)
        return;
    ::SendMessage(hWnd, it->second.state.uCallbackMessage, uID, msg);
}

// Declared ahead because WatchForTray's timer calls it and it calls WatchForTray back.
void ShowOnDesktop(HWND hWnd, UINT uID, TrayEntry& e, bool balloon);

// Icons kept while the desktop had no notification area are shown once one comes up (a panel
// that starts after the program, or restarts): the desktop is asked again every few seconds
// while such an icon waits.
void WatchForTray() {
    // The QPointer turns null if the timer dies with the application object, so a later call
    // builds a new one instead of touching a deleted timer.
    static QPointer<QTimer> timer;
    if (timer.isNull()) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(2000);
        QObject::connect(timer, &QTimer::timeout, [] {
            bool waiting = false;
            // An icon waits while it has no QSystemTrayIcon.
            for (auto& [key, e] : Icons())
                waiting = waiting || !e.qt;
            // With no icon waiting, for example after the waiting ones were deleted, the timer
            // stops itself.
            if (!waiting) {
                timer->stop();
                return;
            }
            // The area is still missing, so the timer keeps running and asks again in two seconds.
            if (!QSystemTrayIcon::isSystemTrayAvailable())
                return;
            // Stopped before showing, because ShowOnDesktop restarts the watch itself if the area
            // vanishes again. Waiting icons are shown with balloon false, so a balloon asked for
            // while waiting is not shown later.
            timer->stop();
            for (auto& [key, e] : Icons())
                if (!e.qt)
                    ShowOnDesktop(key.first, key.second, e, false);
        });
    }
    // Only a stopped timer is started, so repeated calls do not push the next check further away.
    if (!timer->isActive())
        timer->start();
}

void ShowOnDesktop(HWND hWnd, UINT uID, TrayEntry& e, bool balloon) {
    // Without an area the entry is kept with qt null and the watcher is started. The call still
    // counts as done for Shell_NotifyIcon.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        WatchForTray();
        return;
    }
    // The desktop icon is made once per entry. The handler captures the window and id, not the
    // entry, and looks the icon up again at each click.
    if (!e.qt) {
        e.qt = std::make_unique<QSystemTrayIcon>();
        QObject::connect(e.qt.get(), &QSystemTrayIcon::activated,
                         [hWnd, uID](QSystemTrayIcon::ActivationReason r) {
                             switch (r) {
                             // A single click becomes a left down then up, and a context request a
                             // right down then up, each as a separate callback message.
                             case QSystemTrayIcon::Trigger:
                                 SendClick(hWnd, uID, WM_LBUTTONDOWN);
                                 SendClick(hWnd, uID, WM_LBUTTONUP);
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 SendClick(hWnd, uID, WM_LBUTTONDBLCLK);
                                 break;
                             case QSystemTrayIcon::Context:
                                 SendClick(hWnd, uID, WM_RBUTTONDOWN);
                                 SendClick(hWnd, uID, WM_RBUTTONUP);
                                 break;
                             default:
                                 break;
                             }
                         });
    }
    // With no icon handle the desktop icon keeps the image it had.
    if (e.state.hIcon)
        e.qt->setIcon(QIcon(QPixmap::fromImage(AfxIconImage(e.state.hIcon))));
    // The desktop reads a tip that looks like markup as markup: this one is always plain text.
    e.qt->setToolTip(Qt::convertFromPlainText(AfxToQt(e.state.tip)));
    e.qt->show();
    if (balloon) {
        static const QSystemTrayIcon::MessageIcon kinds[] = {
            QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information, QSystemTrayIcon::Warning,
            QSystemTrayIcon::Critical};
        // Only the low two bits pick the kind, so the index stays inside the four-entry table. For
        // example, a value of 6 picks entry 2, Warning.
        DWORD kind = e.state.balloonKind & 0x3;
        e.qt->showMessage(AfxToQt(e.state.balloonTitle), AfxToQt(e.state.balloonText), kinds[kind],
                          (int)e.state.balloonTimeout);
    }
}

// Only the fields whose NIF_ flag is set are copied, so a modify with NIF_TIP alone keeps the icon
// and callback. balloonCount rises once for each request carrying NIF_INFO, and AfxGetTrayIcon can
// read it.
void Apply(TrayEntry& e, const NOTIFYICONDATA& d) {
    if (d.uFlags & NIF_ICON)
        e.state.hIcon = d.hIcon;
    if (d.uFlags & NIF_MESSAGE)
        e.state.uCallbackMessage = d.uCallbackMessage;
    if (d.uFlags & NIF_TIP)
        e.state.tip = FieldText(d.szTip, sizeof d.szTip);
    if (d.uFlags & NIF_INFO) {
        e.state.balloonTitle = FieldText(d.szInfoTitle, sizeof d.szInfoTitle);
        e.state.balloonText = FieldText(d.szInfo, sizeof d.szInfo);
        e.state.balloonTimeout = d.uTimeout;
        e.state.balloonKind = d.dwInfoFlags;
        ++e.state.balloonCount;
    }
}

} // namespace

// Fails for null data or a window that no longer exists. NIM_ADD fails when the key is taken, and
// NIM_MODIFY and NIM_DELETE fail when it is missing. A balloon is shown only when this call
// carries NIF_INFO.
BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA d) {
    if (!d || !IsWindow(d->hWnd))
        return FALSE;
    auto key = std::make_pair(d->hWnd, d->uID);
    auto it = Icons().find(key);
    switch (dwMessage) {
    case NIM_ADD: {
        if (it != Icons().end())
            return FALSE;
        // operator[] creates the empty entry that Apply then fills.
        TrayEntry& e = Icons()[key];
        Apply(e, *d);
        ShowOnDesktop(d->hWnd, d->uID, e, (d->uFlags & NIF_INFO) != 0);
        return TRUE;
    }
    case NIM_MODIFY:
        if (it == Icons().end())
            return FALSE;
        Apply(it->second, *d);
        ShowOnDesktop(d->hWnd, d->uID, it->second, (d->uFlags & NIF_INFO) != 0);
        return TRUE;
    case NIM_DELETE:
        if (it == Icons().end())
            return FALSE;
        // Erasing the entry destroys its QSystemTrayIcon through the unique_ptr.
        Icons().erase(it);
        return TRUE;
    default:
        return FALSE;
    }
}

// pState may be null to test only whether the icon exists.
BOOL AfxGetTrayIcon(HWND hWnd, UINT uID, TrayIconState* pState) {
    auto it = Icons().find({hWnd, uID});
    if (it == Icons().end())
        return FALSE;
    if (pState)
        *pState = it->second.state;
    return TRUE;
}

// Goes through the same lookup as a desktop click, so an unknown icon or a missing callback
// message sends nothing.
void AfxClickTrayIcon(HWND hWnd, UINT uID, UINT mouseMessage) {
    SendClick(hWnd, uID, mouseMessage);
}

// Drops every entry and its desktop icon, with no message to the windows.
void AfxResetTrayIcons() {
    Icons().clear();
}

namespace {
// -1 means ask the desktop. 0 or above is a value set through AfxSetTrayAvailableForTesting.
int g_trayAvailable = -1;
}

BOOL AfxIsTrayAvailable() {
    if (g_trayAvailable >= 0)
        return g_trayAvailable != 0;
    // The GUI application is made sure of before the desktop is asked.
    AfxEnsureGuiApp();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// A negative value goes back to asking the desktop.
void AfxSetTrayAvailableForTesting(int nAvailable) {
    g_trayAvailable = nAvailable;
}
