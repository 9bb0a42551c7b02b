// Figures of the characters GBK lacks taken out of what is pasted into a rich edit (a note page):
// a text of "甲" and one repeated emoji, and a text of 150,000 different characters beyond the
// basic plane (each after a "甲"), each pasted at its size and at four times it. A paste is timed
// from the key to the box that names what went; beside it, the same kept text given to a bare Qt
// text edit, and the filter of text already in a document (what typing and the plain edits use)
// run over a document holding the whole text. Each figure is the median of three runs; the
// growth from one size to four times it should be about four.
#include "platform/gui/GbkInput.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/RichEditCtrl.h"
#include "platform/gui/Wnd.h"
#include "platform/gui/WndPrivate.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

double Median(std::function<double()> run) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i)
        times.push_back(run());
    std::sort(times.begin(), times.end());
    return times[1];
}

QString Repeated(int pairs) {
    QString s;
    s.reserve(pairs * 3);
    for (int i = 0; i < pairs; ++i)
        s += QStringLiteral(u"甲\U0001F600");
    return s;
}

QString Different(int chars, int times) {
    QString once;
    once.reserve(chars * 3);
    for (int i = 0; i < chars; ++i) {
        const char32_t c = 0x20000 + (char32_t)i;
        once += u'甲';
        once += QString::fromUcs4(&c, 1);
    }
    QString s;
    for (int i = 0; i < times; ++i)
        s += once;
    return s;
}

struct Figures {
    double paste, bare, document;
};

Figures Measure(CRichEditCtrl& edit, const QString& text, int& boxes) {
    QString kept = text;
    AfxTakeOutUnkept(kept);
    Figures f{};
    f.paste = Median([&] {
        edit.SetWindowText("");
        auto* data = new QMimeData;
        data->setText(text);
        QGuiApplication::clipboard()->setMimeData(data);
        const int before = boxes;
        const auto t = Clock::now();
        edit.Paste();
        while (boxes == before)
            QCoreApplication::processEvents();
        const double ms = Ms(t);
        const int held =
            qobject_cast<QTextEdit*>(edit.GetWidget())->document()->characterCount() - 1;
        if (held != kept.size()) {
            std::printf("the page holds %d characters, not the %lld kept\n", held,
                        (long long)kept.size());
            std::exit(1);
        }
        return ms;
    });
    f.bare = Median([&] {
        QTextEdit bare;
        const auto t = Clock::now();
        bare.insertPlainText(kept);
        return Ms(t);
    });
    f.document = Median([&] {
        QTextDocument doc;
        doc.setPlainText(text);
        const auto t = Clock::now();
        AfxTakeOutUnkept(&doc, 0, doc.characterCount() - 1);
        const double ms = Ms(t);
        if (doc.characterCount() - 1 != kept.size()) {
            std::printf("the document holds %d characters, not the %lld kept\n",
                        doc.characterCount() - 1, (long long)kept.size());
            std::exit(1);
        }
        return ms;
    });
    return f;
}

void Print(const char* what, const Figures& f) {
    std::printf("%-34s paste %9.1f ms   bare edit %8.1f ms   in a document %9.1f ms\n", what,
                f.paste, f.bare, f.document);
}

void Growth(const Figures& one, const Figures& four) {
    std::printf("%-34s paste x%.1f   bare edit x%.1f   in a document x%.1f\n",
                "  growth for four times the text", four.paste / one.paste, four.bare / one.bare,
                four.document / one.document);
}

} // namespace

int main() {
    // Each figure as it comes, also into a file: the slow cases take a while.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AfxEnsureGuiApp();
    int boxes = 0;
    AfxSetMessageBoxHook([&boxes](const MessageBoxCall&) {
        ++boxes;
        return IDOK;
    });
    CWnd parent;
    parent.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0);
    CRichEditCtrl edit;
    edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | WS_VSCROLL, CRect(0, 0, 600, 400), &parent,
                1);
    edit.LimitText(1 << 26);

    const Figures r1 = Measure(edit, Repeated(128 * 1024), boxes);
    Print("128 K pairs of an ideograph and an emoji", r1);
    const Figures r4 = Measure(edit, Repeated(512 * 1024), boxes);
    Print("512 K pairs", r4);
    Growth(r1, r4);

    const Figures d1 = Measure(edit, Different(150000, 1), boxes);
    Print("150,000 different characters", d1);
    const Figures d4 = Measure(edit, Different(150000, 4), boxes);
    Print("the same four times", d4);
    Growth(d1, d4);
    return 0;
}
