// For tests of long work on the window thread: the program's progress window, once it shows.
#pragma once

#include <QApplication>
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

// Stops the work from its window as a user does: with Escape, or a click on 取消.
inline void StopFromProgress(CDlgSendSmsProgress* dlg, bool escape) {
    if (escape)
        QTest::keyClick(dlg->GetWidget(), Qt::Key_Escape);
    else
        QTest::mouseClick(dlg->GetDlgItem(IDCANCEL)->GetWidget(), Qt::LeftButton);
}
