// RTF as other word processors write it: the texts they give lists for readers without lists of
// their own, tables whose cells hold paragraphs and alignments of their own, bullets in symbol
// fonts. Each case is the shape one writer gives it, cut down to what matters.
#include "platform/gui/RtfFormat.h"

#include <gtest/gtest.h>

namespace {

struct Line {
    const char* text;
    int align;
    bool bullet;
};

struct Case {
    const char* name;
    const char* rtf;
    std::vector<Line> lines;
};

TEST(RtfOtherWritersTest, ListsKeepTheirMarksAndRowsStayWhereTheTableIs) {
    const Case cases[] = {
        // A word processor's list: the bullet (a character GBK lacks, with its fallback byte)
        // and the numbers as list text before each item.
        {"list text",
         "{\\rtf1\\ansi\\uc1 \\pard{\\listtext\\pard\\plain \\u8226\\'95\\tab}\\ls1\\li709\\fi-283 "
         "苹果\\par\\pard{\\listtext\\pard\\plain  1.\\tab}\\ls2\\li709\\fi-283 第一步\\par\\pard 完}",
         {{"●\t苹果", RichAlignLeft, false}, {" 1.\t第一步", RichAlignLeft, false},
          {"完", RichAlignLeft, false}}},
        // The older numbering's text without a bullet of the control's own: kept; a bullet
        // of a symbol font shown as one.
        {"pntext",
         "{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset134 宋体;}{\\f1\\fnil\\fcharset2 Symbol;}}"
         "\\pard{\\pntext\\f0 2)\\tab}{\\*\\pn\\pnlvlbody\\pndec}一\\par"
         "\\pard{\\pntext\\f1\\'b7\\tab}二\\par}",
         {{"2)\t一", RichAlignLeft, false}, {"●\t二", RichAlignLeft, false}}},
        // With a bullet the control shows itself, the stand-in text would show it twice.
        {"pntext with a bullet",
         "{\\rtf1\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}A\\par}",
         {{"A", RichAlignLeft, true}}},
        // Other bullets and the \bullet word.
        {"bullets",
         "{\\rtf1\\uc1 {\\listtext \\u9702?\\tab}x\\par{\\listtext \\u9642?\\tab}y\\par"
         "\\bullet\\tab z}",
         {{"○\tx", RichAlignLeft, false}, {"■\ty", RichAlignLeft, false},
          {"●\tz", RichAlignLeft, false}}},
        // Header cells centred in a table at the page's left: the row stays at the left.
        {"centred header cells",
         "{\\rtf1 \\trowd\\trql\\cellx1000\\cellx2000\\pard\\plain\\qc\\b\\intbl\\qc 姓名\\cell"
         "\\pard\\plain\\qc\\intbl 城市\\cell\\row\\pard\\trowd\\trql\\cellx1000\\cellx2000"
         "\\pard\\plain\\intbl\\ql 张三\\cell\\pard\\intbl 北京\\cell\\row\\pard\\qc 居中\\par}",
         {{"姓名\t城市", RichAlignLeft, false}, {"张三\t北京", RichAlignLeft, false},
          {"居中", RichAlignCenter, false}}},
        // A table placed in the middle of the page, and one on the right.
        {"placed tables",
         "{\\rtf1 \\trowd\\trqc\\cellx1000\\pard\\intbl a\\cell\\row"
         "\\trowd\\trqr\\cellx1000\\pard\\intbl\\qc b\\cell\\row\\pard c}",
         {{"a", RichAlignCenter, false}, {"b", RichAlignRight, false},
          {"c", RichAlignLeft, false}}},
        // Cells whose paragraphs end with \par (a converter's tables): the row is still one
        // line; two paragraphs of one cell a blank apart.
        {"paragraphs in cells",
         "{\\rtf1 {\\trowd\\cellx4320\\cellx8640\\intbl{{\\pard\\intbl \\ql 姓名\\par}\\cell}"
         "{{\\pard\\intbl 城市\\par}\\cell}\\intbl\\row}"
         "{\\trowd\\cellx4320\\cellx8640\\intbl{{\\pard\\intbl 一行\\par\\pard\\intbl 两行\\par}"
         "\\cell}{{\\pard\\intbl \\par}\\cell}\\intbl\\row}{\\pard \\ql 之后\\par}}",
         {{"姓名\t城市", RichAlignLeft, false}, {"一行 两行\t", RichAlignLeft, false},
          {"之后", RichAlignLeft, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RichTextDoc doc = RtfRead(CString(c.rtf));
        ASSERT_EQ(doc.paragraphs.size(), c.lines.size()) << doc.Text().GetString();
        for (size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(doc.paragraphs[i].Text(), CString(c.lines[i].text)) << i;
            EXPECT_EQ(doc.paragraphs[i].align, c.lines[i].align) << i;
            EXPECT_EQ(doc.paragraphs[i].bullet, c.lines[i].bullet) << i;
        }
    }
}

// A list's text keeps the paragraph's own settings that follow it: its indents and alignment
// are the paragraph's, not those the list text's group reset.
TEST(RtfOtherWritersTest, AListTextLeavesTheParagraphItsSettings) {
    const RichTextDoc doc = RtfRead(CString(
        "{\\rtf1\\uc1 \\pard\\qr{\\listtext\\pard\\plain\\b \\u8226\\'95\\tab}\\ls1\\li720\\fi-360"
        "\\qc 项目\\par}"));
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const RichParagraph& p = doc.paragraphs[0];
    EXPECT_EQ(p.Text(), CString("●\t项目"));
    EXPECT_EQ(p.align, RichAlignCenter);
    EXPECT_EQ(p.leftIndentTwips, 720);
    EXPECT_EQ(p.firstIndentTwips, -360);
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_TRUE(p.runs[0].format.bold) << "the list text in its own format";
    EXPECT_FALSE(p.runs[1].format.bold) << "which ends with its group";
}

} // namespace
