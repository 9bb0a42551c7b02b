#include "platform/gui/GbkInput.h"

#include "platform/base/Gbk.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WndPrivate.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

namespace {

// The character at text[i] and how many units it takes (a surrogate pair is one character).
std::pair<char32_t, int> CharAt(const QString& text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[i + 1]), 2};
    return {c.unicode(), 1};
}

// The document's marks of its own structure, which are no text of the user's.
bool DocumentMark(char32_t c) {
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator ||
           c == QChar::ObjectReplacementCharacter || c == 0xFDD0 || c == 0xFDD1;
}

// Adds the character to the list unless it is there.
void Note(QString& list, char32_t c) {
    const QString one = QString::fromUcs4(&c, 1);
    if (!list.contains(one))
        list += one;
}

// Each character of the list for a message: itself, or its code where it shows nothing.
QString Named(const QString& chars) {
    constexpr int kNamed = 20;
    QStringList names;
    QString seen;
    int count = 0;
    for (qsizetype i = 0; i < chars.size();) {
        auto [c, units] = CharAt(chars, i);
        const bool again = seen.contains(chars.mid(i, units));
        seen += chars.mid(i, units);
        if (!again && ++count <= kNamed) {
            const QString one = chars.mid(i, units);
            const bool shows = QChar::isPrint(c) && !QChar::isSpace(c);
            names << (shows ? one
                            : QStringLiteral("U+%1").arg((uint)c, 4, 16, QLatin1Char('0')).toUpper());
        }
        i += units;
    }
    QString text = names.join(u' ');
    if (count > kNamed)
        text += AfxToQt(" 等 ") + QString::number(count) + AfxToQt(" 个字符");
    return text;
}

} // namespace

QString AfxTakeOutUnkept(QString& text, int* pCursor) {
    QString unkept;
    QString kept;
    int cursor = pCursor ? *pCursor : 0;
    for (qsizetype i = 0; i < text.size();) {
        auto [c, units] = CharAt(text, i);
        if (GbkHolds(c)) {
            kept += text.mid(i, units);
        } else {
            Note(unkept, c);
            if (pCursor && i < *pCursor)
                cursor -= std::min<int>(units, *pCursor - (int)i);
        }
        i += units;
    }
    if (unkept.isEmpty())
        return unkept;
    text = kept;
    if (pCursor)
        *pCursor = cursor;
    return unkept;
}

QString AfxTakeOutUnkept(QTextDocument* doc, int from, int to) {
    QString unkept;
    std::vector<std::pair<int, int>> ranges; // positions and lengths, in order
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const QString text = b.text();
        for (qsizetype i = std::max(0, from - b.position()); i < text.size();) {
            const int at = b.position() + (int)i;
            if (at >= to)
                break;
            auto [c, units] = CharAt(text, i);
            if (!GbkHolds(c) && !DocumentMark(c)) {
                Note(unkept, c);
                ranges.emplace_back(at, units);
            }
            i += units;
        }
    }
    if (ranges.empty())
        return unkept;
    QTextCursor c(doc);
    c.joinPreviousEditBlock();
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        c.setPosition(it->first);
        c.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    c.endEditBlock();
    return unkept;
}

void AfxTellUnkept(const QString& chars, bool bName) {
    if (chars.isEmpty())
        return;
    const QString text =
        bName ? AfxToQt("GBK 编码中没有以下字符，本程序无法保存它们，已将它们从文字中删去：\n") +
                    Named(chars)
              : AfxToQt("输入的文字中有 GBK 编码中没有的字符，本程序无法保存它们，已将它们删去。");
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [text] { AfxMessageBoxUnicode(text.toStdU16String(), MB_OK | MB_ICONEXCLAMATION); },
        Qt::QueuedConnection);
}
