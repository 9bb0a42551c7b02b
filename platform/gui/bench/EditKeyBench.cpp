// Typing into a long multi-line edit: a text of about 400,000 characters (Chinese lines, as a
// long note or a pasted log is) in a shown edit with the focus, and keys typed into its middle.
// Each key is weighed for characters GBK lacks, and only what the key brought in should be
// looked at, so a key costs about what it costs a bare Qt text edit given the same text. Prints
// the median and the slowest of the keys, beside the bare edit's (target: the median at most
// 5 ms, and at most 3 times the bare edit's), then one paste that brings in a character GBK
// lacks (which is taken out again).
#include "platform/gui/Controls.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WndPrivate.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kChars = 400000;
constexpr int kKeys = 200;

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

// Lines of 39 Chinese characters and a line end: 400,000 characters in 10,000 lines.
QString LongText() {
    const QString line = QString::fromUtf16(
        u"今天下午三点在会议室讨论新产品的发布计划，请大家提前准备好各自负责的材料");
    QString text;
    text.reserve(kChars + 64);
    while (text.size() < kChars)
        text += line.left(39) + u'\n';
    return text;
}

struct Figures {
    double median = 0;
    double slowest = 0;
};

// Types kKeys letters into the middle of the widget's text, one key at a time, each press and
// release delivered as the window system would, with the loop run between keys.
Figures TypeKeys(QWidget* w) {
    std::vector<double> times;
    for (int i = 0; i < kKeys; ++i) {
        const QString letter(QChar(u'a' + i % 26));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + i % 26, Qt::NoModifier, letter);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A + i % 26, Qt::NoModifier, letter);
        const auto start = std::chrono::steady_clock::now();
        QCoreApplication::sendEvent(w, &press);
        QCoreApplication::sendEvent(w, &release);
        times.push_back(Ms(start));
        QCoreApplication::processEvents();
    }
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void ToMiddle(QPlainTextEdit* edit) {
    QTextCursor c = edit->textCursor();
    c.setPosition(edit->document()->characterCount() / 2);
    edit->setTextCursor(c);
}

} // namespace

int main() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    AfxEnsureGuiApp();
    // The box that names what a paste left out is answered at once.
    AfxSetMessageBoxHook([](const MessageBoxCall&) { return IDOK; });

    // The bare edit first: a window shown later takes the focus from the edit.
    const QString text = LongText();
    Figures plain;
    {
        QPlainTextEdit bare;
        bare.resize(640, 480);
        bare.setPlainText(text);
        bare.show();
        ToMiddle(&bare);
        QCoreApplication::processEvents();
        plain = TypeKeys(&bare);
    }

    CWnd parent;
    if (!parent.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 640, 480), nullptr,
                         0))
        return 1;
    CEdit edit;
    if (!edit.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN,
                     CRect(0, 0, 640, 480), &parent, 1))
        return 1;
    edit.SetWindowText(AfxFromQt(QString(text).replace(u'\n', QStringLiteral("\r\n"))));
    auto* multi = static_cast<QPlainTextEdit*>(edit.GetWidget());
    // The edit has the focus of an active window, as where the user types.
    parent.GetWidget()->activateWindow();
    multi->setFocus();
    for (int i = 0; i < 1000 && !multi->hasFocus(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!multi->hasFocus()) {
        std::printf("the edit did not get the focus\n");
        return 1;
    }
    ToMiddle(multi);
    QCoreApplication::processEvents();

    std::printf("A multi-line edit of %d characters, %d keys typed into its middle\n",
                (int)multi->document()->characterCount(), kKeys);
    const Figures ours = TypeKeys(multi);
    if (!multi->hasFocus()) {
        std::printf("the edit lost the focus while typing\n");
        return 1;
    }
    std::printf("the edit:      median %.3f ms a key, slowest %.3f ms\n", ours.median,
                ours.slowest);
    std::printf("bare Qt edit:  median %.3f ms a key, slowest %.3f ms\n", plain.median,
                plain.slowest);
    std::printf("median key %.3f ms (target < 5 ms: %s), %.2f times the bare edit's (target at "
                "most 3: %s)\n",
                ours.median, ours.median < 5 ? "met" : "NOT MET",
                plain.median > 0 ? ours.median / plain.median : 0.0,
                ours.median <= 3 * std::max(plain.median, 0.001) ? "met" : "NOT MET");

    QGuiApplication::clipboard()->setText(QString::fromUtf16(u"粘贴的一行\U0001F600文字"));
    const auto start = std::chrono::steady_clock::now();
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCoreApplication::sendEvent(multi, &paste);
    const double pasted = Ms(start);
    const bool left = !multi->toPlainText().contains(QString::fromUtf16(u"\U0001F600"));
    std::printf("a paste bringing in a character GBK lacks: %.3f ms (the character %s)\n", pasted,
                left ? "taken out" : "STILL THERE");
    QCoreApplication::processEvents();
    return left ? 0 : 1;
}
