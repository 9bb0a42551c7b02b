// A point of a window that none of its children covers: a click there lands on the window itself
// (the background of a page or a dialog).
#pragma once

#include <QPoint>
#include <QWidget>

namespace test_gui {

// Searched from the lower right corner, where forms leave room; (-1, -1) when there is none.
inline QPoint EmptyPointOf(const QWidget* w) {
    for (int y = w->height() - 8; y > 0; y -= 8)
        for (int x = w->width() - 8; x > 0; x -= 8)
            if (w->childAt(x, y) == nullptr)
                return QPoint(x, y);
    return QPoint(-1, -1);
}

} // namespace test_gui
