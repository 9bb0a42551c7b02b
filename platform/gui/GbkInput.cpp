#include "platform/gui/GbkInput.h"

#include "platform/base/Gbk.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WndPrivate.h"

#include <QCoreApplication>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The character at text[i] and how many units it takes (a surrogate pair is one character; a
// surrogate alone is answered as itself, one unit).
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

// The characters found, each once, in the order they first came. A paste of a whole book of
// them must not search the list for each one, so what is in it is kept in a set beside it.
class Found {
public:
    void Note(char32_t c) {
        if (!seen.insert(c).second)
            return;
        if (QChar::requiresSurrogates(c))
            list += QString::fromUcs4(&c, 1);
        else
            list += QChar((char16_t)c); // a surrogate alone is kept as itself
    }
    std::size_t Count() const { return seen.size(); }
    QString list;

private:
    std::unordered_set<char32_t> seen;
};

// Whether a font of the machine draws the character: laid out with the box's font and the
// fonts Qt falls back on, it must come out as glyphs of its own rather than the empty box.
bool Drawn(char32_t c) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    QTextLayout layout(QString::fromUcs4(&c, 1), QGuiApplication::font());
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun& run : runs)
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return false;
    return !runs.isEmpty();
}

QString CodeOf(char32_t c) {
    return QStringLiteral("U+%1").arg((uint)c, 4, 16, QLatin1Char('0')).toUpper();
}

// Each character of the list for a message: itself where it shows; its code beside it where no
// font draws it (two rare ideographs would be two identical empty boxes); its code alone where
// it shows nothing (a space, a mark without width, a surrogate alone).
QString Named(const QString& chars) {
    constexpr std::size_t kNamed = 20;
    QStringList names;
    Found found;
    for (qsizetype i = 0; i < chars.size();) {
        auto [c, units] = CharAt(chars, i);
        i += units;
        const std::size_t before = found.Count();
        found.Note(c);
        if (found.Count() == before || found.Count() > kNamed)
            continue;
        const bool shows = QChar::isPrint(c) && !QChar::isSpace(c);
        if (!shows)
            names << CodeOf(c);
        else if (!Drawn(c))
            names << QString::fromUcs4(&c, 1) + QStringLiteral(" (") + CodeOf(c) + u')';
        else
            names << QString::fromUcs4(&c, 1);
    }
    QString text = names.join(u' ');
    if (found.Count() > kNamed)
        text += AfxToQt(" 等 ") + QString::number(found.Count()) + AfxToQt(" 个字符");
    return text;
}

// A piece of text to put back, in the format it had.
struct Piece {
    QString text;
    QTextCharFormat format;
};

} // namespace

QString AfxTakeOutUnkept(QString& text, int* pCursor) {
    Found unkept;
    QString kept;
    kept.reserve(text.size());
    int cursor = pCursor ? *pCursor : 0;
    for (qsizetype i = 0; i < text.size();) {
        auto [c, units] = CharAt(text, i);
        if (GbkHolds(c)) {
            kept.append(text.constData() + i, units);
        } else {
            unkept.Note(c);
            if (pCursor && i < *pCursor)
                cursor -= std::min<int>(units, *pCursor - (int)i);
        }
        i += units;
    }
    if (unkept.list.isEmpty())
        return unkept.list;
    text = kept;
    if (pCursor)
        *pCursor = cursor;
    return unkept.list;
}

QString AfxTakeOutUnkept(QTextDocument* doc, int from, int to) {
    // Each paragraph's stretch from its first such character to its last is put back once, as
    // the kept text of each run in the run's format: a long text would otherwise be edited once
    // for every character taken out. Paragraphs are done one by one, so their formats, lists
    // and tables stay as they are.
    struct Stretch {
        int from, to;
        std::vector<Piece> pieces;
    };
    Found unkept;
    std::vector<Stretch> stretches;
    for (QTextBlock b = doc->findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
        const QString text = b.text();
        const int start = b.position();
        int first = -1, last = -1;
        for (qsizetype i = std::max(0, from - start); i < text.size() && start + i < to;) {
            auto [c, units] = CharAt(text, i);
            if (!GbkHolds(c) && !DocumentMark(c)) {
                unkept.Note(c);
                if (first < 0)
                    first = start + (int)i;
                last = start + (int)i + units;
            }
            i += units;
        }
        if (first < 0)
            continue;
        Stretch s{first, last, {}};
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int lo = std::max(first, f.position());
            const int hi = std::min(last, f.position() + f.length());
            if (lo >= hi)
                continue;
            QString part = text.mid(lo - start, hi - lo);
            QString keptPart;
            keptPart.reserve(part.size());
            for (qsizetype i = 0; i < part.size();) {
                auto [c, units] = CharAt(part, i);
                if (GbkHolds(c) || DocumentMark(c))
                    keptPart.append(part.constData() + i, units);
                i += units;
            }
            if (!keptPart.isEmpty())
                s.pieces.push_back({keptPart, f.charFormat()});
        }
        stretches.push_back(std::move(s));
    }
    if (stretches.empty())
        return unkept.list;
    QTextCursor c(doc);
    c.joinPreviousEditBlock();
    for (auto it = stretches.rbegin(); it != stretches.rend(); ++it) {
        c.setPosition(it->from);
        c.setPosition(it->to, QTextCursor::KeepAnchor);
        c.removeSelectedText();
        for (const Piece& p : it->pieces)
            c.insertText(p.text, p.format);
    }
    c.endEditBlock();
    return unkept.list;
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
