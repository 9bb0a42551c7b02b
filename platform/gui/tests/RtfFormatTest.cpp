#include "platform/gui/RtfFormat.h"
#include "platform/base/Gbk.h"
#include "platform/gui/tests/RichTextExpect.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <regex>
#include <string>
#include <string_view>

namespace {

constexpr COLORREF kAuto = 0xFFFFFFFF;

RichCharFormat Fmt(bool bold, bool italic, bool underline, bool strike, int twips,
                   const char* face = "宋体", COLORREF color = kAuto) {
    RichCharFormat f;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.strike = strike;
    f.sizeTwips = twips;
    f.face = face;
    if (color != kAuto) {
        f.autoColor = false;
        f.color = color;
    }
    return f;
}

RichTextDoc Sample() {
    RichTextDoc doc;
    RichParagraph title;
    title.align = RichAlignCenter;
    title.runs = {{"会议纪要", Fmt(true, false, false, false, 320, "黑体", RGB(200, 0, 0))}};
    RichParagraph body;
    body.leftIndentTwips = 360;
    body.firstIndentTwips = -180;
    body.runs = {
        {"时间：", Fmt(false, false, false, false, 200)},
        {"周三 {9:00} \\ 10:00", Fmt(false, true, true, false, 200, "宋体", RGB(0, 0, 255))},
        {"\t取消", Fmt(false, false, false, true, 240, "Arial")}};
    RichParagraph empty;
    RichParagraph right;
    right.align = RichAlignRight;
    right.runs = {{"张三", Fmt(false, false, false, false, 200)}};
    doc.paragraphs = {title, body, empty, right};
    return doc;
}

// Bulleted, indented on both sides, with sub- and superscript, a highlight and a raised run.
RichTextDoc Effects() {
    RichCharFormat plain, sub, sup, mark, up;
    sub.vertical = RichSubscript;
    sup.vertical = RichSuperscript;
    mark.autoBackColor = false;
    mark.backColor = RGB(255, 255, 0);
    up.offsetTwips = 60;
    RichParagraph p;
    p.bullet = true;
    p.leftIndentTwips = 360;
    p.firstIndentTwips = -360;
    p.rightIndentTwips = 240;
    p.runs = {{"H", plain}, {"2", sub}, {"O x", plain}, {"2", sup}, {" mark", mark}, {" up", up}};
    RichParagraph other;
    other.runs = {{"next", plain}};
    RichTextDoc doc;
    doc.paragraphs = {p, other, RichParagraph{}};
    return doc;
}

bool SameDoc(const RichTextDoc& a, const RichTextDoc& b) {
    if (a.paragraphs.size() != b.paragraphs.size())
        return false;
    for (size_t i = 0; i < a.paragraphs.size(); ++i) {
        const auto& pa = a.paragraphs[i];
        const auto& pb = b.paragraphs[i];
        if (pa.align != pb.align || pa.leftIndentTwips != pb.leftIndentTwips ||
            pa.firstIndentTwips != pb.firstIndentTwips ||
            pa.rightIndentTwips != pb.rightIndentTwips || pa.bullet != pb.bullet ||
            pa.runs.size() != pb.runs.size())
            return false;
        for (size_t r = 0; r < pa.runs.size(); ++r)
            if (pa.runs[r].text != pb.runs[r].text || !(pa.runs[r].format == pb.runs[r].format))
                return false;
    }
    return true;
}

TEST(RtfFormatTest, WhatWeWriteReadsBackTheSame) {
    RichTextDoc doc = Sample();
    CString rtf = RtfWrite(doc);
    // GBK text goes out as byte escapes; the RTF itself is plain ASCII.
    for (int i = 0; i < rtf.GetLength(); ++i)
        ASSERT_LT((unsigned char)rtf[i], 0x80) << i;
    EXPECT_NE(rtf.Find("\\'bb\\'e1"), -1) << "会 as two escaped GBK bytes";
    RichTextDoc back = RtfRead(rtf);
    ExpectSame(doc, back);
    EXPECT_EQ(back.Text(), CString("会议纪要\r\n时间：周三 {9:00} \\ 10:00\t取消\r\n\r\n张三"));
    // And again: writing what was read gives the same bytes.
    EXPECT_EQ(RtfWrite(back), rtf);

    // The other effects, an empty last paragraph, a font name with a ';' and the same face in
    // two scripts come back too.
    RichTextDoc effects = Effects();
    RichParagraph fonts;
    RichCharFormat odd, latin;
    odd.face = "Odd;Name";
    latin.charset = 0;
    fonts.runs = {{"a", odd}, {"b", latin}, {"c", RichCharFormat{}}};
    effects.paragraphs.insert(effects.paragraphs.begin() + 1, fonts);
    CString more = RtfWrite(effects);
    ExpectSame(effects, RtfRead(more));
    EXPECT_EQ(RtfRead(more).Text(), CString("H2O x2 mark up\r\nabc\r\nnext\r\n"));
}

// Every colour a control word names is in the colour table the text begins with (0 being the
// reader's own colour): a reader takes an index past the table as no colour at all, so a wrong
// one there would read back as if right.
void ExpectColoursInTheTable(const CString& rtf) {
    const std::string text(rtf.GetString(), (size_t)rtf.GetLength());
    int entries = 0;
    if (const size_t table = text.find("{\\colortbl"); table != std::string::npos)
        entries = (int)std::count(text.begin() + table, text.begin() + text.find('}', table), ';') -
                  1;
    static const std::regex word(R"((?:^|[^\\])\\(cf|cb|highlight|chcbpat)(\d+))");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
        EXPECT_LE(std::stoi((*it)[2]), entries) << (*it)[0] << " in " << text;
}

// A paragraph of the given settings and runs, for the sequences below.
RichParagraph Para(std::vector<RichRun> runs, int align = RichAlignLeft, int left = 0,
                   int first = 0, int right = 0, bool bullet = false) {
    RichParagraph p;
    p.runs = std::move(runs);
    p.align = align;
    p.leftIndentTwips = left;
    p.firstIndentTwips = first;
    p.rightIndentTwips = right;
    p.bullet = bullet;
    return p;
}

// The character formats the sequences change between.
struct Formats {
    RichCharFormat plain, bold, boldItalic, underline, strike, red, blue, marked, big, arial, latin,
        hei, raised, lowered, sub, sup, all, redEffects, markedRedEffects, blackBold,
        markedBlackBold;
    Formats() {
        bold.bold = true;
        boldItalic.bold = boldItalic.italic = true;
        underline.underline = true;
        strike.strike = true;
        red.autoColor = false;
        red.color = RGB(200, 0, 0);
        blue.autoColor = false;
        blue.color = RGB(0, 0, 255);
        marked.autoBackColor = false;
        marked.backColor = RGB(255, 255, 0);
        big.sizeTwips = 320;
        arial.face = "Arial";
        latin.charset = 0;
        hei.face = "黑体";
        raised.offsetTwips = 60;
        lowered.offsetTwips = -40;
        sub.vertical = RichSubscript;
        sup.vertical = RichSuperscript;
        all = hei;
        all.sizeTwips = 280;
        all.bold = all.italic = all.underline = all.strike = true;
        all.autoColor = all.autoBackColor = false;
        all.color = RGB(1, 2, 3);
        all.backColor = RGB(4, 5, 6);
        all.offsetTwips = 20;
        redEffects = red;
        redEffects.bold = redEffects.italic = redEffects.underline = true;
        markedRedEffects = redEffects;
        markedRedEffects.autoBackColor = false;
        markedRedEffects.backColor = RGB(255, 255, 0);
        blackBold.bold = true;
        blackBold.autoColor = false;
        blackBold.color = RGB(0, 0, 0);
        markedBlackBold = blackBold;
        markedBlackBold.autoBackColor = false;
        markedBlackBold.backColor = RGB(0, 255, 0);
    }
};

// Paragraph and character settings that change, change back to the defaults and repeat:
// RTF keeps both in force across a paragraph's end, so what we leave out must read the same.
TEST(RtfFormatTest, SettingsThatChangeBackAndRepeatReadBackTheSame) {
    const Formats f;
    const int L = RichAlignLeft, C = RichAlignCenter, R = RichAlignRight, J = RichAlignJustify;
    struct Case {
        const char* name;
        std::vector<RichParagraph> paragraphs;
    } cases[] = {
        {"alignment",
         {Para({{"a", f.plain}}, C), Para({{"b", f.plain}}, L), Para({{"c", f.plain}}, R),
          Para({{"d", f.plain}}, R), Para({{"e", f.plain}}, J), Para({{"f", f.plain}}, L)}},
        {"bullets",
         {Para({{"a", f.plain}}, L, 360, -360, 0, true),
          Para({{"b", f.plain}}, L, 360, -360, 0, true), Para({{"c", f.plain}}),
          Para({{"d", f.plain}}, L, 0, 0, 0, true), Para({{"e", f.plain}})}},
        {"indents",
         {Para({{"a", f.plain}}, L, 720, -180), Para({{"b", f.plain}}),
          Para({{"c", f.plain}}, L, 0, 0, 240), Para({{"d", f.plain}}, L, 0, 0, 240),
          Para({{"e", f.plain}}, L, 0, 360), Para({{"f", f.plain}}, L, 720),
          Para({{"g", f.plain}})}},
        {"all paragraph settings at once, then none",
         {Para({{"a", f.plain}}, C, 100, 200, 300, true), Para({{"b", f.plain}}),
          Para({{"c", f.plain}}, C, 100, 200, 300, true)}},
        {"character formats across paragraph ends",
         {Para({{"a", f.bold}}), Para({{"b", f.bold}}), Para({{"c", f.plain}}),
          Para({{"d", f.boldItalic}}), Para({{"e", f.bold}}), Para({{"f", f.red}}),
          Para({{"g", f.blue}}), Para({{"h", f.plain}})}},
        {"each character format turned on and off within a paragraph",
         {Para({{"0", f.plain},  {"1", f.bold},     {"2", f.plain},       {"3", f.underline},
                {"4", f.plain},  {"5", f.strike},   {"6", f.plain},       {"7", f.red},
                {"8", f.plain},  {"9", f.marked},   {"10", f.plain},      {"11", f.big},
                {"12", f.plain}, {"13", f.arial},   {"14", f.plain},      {"15", f.latin},
                {"16", f.plain}, {"17", f.hei},     {"18", f.plain},      {"19", f.raised},
                {"20", f.plain}, {"21", f.lowered}, {"22", f.plain},      {"23", f.all},
                {"24", f.plain}, {"25", f.all},     {"26", f.boldItalic}, {"27", f.all}})}},
        {"one format to another with nothing in common",
         {Para({{"a", f.all},
                {"b", f.arial},
                {"c", f.marked},
                {"d", f.raised},
                {"e", f.lowered},
                {"f", f.red},
                {"g", f.big}})}},
        {"sub- and superscript at a paragraph's start and end and over other formats",
         {Para({{"1", f.sup}}), Para({{"x", f.bold}, {"2", f.sub}}), Para({{"y", f.bold}}),
          Para({{"3", f.sup}, {"z", f.plain}})}},
        {"empty paragraphs between formatted ones",
         {Para({{"a", f.bold}}, C), Para({}), Para({}, C), Para({{"b", f.plain}}), Para({}),
          Para({}, R, 10, 20, 30, true)}},
        {"text that needs escapes and delimiters",
         {Para({{"9 {x} \\ y", f.plain}}, C), Para({{" leading space", f.plain}}),
          Para({{"1", f.big}, {"\ttab 张三", f.bold}}, L, 360), Para({{"abc", f.bold}}),
          Para({{"李四", f.plain}}), Para({{"\\par", f.plain}})}},
        {"a first paragraph that is not in the defaults", {Para({{"a", f.all}}, R, 50)}},
        {"a highlight turned off in runs that keep their colour and effects",
         {Para({{"a", f.markedRedEffects}, {"b", f.redEffects}, {"c", f.markedRedEffects}}),
          Para({{"d", f.redEffects}}),
          Para({{"e", f.markedBlackBold}, {"f", f.blackBold}, {"g", f.markedBlackBold}}),
          Para({{"h", f.blackBold}})}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextDoc doc;
        doc.paragraphs = c.paragraphs;
        CString rtf = RtfWrite(doc);
        ExpectColoursInTheTable(rtf);
        RichTextDoc back = RtfRead(rtf);
        ExpectSame(doc, back);
        EXPECT_EQ(RtfWrite(back), rtf);
        // Written again after other text, in the state that text leaves, it still reads the same.
        RichTextDoc twice = doc;
        twice.paragraphs.insert(twice.paragraphs.end(), c.paragraphs.begin(), c.paragraphs.end());
        ExpectColoursInTheTable(RtfWrite(twice));
        ExpectSame(twice, RtfRead(RtfWrite(twice)));
    }
}

// Runs that differ only where the writer writes them alike (a face of no character set of its own
// beside the same face in GBK's set) read back as one run, which is written again as the same
// bytes: in a raised or lowered run's group too, and with a character whose two bytes the runs'
// end parted.
TEST(RtfFormatTest, RunsWrittenAlikeReadBackAsOneAndAreWrittenTheSame) {
    for (int vertical : {RichVerticalNone, RichSuperscript, RichSubscript}) {
        SCOPED_TRACE(vertical);
        RichCharFormat gbk, none;
        gbk.vertical = none.vertical = vertical;
        none.charset = 1;
        RichTextDoc doc;
        doc.paragraphs = {
            Para({{"a", RichCharFormat{}}, {"x", gbk}, {"y\xb1", none}, {"\xa1中", gbk}})};
        const CString rtf = RtfWrite(doc);
        const RichTextDoc back = RtfRead(rtf);
        ASSERT_EQ(back.paragraphs.size(), 1u);
        ASSERT_EQ(back.paragraphs[0].runs.size(), vertical == RichVerticalNone ? 1u : 2u);
        EXPECT_EQ(back.paragraphs[0].runs.back().text,
                  vertical == RichVerticalNone ? "axy\xb1\xa1中" : "xy\xb1\xa1中");
        EXPECT_EQ(back.paragraphs[0].runs.back().format.charset, 134);
        EXPECT_EQ(RtfWrite(back), rtf);
    }
}

// Plain paragraphs, one after another, cost their text and their mark: the settings they share
// are written once. An effect such as bold is said again in each paragraph ("\b" and the space
// before the text), for readers that forget it at the mark.
TEST(RtfFormatTest, RepeatedSettingsAreWrittenOnce) {
    auto page = [](int n, const RichCharFormat& format, int align) {
        RichTextDoc doc;
        for (int i = 0; i < n; ++i)
            doc.paragraphs.push_back(Para({{"第n行", format}}, align));
        return doc;
    };
    // "第n行": two GBK characters, each as its Unicode character ("\u31532", "\u-30644") and its
    // two bytes, each byte a four-character escape, and the "n"; then "\par\r\n". The count of
    // bytes after each \uN is said once, in the first paragraph.
    const int perParagraph = 7 + 8 + 2 * 4 * 2 + 1 + 6;
    RichCharFormat bold;
    bold.bold = true;
    for (int align : {RichAlignLeft, RichAlignCenter})
        for (const RichCharFormat& format : {RichCharFormat{}, bold}) {
            const int grown = RtfWrite(page(1001, format, align)).GetLength() -
                              RtfWrite(page(1, format, align)).GetLength();
            EXPECT_EQ(grown, 1000 * (perParagraph + (format.bold ? 3 : 0)))
                << align << (format.bold ? " bold" : "");
        }
}

// What the writer wrote before it left out repeated settings (each paragraph with "\pard" and
// each run with "\plain" and its whole format) still reads as it did.
TEST(RtfFormatTest, PagesWithEverySettingRepeatedStillRead) {
    const CString old =
        "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
        "{\\f1\\fnil\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red200\\green0\\blue0;}\r\n"
        "\\viewkind4\\uc1\\pard\\qc\\plain\\f0\\fs20\\b\\cf1 \\'b1\\'ea\\'cc\\'e2\\par\r\n"
        "\\pard\\ql\\plain\\f0\\fs20 a\\plain\\f1\\fs28\\i b{\\plain\\f0\\fs20\\super 2}\\par\r\n"
        "\\pard{\\*\\pn\\pnlvlblt\\pnindent0}\\ql\\li360\\fi-360\\plain\\f0\\fs20 c\\par\r\n"
        "\\pard\\ql\\par\r\n"
        "\\pard\\ql\\plain\\f0\\fs20 d\\par\r\n"
        "}\r\n";
    RichCharFormat plain, title, arial, sup;
    title.bold = true;
    title.autoColor = false;
    title.color = RGB(200, 0, 0);
    arial.face = "Arial";
    arial.charset = 0;
    arial.sizeTwips = 280;
    arial.italic = true;
    sup.vertical = RichSuperscript;
    RichTextDoc doc;
    doc.paragraphs = {
        Para({{"标题", title}}, RichAlignCenter), Para({{"a", plain}, {"b", arial}, {"2", sup}}),
        Para({{"c", plain}}, RichAlignLeft, 360, -360, 0, true), Para({}), Para({{"d", plain}})};
    ExpectSame(doc, RtfRead(old));
}

TEST(RtfFormatTest, ReadsWhatOtherWritersWrite) {
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        // Unicode characters with their stand-in, and a \uc change.
        {"{\\rtf1\\ansi\\uc1 \\u24352?\\u19977?}", "张三"},
        {"{\\rtf1\\uc2 \\u3585??x}", "x"}, // a character GBK lacks is dropped, not guessed
        // Destinations we do not read are skipped, with what they hold.
        {"{\\rtf1{\\*\\generator Msftedit;}{\\info{\\title x}}abc{\\*\\unknown {deep}}def}",
         "abcdef"},
        {"{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\pict\\wmetafile8 0102ff}ok}", "ok"},
        // Symbols and escapes.
        {"{\\rtf1 a\\{b\\}c\\\\d\\~e\\-f}", "a{b}c\\d ef"},
        {"{\\rtf1 line1\\par line2\\line line3}", "line1\r\nline2\r\nline3"},
        {"{\\rtf1 \\'d5\\'c5\\'c8\\'fd}", "张三"},
        // Binary data is exactly its count of bytes, braces and words in it included.
        {"{\\rtf1 before{\\pict\\bin6 }}{x}}} after}", "before after"},
        {"{\\rtf1 A\\bin4 \\parB}", "AB"},
        {"{\\rtf1 A{\\pict\\bin3 \\'4}B}", "AB"},
        // The data stands in for the character before it, as a \uc count reckons.
        {"{\\rtf1\\uc1 \\u24352\\bin2 abX}", "张X"},
        // A table: a tab between the cells of a row, a paragraph per row, empty cells kept.
        {"{\\rtf1 \\trowd\\cellx1000\\cellx2000\\pard\\intbl 姓名\\cell 城市\\cell\\row"
         "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl 张三\\cell\\cell 北京\\cell\\row"
         "\\pard 表格之后的一行。\\par}",
         "姓名\t城市\r\n张三\t\t北京\r\n表格之后的一行。"},
        {"{\\rtf1 {\\b A}\\cell{\\i B}\\cell\\row}", "A\tB"},
    };
    for (auto& c : cases)
        EXPECT_EQ(RtfRead(CString(c.rtf)).Text(), CString(c.text)) << c.rtf;

    // Bullets, highlights, shading and vertical offsets of other writers.
    RichTextDoc fx = RtfRead(
        CString("{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}\\pard{\\pntext\\f1\\'b7\\tab}"
                "{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\ri100 A{\\highlight1 B}"
                "{\\cb1 C}{\\chcbpat1\\super D}{\\sub E}{\\dn4 F}\\par\\pard G}"));
    ASSERT_EQ(fx.paragraphs.size(), 2u);
    EXPECT_TRUE(fx.paragraphs[0].bullet);
    EXPECT_EQ(fx.paragraphs[0].rightIndentTwips, 100);
    EXPECT_FALSE(fx.paragraphs[1].bullet);
    EXPECT_EQ(fx.Text(), CString("ABCDEF\r\nG")) << "the bullet's stand-in text is not text";
    // B and C have the same highlight: one run.
    auto& fr = fx.paragraphs[0].runs;
    ASSERT_EQ(fr.size(), 5u);
    EXPECT_EQ(fr[1].text, CString("BC"));
    for (int i : {1, 2}) {
        EXPECT_FALSE(fr[i].format.autoBackColor) << i;
        EXPECT_EQ(fr[i].format.backColor, RGB(0, 0, 255)) << i;
    }
    EXPECT_EQ(fr[2].format.vertical, RichSuperscript);
    EXPECT_EQ(fr[3].format.vertical, RichSubscript);
    EXPECT_EQ(fr[4].format.offsetTwips, -40);

    // Fonts and colours come from their tables; groups keep formats to themselves.
    RichTextDoc d = RtfRead(CString("{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                                    "{\\f1\\fswiss Arial;}}{\\colortbl ;\\red255\\green0\\blue0;}"
                                    "\\f1\\fs28 A{\\b\\cf1 B}C\\f0 D}"));
    ASSERT_EQ(d.paragraphs.size(), 1u);
    auto& runs = d.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, CString("A"));
    EXPECT_EQ(runs[0].format.face, CString("Arial"));
    EXPECT_EQ(runs[0].format.sizeTwips, 280);
    EXPECT_EQ(runs[1].text, CString("B"));
    EXPECT_TRUE(runs[1].format.bold);
    EXPECT_EQ(runs[1].format.color, RGB(255, 0, 0));
    EXPECT_FALSE(runs[1].format.autoColor);
    EXPECT_EQ(runs[2].text, CString("C"));
    EXPECT_FALSE(runs[2].format.bold);
    EXPECT_EQ(runs[2].format.face, CString("Arial"));
    EXPECT_EQ(runs[3].format.face, CString("宋体"));
    EXPECT_EQ(d.paragraphs[0].Text(), CString("ABCD"));
}

TEST(RtfFormatTest, DamagedInputIsReadAsFarAsItMakesSense) {
    std::string deep = "{\\rtf1 a";
    for (int i = 0; i < 100000; ++i)
        deep += "{";
    deep += "lost";
    std::string closers(100000, '}');
    deep += closers + "b}";
    struct Case {
        std::string rtf;
        std::string text;
    } cases[] = {
        {deep, "ab"},
        {"{\\rtf1 cut here\\", "cut here"},
        {"{\\rtf1 \\'4", "\x04"},
        {"{\\rtf1 \\fs99999999999999999999 big}", "big"},
        {"{\\rtf1 \\cf99 \\f77 unknown tables}", "unknown tables"},
        {"}}}}{{{", ""},
        {"", ""},
        {"plain text without rtf", "plain text without rtf"},
        // A byte count beyond the end, or none that makes sense, stops at the input's end.
        {"{\\rtf1 a\\bin999999999 bcd}", "a"},
        {"{\\rtf1 a\\bin99999999999999 bcd}", "a"},
        {"{\\rtf1 a\\bin-3 bcd}", "abcd"},
        {"{\\rtf1 a\\bin", "a"},
        {std::string("{\\rtf1 nul\0byte}", 16), std::string("nul\0byte", 8)},
        // A bulleted paragraph that ends inside its list text keeps that text.
        {"{\\rtf1 {\\*\\pn\\pnlvlblt}{\\pntext x\\par y}z}", "x\r\nyz"},
    };
    for (auto& c : cases) {
        RichTextDoc d = RtfRead(c.rtf.data(), c.rtf.size());
        EXPECT_EQ(d.Text(), CString(c.text.data(), (int)c.text.size())) << c.rtf.substr(0, 40);
        for (auto& p : d.paragraphs)
            for (auto& r : p.runs)
                EXPECT_GE(r.format.sizeTwips, 20);
    }
}

// Read a piece at a time, whatever the size of the pieces, a text comes out as read in one go:
// pieces end inside control words, byte escapes, \uN with the characters that stand in for it,
// binary data and groups nested too deep.
TEST(RtfFormatTest, ReadInPiecesReadsAsInOneGo) {
    std::string deep = "{\\rtf1 a";
    for (int i = 0; i < 300; ++i)
        deep += "{";
    deep += "lost" + std::string(300, '}') + "b}";
    const CString sample = RtfWrite(Sample()), effects = RtfWrite(Effects());
    const std::string inputs[] = {
        std::string(sample.GetString(), (size_t)sample.GetLength()),
        std::string(effects.GetString(), (size_t)effects.GetLength()),
        "{\\rtf1\\uc2 x\\u20013\\'3f\\'3fy\\bin4 {}\\z\\b bold\\b0\\par\\qc\\fs30 "
        "mid\\'d6\\'d0\\par}",
        deep,
        "{\\rtf1 cut here\\",
    };
    for (const std::string& rtf : inputs) {
        const RichTextDoc whole = RtfRead(rtf.data(), rtf.size());
        for (size_t piece : {1, 2, 7, 4096}) {
            SCOPED_TRACE(rtf.substr(0, 30) + " in pieces of " + std::to_string(piece));
            RtfStepReader reader(rtf.data(), rtf.size());
            size_t before = 0, pieces = 0;
            while (!reader.Read(piece)) {
                EXPECT_GT(reader.Position(), before);
                before = reader.Position();
                ASSERT_LT(++pieces, rtf.size() + 1);
            }
            EXPECT_EQ(reader.Position(), rtf.size());
            const RichTextDoc stepped = reader.Finish();
            EXPECT_TRUE(SameDoc(stepped, whole));
            EXPECT_EQ(stepped.Text(), whole.Text());
        }
    }
}

TEST(RtfFormatTest, PlainTextBecomesParagraphs) {
    RichTextDoc d = RichTextFromPlain("一\r\n二\n\r三");
    ASSERT_EQ(d.paragraphs.size(), 4u);
    EXPECT_EQ(d.Text(), CString("一\r\n二\r\n\r\n三"));
    EXPECT_EQ(RtfRead(RtfWrite(d)).Text(), d.Text());
}

// Seeds cut, spliced and sprinkled with RTF's special characters: the reader survives them, and
// what it makes of them writes and reads back the same, but for the character set of a face over
// GBK text (or of a face of no set), which is written and read back as GBK's.
TEST(RtfFormatTest, MutatedInputIsSurvivedAndReadsBackAsWritten) {
    auto asWritten = [](RichTextDoc d) {
        for (auto& p : d.paragraphs)
            for (auto& r : p.runs) {
                const std::string_view text(r.text.GetString(), (size_t)r.text.GetLength());
                if (r.format.charset == 1 ||
                    std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
                    r.format.charset = 134;
            }
        return d;
    };
    auto bytes = [](const CString& s) { return std::string(s.GetString(), (size_t)s.GetLength()); };
    const std::vector<std::string> seeds = {
        bytes(RtfWrite(Sample())),
        bytes(RtfWrite(Effects())),
        "{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce;}{\\f1 A\\'3bB;}}{\\colortbl ;\\red1"
        "\\green2\\blue3;}\\uc2\\f1\\cf1\\u24352??{\\*\\pn\\pnlvlblt}x\\line y\\par}",
    };
    const std::string specials = "{}\\;'*-0123456789abcdefu \r\n";
    std::mt19937 rng(20261210);
    auto pick = [&](size_t n) { return n ? (size_t)(rng() % n) : 0; };
    for (int i = 0; i < 3000; ++i) {
        std::string s = seeds[pick(seeds.size())];
        for (int k = 1 + (int)pick(6); k > 0; --k) {
            size_t at = pick(s.size() + 1);
            switch (pick(5)) {
            case 0:
                if (at < s.size())
                    s[at] = (char)(s[at] ^ (1 << pick(8)));
                break;
            case 1:
                s.insert(at, 1, specials[pick(specials.size())]);
                break;
            case 2:
                s.erase(at, pick(16));
                break;
            case 3:
                s.insert(at, s.substr(pick(s.size()), pick(24)));
                break;
            default:
                s.resize(at);
            }
        }
        RichTextDoc d = RtfRead(s.data(), s.size());
        CString w = RtfWrite(d);
        ASSERT_TRUE(SameDoc(asWritten(d), RtfRead(w))) << i << ": " << s;
        for (auto& p : d.paragraphs)
            for (auto& r : p.runs)
                ASSERT_GE(r.format.sizeTwips, 20) << i;
    }
}

// Runs LibreOffice, when installed, on an RTF file of ours; the converted file's text, or a
// skip when there is no LibreOffice.
class OfficeConversion {
public:
    bool Available() {
        office = QStandardPaths::findExecutable("soffice");
        if (office.isEmpty())
            office = QStandardPaths::findExecutable("libreoffice");
        return !office.isEmpty();
    }
    QString Convert(const CString& rtf, const QString& filter, const QString& ext) {
        QFile f(dir.filePath("sample.rtf"));
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(rtf.GetString(), rtf.GetLength());
        f.close();
        QProcess p;
        p.setWorkingDirectory(dir.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        p.setProcessEnvironment(env);
        p.start(office, {"-env:UserInstallation=file://" + dir.filePath("profile"), "--headless",
                         "--convert-to", filter, "--outdir", dir.path(), f.fileName()});
        if (!p.waitForFinished(120000))
            return {};
        QFile out(dir.filePath("sample." + ext));
        if (!out.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(out.readAll()).remove(QChar(0xFEFF));
    }

private:
    QString office;
    QTemporaryDir dir;
};

// LibreOffice reads what we write as the same text in the same formats.
TEST(RtfFormatTest, AnIndependentReaderSeesTheSameTextAndFormats) {
    OfficeConversion office;
    if (!office.Available())
        FAIL() << "LibreOffice is not installed (scripts/install-deps.sh installs it)";
    QString text = office.Convert(RtfWrite(Sample()), "txt:Text (encoded):UTF8", "txt").trimmed();
    QStringList lines = text.split(QRegularExpression("\r?\n"));
    ASSERT_GE(lines.size(), 4) << text.toStdString();
    EXPECT_EQ(lines[0], QString::fromUtf8(u8"会议纪要"));
    EXPECT_EQ(lines[1], QString::fromUtf8(u8"时间：周三 {9:00} \\ 10:00\t取消"));
    EXPECT_EQ(lines.last(), QString::fromUtf8(u8"张三"));

    RichTextDoc both = Sample();
    for (auto& p : Effects().paragraphs)
        both.paragraphs.push_back(p);
    QString html = office.Convert(RtfWrite(both), "html", "html");
    auto has = [&](auto pattern) {
        return html.contains(QRegularExpression(QString::fromUtf8(pattern),
                                                QRegularExpression::DotMatchesEverythingOption));
    };
    // Within one paragraph: no "</p>" between the parts.
    EXPECT_TRUE(has(u8"align=\"center\"((?!</p>).)*#c80000((?!</p>).)*<b>会议纪要</b>"))
        << "centred red bold title";
    EXPECT_TRUE(has(u8"#0000ff((?!</p>).)*<i><u>\\{9:00\\}\\s*\\\\ 10:00</u></i>"))
        << "blue italic underlined";
    EXPECT_TRUE(has("<strike>"));
    EXPECT_TRUE(has("<sub>(<[^>]*>)*2")) << "subscript";
    EXPECT_TRUE(has("<sup>(<[^>]*>)*2")) << "superscript";
    EXPECT_TRUE(has("background: #ffff00")) << "highlight";
    EXPECT_TRUE(has("<ul>\\s*<li>")) << "bullet";
    EXPECT_TRUE(has(u8"align=\"right\".*张三"));
}

// Settings written once for the paragraphs that share them, and paragraphs that go back to the
// defaults after formatted ones, are seen by LibreOffice paragraph by paragraph as we see them.
TEST(RtfFormatTest, AnIndependentReaderKeepsEachParagraphsSettings) {
    OfficeConversion office;
    if (!office.Available())
        FAIL() << "LibreOffice is not installed (scripts/install-deps.sh installs it)";
    const Formats f;
    RichCharFormat boldRed = f.red, italicBig = f.boldItalic, boldUnderline = f.bold,
                   markedStrike = f.marked;
    boldRed.bold = true;
    italicBig.bold = false;
    italicBig.sizeTwips = 280;
    boldUnderline.underline = true;
    markedStrike.strike = true;
    const int L = RichAlignLeft;
    struct Expected {
        const char* align; // the paragraph's align attribute, "" for none
        bool indented, bullet, bold, italic, underline, strike, red, marked, big;
    };
    struct Case {
        RichParagraph paragraph;
        Expected seen;
    } cases[] = {
        {Para({{"标题", boldRed}}, RichAlignCenter), {"center", 0, 0, 1, 0, 0, 0, 1, 0, 0}},
        {Para({{"正文一", f.plain}}), {"", 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Para({{"缩进", italicBig}}, L, 720, 360), {"", 1, 0, 0, 1, 0, 0, 0, 0, 1}},
        {Para({{"不缩进", f.plain}}), {"", 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {Para({{"右一", boldUnderline}}, RichAlignRight), {"right", 0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {Para({{"右二", boldUnderline}}, RichAlignRight), {"right", 0, 0, 1, 0, 1, 0, 0, 0, 0}},
        {Para({{"甲", f.plain}}, L, 0, 0, 0, true), {"", 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {Para({{"乙", f.plain}}, L, 0, 0, 0, true), {"", 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {Para({{"标记", markedStrike}}), {"", 0, 0, 0, 0, 0, 1, 0, 1, 0}},
        {Para({{"结束", f.plain}}), {"", 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    RichTextDoc doc;
    for (auto& c : cases)
        doc.paragraphs.push_back(c.paragraph);
    const QString html = office.Convert(RtfWrite(doc), "html", "html");
    const QRegularExpression paragraphs("<p([^>]*)>(.*?)</p>",
                                        QRegularExpression::DotMatchesEverythingOption);
    struct Seen {
        QString text, attributes, inner;
        bool bullet;
    };
    std::vector<Seen> found;
    for (auto it = paragraphs.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString before = html.left(m.capturedStart());
        QString text = m.captured(2);
        text.remove(QRegularExpression("<[^>]*>")).remove(QRegularExpression("\\s"));
        found.push_back(
            {text, m.captured(1), m.captured(2), before.count("<ul>") > before.count("</ul>")});
    }
    ASSERT_EQ(found.size(), std::size(cases)) << html.toStdString();
    for (size_t i = 0; i < found.size(); ++i) {
        const Expected& e = cases[i].seen;
        const Seen& s = found[i];
        SCOPED_TRACE(s.attributes.toStdString() + s.inner.toStdString());
        EXPECT_EQ(s.text, QString::fromStdString(GbkToUtf8(cases[i].paragraph.Text().GetString())));
        EXPECT_EQ(QRegularExpression("align=\"(\\w+)\"").match(s.attributes).captured(1),
                  QString(e.align));
        EXPECT_EQ(s.attributes.contains("margin-left"), e.indented);
        EXPECT_EQ(s.bullet, e.bullet);
        EXPECT_EQ(s.inner.contains("<b>"), e.bold);
        EXPECT_EQ(s.inner.contains("<i>"), e.italic);
        EXPECT_EQ(s.inner.contains("<u>"), e.underline);
        EXPECT_EQ(s.inner.contains("<strike>"), e.strike);
        EXPECT_EQ(s.inner.contains("#c80000"), e.red);
        EXPECT_EQ(s.inner.contains("background: #ffff00"), e.marked);
        EXPECT_EQ(s.inner.contains("font-size: 14pt"), e.big);
    }
}

// Pandoc's reading of an RTF text in the output format (plain text unless told), or an empty
// text when pandoc failed or is missing.
QString PandocText(const CString& rtf, const QString& to = "plain") {
    const QString pandoc = QStandardPaths::findExecutable("pandoc");
    EXPECT_FALSE(pandoc.isEmpty()) << "Pandoc is installed by scripts/install-deps.sh";
    QTemporaryDir dir;
    QFile f(dir.filePath("page.rtf"));
    if (pandoc.isEmpty() || !f.open(QIODevice::WriteOnly))
        return {};
    f.write(rtf.GetString(), rtf.GetLength());
    f.close();
    QProcess p;
    p.start(pandoc, {"-f", "rtf", "-t", to, "--wrap=none", f.fileName()});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Chinese text as each kind of reader takes it. Pandoc reads \uN characters and takes bare \'hh
// bytes as cp1252 (GBK bytes alone come out as other characters); it shows a bullet only as the
// text written for readers without lists. LibreOffice reads the \uN characters too; a reader
// without Unicode reads the GBK bytes after each; ours reads the text back as it was. The lines
// take the count of bytes after \uN across every change a reader may reset it at: paragraphs with
// new settings, runs after \plain, sub- and superscript groups, and the one-byte euro sign.
TEST(RtfFormatTest, ReadersWithAndWithoutUnicodeReadTheChineseTextAsWritten) {
    const Formats f;
    RichCharFormat euro = f.plain;
    euro.sizeTwips = 240;
    struct Line {
        RichParagraph paragraph;
        // Null where not looked at; blanks as one. Both show a bullet in front of its line;
        // pandoc marks sub- and superscript.
        const char8_t* office;
        const char8_t* pandoc;
    } lines[] = {
        {Para({{"标题：会议纪要", f.bold}}, RichAlignCenter), u8"标题：会议纪要",
         u8"标题：会议纪要"},
        {Para({{"苹果", f.plain}}, RichAlignLeft, 360, -360, 0, true), u8"• 苹果", u8"• 苹果"},
        {Para({{"香蕉，橙子", f.red}}, RichAlignLeft, 360, -360, 0, true), u8"• 香蕉，橙子",
         u8"• 香蕉，橙子"},
        {Para({{"价格", f.plain}, {"\x80", euro}, {"12，鎔铸", f.plain}, {"\x80\x80行", f.bold}}),
         u8"价格€12，鎔铸€€行", u8"价格€12，鎔铸€€行"},
        {Para({{"化学式H", f.plain},
               {"二", f.sub},
               {"O；", f.plain},
               {"上标", f.sup},
               {"粗体", f.bold},
               {"回到正文", f.plain},
               {"全角ＡＢＣ", f.boldItalic}}),
         u8"化学式H二O；上标粗体回到正文全角ＡＢＣ",
         u8"化学式H_(二)O；^(上标)粗体回到正文全角ＡＢＣ"},
        {Para({{"单价\x80", f.plain}, {"下", f.sub}, {"文", f.plain}}), u8"单价€下文",
         u8"单价€_(下)文"},
        // A colour going back to automatic: \plain inside the paragraph, after two-byte text.
        {Para({{"红字", f.red}, {"黑字", f.plain}}), u8"红字黑字", u8"红字黑字"},
        // Bytes that make no GBK character: written as bytes, read back by ours as they were.
        {Para({{"断\xb1", f.plain}, {"\xff尾", f.bold}}), nullptr, nullptr},
    };
    RichTextDoc doc;
    for (const Line& l : lines)
        doc.paragraphs.push_back(l.paragraph);
    const CString rtf = RtfWrite(doc);
    ExpectSame(doc, RtfRead(rtf));

    // Without Unicode: the \uN characters and their counts are not read, their bytes are.
    const std::string bytesOnly = std::regex_replace(
        std::string(rtf.GetString(), (size_t)rtf.GetLength()), std::regex(R"(\\uc?-?\d+)"), "");
    EXPECT_EQ(RtfRead(bytesOnly.data(), bytesOnly.size()).Text(), doc.Text()) << bytesOnly;

    const QStringList byPandoc =
        PandocText(rtf).split(QRegularExpression("\\s*\n\\s*"), Qt::SkipEmptyParts);
    OfficeConversion office;
    ASSERT_TRUE(office.Available()) << "LibreOffice is installed by scripts/install-deps.sh";
    const QStringList byOffice = office.Convert(rtf, "txt:Text (encoded):UTF8", "txt")
                                     .split(QRegularExpression("\r?\n"), Qt::SkipEmptyParts);
    ASSERT_GE(byPandoc.size(), (int)std::size(lines) - 1) << byPandoc.join('|').toStdString();
    ASSERT_GE(byOffice.size(), (int)std::size(lines) - 1) << byOffice.join('|').toStdString();
    for (size_t i = 0; i < std::size(lines); ++i) {
        if (lines[i].pandoc == nullptr)
            continue;
        SCOPED_TRACE(i);
        EXPECT_EQ(byPandoc[(int)i].simplified().toStdString(), U8(lines[i].pandoc));
        EXPECT_EQ(byOffice[(int)i].simplified().toStdString(), U8(lines[i].office));
    }
}

} // namespace

// Writers mark double-byte text bold or italic with the associated properties.
// Pandoc forgets the character settings at a paragraph's new settings (it may at any mark);
// LibreOffice keeps them, as RTF does. Both see each paragraph's own bold, italic and colour
// when the paragraph's text goes on in the format the one before left in force: with new
// settings, with the same ones, and after a raised group at the paragraph's start.
TEST(RtfFormatTest, EachParagraphsEffectsAreSeenByReadersThatForgetThemAtTheMark) {
    const Formats f;
    const int C = RichAlignCenter;
    struct Case {
        RichParagraph paragraph;
        bool bold, italic, red;
    } cases[] = {
        {Para({{"一", f.redEffects}}, C), true, true, true},
        {Para({{"二", f.redEffects}}), true, true, true}, // new settings
        {Para({{"三", f.redEffects}}), true, true, true}, // the same settings
        {Para({{"四", f.bold}}), true, false, false},
        {Para({{"五", f.bold}}, C), true, false, false},
        {Para({{"2", f.sup}, {"六", f.bold}}, C), true, false, false},
        {Para({{"七", f.plain}}, C), false, false, false},
        {Para({{"八", f.boldItalic}}), true, true, false},
    };
    RichTextDoc doc;
    for (auto& c : cases)
        doc.paragraphs.push_back(c.paragraph);
    const CString rtf = RtfWrite(doc);
    ExpectSame(doc, RtfRead(rtf));

    // Each reader's paragraphs, as HTML.
    auto paragraphsOf = [](const QString& html) {
        std::vector<QString> found;
        const QRegularExpression paragraph("<p[^>]*>(.*?)</p>",
                                           QRegularExpression::DotMatchesEverythingOption);
        for (auto it = paragraph.globalMatch(html); it.hasNext();)
            found.push_back(it.next().captured(1));
        return found;
    };
    const std::vector<QString> byPandoc = paragraphsOf(PandocText(rtf, "html"));
    OfficeConversion office;
    if (!office.Available())
        ADD_FAILURE() << "LibreOffice is not installed (scripts/install-deps.sh installs it)";
    const std::vector<QString> byOffice =
        office.Available() ? paragraphsOf(office.Convert(rtf, "html", "html")) : byPandoc;
    ASSERT_EQ(byPandoc.size(), std::size(cases)) << rtf.GetString();
    ASSERT_EQ(byOffice.size(), std::size(cases)) << rtf.GetString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QString& p = byPandoc[i];
        SCOPED_TRACE(std::to_string(i) + ": " + p.toStdString() + " | " +
                     byOffice[i].toStdString());
        EXPECT_EQ(p.contains("<strong>"), c.bold);
        EXPECT_EQ(p.contains("<em>"), c.italic);
        const QString& o = byOffice[i];
        EXPECT_EQ(o.contains("<b>"), c.bold);
        EXPECT_EQ(o.contains("<i>"), c.italic);
        EXPECT_EQ(o.contains("#c80000"), c.red);
    }
}

TEST(RtfFormatTest, DoubleByteTextTakesTheAssociatedBoldAndItalic) {
    RichTextDoc doc = RtfRead("{\\rtf1 {\\dbch\\ab\\dbch \\u31895\\'3f}{\\loch\\ab x}"
                              "{\\dbch\\ai \\u26012\\'3f}{\\dbch\\ab\\plain \\dbch y}}");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const auto& runs = doc.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_TRUE(runs[0].format.bold);   // 粗, double-byte with \ab
    EXPECT_FALSE(runs[1].format.bold);  // x, low-ANSI text ignores \ab
    EXPECT_TRUE(runs[2].format.italic); // 斜
    EXPECT_FALSE(runs[3].format.bold);  // \plain ends the associated bold
}
