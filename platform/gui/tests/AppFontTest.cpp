// The application's font as Qt's own widgets meet it.
#include "GuiTestSupport.h"

#include <QFontInfo>
#include <QPageSetupDialog>
#include <QPrinter>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_warnings;

void Record(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg)
        g_warnings.push_back(text.toStdString());
}

class AppFontTest : public GuiTest {};

// The dialog font is 12 pixels high on the screen, and has a size in points too: Qt's page set-up
// shows its preview in a quarter of the size in points of the font it inherits, and a font with
// none made a negative size there (Qt warns of each) while the page set-up was painted.
TEST_F(AppFontTest, TheDialogFontHasItsPixelsAndASizeInPoints) {
    const QFont font = QApplication::font();
    EXPECT_EQ(12, QFontInfo(font).pixelSize());
    EXPECT_GT(font.pointSizeF(), 0);

    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPageSetupDialog dlg(&printer);
    g_warnings.clear();
    QtMessageHandler old = qInstallMessageHandler(Record);
    dlg.show();
    dlg.grab();
    Pump();
    qInstallMessageHandler(old);
    dlg.hide();
    for (const std::string& w : g_warnings)
        EXPECT_EQ(std::string::npos, w.find("Point size")) << w;
}

} // namespace
