// Rich-text streaming figures: about 1 MB of formatted Chinese RTF (a long note with bold,
// coloured and larger runs) streamed into a rich edit control from a byte buffer, streamed back
// out to a buffer, and measured by GetStreamOutLength, as a note is each time it is shown.
// Prints the best and the median time of each step over a few rounds (target: 100 ms each).
// Then a note of many short paragraphs, as a long list or a log pasted into a page is, read in
// at 5 MB and 10 MB into a control that is shown, as the page editor does: in pieces, telling a
// progress after each, with the longest time the progress waits to be told (the window it
// stands for is served that often). The control the first figures use is never shown, so they
// hold no layout. The read is set beside a bare Qt text edit given the same text (target: at most
// 1.5 times its time), and the window is to be served at least every 100 ms all along: while the
// progress is told and while the rest of the page is laid out afterwards. With them, the size the
// page is stored at, the time a long page takes to be laid out again once its window is
// narrowed, and one key typed at the end of the 5 MB page (about 800,000 lines) with link
// detection on and off (target: on at most twice off).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/gui/RtfFormat.h"
#include <QCoreApplication>
#include <QKeyEvent>
#include "platform/gui/WndPrivate.h"
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include "platform/gui/Wnd.h"
#include "ui/KovRichEditCtrl.h"

namespace {

const char* const kPhrases[] = {
    "今天下午三点在会议室讨论新产品的发布计划，", "请大家提前准备好各自负责部分的材料。",
    "联系人：王芳，电话一三九一二三四五六七八，", "记得带上上个月的销售报表和客户反馈意见。"};

// A Chinese text as RTF escapes of its GBK bytes.
std::string Escaped(const char* gbk) {
    std::string out;
    char hex[8];
    for (const unsigned char* p = (const unsigned char*)gbk; *p; ++p) {
        if (*p < 0x80) {
            out += (char)*p;
            continue;
        }
        std::snprintf(hex, sizeof hex, "\\'%02x", *p);
        out += hex;
    }
    return out;
}

std::string MakeRtf(size_t bytes) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " +
                      Escaped("宋体") + ";}{\\f1\\fnil\\fcharset134 " + Escaped("黑体") +
                      ";}}\r\n{\\colortbl ;\\red200\\green0\\blue0;\\red0\\green0\\blue160;}\r\n"
                      "\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (int n = 0; rtf.size() < bytes; ++n) {
        rtf += "\\b " + Escaped(kPhrases[n % 4]) + "\\b0 ";
        rtf += "\\cf1 " + Escaped(kPhrases[(n + 1) % 4]) + "\\cf0 ";
        rtf += "\\f1\\fs28 " + Escaped(kPhrases[(n + 2) % 4]) + "\\f0\\fs20 ";
        rtf += Escaped(kPhrases[(n + 3) % 4]) + "\\par\r\n";
    }
    return rtf + "}\r\n";
}

// Short plain paragraphs ("第n行" and a few letters), a million to about 5 MB.
std::string MakeShortParagraphsRtf(size_t bytes) {
    std::string rtf = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 " +
                      Escaped("宋体") + ";}}\r\n\\viewkind4\\uc1\\pard\\f0\\fs20 ";
    for (int n = 0; rtf.size() < bytes; ++n)
        rtf += (n % 2 ? "ab" : "x") + std::string("\\par\n");
    return rtf + "}\r\n";
}

double Ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

void Report(const char* what, std::vector<double> times) {
    std::sort(times.begin(), times.end());
    std::printf("%-32s best %8.1f ms   median %8.1f ms\n", what, times.front(),
                times[times.size() / 2]);
}

} // namespace

int main() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    AfxEnsureGuiApp();
    CWnd parent;
    parent.CreateEx(0, nullptr, "bench", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0);
    CKovRichEditCtrl edit;
    edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 600, 400), &parent, 1);

    const std::string rtf = MakeRtf(1 << 20);
    std::printf("RTF in: %zu bytes\n", rtf.size());
    std::vector<double> in, out, length;
    long outBytes = 0;
    for (int round = 0; round < 5; ++round) {
        CByteArrayWrapper source;
        source.Write(rtf.data(), (int)rtf.size());
        source.SetWriteMode(FALSE);
        auto t = std::chrono::steady_clock::now();
        StreamWithByteBuffer(edit, source, SF_RTF);
        in.push_back(Ms(t));

        CByteArrayWrapper sink;
        t = std::chrono::steady_clock::now();
        outBytes = StreamWithByteBuffer(edit, sink, SF_RTF);
        out.push_back(Ms(t));

        t = std::chrono::steady_clock::now();
        long counted = GetStreamOutLength(edit, SF_RTF);
        length.push_back(Ms(t));
        if (counted != outBytes) {
            std::printf("length %ld differs from the %ld bytes streamed out\n", counted, outBytes);
            return 1;
        }
    }
    std::printf("RTF out: %ld bytes, %ld characters\n", outBytes, edit.GetTextLength());
    Report("stream in from a buffer", in);
    Report("stream out to a buffer", out);
    Report("GetStreamOutLength", length);

    CWnd shownParent;
    shownParent.CreateEx(0, nullptr, "bench", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400),
                         nullptr, 0);
    CKovRichEditCtrl page;
    page.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 600, 400), &shownParent, 1);
    // Tells how often the progress is told, as the page editor's progress window is served.
    struct Gaps : CIRichEditReadProgress {
        std::chrono::steady_clock::time_point last;
        double longest = 0;
        BOOL OnReadProgress(ULONGLONG, ULONGLONG) override {
            longest = std::max(longest, Ms(last));
            last = std::chrono::steady_clock::now();
            return TRUE;
        }
    };
    // One key typed at the end of a page, as long as the key's handling takes (the median of
    // a few), with link detection on or off.
    auto keyAtEnd = [&](bool links) {
        page.SendMessage(EM_AUTOURLDETECT, links);
        // As the page editor has it: no limit a long page reaches.
        page.LimitText(0x7FFFFFFF);
        QTextEdit* qt = qobject_cast<QTextEdit*>(page.GetWidget());
        page.SetSel(-1, -1);
        const long length = page.GetTextLength();
        page.SetSel(length, length);
        std::vector<double> keys;
        for (int i = 0; i < 21; ++i) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
            auto t = std::chrono::steady_clock::now();
            QCoreApplication::sendEvent(qt, &press);
            QCoreApplication::sendEvent(qt, &release);
            keys.push_back(Ms(t));
            QCoreApplication::processEvents();
        }
        if (page.GetTextLength() != length + (long)keys.size())
            std::printf("  (the keys did not all reach the page: %ld characters)\n",
                        page.GetTextLength() - length);
        std::sort(keys.begin(), keys.end());
        return keys[keys.size() / 2];
    };
    bool met = true;
    for (size_t mb : {5, 10}) {
        const std::string many = MakeShortParagraphsRtf(mb << 20);
        std::vector<double> parse, shown, gaps, bare, laid, served;
        for (int round = 0; round < 3; ++round) {
            auto t = std::chrono::steady_clock::now();
            RichTextDoc doc = RtfRead(many.data(), many.size());
            parse.push_back(Ms(t));
            // The same text given to a bare Qt text edit of the same size, which lays out as far
            // as it shows and leaves the rest to its layout's timer.
            {
                QString text = AfxToQt(doc.Text());
                text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
                QTextEdit plain;
                plain.resize(600, 400);
                plain.show();
                QCoreApplication::processEvents();
                t = std::chrono::steady_clock::now();
                plain.setPlainText(text);
                bare.push_back(Ms(t));
            }
            struct Source {
                const std::string& bytes;
                size_t at = 0;
            } source{many};
            EDITSTREAM es{(DWORD_PTR)&source, 0,
                          [](DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
                              auto* from = reinterpret_cast<Source*>(cookie);
                              const size_t n =
                                  std::min((size_t)cb, from->bytes.size() - from->at);
                              std::copy_n(from->bytes.data() + from->at, n, buf);
                              from->at += n;
                              *pcb = (LONG)n;
                              return (DWORD)0;
                          }};
            Gaps progress;
            // As the page editor reads a page: with link detection on.
            page.SendMessage(EM_AUTOURLDETECT, TRUE);
            t = progress.last = std::chrono::steady_clock::now();
            page.StreamIn(SF_RTF, es, &progress);
            shown.push_back(Ms(t));
            gaps.push_back(std::max(progress.longest, Ms(progress.last)));
            // The rest of the page is laid out while events are served.
            QTextDocument* qdoc = qobject_cast<QTextEdit*>(page.GetWidget())->document();
            double longestPass = 0;
            while (qdoc->lastBlock().layout()->lineCount() == 0 && Ms(t) < 600000) {
                auto pass = std::chrono::steady_clock::now();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                longestPass = std::max(longestPass, Ms(pass));
            }
            laid.push_back(Ms(t));
            served.push_back(longestPass);
        }
        // Narrowed, the page is laid out again from the window's timer while events are served.
        QTextDocument* doc = qobject_cast<QTextEdit*>(page.GetWidget())->document();
        auto t = std::chrono::steady_clock::now();
        page.MoveWindow(0, 0, 500, 400);
        double longestPass = 0;
        while (doc->lastBlock().layout()->lineCount() == 0 && Ms(t) < 600000) {
            auto pass = std::chrono::steady_clock::now();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            longestPass = std::max(longestPass, Ms(pass));
        }
        const double relaid = Ms(t);
        page.MoveWindow(0, 0, 600, 400);
        while (doc->lastBlock().layout()->lineCount() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::printf("%zu MB of short paragraphs (%ld characters, %d paragraphs), stored as %ld "
                    "bytes of RTF:\n",
                    mb, page.GetTextLength(), doc->blockCount(), GetStreamOutLength(page, SF_RTF));
        Report("  read the RTF", parse);
        Report("  stream in with progress", shown);
        Report("  bare Qt edit given the text", bare);
        Report("  longest wait for the progress", gaps);
        Report("  read and laid out to the end", laid);
        Report("  longest event pass meanwhile", served);
        std::sort(shown.begin(), shown.end());
        std::sort(bare.begin(), bare.end());
        std::sort(gaps.begin(), gaps.end());
        std::sort(served.begin(), served.end());
        const double ratio = shown[1] / bare[1];
        const double longest = std::max(gaps[1], served[1]);
        std::printf("  the read takes %.2f times the bare Qt edit's (target at most 1.5: %s)\n",
                    ratio, ratio <= 1.5 ? "met" : "NOT MET");
        std::printf("  events served at most %.0f ms apart (target at most 100: %s)\n", longest,
                    longest <= 100 ? "met" : "NOT MET");
        met = met && ratio <= 1.5 && longest <= 100;
        std::printf("  laid out again when narrowed: %.0f ms, events served at most %.0f ms apart\n",
                    relaid, longestPass);
        if (mb == 5) {
            const double on = keyAtEnd(true), off = keyAtEnd(false);
            std::printf("  one key at the end of the page: %.3f ms with link detection, %.3f ms "
                        "without: %.2f times (target at most 2: %s)\n",
                        on, off, on / off, on <= 2 * off ? "met" : "NOT MET");
            met = met && on <= 2 * off;
        }
    }
    std::printf("%s\n", met ? "All targets met." : "Some targets NOT MET.");
    return 0;
}
