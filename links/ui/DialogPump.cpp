/*
 * Serves one window while the program is busy. An application-wide event filter drops user input
 * aimed at any widget outside that window, while other events such as paints and timers still
 * pass. With no time limit, what is pending is processed once. With a limit, the display is synced
 * repeatedly until the window is exposed or the limit runs out. The filter lives on the stack for
 * the span of one call and is removed before it returns. PumpWindowMessages is the case with no
 * limit.
 */
#include "links/ui/DialogPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "platform/gui/Wnd.h"

namespace {

// These are the event kinds treated as input. Close is among them, so a close aimed at another
// window is dropped as well.
bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::Close:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

class InputOnlyTo : public QObject {
public:
    explicit InputOnlyTo(QWidget* w) : m_window(w) {}
    // Returning true swallows the event. Input to the window itself or to any of its descendants
    // passes, as do events sent to non-widgets and everything once the window is gone.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!IsUserInput(event->type()))
            return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target || !m_window)
            return false;
        return target != m_window && !m_window->isAncestorOf(target);
    }

private:
    // This pointer becomes null if the widget is destroyed while events are being handled; the
    // filter then lets everything through.
    QPointer<QWidget> m_window;
};

} // namespace

void PumpWindowMessages(CWnd* pWnd) {
    PumpWindowMessagesUntilShown(pWnd, 0);
}

void PumpWindowMessagesUntilShown(CWnd* pWnd, int nMaxMs) {
    QWidget* widget = pWnd ? pWnd->GetWidget() : nullptr;
    if (!widget)
        return;
    InputOnlyTo filter(widget);
    CExclusiveKeys keys(pWnd);
    QCoreApplication::instance()->installEventFilter(&filter);
    // A limit of zero or less means one pass over what is pending, with no waiting.
    if (nMaxMs <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        // sync sends the display what was asked of it (the window's mapping, a cursor) and
        // handles what it answered; the window is exposed once the window manager mapped it, and
        // paints as it is, which the last sync sends on.
        QPointer<QWidget> window(widget);
        // This is also true when the window was deleted or hidden meanwhile, so the loop does not
        // wait out the whole limit for a window that will never be exposed.
        auto exposed = [&window] {
            return window == nullptr || !window->isVisible() ||
                   (window->windowHandle() != nullptr && window->windowHandle()->isExposed());
        };
        QElapsedTimer waited;
        waited.start();
        QGuiApplication::sync();
        // The loop polls every 5 ms; a limit of 2000 ms allows about 400 polls at most.
        while (!exposed() && waited.elapsed() < nMaxMs) {
            QThread::msleep(5);
            QGuiApplication::sync();
        }
        QGuiApplication::sync();
    }
    QCoreApplication::instance()->removeEventFilter(&filter);
}
