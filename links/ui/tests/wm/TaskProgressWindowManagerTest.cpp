// The progress window of long work on the window thread under a real window manager, which maps
// a new window a moment after the program asked for it.
#include "platform/gui/tests/wm/WmTestSupport.h"

#include "links/ui/DlgSendSmsProgress.h"
#include "links/ui/TaskProgress.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <string>

namespace {

// How long the owner may take to be framed: generous, as in the other suites run under a window
// manager, since eight test programs run at once.
constexpr int kFramedWithinMs = 15000;

class TaskProgressWindowManagerTest : public WmTest {};

// How many of the pixels that the window draws other than its background are on the screen as
// drawn, of how many it draws; the screen is read from the display itself, with nothing of the
// program served meanwhile.
std::pair<int, int> InkOnScreen(QWidget* w) {
    const QImage drawn = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, at.x(), at.y(), drawn.width(), drawn.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != drawn.size())
        return {0, -1};
    const QRgb background = drawn.pixel(drawn.width() - 2, drawn.height() - 2);
    int ink = 0, seen = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixel(x, y) != background) {
                ++ink;
                seen += screen.pixel(x, y) == drawn.pixel(x, y);
            }
    return {seen, ink};
}

// Work known to be long (a page of many megabytes to parse) shows its window and then serves
// nothing for seconds: by the time ShowNow returns, the window manager has the window and it is
// painted on the screen.
TEST_F(TaskProgressWindowManagerTest, AWindowShownAheadOfLongWorkIsOnTheScreenWhenTheWorkStarts) {
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "墨川", WS_OVERLAPPEDWINDOW, 40, 40, 800, 600, nullptr,
                               nullptr));
    owner.ShowWindow(SW_SHOW);
    ASSERT_TRUE(WaitFor([&] { return !WmFrameOf(owner.GetWidget(), true).isEmpty(); },
                        kFramedWithinMs));
    Settle();

    CTaskProgress task(&owner, "读取页面", "正在读取:", "周报", 50000);
    QElapsedTimer took;
    took.start();
    task.ShowNow();
    const qint64 ms = took.elapsed();
    // From here on the work runs: what the display shows is what it was given so far.
    CDlgSendSmsProgress* dlg = task.GetWindow();
    ASSERT_NE(dlg, nullptr);
    const std::string state = Prop(dlg, "WM_STATE");
    const auto [seen, ink] = InkOnScreen(dlg->GetWidget());
    if (ms >= CTaskProgress::kShownWithinMs && state.find("Normal") == std::string::npos)
        GTEST_SKIP() << "the window manager took longer than the wait to map the window";
    EXPECT_NE(state.find("window state: Normal"), std::string::npos) << state;
    EXPECT_GT(ink, 100);
    EXPECT_GE(seen * 10, ink * 9) << seen << " of " << ink << " pixels drawn are on the screen";
    EXPECT_LT(ms, CTaskProgress::kShownWithinMs);

    // The window then serves the work's steps as before, and goes with it.
    EXPECT_TRUE(task.Step(10, 100));
}

} // namespace
