// Printing: the page set-up kept in the profile, and rich text printed to PDF files read back by
// poppler's pdftotext and pdfinfo, independent readers of what was printed.
#include "platform/gui/Print.h"

#include "platform/base/Gbk.h"
#include "platform/base/Profile.h"
#include "platform/base/tests/ChildProcess.h"
#include "platform/base/tests/TempFolder.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PdfReader.h"
#include "platform/gui/tests/SilentServer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

using namespace pdf_reader;

class PrintTest : public GuiTest {
protected:
    test_folders::TempDir dir;
    test_folders::ScopedEnv config{"QUILLMAR_CONFIG", dir.str()};
    void SetUp() override {
        CProfileStore::ReloadForTesting();
        if (!HavePoppler())
            FAIL() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
    }
    void TearDown() override { CProfileStore::ReloadForTesting(); }

    // A text of mixed Chinese and Latin with a bold word, a red word and a centred paragraph.
    static void FillText(QTextDocument& doc, const QString& first) {
        QTextCursor c(&doc);
        c.insertText(first + QString::fromUtf8(u8" 第一段 plain "));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        c.insertText(QString::fromUtf8(u8"粗体bold"), bold);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        c.insertText(QString::fromUtf8(u8" 红色red"), red);
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centred, QTextCharFormat());
        c.insertText(QString::fromUtf8(u8"居中的一行 centred"));
    }
    // Prints the texts with the set-up to its PDF file; the number of pages laid out.
public:
    static int PrintTexts(const CPageSetup& setup, const std::vector<QTextDocument*>& texts) {
        QPrinter printer(QPrinter::HighResolution);
        setup.ApplyTo(printer);
        CRichTextPages pages;
        for (QTextDocument* t : texts)
            pages.AddText(*t);
        const QRect sheet = printer.paperRect(QPrinter::DevicePixel).toRect();
        const int n =
            pages.Layout(&printer, CSize(sheet.width(), sheet.height()), setup.m_rectMargin);
        EXPECT_TRUE(
            AfxPrintPages(printer, n, [&](QPainter& p, int page) { pages.DrawPage(p, page); }));
        return n;
    }
};

TEST_F(PrintTest, ThePageSetupIsKeptInTheProfileAndNonsenseKeepsTheDefaults) {
    CPageSetup setup;
    setup.m_strPrinter = "办公室打印机";
    setup.m_strOutputFile = "/tmp/页面.pdf";
    setup.m_sizePaper = CSize(12240, 15840); // Letter
    setup.m_bLandscape = TRUE;
    setup.m_rectMargin = CRect(720, 360, 1080, 1440);
    setup.m_nPreviewPages = 2;
    setup.Save();
    CProfileStore::ReloadForTesting();
    CPageSetup back;
    back.Load();
    EXPECT_EQ(back.m_strPrinter, setup.m_strPrinter);
    EXPECT_EQ(back.m_strOutputFile, setup.m_strOutputFile);
    EXPECT_EQ(back.m_sizePaper, setup.m_sizePaper);
    EXPECT_TRUE(back.m_bLandscape);
    EXPECT_EQ(back.m_rectMargin, setup.m_rectMargin);
    EXPECT_EQ(back.m_nPreviewPages, 2);
    EXPECT_EQ(back.GetPageSize(), CSize(15840, 12240));

    // Margins that leave no usable body, margins whose sums pass the largest int, sheets of no
    // size and too small for their margins, and an unknown page count keep the defaults; a small
    // sheet with margins that leave it a body is taken as it is.
    const CPageSetup defaults;
    const CSize a6(5953, 8391);
    struct Entry {
        const char* name;
        int value;
    };
    struct Row {
        std::vector<Entry> entries;
        CSize paper;
        CRect margin;
    } rows[] = {
        {{{"MarginLeft", 20000}}, defaults.m_sizePaper, defaults.m_rectMargin},
        {{{"MarginTop", -5}}, defaults.m_sizePaper, defaults.m_rectMargin},
        {{{"MarginRight", -5}}, defaults.m_sizePaper, defaults.m_rectMargin},
        {{{"MarginBottom", -1440}}, defaults.m_sizePaper, defaults.m_rectMargin},
        {{{"MarginLeft", 2147483647}, {"MarginRight", 2147483647}},
         defaults.m_sizePaper,
         defaults.m_rectMargin},
        {{{"MarginTop", 2000000000}, {"MarginBottom", 2000000000}},
         defaults.m_sizePaper,
         defaults.m_rectMargin},
        {{{"MarginLeft", 2000000000}, {"MarginRight", 2000000000}, {"Orientation", 1}},
         defaults.m_sizePaper,
         defaults.m_rectMargin},
        {{{"PaperWidth", 0}}, defaults.m_sizePaper, defaults.m_rectMargin},
        {{{"PaperHeight", 99999999}}, defaults.m_sizePaper, defaults.m_rectMargin},
        {{{"PaperWidth", 1}, {"PaperHeight", 1}}, defaults.m_sizePaper, defaults.m_rectMargin},
        {{{"PaperWidth", 4000}, {"PaperHeight", 4000}},
         defaults.m_sizePaper,
         defaults.m_rectMargin},
        {{{"PaperWidth", 1},
          {"PaperHeight", 1},
          {"MarginLeft", 360},
          {"MarginTop", 360},
          {"MarginRight", 360},
          {"MarginBottom", 360}},
         defaults.m_sizePaper,
         CRect(360, 360, 360, 360)},
        {{{"PaperWidth", a6.cx},
          {"PaperHeight", a6.cy},
          {"MarginLeft", 360},
          {"MarginTop", 360},
          {"MarginRight", 360},
          {"MarginBottom", 360}},
         a6,
         CRect(360, 360, 360, 360)},
        {{{"PreviewPages", 5}}, defaults.m_sizePaper, defaults.m_rectMargin},
        // Of margins that leave no body, only the pair across the sheet that does not falls back,
        // and of that pair only the one that is out of range on its own where there is one.
        {{{"MarginLeft", 8504}, {"MarginRight", 8504}, {"MarginTop", 2000}, {"MarginBottom", 2500}},
         defaults.m_sizePaper,
         CRect(1800, 2000, 1800, 2500)},
        {{{"MarginTop", -5}, {"MarginLeft", 720}, {"MarginRight", 900}, {"MarginBottom", 1000}},
         defaults.m_sizePaper,
         CRect(720, 1440, 900, 1000)},
        {{{"MarginLeft", 720}, {"MarginRight", -5}},
         defaults.m_sizePaper,
         CRect(720, 1440, 1800, 1440)},
        {{{"MarginLeft", 20000}, {"MarginRight", 900}, {"MarginTop", 2000}},
         defaults.m_sizePaper,
         CRect(1800, 2000, 900, 1440)},
        {{{"Orientation", 1},
          {"MarginLeft", 3000},
          {"MarginRight", 3000},
          {"MarginTop", 6000},
          {"MarginBottom", 6000}},
         defaults.m_sizePaper,
         CRect(3000, 1440, 3000, 1440)},
        // The least body, half an inch, is taken; a twip less is not.
        {{{"MarginLeft", 5593}, {"MarginRight", 5593}, {"MarginTop", 8059}, {"MarginBottom", 8059}},
         defaults.m_sizePaper,
         CRect(5593, 8059, 5593, 8059)},
        {{{"MarginLeft", 5593}, {"MarginRight", 5594}, {"MarginTop", 8059}, {"MarginBottom", 8060}},
         defaults.m_sizePaper,
         defaults.m_rectMargin},
    };
    for (const Row& r : rows) {
        std::string name;
        CProfileStore().WriteProfileString("Settings", nullptr, nullptr);
        for (const Entry& e : r.entries) {
            CProfileStore().WriteProfileInt("Settings", e.name, e.value);
            name += std::string(e.name) + "=" + std::to_string(e.value) + " ";
        }
        SCOPED_TRACE(name);
        CProfileStore::ReloadForTesting();
        back.Load();
        EXPECT_EQ(back.m_sizePaper, r.paper);
        EXPECT_EQ(back.m_rectMargin, r.margin);
        EXPECT_EQ(back.m_nPreviewPages, 1);
        EXPECT_TRUE(back.m_strOutputFile.IsEmpty());
    }
}

// Margins typed in the print dialog come back as they were typed after the set-up was kept and
// read again: each in the nearest twip, not a whole point below it.
TEST_F(PrintTest, MarginsComeBackAsTyped) {
    struct Row {
        QMarginsF typed;
        QPageLayout::Unit unit;
        CRect twips;
    } rows[] = {
        {QMarginsF(30, 20, 15.5, 42.3), QPageLayout::Millimeter, CRect(1701, 1134, 879, 2398)},
        {QMarginsF(0.75, 1, 1.25, 0.6), QPageLayout::Inch, CRect(1080, 1440, 1800, 864)}};
    for (const Row& r : rows) {
        QPrinter typed(QPrinter::HighResolution);
        typed.setOutputFormat(QPrinter::PdfFormat);
        ASSERT_TRUE(typed.setPageMargins(r.typed, r.unit));
        CPageSetup setup;
        setup.TakeFrom(typed);
        EXPECT_EQ(setup.m_rectMargin, r.twips);
        setup.Save();
        CProfileStore::ReloadForTesting();
        CPageSetup back;
        back.Load();
        EXPECT_EQ(back.m_rectMargin, r.twips);
        QPrinter shown(QPrinter::HighResolution);
        back.ApplyTo(shown);
        const QMarginsF m = shown.pageLayout().margins(r.unit);
        for (auto [got, want] : {std::pair(m.left(), r.typed.left()),
                                 {m.top(), r.typed.top()},
                                 {m.right(), r.typed.right()},
                                 {m.bottom(), r.typed.bottom()}})
            EXPECT_NEAR(got, want, 0.005) << r.unit;
        // Kept once more from what the dialog shows, the margins stay where they are.
        setup.TakeFrom(shown);
        EXPECT_EQ(setup.m_rectMargin, r.twips);
    }
}

// Paper and orientation reach the PDF (pdfinfo's page size), the text comes out in its order
// (pdftotext), each text from a sheet of its own, and a long text runs over several sheets.
TEST_F(PrintTest, RichTextPrintsToAPdfFileOnThePaperOfTheSetup) {
    struct Row {
        const char* name;
        CSize paper;
        BOOL landscape;
        int width, height; // points, as pdfinfo gives them
    } rows[] = {{"A4 portrait", {11906, 16838}, FALSE, 595, 842},
                {"A4 landscape", {11906, 16838}, TRUE, 842, 595},
                {"Letter portrait", {12240, 15840}, FALSE, 612, 792},
                {"Letter landscape", {12240, 15840}, TRUE, 792, 612}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        CPageSetup setup;
        const std::string pdf = dir.str() + "/" + r.name + ".pdf";
        setup.m_strOutputFile = pdf.c_str();
        setup.m_sizePaper = r.paper;
        setup.m_bLandscape = r.landscape;
        QTextDocument one, two;
        FillText(one, "ONE");
        FillText(two, "TWO");
        EXPECT_EQ(PrintTexts(setup, {&one, &two}), 2);
        const PdfFacts facts = ReadPdf(pdf);
        EXPECT_EQ(facts.pages, 2);
        EXPECT_EQ(facts.width, r.width);
        EXPECT_EQ(facts.height, r.height);
        const std::string text = PdfText(pdf);
        const std::regex order(U8(u8"ONE 第一段 plain 粗体bold 红色red\\s+居中的一行 centred\\s*\f"
                                  u8"TWO 第一段 plain 粗体bold 红色red\\s+居中的一行 centred"));
        EXPECT_TRUE(std::regex_search(text, order)) << text;
    }

    // A text longer than a sheet goes on over as many sheets as it needs, line by line.
    CPageSetup setup;
    const std::string pdf = dir.str() + "/long.pdf";
    setup.m_strOutputFile = pdf.c_str();
    QTextDocument longText;
    QTextCursor c(&longText);
    for (int i = 1; i <= 200; ++i)
        c.insertText(QString::fromUtf8(u8"第%1行 line %1\n").arg(i));
    const int pages = PrintTexts(setup, {&longText});
    EXPECT_GT(pages, 2);
    EXPECT_EQ(ReadPdf(pdf).pages, pages);
    const std::string text = PdfText(pdf);
    EXPECT_NE(text.find(U8(u8"第1行 line 1\n")), std::string::npos);
    EXPECT_NE(text.find(U8(u8"第200行 line 200")), std::string::npos);
    EXPECT_LT(text.find(U8(u8"第99行")), text.find(U8(u8"第100行")));
}

// The margins (twips) move the text on the sheet: pdftotext's word boxes start where the left
// and top margins end.
TEST_F(PrintTest, TheTextStandsInsideTheMargins) {
    for (CRect margin : {CRect(1440, 1440, 1440, 1440), CRect(2880, 720, 720, 4320)}) {
        CPageSetup setup;
        const std::string pdf = dir.str() + "/margins.pdf";
        std::filesystem::remove(pdf);
        setup.m_strOutputFile = pdf.c_str();
        setup.m_rectMargin = margin;
        QTextDocument text;
        text.setPlainText("Margin");
        PrintTexts(setup, {&text});
        const std::string boxes = PdfWordBoxes(pdf);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            boxes, m, std::regex(R"re(xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>Margin<)re")))
            << boxes;
        // Points are twentieths of the twips; the glyph's box starts a little inside the line.
        EXPECT_NEAR(std::stod(m[1]), margin.left / 20.0, 3.0);
        EXPECT_NEAR(std::stod(m[2]), margin.top / 20.0, 6.0);
    }
}

// Pages break between lines: every numbered line of a long text comes out of the PDF exactly once
// and in order, and every word stands inside the margins of its sheet. Sizes and margins that
// move the breaks to other places in the lines.
TEST_F(PrintTest, PagesBreakBetweenLinesAndEachLinePrintsOnce) {
    struct Row {
        double points;
        CRect margin;
    } rows[] = {{10, CRect(1800, 1440, 1800, 1440)},
                {13.5, CRect(720, 2160, 1440, 1000)},
                {24, CRect(1440, 333, 1440, 2777)}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.points);
        CPageSetup setup;
        const std::string pdf = dir.str() + "/numbered.pdf";
        std::filesystem::remove(pdf);
        setup.m_strOutputFile = pdf.c_str();
        setup.m_rectMargin = r.margin;
        QTextDocument text;
        QFont font = text.defaultFont();
        font.setPointSizeF(r.points);
        text.setDefaultFont(font);
        QTextCursor c(&text);
        const int lines = 240;
        for (int i = 1; i <= lines; ++i)
            c.insertText(QString::fromUtf8(u8"第%1行 line%1 end%2").arg(i).arg(i) +
                         (i < lines ? "\n" : ""));
        const int pages = PrintTexts(setup, {&text});
        ASSERT_GT(pages, 2);

        // The numbers as pdftotext reads them, and the first place they leave 1, 2, 3, ...
        std::vector<int> seen;
        const std::string all = PdfText(pdf);
        const std::regex number("line(\\d+)");
        for (auto it = std::sregex_iterator(all.begin(), all.end(), number);
             it != std::sregex_iterator(); ++it)
            seen.push_back(std::stoi((*it)[1]));
        ASSERT_FALSE(seen.empty()) << all;
        size_t upTo = 0;
        while (upTo < seen.size() && seen[upTo] == (int)upTo + 1)
            ++upTo;
        EXPECT_EQ(seen.size(), (size_t)lines);
        EXPECT_EQ(upTo, seen.size())
            << "line" << (upTo > 0 ? seen[upTo - 1] : 0) << " is followed by line"
            << seen[std::min(upTo, seen.size() - 1)];

        // A glyph's box may reach a little past its line; a word cut by a margin lies far out.
        const std::vector<PdfWord> words = PdfWordList(pdf);
        ASSERT_FALSE(words.empty());
        const double slack = 1.5;
        std::string outside;
        for (const PdfWord& w : words)
            if (w.xMin < r.margin.left / 20.0 - slack || w.yMin < r.margin.top / 20.0 - slack ||
                w.xMax > w.pageWidth - r.margin.right / 20.0 + slack ||
                w.yMax > w.pageHeight - r.margin.bottom / 20.0 + slack)
                outside += w.text + " (page " + std::to_string(w.page) + ", " +
                           std::to_string(w.yMin) + ".." + std::to_string(w.yMax) + ") ";
        EXPECT_EQ(outside, "");
        EXPECT_EQ(words.back().page, pages);
    }
}

// A PDF file that cannot be written is a failed print, not a silent one.
TEST_F(PrintTest, AFileThatCannotBeWrittenFailsThePrint) {
    CPageSetup setup;
    setup.m_strOutputFile = (dir.str() + "/no/such/folder/page.pdf").c_str();
    QPrinter printer(QPrinter::HighResolution);
    setup.ApplyTo(printer);
    EXPECT_FALSE(AfxPrintPages(printer, 1, [](QPainter&, int) {}));
}

// ---- The set-up dialogs, as a user answers them
// ---------------------------------------------------

class PrintDialogTest : public PrintTest {
protected:
    // The print or print set-up dialog, and its button that accepts it (确定 or 打印).
    static QPrintDialog* PrintDialog(QWidget* w) { return qobject_cast<QPrintDialog*>(w); }
    static void ClickButton(QWidget* dlg, QDialogButtonBox::StandardButton which) {
        const auto boxes = dlg->findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(boxes.size(), 1);
        QPushButton* button = boxes[0]->button(which);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // The page set-up form of the print dialog's properties.
    static QWidget* PageForm(QWidget* w) {
        if (w == nullptr || PrintDialog(w) != nullptr || qobject_cast<QMessageBox*>(w) != nullptr)
            return nullptr;
        for (QWidget* child : w->findChildren<QWidget*>())
            if (child->inherits("QPageSetupWidget"))
                return child;
        return nullptr;
    }
    static bool IsBox(QWidget* w, const QString& text) {
        auto* box = qobject_cast<QMessageBox*>(w);
        return box != nullptr && box->text().contains(text);
    }
    // Types into a box: clicked, all of it selected, the text typed over it.
    static void TypeOver(QWidget* box, const QString& text) {
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    // Types a margin into its box.
    static void TypeMargin(QWidget* form, const char* name, const char* mm) {
        auto* box = form->findChild<QDoubleSpinBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        TypeOver(box, QString::fromLatin1(mm));
    }
    // The form measures in millimetres: Home in its unit box picks them (the first unit).
    static void InMillimetres(QWidget* form) {
        auto* unit = form->findChild<QComboBox*>(QStringLiteral("unitCombo"));
        ASSERT_NE(unit, nullptr);
        unit->setFocus();
        QTest::keyClick(unit, Qt::Key_Home);
        ASSERT_EQ(qvariant_cast<QPageLayout::Unit>(unit->currentData()), QPageLayout::Millimeter);
    }
    static CModalScript::Step OpenProperties() {
        return {"the set-up dialog, to open its properties", PrintDialog, [](QWidget* w) {
                    auto* properties = w->findChild<QPushButton*>(QStringLiteral("properties"));
                    ASSERT_NE(properties, nullptr);
                    QTest::mouseClick(properties, Qt::LeftButton);
                }};
    }
    // The properties with margins typed (box name and millimetres), the sheet first turned to
    // landscape when asked, then OK.
    static CModalScript::Step TypeMargins(std::vector<std::pair<const char*, const char*>> typed,
                                          bool landscape = false) {
        std::string what = "the properties, to type";
        for (const auto& [name, mm] : typed)
            what += std::string(" ") + name + "=" + mm;
        if (landscape)
            what += " on the sheet turned";
        return {what, [](QWidget* w) { return PageForm(w) != nullptr; },
                [typed, landscape](QWidget* w) {
                    QWidget* form = PageForm(w);
                    if (landscape) {
                        auto* turn = form->findChild<QRadioButton*>(QStringLiteral("landscape"));
                        ASSERT_NE(turn, nullptr);
                        // On its mark: the button stretches past its label, and a click beside
                        // the label misses it.
                        QTest::mouseClick(turn, Qt::LeftButton, {},
                                          QPoint(turn->height() / 2, turn->height() / 2));
                        ASSERT_TRUE(turn->isChecked());
                    }
                    InMillimetres(form);
                    for (const auto& [name, mm] : typed)
                        TypeMargin(form, name, mm);
                    ClickButton(w, QDialogButtonBox::Ok);
                }};
    }
    // The properties with the left and right margins typed, then OK.
    static CModalScript::Step TypeAcross(const char* left, const char* right) {
        return TypeMargins({{"leftMargin", left}, {"rightMargin", right}});
    }
    static CModalScript::Step Refused(std::vector<QString>* told) {
        return {"the message that the margins are too wide",
                [](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                [told](QWidget* w) {
                    auto* box = qobject_cast<QMessageBox*>(w);
                    told->push_back(box->text());
                    box->buttons().first()->click();
                }};
    }
    static CModalScript::Step Press(const char* what, std::function<bool(QWidget*)> ready,
                                    QDialogButtonBox::StandardButton which) {
        return {what, std::move(ready), [which](QWidget* w) { ClickButton(w, which); }};
    }
};

// Margins typed in the print set-up's properties that leave the A4 sheet less than half an inch
// of body across or down, the sheet as it lies (upright or turned), are refused at OK with a
// message that names the limit, and the properties stay open. A body of exactly half an inch is
// taken and kept: 720 twips of the 11900 the dialog's A4 (595 points) is kept as, with 98.60 mm
// (5590 twips) on both sides; 98.62 mm (5591 twips) on one side, a twip less body, is refused.
// Cancelled after a refusal, the set-up kept stays as it was.
TEST_F(PrintDialogTest, MarginsThatLeaveTooLittleBodyAreRefusedAtOK) {
    AfxSetMessageBoxHook(nullptr);
    const std::string pdf = dir.str() + "/margins.pdf";
    AfxGetPageSetup() = CPageSetup();
    AfxGetPageSetup().m_strOutputFile = pdf.c_str();
    const CPageSetup before = AfxGetPageSetup();
    std::vector<QString> told;
    CModalScript script({
        OpenProperties(),
        TypeAcross("150", "150"),
        Refused(&told),
        TypeAcross("98.60", "98.62"),
        Refused(&told),
        TypeAcross("98.60", "98.60"),
        Press("the set-up dialog, to OK it", PrintDialog, QDialogButtonBox::Ok),
    });
    EXPECT_TRUE(script.Run([] { return AfxDoPrintSetup(nullptr); }));
    EXPECT_EQ(script.stuck, "");
    EXPECT_EQ(script.unexpected, std::vector<std::string>());
    ASSERT_EQ(told.size(), 2u);
    for (const QString& t : told) {
        EXPECT_EQ(t, AfxToQt(AfxMarginsTooWideMessage()));
        EXPECT_TRUE(t.contains(QStringLiteral("12.7"))) << t.toStdString();
    }
    const CPageSetup& taken = AfxGetPageSetup();
    EXPECT_EQ(taken.m_rectMargin,
              CRect(5590, before.m_rectMargin.top, 5590, before.m_rectMargin.bottom));
    EXPECT_EQ(taken.GetPageSize().cx - taken.m_rectMargin.left - taken.m_rectMargin.right, 720);
    // Kept for the next start as taken.
    CProfileStore::ReloadForTesting();
    CPageSetup next;
    next.Load();
    EXPECT_EQ(next.m_rectMargin, taken.m_rectMargin);

    // Refused, then cancelled: the set-up is as it was before, after OK in the set-up dialog too.
    AfxGetPageSetup() = before;
    before.Save();
    told.clear();
    CModalScript cancelled({
        OpenProperties(),
        TypeAcross("150", "150"),
        Refused(&told),
        // Down the sheet alike: 145 mm above and below leave 7 mm of the 297.
        TypeMargins({{"leftMargin", "20"},
                     {"rightMargin", "20"},
                     {"topMargin", "145"},
                     {"bottomMargin", "145"}}),
        Refused(&told),
        // Turned, the sheet is 210 mm high: 100 mm above and below leave 10 mm.
        TypeMargins({{"topMargin", "100"}, {"bottomMargin", "100"}}, true),
        Refused(&told),
        Press(
            "the properties, to cancel them", [](QWidget* w) { return PageForm(w) != nullptr; },
            QDialogButtonBox::Cancel),
        Press("the set-up dialog, to OK it", PrintDialog, QDialogButtonBox::Ok),
    });
    EXPECT_TRUE(cancelled.Run([] { return AfxDoPrintSetup(nullptr); }));
    EXPECT_EQ(cancelled.stuck, "");
    EXPECT_EQ(told.size(), 3u);
    EXPECT_EQ(AfxGetPageSetup().m_rectMargin, before.m_rectMargin);
    EXPECT_FALSE(AfxGetPageSetup().m_bLandscape);
    CProfileStore::ReloadForTesting();
    next.Load();
    EXPECT_EQ(next.m_rectMargin, before.m_rectMargin);

    // The print dialog's properties refuse them alike, and take across the sheet turned what
    // the sheet upright has no room for (140 mm on either side of the 297); nothing is printed
    // from the dialog cancelled.
    told.clear();
    CModalScript print({
        OpenProperties(),
        TypeAcross("150", "150"),
        Refused(&told),
        TypeMargins({{"leftMargin", "140"},
                     {"rightMargin", "140"},
                     {"topMargin", "20"},
                     {"bottomMargin", "20"}},
                    true),
        Press("the print dialog, to cancel it", PrintDialog, QDialogButtonBox::Cancel),
    });
    QPrinter printer(QPrinter::HighResolution);
    AfxGetPageSetup().ApplyTo(printer);
    EXPECT_FALSE(print.Run([&] { return AfxDoPrintDialog(nullptr, printer, 1); }));
    EXPECT_EQ(print.stuck, "");
    EXPECT_EQ(told.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(pdf));

    // So does the preview's page set-up, opened from its tool bar.
    told.clear();
    const QString pageSetup = QCoreApplication::translate("QPrintPreviewDialog", "Page setup");
    CModalScript preview({
        {"the preview, to open its page set-up",
         [](QWidget* w) { return qobject_cast<QPrintPreviewDialog*>(w) != nullptr; },
         [pageSetup](QWidget* w) {
             for (QToolButton* button : w->findChildren<QToolButton*>())
                 if (button->defaultAction() && button->defaultAction()->text() == pageSetup) {
                     QTest::mouseClick(button, Qt::LeftButton);
                     return;
                 }
             ADD_FAILURE() << "no page set-up button";
         }},
        TypeAcross("150", "150"),
        Refused(&told),
        Press(
            "the page set-up, to cancel it", [](QWidget* w) { return PageForm(w) != nullptr; },
            QDialogButtonBox::Cancel),
        {"the preview, to close it",
         [](QWidget* w) { return qobject_cast<QPrintPreviewDialog*>(w) != nullptr; },
         [](QWidget* w) { w->close(); }},
    });
    QPrinter previewed(QPrinter::HighResolution);
    AfxGetPageSetup().ApplyTo(previewed);
    preview.Run([&] {
        AfxPrintPreview(
            nullptr, previewed, [](QPrinter&) { return 1; }, [](QPainter&, int, BOOL) {});
        return 0;
    });
    EXPECT_EQ(preview.stuck, "");
    EXPECT_EQ(told.size(), 1u);
}

// The print set-up prints nothing, so it asks nothing about a PDF file that is there already and
// leaves the file as it is; the print dialog, which prints to it, still asks. The set-up keeps the
// print dialog's other checks of the file: a folder, or a file that cannot be written, is refused
// with the print dialog's message, and the dialog stays open.
TEST_F(PrintDialogTest, OnlyAPrintAsksBeforeAPdfFileIsReplaced) {
    AfxSetMessageBoxHook(nullptr);
    const std::string pdf = dir.str() + "/there.pdf";
    std::ofstream(pdf) << "kept";
    AfxGetPageSetup() = CPageSetup();
    AfxGetPageSetup().m_strOutputFile = pdf.c_str();
    // The file typed into the set-up dialog's file box, then OK.
    const auto nameFile = [](const std::string& file) {
        return CModalScript::Step{"the set-up dialog, to print to " + file, PrintDialog,
                                  [file](QWidget* w) {
                                      auto* box = w->findChild<QLineEdit*>("filename");
                                      ASSERT_NE(box, nullptr);
                                      ASSERT_TRUE(box->isEnabled());
                                      TypeOver(box, QString::fromStdString(file));
                                      ClickButton(w, QDialogButtonBox::Ok);
                                  }};
    };
    const auto tr = [](const char* text, const std::string& file) {
        return QCoreApplication::translate("QPrintDialog", text).arg(QString::fromStdString(file));
    };
    const std::string noFolder = dir.str() + "/no such folder/page.pdf";
    const struct {
        std::string file;
        QString message;
    } refused[] = {
        {dir.str(), tr("%1 is a directory.\nPlease choose a different file name.", dir.str())},
        {noFolder, tr("File %1 is not writable.\nPlease choose a different file name.", noFolder)},
    };
    std::vector<CModalScript::Step> steps;
    std::vector<QString> told;
    for (const auto& r : refused) {
        steps.push_back(nameFile(r.file));
        steps.push_back(CModalScript::For<QMessageBox>(
            "the message that " + r.file + " will not do", [&told](QMessageBox* box) {
                told.push_back(box->text());
                box->buttons().first()->click();
            }));
    }
    steps.push_back(nameFile(pdf));
    CModalScript setup(steps);
    EXPECT_TRUE(setup.Run([] { return AfxDoPrintSetup(nullptr); }));
    EXPECT_EQ(setup.stuck, "");
    EXPECT_EQ(setup.unexpected, std::vector<std::string>()) << "the set-up asks nothing";
    ASSERT_EQ(told.size(), std::size(refused));
    for (size_t i = 0; i < told.size(); ++i)
        EXPECT_EQ(told[i], refused[i].message);
    EXPECT_FALSE(std::filesystem::exists(noFolder));
    EXPECT_EQ(AfxGetPageSetup().m_strOutputFile, CString(pdf.c_str()));
    std::ifstream in(pdf);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");

    // Printing asks; answered No, the print dialog stays open.
    const QString name = QString::fromStdString(pdf);
    QString asked;
    CModalScript print({
        Press("the print dialog, to print", PrintDialog, QDialogButtonBox::Ok),
        {"the question whether to replace the file", [name](QWidget* w) { return IsBox(w, name); },
         [&asked](QWidget* w) {
             auto* box = qobject_cast<QMessageBox*>(w);
             asked = box->text();
             box->button(QMessageBox::No)->click();
         }},
        Press("the print dialog, to cancel it", PrintDialog, QDialogButtonBox::Cancel),
    });
    QPrinter printer(QPrinter::HighResolution);
    AfxGetPageSetup().ApplyTo(printer);
    EXPECT_FALSE(print.Run([&] { return AfxDoPrintDialog(nullptr, printer, 1); }));
    EXPECT_EQ(print.stuck, "");
    EXPECT_FALSE(asked.isEmpty());
}

// ---- A print server that says nothing ---------------------------------------------------------

// A loopback stand-in for a print server that answers each question it is asked (an empty list of
// printers) until it is told to fall silent; from then on it reads nothing more, on the
// connections already open and on new ones alike, as a server that hangs after a first print.
class CPrintServerStandIn {
public:
    CPrintServerStandIn() {
        if (m_listener.Port() != 0)
            m_thread = std::thread([this] { Serve(); });
    }
    ~CPrintServerStandIn() {
        m_silent = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const auto& c : m_clients)
            close(c.first);
    }
    CPrintServerStandIn(const CPrintServerStandIn&) = delete;
    CPrintServerStandIn& operator=(const CPrintServerStandIn&) = delete;
    // 0 when it could not listen.
    int Port() const { return m_listener.Port(); }
    std::string Address() const { return m_listener.Address(); }
    void FallSilent() { m_silent = true; }
    // How many questions were answered.
    int Answered() const { return m_answered; }

private:
    struct Client {
        std::string in;
        bool continued = false; // "100 Continue" sent for the request under way
    };

    void Serve() {
        while (!m_silent) {
            std::vector<pollfd> fds{{m_listener.Fd(), POLLIN, 0}};
            for (const auto& c : m_clients)
                fds.push_back({c.first, POLLIN, 0});
            if (poll(fds.data(), fds.size(), 50) <= 0 || m_silent)
                continue;
            if (fds[0].revents & POLLIN) {
                const int c = accept(m_listener.Fd(), nullptr, nullptr);
                if (c >= 0)
                    m_clients[c];
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;
                char buf[4096];
                const ssize_t n = recv(fds[i].fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    close(fds[i].fd);
                    m_clients.erase(fds[i].fd);
                    continue;
                }
                Client& client = m_clients[fds[i].fd];
                client.in.append(buf, (size_t)n);
                Answer(fds[i].fd, client);
            }
        }
    }

    // Answers every whole HTTP request read so far with an IPP "successful-ok" and no printers.
    void Answer(int fd, Client& client) {
        for (;;) {
            const size_t end = client.in.find("\r\n\r\n");
            if (end == std::string::npos)
                return;
            std::string head = client.in.substr(0, end);
            std::transform(head.begin(), head.end(), head.begin(),
                           [](unsigned char ch) { return (char)std::tolower(ch); });
            size_t length = 0;
            std::smatch m;
            if (std::regex_search(head, m, std::regex("\r\ncontent-length: *(\\d+)")))
                length = std::stoul(m[1]);
            if (head.find("expect: 100-continue") != std::string::npos && !client.continued) {
                Send(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                client.continued = true;
            }
            if (client.in.size() < end + 4 + length)
                return;
            const std::string body = client.in.substr(end + 4, length);
            client.in.erase(0, end + 4 + length);
            client.continued = false;
            // Version 2.0, status successful-ok, the request's id, the charset and language every
            // answer carries, and the end of the attributes.
            std::string ipp("\x02\x00\x00\x00", 4);
            ipp += body.size() >= 8 ? body.substr(4, 4) : std::string("\x00\x00\x00\x01", 4);
            auto attribute = [&](char tag, const std::string& name, const std::string& value) {
                ipp += tag;
                ipp += {(char)(name.size() >> 8), (char)name.size()};
                ipp += name;
                ipp += {(char)(value.size() >> 8), (char)value.size()};
                ipp += value;
            };
            ipp += '\x01';
            attribute('\x47', "attributes-charset", "utf-8");
            attribute('\x48', "attributes-natural-language", "en");
            ipp += '\x03';
            Send(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/ipp\r\nContent-Length: " +
                         std::to_string(ipp.size()) + "\r\n\r\n" + ipp);
            ++m_answered;
        }
    }

    static void Send(int fd, const std::string& data) {
        for (size_t sent = 0; sent < data.size();) {
            const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            sent += (size_t)n;
        }
    }

    CSilentServer m_listener; // listens; answered from the serving thread
    std::map<int, Client> m_clients; // the serving thread's own
    std::atomic<bool> m_silent{false};
    std::atomic<int> m_answered{0};
    std::thread m_thread;
};

// Print commands run in a fresh process while a timer on the window thread beats, counting the
// events the thread serves. Every message shown is written out with the beats served from the
// start of the command under watch up to it, and answered; each print set-up dialog that shows
// chooses the printer box's last entry, printing to the PDF file the test names.
class CPrintCommandWatch {
public:
    CPrintCommandWatch() {
        AfxEnsureGuiApp();
        AfxSetMessageBoxHook([this](const MessageBoxCall& c) {
            std::printf("message: %s\nbeats before it %d\n", GbkToUtf8(c.text.GetString()).c_str(),
                        m_beats - m_watchedFrom);
            std::fflush(stdout);
            return IDOK;
        });
        QObject::connect(&m_beat, &QTimer::timeout, [this] { ++m_beats; });
        m_beat.start(20);
        const QString pdf = QString::fromLocal8Bit(qgetenv("QUILLMAR_TEST_PDF"));
        QObject::connect(&m_answer, &QTimer::timeout, [this, pdf] {
            auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            auto* printers = dlg ? dlg->findChild<QComboBox*>("printers") : nullptr;
            auto* file = dlg ? dlg->findChild<QLineEdit*>("filename") : nullptr;
            auto* buttons = dlg ? dlg->findChild<QDialogButtonBox*>() : nullptr;
            if (printers == nullptr || file == nullptr || buttons == nullptr)
                return;
            m_answer.stop();
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(pdf);
            QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
    }
    // The command under watch starts: beats are counted from here.
    void Watch() { m_watchedFrom = m_beats; }
    // The print set-up, its dialog answered once it shows.
    BOOL PrintSetup() {
        m_answer.start(50);
        const BOOL chosen = AfxDoPrintSetup(nullptr);
        m_answer.stop();
        return chosen;
    }

private:
    int m_beats = 0, m_watchedFrom = 0;
    QTimer m_beat, m_answer;
};

// The beats the window thread served while the program waited for the print server: from the
// start of the command to the message that the server does not answer, written when the wait
// gave up. A thread held by the wait serves none, however fast or loaded the machine is.
int BeatsWhileWaiting(const std::string& out) {
    const std::string told =
        "message: " + GbkToUtf8(AfxSilentPrintServerMessage().GetString()) + "\nbeats before it ";
    const size_t at = out.find(told);
    return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + told.size());
}

// A fresh process, its print server named by the test below: print set-up chooses a PDF file and
// a text is printed to it. Writes what it was told.
TEST(PrintServerChild, SetsUpAndPrintsToPdf) {
    if (!child_process::Role())
        GTEST_SKIP() << "runs only as a child process";
    CPrintCommandWatch watch;
    watch.Watch();
    const BOOL chosen = watch.PrintSetup();
    QTextDocument text;
    text.setPlainText(QString::fromUtf8(u8"服务器不回答 silent server"));
    const int pages = PrintTest::PrintTexts(AfxGetPageSetup(), {&text});
    // Asked again, the server is not waited for and the user not told twice.
    const BOOL answers = AfxPrintServerAnswers();
    std::printf("chosen %d pages %d answers %d\n", chosen, pages, answers);
    std::fflush(stdout);
    std::_Exit(0);
}

// A fresh process with a print server of its own that answers the first print command (print
// set-up, choosing a PDF file) and then falls silent. The second command is the one the role
// names: the print set-up again, or a print straight to the file chosen. Writes what it was told
// and what the server answered.
TEST(PrintServerChild, AnswersTheFirstCommandOnly) {
    const char* second = child_process::Role();
    if (!second)
        GTEST_SKIP() << "runs only as a child process";
    CPrintServerStandIn server;
    if (server.Port() == 0)
        std::_Exit(1);
    setenv("CUPS_SERVER", server.Address().c_str(), 1);
    CPrintCommandWatch watch;
    const BOOL firstChosen = watch.PrintSetup();
    const BOOL firstAnswers = AfxPrintServerAnswers();
    std::printf("first chosen %d answers %d answered %d\n", firstChosen, firstAnswers,
                server.Answered() > 0 ? 1 : 0);
    std::fflush(stdout);

    server.FallSilent();
    watch.Watch();
    const BOOL chosen = std::string(second) == "setup" ? watch.PrintSetup()
                                                       : AfxConfirmPrintTarget(AfxGetPageSetup());
    QTextDocument text;
    text.setPlainText(QString::fromUtf8(u8"第二次打印 second print"));
    const int pages = PrintTest::PrintTexts(AfxGetPageSetup(), {&text});
    const BOOL answers = AfxPrintServerAnswers();
    std::printf("second chosen %d pages %d answers %d\n", chosen, pages, answers);
    std::fflush(stdout);
    std::_Exit(0);
}

// A print server that takes the connection and never answers keeps neither the window thread
// nor the print waiting: after a few seconds the user is told once and prints to a PDF file. One
// that refuses at once (no server running) is no reason to tell the user anything.
TEST_F(PrintTest, APrintServerThatNeverAnswersHoldsNothingUp) {
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    const std::string silentServer = silent.Address();

    struct Case {
        std::string server;
        bool told;
    };
    // 127.0.0.1:9 (discard) has nobody listening on loopback: refused at once.
    for (const Case& c : {Case{silentServer, true}, Case{"127.0.0.1:9", false}}) {
        SCOPED_TRACE(c.server);
        const std::string pdf = dir.str() + "/silent.pdf";
        std::filesystem::remove(pdf);
        test_folders::ScopedEnv server("CUPS_SERVER", c.server);
        test_folders::ScopedEnv file("QUILLMAR_TEST_PDF", pdf);
        const std::string out =
            child_process::RunAndRead("PrintServerChild.SetsUpAndPrintsToPdf", "print", 30);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, std::regex("chosen 1 pages 1 answers (\\d)\n")))
            << out;
        EXPECT_EQ(m[1] == "1", !c.told) << out;
        // The window thread went on serving its events while the server was waited for.
        if (c.told) {
            EXPECT_GT(BeatsWhileWaiting(out), 0) << out;
        }
        const std::string told =
            "message: " + GbkToUtf8(AfxSilentPrintServerMessage().GetString()) + "\n";
        const size_t at = out.find(told);
        EXPECT_EQ(at != std::string::npos, c.told) << out;
        EXPECT_EQ(out.find("message:", at == std::string::npos ? 0 : at + 1), std::string::npos)
            << out;
        EXPECT_NE(PdfText(pdf).find(U8(u8"服务器不回答 silent server")), std::string::npos);
    }
}

// A print server that answered the first print command and then fell silent holds up no later
// one: every print command asks the server again, with the same bound as the first, and the user
// is told once and prints to a PDF file.
TEST_F(PrintTest, APrintServerThatFallsSilentAfterAnsweringHoldsUpNoLaterCommand) {
    for (const std::string second : {"setup", "print"}) {
        SCOPED_TRACE(second);
        const std::string pdf = dir.str() + "/second-" + second + ".pdf";
        test_folders::ScopedEnv file("QUILLMAR_TEST_PDF", pdf);
        const std::string out =
            child_process::RunAndRead("PrintServerChild.AnswersTheFirstCommandOnly", second, 60);
        // The server answered the first command, which went on as usual and told nothing.
        EXPECT_NE(out.find("first chosen 1 answers 1 answered 1\n"), std::string::npos) << out;
        if (out.find("second chosen 1 pages 1 answers 0\n") == std::string::npos) {
            ADD_FAILURE() << out;
            continue;
        }
        // The window thread went on serving its events while the server was waited for again.
        EXPECT_GT(BeatsWhileWaiting(out), 0) << out;
        const std::string told =
            "message: " + GbkToUtf8(AfxSilentPrintServerMessage().GetString()) + "\n";
        const size_t at = out.find(told);
        EXPECT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find("message:", at == std::string::npos ? 0 : at + 1), std::string::npos)
            << out;
        EXPECT_NE(PdfText(pdf).find(U8(u8"第二次打印 second print")), std::string::npos);
    }
}

} // namespace
