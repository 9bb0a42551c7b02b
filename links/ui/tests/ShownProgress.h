// For tests of long work on the window thread: the program's progress window, once it shows.
#pragma once

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include "links/ui/DlgSendSmsProgress.h"

inline CDlgSendSmsProgress* ReadingProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = dynamic_cast<CDlgSendSmsProgress*>(CWnd::FromWidget(w));
            dlg != nullptr && w->isVisible())
            return dlg;
    return nullptr;
}

// What the user sees as the progress window first shows, taken from the window's own show event
// rather than from a later turn of the event loop: by then the work may have moved on.
class ProgressShowWatch : public QObject {
public:
    bool seen = false;
    Qt::CursorShape cursor = Qt::ArrowCursor; // the application's cursor at that moment

    ProgressShowWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~ProgressShowWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!seen && e->type() == QEvent::Show && o->isWidgetType()) {
            auto* w = static_cast<QWidget*>(o);
            if (w->isWindow() && dynamic_cast<CDlgSendSmsProgress*>(CWnd::FromWidget(w))) {
                seen = true;
                const QCursor* c = QApplication::overrideCursor();
                cursor = c != nullptr ? c->shape() : Qt::ArrowCursor;
            }
        }
        return false;
    }
};

// Stops the work from its window as a user does: with Escape, or a click on 取消.
inline void StopFromProgress(CDlgSendSmsProgress* dlg, bool escape) {
    if (escape)
        QTest::keyClick(dlg->GetWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(dlg->GetDlgItem(IDCANCEL)->GetWidget(), Qt::LeftButton);
}
