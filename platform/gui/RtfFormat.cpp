#include "platform/gui/RtfFormat.h"

#include "platform/base/Gbk.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>

bool RichCharFormat::operator==(const RichCharFormat& o) const {
    return face == o.face && charset == o.charset && sizeTwips == o.sizeTwips && bold == o.bold &&
           italic == o.italic && underline == o.underline && strike == o.strike &&
           autoColor == o.autoColor && (autoColor || color == o.color) && vertical == o.vertical &&
           offsetTwips == o.offsetTwips && autoBackColor == o.autoBackColor &&
           (autoBackColor || backColor == o.backColor);
}

CString RichParagraph::Text() const {
    CString s;
    for (auto& r : runs)
        s += r.text;
    return s;
}

CString RichTextDoc::Text() const {
    CString s;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        if (i)
            s += "\r\n";
        s += paragraphs[i].Text();
    }
    return s;
}

void RichTextDoc::Normalize() {
    // In place: a long text is mostly paragraphs of one run, which are left as they are.
    for (auto& p : paragraphs) {
        size_t kept = 0;
        for (size_t i = 0; i < p.runs.size(); ++i) {
            RichRun& r = p.runs[i];
            if (r.text.IsEmpty())
                continue;
            if (kept > 0 && p.runs[kept - 1].format == r.format) {
                p.runs[kept - 1].text += r.text;
            } else {
                if (kept != i)
                    p.runs[kept] = std::move(r);
                ++kept;
            }
        }
        p.runs.resize(kept);
    }
}

RichTextDoc RichTextFromPlain(const CString& text, const RichCharFormat& format) {
    RichTextDoc doc;
    doc.paragraphs.emplace_back();
    CString line;
    auto end = [&] {
        if (!line.IsEmpty())
            doc.paragraphs.back().runs.push_back({line, format});
        line.Empty();
    };
    const char* p = text.GetString();
    int n = text.GetLength();
    for (int i = 0; i < n; ++i) {
        if (p[i] == '\r' || p[i] == '\n') {
            if (p[i] == '\r' && i + 1 < n && p[i + 1] == '\n')
                ++i;
            end();
            doc.paragraphs.emplace_back();
        } else {
            line += p[i];
        }
    }
    end();
    return doc;
}

// ---- Reading --------------------------------------------------------------------------------

namespace {

constexpr int kMaxDepth = 200; // deeper nesting is skipped, never followed down the stack
constexpr BYTE kSymbolCharset = 2;
// "●", the bullet GBK has.
constexpr const char* kBulletGbk = "\xa1\xf1";

// The bullets of lists that GBK lacks, as the nearest it has; nothing for other characters.
CString BulletStandIn(char16_t u) {
    switch (u) {
    case 0x2022: // bullet
    case 0x2023: // triangular bullet
    case 0xF0B7: // a symbol font's bullet, as some writers give it
        return kBulletGbk;
    case 0x25E6: // white bullet
        return "\xa1\xf0"; // ○
    case 0x25AA: // small black square
    case 0xF0A7: // a symbol font's square
        return "\xa1\xf6"; // ■
    default:
        return CString();
    }
}

struct GroupState {
    RichCharFormat fmt;
    int font = 0;
    bool skip = false;   // inside a destination we do not read
    int ucSkip = 1;      // characters that stand in for a \uN
    int destination = 0; // 0 text, 1 font table, 2 colour table, 3 paragraph numbering
    // Double-byte text (\dbch) takes the associated bold and italic (\ab, \ai): writers mark
    // Chinese text bold or italic that way.
    bool dbch = false;
    bool assocBold = false;
    bool assocItalic = false;
    // Inside a list's text (\listtext, \pntext): the bullet or number a reader without lists
    // shows in front of the paragraph.
    bool listText = false;
};

struct FontEntry {
    CString face;
    BYTE charset = 0;
};

struct Reader {
    const char* p;
    const char* end;
    RichTextDoc doc;
    std::vector<GroupState> stack;
    std::map<int, FontEntry> fonts;
    std::vector<COLORREF> colors;
    int colorR = 0, colorG = 0, colorB = 0;
    bool colorSet = false;
    std::string fontName;
    int fontNumber = 0;
    BYTE fontCharset = 0;
    int pendingSkip = 0;
    char16_t highSurrogate = 0; // the first half of a character given as two \uN
    std::string bytes; // text bytes of the current run in the current font's code page
    int align = RichAlignLeft, li = 0, fi = 0, ri = 0;
    bool bullet = false;
    // A table cell ended in this row: the next cell's text is set off from it by a tab.
    bool cellEnded = false;
    // The paragraph is in a table (\intbl); a paragraph of a cell ended in it: more text of the
    // cell is set off by a blank, as the row is one line.
    bool inTable = false;
    bool cellParaEnded = false;
    // Where the row stands on the page (\trql, \trqc, \trqr): its line is placed so, whatever
    // the cells' own alignment inside them.
    int rowAlign = RichAlignLeft;
    // The runs of the paragraph's list text, [from, to); -1 when it has none.
    int listRunsFrom = -1, listRunsTo = -1;

    Reader(const char* data, size_t n) : p(data), end(data + n) {
        stack.push_back({});
        doc.paragraphs.emplace_back();
    }
    GroupState& S() { return stack.back(); }

    CString Face(int f) const {
        auto it = fonts.find(f);
        return it == fonts.end() ? CString() : it->second.face;
    }
    // The run so far: its bytes are GBK (\'hh bytes are taken as GBK whatever the font says).
    void Flush() {
        if (bytes.empty())
            return;
        RichCharFormat fmt = S().fmt;
        if (S().dbch) {
            fmt.bold = fmt.bold || S().assocBold;
            fmt.italic = fmt.italic || S().assocItalic;
        }
        doc.paragraphs.back().runs.push_back({CString(bytes.data(), (int)bytes.size()), fmt});
        bytes.clear();
    }
    void EndParagraph(bool row = false) {
        Flush();
        SetParagraphFormat(row);
        doc.paragraphs.emplace_back();
    }
    // The paragraph settings in force, for the paragraph read last.
    void SetParagraphFormat(bool row) {
        RichParagraph& para = doc.paragraphs.back();
        // A row's line takes the row's place on the page; the cells' indents and alignment
        // belong inside the cells.
        para.align = row ? rowAlign : align;
        para.leftIndentTwips = row ? 0 : li;
        para.firstIndentTwips = row ? 0 : fi;
        para.rightIndentTwips = row ? 0 : ri;
        para.bullet = !row && bullet;
        // A bulleted paragraph shows its bullet itself: the list text written for readers
        // without bullets would show it twice. A list text still open when its paragraph ends
        // (damaged input) is kept as it stands.
        if (para.bullet && listRunsFrom >= 0 && listRunsFrom <= listRunsTo &&
            listRunsTo <= (int)para.runs.size())
            para.runs.erase(para.runs.begin() + listRunsFrom, para.runs.begin() + listRunsTo);
        listRunsFrom = listRunsTo = -1;
    }
    // Text of a list: a bullet in a symbol font is no GBK character; it is shown as one.
    bool AddListSymbol(char c) {
        if (!S().listText || S().fmt.charset != kSymbolCharset || (unsigned char)c < 0x80)
            return false;
        bytes += kBulletGbk;
        return true;
    }
    void AddChar(char c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (S().skip)
            return;
        if (S().destination == 1) {
            if (c == ';') {
                fonts[fontNumber] = {CString(fontName.c_str()), fontCharset};
                fontName.clear();
            } else {
                fontName += c;
            }
            return;
        }
        if (S().destination >= 2)
            return;
        StartCellText();
        if (!AddListSymbol(c))
            bytes += c;
    }
    // Text after a cell's end goes into the next cell of the row; text after a paragraph of a
    // cell stays in the cell, a blank apart.
    void StartCellText() {
        if (cellEnded) {
            cellEnded = false;
            cellParaEnded = false;
            bytes += '\t';
        } else if (cellParaEnded) {
            cellParaEnded = false;
            bytes += ' ';
        }
    }
    void AddUnicode(long code) {
        if (S().skip || S().destination != 0)
            return;
        StartCellText();
        if (code < 0)
            code += 65536;
        char16_t u = (char16_t)code;
        pendingSkip = S().ucSkip;
        // A character beyond the basic plane comes as two \uN, its surrogates.
        const bool high = u >= 0xD800 && u <= 0xDBFF;
        const bool low = u >= 0xDC00 && u <= 0xDFFF;
        if (low && highSurrogate != 0) {
            doc.unkept += (char32_t)(0x10000 + ((highSurrogate - 0xD800) << 10) + (u - 0xDC00));
            highSurrogate = 0;
            return;
        }
        if (highSurrogate != 0)
            doc.unkept += (char32_t)highSurrogate; // a surrogate alone: no character at all
        highSurrogate = high ? u : 0;
        if (high)
            return;
        CString g = Utf16ToGbk(std::u16string_view(&u, 1));
        // A character GBK lacks is dropped rather than shown as a guess, and counted; the bullets
        // of lists become the nearest GBK has.
        if (g == "?" && u != u'?') {
            g = BulletStandIn(u);
            if (g.IsEmpty())
                doc.unkept += (char32_t)u;
        }
        bytes.append(g.GetString(), (size_t)g.GetLength());
    }
    void Word(const std::string& w, bool has, long n) {
        GroupState& s = S();
        // Format changes close the run so far.
        static const char* formatWords[] = {
            "b",    "i",          "ul", "ulnone", "strike",    "fs", "f",      "cf", "plain",
            "pard", "qc",         "qr", "ql",     "qj",        "li", "fi",     "ri", "super",
            "sub",  "nosupersub", "up", "dn",     "highlight", "cb", "chcbpat", "ab",
            "ai",   "dbch",       "loch", "hich"};
        for (const char* fw : formatWords)
            if (w == fw) {
                Flush();
                break;
            }
        if (w == "par" || w == "line") {
            if (!s.skip && s.destination == 0) {
                if (inTable)
                    cellParaEnded = true; // the row goes on
                else
                    EndParagraph();
            }
        } else if (w == "cell" || w == "nestcell") {
            // Cells of a row are one paragraph, a tab between each and the next; an empty
            // cell still takes its tab.
            if (!s.skip && s.destination == 0) {
                cellParaEnded = false;
                StartCellText();
                cellEnded = true;
            }
        } else if (w == "row" || w == "nestrow") {
            if (!s.skip && s.destination == 0) {
                cellEnded = cellParaEnded = false;
                EndParagraph(true);
            }
        } else if (w == "intbl") {
            inTable = true;
        } else if (w == "trowd") {
            rowAlign = RichAlignLeft;
        } else if (w == "trql" || w == "trqc" || w == "trqr") {
            rowAlign = w == "trqc" ? RichAlignCenter : w == "trqr" ? RichAlignRight : RichAlignLeft;
        } else if (w == "listtext" || w == "pntext") {
            // Shown as text: the bullet or the number of the paragraph, for a reader that keeps
            // no lists of its own.
            s.listText = true;
            if (!s.skip && s.destination == 0 && listRunsFrom < 0)
                listRunsFrom = (int)doc.paragraphs.back().runs.size();
        } else if (w == "bullet") {
            if (!s.skip && s.destination == 0) {
                StartCellText();
                bytes += kBulletGbk;
            }
        } else if (w == "bin") {
            // Binary data (a picture's) of exactly n bytes: never text, nor read as RTF. For
            // the \uc count it stands as one character.
            if (has && n > 0)
                p += (size_t)std::min<long>(n, (long)(end - p));
            if (pendingSkip > 0)
                --pendingSkip;
        } else if (w == "tab") {
            AddChar('\t');
        } else if (w == "b") {
            s.fmt.bold = !has || n != 0;
        } else if (w == "i") {
            s.fmt.italic = !has || n != 0;
        } else if (w == "ab") {
            s.assocBold = !has || n != 0;
        } else if (w == "ai") {
            s.assocItalic = !has || n != 0;
        } else if (w == "dbch") {
            s.dbch = true;
        } else if (w == "loch" || w == "hich") {
            s.dbch = false;
        } else if (w == "ul") {
            s.fmt.underline = !has || n != 0;
        } else if (w == "ulnone") {
            s.fmt.underline = false;
        } else if (w == "strike") {
            s.fmt.strike = !has || n != 0;
        } else if (w == "fs") {
            s.fmt.sizeTwips = std::clamp((int)(has ? n : 24), 2, 3276) * 10;
        } else if (w == "f") {
            if (s.destination == 1) {
                fontNumber = (int)n;
                fontCharset = 0;
                fontName.clear();
            } else {
                s.font = (int)n;
                auto it = fonts.find((int)n);
                if (it != fonts.end()) {
                    s.fmt.face = it->second.face;
                    s.fmt.charset = it->second.charset;
                }
            }
        } else if (w == "fcharset") {
            fontCharset = (BYTE)std::clamp(n, 0L, 255L);
        } else if (w == "cf") {
            // Entry 0 of the table is the automatic colour.
            if (n > 0 && n < (long)colors.size()) {
                s.fmt.autoColor = false;
                s.fmt.color = colors[(size_t)n];
            } else {
                s.fmt.autoColor = true;
            }
        } else if (w == "highlight" || w == "cb" || w == "chcbpat") {
            if (n > 0 && n < (long)colors.size()) {
                s.fmt.autoBackColor = false;
                s.fmt.backColor = colors[(size_t)n];
            } else {
                s.fmt.autoBackColor = true;
            }
        } else if (w == "super") {
            s.fmt.vertical = RichSuperscript;
        } else if (w == "sub") {
            s.fmt.vertical = RichSubscript;
        } else if (w == "nosupersub") {
            s.fmt.vertical = RichVerticalNone;
        } else if (w == "up" || w == "dn") {
            // Half points; the default shift is three points.
            int half = (int)std::clamp(has ? n : 6L, 0L, 3276L);
            s.fmt.offsetTwips = (w == "up" ? half : -half) * 10;
        } else if (w == "red" || w == "green" || w == "blue") {
            int v = (int)std::clamp(n, 0L, 255L);
            (w == "red" ? colorR : w == "green" ? colorG : colorB) = v;
            colorSet = true;
        } else if (w == "plain") {
            CString face = s.fmt.face;
            BYTE cs = s.fmt.charset;
            s.fmt = RichCharFormat{};
            s.fmt.face = face;
            s.fmt.charset = cs;
            s.assocBold = s.assocItalic = false;
        } else if (w == "pard") {
            align = RichAlignLeft;
            li = fi = ri = 0;
            bullet = false;
            inTable = false;
        } else if (w == "qc") {
            align = RichAlignCenter;
        } else if (w == "qr") {
            align = RichAlignRight;
        } else if (w == "ql") {
            align = RichAlignLeft;
        } else if (w == "qj") {
            align = RichAlignJustify;
        } else if (w == "li") {
            li = (int)std::clamp(n, -100000L, 100000L);
        } else if (w == "fi") {
            fi = (int)std::clamp(n, -100000L, 100000L);
        } else if (w == "ri") {
            ri = (int)std::clamp(n, -100000L, 100000L);
        } else if (w == "pn") {
            // Paragraph numbering: read for its bullet, its texts are not ours to show.
            s.skip = false;
            s.destination = 3;
        } else if (w == "pnlvlblt") {
            if (s.destination == 3)
                bullet = true;
        } else if (w == "uc") {
            s.ucSkip = (int)std::clamp(n, 0L, 10L);
        } else if (w == "u") {
            AddUnicode(n);
        } else if (w == "fonttbl") {
            s.destination = 1;
        } else if (w == "colortbl") {
            s.destination = 2;
        } else if (w == "stylesheet" || w == "info" || w == "pict" || w == "header" ||
                   w == "footer" || w == "object" || w == "listtable" || w == "generator" ||
                   w == "fldinst" || w == "listoverridetable" ||
                   w == "themedata" || w == "xmlnstbl" || w == "latentstyles") {
            s.skip = true;
        }
    }

    void Run() {
        ReadUntil(end);
        Finish();
    }
    // Reads on up to stop (a control word or a group skipped may take it a little further).
    void ReadUntil(const char* stop) {
        while (p < stop) {
            char c = *p++;
            if (c == '{') {
                Flush();
                if ((int)stack.size() >= kMaxDepth) {
                    SkipGroup();
                    continue;
                }
                stack.push_back(S());
            } else if (c == '}') {
                Flush();
                if (S().destination == 2 && colorSet)
                    colorSet = false;
                if (stack.size() > 1) {
                    const bool endsListText = S().listText && !stack[stack.size() - 2].listText;
                    stack.pop_back();
                    if (endsListText && listRunsFrom >= 0)
                        listRunsTo = (int)doc.paragraphs.back().runs.size();
                }
            } else if (c == '\\') {
                Control();
            } else if (c == '\r' || c == '\n') {
                // Line ends in RTF are not text.
            } else if (S().destination == 2 && c == ';') {
                colors.push_back(RGB(colorR, colorG, colorB));
                colorR = colorG = colorB = 0;
                colorSet = false;
            } else {
                AddChar(c);
            }
        }
    }
    void Finish() {
        if (highSurrogate != 0)
            doc.unkept += (char32_t)highSurrogate;
        Flush();
        // The last paragraph keeps the paragraph settings in force.
        SetParagraphFormat(false);
        if (doc.paragraphs.back().runs.empty() && doc.paragraphs.size() > 1)
            doc.paragraphs.pop_back();
        doc.Normalize();
    }
    // A group nested too deep: its text is dropped up to its end.
    void SkipGroup() {
        int depth = 1;
        while (p < end && depth > 0) {
            char c = *p++;
            if (c == '\\' && p < end)
                ++p;
            else if (c == '{')
                ++depth;
            else if (c == '}')
                --depth;
        }
    }
    void Control() {
        if (p >= end)
            return;
        char c = *p;
        if (std::isalpha((unsigned char)c)) {
            std::string w;
            while (p < end && std::isalpha((unsigned char)*p) && w.size() < 32)
                w += *p++;
            while (p < end && std::isalpha((unsigned char)*p))
                ++p; // an over-long word is read as its first 32 letters
            bool has = false;
            bool neg = false;
            long n = 0;
            if (p < end && *p == '-') {
                neg = true;
                ++p;
            }
            int digits = 0;
            while (p < end && std::isdigit((unsigned char)*p)) {
                if (digits < 9)
                    n = n * 10 + (*p - '0');
                ++digits;
                ++p;
                has = true;
            }
            if (neg)
                n = -n;
            if (p < end && *p == ' ')
                ++p;
            Word(w, has, n);
            return;
        }
        ++p;
        switch (c) {
        case '\'': {
            int v = 0, got = 0;
            while (got < 2 && p < end && std::isxdigit((unsigned char)*p)) {
                char h = *p++;
                v = v * 16 +
                    (std::isdigit((unsigned char)h) ? h - '0' : (std::tolower(h) - 'a' + 10));
                ++got;
            }
            if (!got)
                return;
            // An escaped byte of a font name is part of the name, even a ';'.
            if (S().destination == 1 && !S().skip && pendingSkip == 0)
                fontName += (char)v;
            else
                AddChar((char)v);
            return;
        }
        case '\\':
        case '{':
        case '}':
            AddChar(c);
            return;
        case '~':
            AddChar(' ');
            return;
        case '*':
            S().skip = true;
            return;
        case '\r':
        case '\n':
            if (!S().skip && S().destination == 0)
                EndParagraph();
            return;
        default:
            return; // \- \_ and the like: nothing to show
        }
    }
};

} // namespace

bool RtfHasHeader(const char* data, size_t size) {
    const std::string_view text(data != nullptr ? data : "", data != nullptr ? size : 0);
    const size_t i = text.find_first_not_of(" \t\r\n");
    return i != std::string_view::npos && text.substr(i, 5) == "{\\rtf";
}

RichTextDoc RtfRead(const char* data, size_t size) {
    Reader r(data ? data : "", data ? size : 0);
    r.Run();
    return std::move(r.doc);
}

struct RtfStepReader::State : Reader {
    using Reader::Reader;
};

RtfStepReader::RtfStepReader(const char* data, size_t size)
    : m_data(data ? data : ""), m_state(std::make_unique<State>(m_data, data ? size : 0)) {}

RtfStepReader::~RtfStepReader() = default;

bool RtfStepReader::Read(size_t nBytes) {
    if (m_state->p < m_state->end)
        m_state->ReadUntil(m_state->p + std::min(nBytes, (size_t)(m_state->end - m_state->p)));
    return m_state->p >= m_state->end;
}

size_t RtfStepReader::Position() const {
    return (size_t)(m_state->p - m_data);
}

RichTextDoc RtfStepReader::Finish() {
    Read((size_t)(m_state->end - m_state->p));
    m_state->Finish();
    return std::move(m_state->doc);
}

// ---- Writing --------------------------------------------------------------------------------

namespace {

constexpr BYTE kDefaultCharset = 1; // "any set": no character set of its own
constexpr BYTE kGbkCharset = 134;
// The bullet of a bulleted paragraph: the Unicode bullet, and for readers without Unicode the
// bullet of the symbol font (the one byte after it, which readers of \u skip as \uc1 tells them;
// the bullet stands in a group of its own, so the count goes back with the group's end).
constexpr const char* kBulletFace = "Symbol";
constexpr const char* kBulletText = "\\uc1\\u8226\\'b7";

// The character set a run's face is written with. Readers decode a face's bytes by its set, and
// the text is GBK: a face of another set, or of none, would turn the text into other
// characters. Plain ASCII reads the same in every set, so there a set of the face's own stays.
BYTE WrittenCharset(const RichRun& r) {
    if (r.format.charset == kGbkCharset || r.format.charset == kDefaultCharset)
        return kGbkCharset;
    for (int i = 0; i < r.text.GetLength(); ++i)
        if ((unsigned char)r.text[i] >= 0x80)
            return kGbkCharset;
    return r.format.charset;
}

// The Unicode character of the GBK character of n bytes (1 or 2) at p, when it is one that reads
// back as these very bytes; 0 for bytes that are no such character (a lone or broken byte). Each
// is converted both ways once and kept: a page is written each time it is shown.
char16_t UnicodeOfGbk(const char* p, int n) {
    static std::atomic<uint32_t> known[0x10000] = {}; // 0 not asked yet; else 0x10000 | answer
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    std::atomic<uint32_t>& slot = known[n == 1 ? b[0] : (b[0] << 8) | b[1]];
    uint32_t answer = slot.load(std::memory_order_relaxed);
    if (answer == 0) {
        const std::u16string u = GbkToUtf16(p, (size_t)n);
        char16_t c = 0;
        if (u.size() == 1 && u[0] != u'\uFFFD' && (u[0] < 0xD800 || u[0] > 0xDFFF)) {
            const CString back = Utf16ToGbk(u);
            if (back.GetLength() == n && std::memcmp(back.GetString(), p, (size_t)n) == 0)
                c = u[0];
        }
        answer = 0x10000 | c;
        slot.store(answer, std::memory_order_relaxed);
    }
    return (char16_t)(answer & 0xFFFF);
}

} // namespace

CString RtfWrite(const RichTextDoc& doc) {
    // A font is its face with its character set: the same face in two scripts is two entries.
    std::vector<std::pair<CString, BYTE>> fonts;
    std::vector<COLORREF> colors;
    auto fontIndex = [&](const RichCharFormat& f) {
        std::pair<CString, BYTE> key{f.face, f.charset};
        auto it = std::find(fonts.begin(), fonts.end(), key);
        if (it != fonts.end())
            return (int)(it - fonts.begin());
        fonts.push_back(key);
        return (int)fonts.size() - 1;
    };
    auto colorIndex = [&](COLORREF c) {
        auto it = std::find(colors.begin(), colors.end(), c);
        if (it != colors.end())
            return (int)(it - colors.begin()) + 1;
        colors.push_back(c);
        return (int)colors.size();
    };
    // The run's format as written: with the character set of its text.
    RichCharFormat adjusted;
    auto written = [&adjusted](const RichRun& r) -> const RichCharFormat& {
        const BYTE charset = WrittenCharset(r);
        if (charset == r.format.charset)
            return r.format;
        adjusted = r.format;
        adjusted.charset = charset;
        return adjusted;
    };
    fontIndex(RichCharFormat{});
    for (auto& p : doc.paragraphs)
        for (auto& r : p.runs) {
            fontIndex(written(r));
            if (!r.format.autoColor)
                colorIndex(r.format.color);
            if (!r.format.autoBackColor)
                colorIndex(r.format.backColor);
        }
    // Bullets are set in the symbol font, as word processors write them.
    int bulletFont = -1;
    for (auto& p : doc.paragraphs)
        if (p.bullet) {
            RichCharFormat symbol;
            symbol.face = kBulletFace;
            symbol.charset = kSymbolCharset;
            bulletFont = fontIndex(symbol);
            break;
        }
    char buf[96];
    // One byte of text or of a font name. In a font name ';' ends the name, so there it goes as a
    // byte escape.
    auto escapeByte = [](CString& out, unsigned char c, bool name) {
        if (name && c == ';') {
            out += "\\'3b";
        } else if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += (char)c;
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x80 || c < 0x20) {
            static const char digits[] = "0123456789abcdef";
            const char escaped[] = {'\\', '\'', digits[c >> 4], digits[c & 15], '\0'};
            out += escaped;
        } else {
            out += (char)c;
        }
    };
    CString out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (size_t i = 0; i < fonts.size(); ++i) {
        std::snprintf(buf, sizeof buf, "{\\f%d\\fnil\\fcharset%d ", (int)i, (int)fonts[i].second);
        out += buf;
        const CString& name = fonts[i].first;
        for (int k = 0; k < name.GetLength(); ++k)
            escapeByte(out, (unsigned char)name[k], true);
        out += ";}";
    }
    out += "}\r\n";
    if (!colors.empty()) {
        out += "{\\colortbl ;";
        for (COLORREF c : colors) {
            std::snprintf(buf, sizeof buf, "\\red%d\\green%d\\blue%d;", GetRValue(c), GetGValue(c),
                          GetBValue(c));
            out += buf;
        }
        out += "}\r\n";
    }
    out += "\\viewkind4\\uc1";
    // Settings are written where they change. RTF keeps the paragraph settings in force across a
    // paragraph's mark until the next \pard, and the character settings until they are changed,
    // reset by \plain or left with their group. Nothing is taken as in force at the start: the
    // first paragraph and the first run say all of theirs, as other readers' defaults are not
    // ours (12 points where we take 10).
    bool afterWord = false; // text that follows is set off from the control words by a space
    // How many bytes readers without Unicode read in place of each \uN (\ucN); 0 where that is
    // not known. RTF keeps the count until it is changed or its group ends, but some readers
    // put it back to 1 at \pard and \plain, so after those it is said again where it matters.
    int ucInForce = 1;
    // Text: ASCII as it stands; each GBK character as its Unicode character, for readers of
    // Unicode, followed by its GBK bytes, for readers without (which take them by the face's
    // set, GBK's). Bytes that make no GBK character go as bytes alone: ours reads them back as
    // they were.
    auto text = [&](const CString& s) {
        const char* p = s.GetString();
        const int n = s.GetLength();
        for (int i = 0; i < n;) {
            const unsigned char c = (unsigned char)p[i];
            const int size = c < 0x80 ? 1 : GbkCharSize(p + i, (size_t)(n - i));
            const char16_t u = c < 0x80 ? 0 : UnicodeOfGbk(p + i, size);
            if (u == 0) {
                escapeByte(out, c, false);
                ++i;
                continue;
            }
            if (ucInForce != size) {
                std::snprintf(buf, sizeof buf, "\\uc%d", size);
                out += buf;
                ucInForce = size;
            }
            // \u takes a signed 16-bit number.
            std::snprintf(buf, sizeof buf, "\\u%d", u > 0x7FFF ? (int)u - 0x10000 : (int)u);
            out += buf;
            for (int k = 0; k < size; ++k)
                escapeByte(out, (unsigned char)p[i + k], false);
            i += size;
        }
    };
    auto word = [&](const char* name, int n) {
        std::snprintf(buf, sizeof buf, "\\%s%d", name, n);
        out += buf;
        afterWord = true;
    };
    auto fontSize = [](const RichCharFormat& f) { return std::max(2, f.sizeTwips / 10); };
    auto offset = [](const RichCharFormat& f) { return f.offsetTwips / 10; }; // half points
    auto sameColor = [](bool autoA, COLORREF a, bool autoB, COLORREF b) {
        return autoA == autoB && (autoA || a == b);
    };
    // All of a format's words, after \plain.
    auto allWords = [&](const RichCharFormat& f) {
        CString w;
        std::snprintf(buf, sizeof buf, "\\plain\\f%d\\fs%d", fontIndex(f), fontSize(f));
        w += buf;
        if (f.bold)
            w += "\\b";
        if (f.italic)
            w += "\\i";
        if (f.underline)
            w += "\\ul";
        if (f.strike)
            w += "\\strike";
        if (f.vertical == RichSuperscript)
            w += "\\super";
        else if (f.vertical == RichSubscript)
            w += "\\sub";
        if (offset(f)) {
            std::snprintf(buf, sizeof buf, "\\%s%d", offset(f) > 0 ? "up" : "dn",
                          std::abs(offset(f)));
            w += buf;
        }
        if (!f.autoColor) {
            std::snprintf(buf, sizeof buf, "\\cf%d", colorIndex(f.color));
            w += buf;
        }
        if (!f.autoBackColor) {
            // Highlight for rich edits, shading for word processors: the same colour.
            int c = colorIndex(f.backColor);
            std::snprintf(buf, sizeof buf, "\\highlight%d\\chcbpat%d", c, c);
            w += buf;
        }
        return w;
    };
    // The words that take the format in force to the run's: only what differs, or all of them
    // after \plain when that is shorter, when nothing is known to be in force, or when a colour,
    // a highlight or a raised baseline goes back to none (\plain says that to every reader).
    auto changeWords = [&](const RichCharFormat& to, const RichCharFormat* from) {
        if (!from)
            return allWords(to);
        const RichCharFormat& f = *from;
        if ((offset(f) && !offset(to)) ||
            (to.autoColor && !sameColor(to.autoColor, to.color, f.autoColor, f.color)) ||
            (to.autoBackColor &&
             !sameColor(to.autoBackColor, to.backColor, f.autoBackColor, f.backColor)))
            return allWords(to);
        CString w;
        if (to.face != f.face || to.charset != f.charset) {
            std::snprintf(buf, sizeof buf, "\\f%d", fontIndex(to));
            w += buf;
        }
        if (fontSize(to) != fontSize(f)) {
            std::snprintf(buf, sizeof buf, "\\fs%d", fontSize(to));
            w += buf;
        }
        if (to.bold != f.bold)
            w += to.bold ? "\\b" : "\\b0";
        if (to.italic != f.italic)
            w += to.italic ? "\\i" : "\\i0";
        if (to.underline != f.underline)
            w += to.underline ? "\\ul" : "\\ulnone";
        if (to.strike != f.strike)
            w += to.strike ? "\\strike" : "\\strike0";
        if (to.vertical != f.vertical)
            w += to.vertical == RichSuperscript ? "\\super"
                 : to.vertical == RichSubscript ? "\\sub"
                                                : "\\nosupersub";
        if (offset(to) != offset(f)) {
            std::snprintf(buf, sizeof buf, "\\%s%d", offset(to) > 0 ? "up" : "dn",
                          std::abs(offset(to)));
            w += buf;
        }
        if (!sameColor(to.autoColor, to.color, f.autoColor, f.color)) {
            std::snprintf(buf, sizeof buf, "\\cf%d", colorIndex(to.color));
            w += buf;
        }
        if (!sameColor(to.autoBackColor, to.backColor, f.autoBackColor, f.backColor)) {
            int c = colorIndex(to.backColor);
            std::snprintf(buf, sizeof buf, "\\highlight%d\\chcbpat%d", c, c);
            w += buf;
        }
        if (w.IsEmpty())
            return w;
        CString all = allWords(to);
        return w.GetLength() <= all.GetLength() ? w : all;
    };
    auto sameSettings = [](const RichParagraph& a, const RichParagraph& b) {
        return std::clamp(a.align, 1, 4) == std::clamp(b.align, 1, 4) &&
               a.leftIndentTwips == b.leftIndentTwips && a.firstIndentTwips == b.firstIndentTwips &&
               a.rightIndentTwips == b.rightIndentTwips && a.bullet == b.bullet;
    };
    static const char* alignWords[] = {"", "\\ql", "\\qr", "\\qc", "\\qj"};
    const RichParagraph* previous = nullptr;
    bool formatKnown = false;
    RichCharFormat inForce; // outside the groups of raised and lowered runs
    // What a reader that drops the character settings at a paragraph's mark is told: the effects
    // that the format in force and the run share are taken as off there, so that they are said
    // again. RTF keeps them in force (LibreOffice, ours), but pandoc forgets them, and word
    // processors write each paragraph's effects anew.
    auto restated = [](const RichCharFormat& run, RichCharFormat from) {
        from.bold = from.bold && !run.bold;
        from.italic = from.italic && !run.italic;
        from.underline = from.underline && !run.underline;
        from.strike = from.strike && !run.strike;
        if (!run.autoColor)
            from.autoColor = true;
        if (!run.autoBackColor)
            from.autoBackColor = true;
        return from;
    };
    for (const RichParagraph& p : doc.paragraphs) {
        // \pard puts every paragraph setting back to its default, so a change says them all.
        if (!previous || !sameSettings(*previous, p)) {
            out += "\\pard";
            afterWord = true;
            ucInForce = 0;
            if (p.bullet) {
                // The bullet level: its font and character, for readers that keep lists.
                std::snprintf(buf, sizeof buf, "{\\*\\pn\\pnlvlblt\\pnf%d\\pnindent0{\\pntxtb%s}}",
                              bulletFont, kBulletText);
                out += buf;
                afterWord = false;
            }
            if (int align = std::clamp(p.align, 1, 4); align != RichAlignLeft) {
                out += alignWords[align];
                afterWord = true;
            }
            const std::pair<const char*, int> indents[] = {
                {"li", p.leftIndentTwips}, {"fi", p.firstIndentTwips}, {"ri", p.rightIndentTwips}};
            for (auto& [name, value] : indents)
                if (value)
                    word(name, value);
        }
        previous = &p;
        if (p.bullet) {
            // The bullet as the paragraph's own text, for readers without lists; readers with
            // them (ours too) leave it out.
            std::snprintf(buf, sizeof buf, "{\\pntext\\f%d%s\\tab}", bulletFont, kBulletText);
            out += buf;
            afterWord = false;
        }
        // Until the paragraph's first run outside a group has said them, its effects are said
        // again (see restated).
        bool atMark = true;
        for (size_t k = 0; k < p.runs.size(); ++k) {
            const RichCharFormat& f = written(p.runs[k]);
            // A raised or lowered run is a group of its own: some readers let sub- and
            // superscript outlast the \plain of the next run. What is in force outside the
            // group is in force again after it.
            const bool group = f.vertical != RichVerticalNone;
            const int ucOutside = ucInForce;
            if (group) {
                out += "{";
                afterWord = false;
            }
            const RichCharFormat* from = formatKnown ? &inForce : nullptr;
            RichCharFormat atMarkFormat;
            if (from && atMark) {
                atMarkFormat = restated(f, inForce);
                from = &atMarkFormat;
            }
            CString words = changeWords(f, from);
            if (!words.IsEmpty()) {
                out += words;
                afterWord = true;
                if (words.Left(6) == "\\plain")
                    ucInForce = 0;
            }
            if (!group) {
                inForce = f;
                formatKnown = true;
                atMark = false;
            }
            // The runs after it that are written alike (a face of no set of its own beside the
            // same face in GBK's set) read back as one run with it, and are written as that run
            // would be: in its group, and with a character whose bytes the runs' ends part taken
            // whole.
            size_t last = k;
            if (k + 1 < p.runs.size())
                for (const RichCharFormat alike = f;
                     last + 1 < p.runs.size() && written(p.runs[last + 1]) == alike;)
                    ++last;
            CString joined;
            if (last > k)
                for (size_t j = k; j <= last; ++j)
                    joined += p.runs[j].text;
            const CString& runText = last > k ? joined : p.runs[k].text;
            if (!runText.IsEmpty()) {
                if (afterWord)
                    out += ' ';
                text(runText);
                afterWord = false;
            }
            k = last;
            if (group) {
                out += "}";
                afterWord = false;
                ucInForce = ucOutside;
            }
        }
        // Every paragraph ends with its mark, the last one too: a reader takes the mark at the
        // very end as the end of the text, so an empty last paragraph survives.
        out += "\\par\r\n";
        afterWord = false;
    }
    out += "}\r\n";
    return out;
}
