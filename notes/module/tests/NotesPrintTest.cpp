// Printing the notes in the running program: a page shown prints straight to the page set-up's
// PDF file with its formats, Ctrl+P opens the print dialog, the preview marks the margins, the
// set-up survives a restart, and the shell's print switch prints a whole notebook and ends.
// What was printed is read back with poppler's pdftotext, pdfinfo and pdftoppm.
#include <gtest/gtest.h>

#include "notes/NoteContent.h"
#include "notes/NoteGroup.h"
#include "notes/WordPadDoc.h"
#include "notes/module/NotesModule.h"
#include "notes/ui/NoteTreeView.h"
#include "notes/ui/WordPadView.h"
#include "platform/base/Gbk.h"
#include "platform/base/tests/ChildProcess.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Print.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/TrayIcon.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/gui/tests/PdfReader.h"
#include "platform/gui/tests/SilentServer.h"
#include "platform/gui/tests/wm/WmSession.h"
#include "calendar/ScheduleDoc.h"
#include "contacts/Person.h"
#include "contacts/PersonDoc.h"
#include "contacts/SmsDoc.h"
#include "sms/SenderDoc.h"
#include "notes/module/tests/NotesProgramFixture.h"
#include "shell/tests/ProgramRun.h"
#include "res/mainframe.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGlyphRun>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRawFont>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <thread>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

using namespace pdf_reader;

// A page of mixed Chinese and Latin text: a bold word, a red word and a centred paragraph.
const char* const kFormattedPage =
    "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 Fixedsys;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs24 中文 Latin \\b 粗体bold\\b0  "
    "\\cf1 红色red\\cf0\\par\\qc 居中的一行 centred\\par}";

class NotesPrintTest : public NotesProgramFixture {
protected:
    void SetUp() override {
        if (!HavePoppler())
            FAIL() << "poppler-utils is not installed (scripts/install-deps.sh installs it)";
        NotesProgramFixture::SetUp();
        planBody = "{\\rtf1 计划的内容}";
    }
    // From now until `until` is done, each modal window that shows is handed to `act` (which
    // closes it); the count of those handed over.
    struct ModalWatch {
        QTimer timer;
        int seen = 0;
        explicit ModalWatch(std::function<void(QWidget*)> act) {
            QObject::connect(&timer, &QTimer::timeout, [this, act] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    ++seen;
                    act(w);
                }
            });
            timer.start(20);
        }
    };
};

// The page shown goes to the set-up's PDF file with its text in order, its red word red and its
// centred line in the middle; where no page is shown there is nothing to print.
TEST_F(NotesPrintTest, APageShownPrintsStraightToThePdfFileWithItsFormats) {
    Open o = OpenPage(kFormattedPage);
    ASSERT_NE(o.editor, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    const std::string pdf = OsPathOf("page.pdf");
    AfxGetPageSetup().m_strOutputFile = pdf.c_str();
    for (UINT id : {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW})
        EXPECT_TRUE(Enabled(frame, id)) << id;
    frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    EXPECT_TRUE(shown.empty()) << shown[0].text.GetString();
    ASSERT_TRUE(fs::exists(pdf));
    EXPECT_EQ(ReadPdf(pdf).pages, 1);
    const std::string text = PdfText(pdf);
    EXPECT_TRUE(std::regex_search(
        text, std::regex(U8(u8"中文 Latin 粗体bold 红色red\\s+居中的一行 centred"))))
        << text;

    // The centred line sits about the middle of the A4 sheet (595 points wide).
    const std::string boxes = PdfWordBoxes(pdf);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        boxes, m, std::regex(R"re(xMin="([\d.]+)"[^>]*xMax="([\d.]+)"[^>]*>centred<)re")))
        << boxes;
    EXPECT_GT(std::stod(m[1]), 300.0);
    // The red word is drawn red: the rendered sheet has pure red pixels.
    ASSERT_EQ(
        std::system(
            ("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + OsPathOf("page") + "'").c_str()),
        0);
    QImage sheet(QString::fromStdString(OsPathOf("page.png")));
    ASSERT_FALSE(sheet.isNull());
    int red = 0;
    for (int y = 0; y < sheet.height(); ++y)
        for (int x = 0; x < sheet.width(); ++x) {
            const QColor c = sheet.pixelColor(x, y);
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    EXPECT_GT(red, 5);

    // The group and the notebook print no empty sheet: their print commands are not offered.
    for (HTREEITEM h :
         {(HTREEITEM)o.page->GetParent()->GetTreeItem(), o.tree->GetFileAt(0)->hItem}) {
        ASSERT_TRUE(SelectItem(o.tree, h));
        EXPECT_FALSE(Enabled(frame, ID_FILE_PRINT));
        EXPECT_FALSE(Enabled(frame, ID_FILE_PRINT_PREVIEW));
    }
    EXPECT_TRUE(ExitProgram(*o.app));
}

// Ctrl+P, pressed in the notebook folder with a page shown, opens the standard print dialog;
// with a group selected it opens nothing.
TEST_F(NotesPrintTest, CtrlPOpensThePrintDialogForThePageShown) {
    Open o = OpenPage(kFormattedPage);
    ASSERT_NE(o.editor, nullptr);
    const std::string pdf = OsPathOf("dialog.pdf");
    AfxGetPageSetup().m_strOutputFile = pdf.c_str();
    QString title;
    auto answer = [&](bool print) {
        return CModalScript::For<QPrintDialog>("the print dialog", [&, print](QPrintDialog* dlg) {
            title = dlg->windowTitle();
            if (print)
                dlg->accept();
            else
                dlg->reject();
        });
    };
    {
        CModalScript script({answer(false)});
        o.tree->SetFocus();
        script.Run([] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            Pump();
        });
        EXPECT_TRUE(script.Done());
    }
    EXPECT_FALSE(title.isEmpty());
    EXPECT_FALSE(fs::exists(pdf)) << "cancelled, nothing prints";

    // Printed from the dialog, to the PDF file the set-up named.
    {
        CModalScript script({answer(true)});
        o.editor->SetFocus();
        script.Run([] {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
            Pump();
        });
        EXPECT_TRUE(script.Done());
    }
    EXPECT_EQ(ReadPdf(pdf).pages, 1);

    ASSERT_TRUE(SelectItem(o.tree, (HTREEITEM)o.page->GetParent()->GetTreeItem()));
    ModalWatch none([](QWidget* w) { w->close(); });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(none.seen, 0) << "a group has no page to print";
    EXPECT_TRUE(ExitProgram(*o.app));
}

// In the preview each sheet carries four dotted lines at the margins, converted from twips
// with the device's pixels per inch; a printed sheet carries none. Two margin settings.
TEST_F(NotesPrintTest, ThePreviewMarksTheMarginsWithDottedLines) {
    Open o = OpenPage("{\\rtf1 短短的一行}");
    ASSERT_NE(o.editor, nullptr);
    const int dpi = 100;
    struct Row {
        CRect margin;
        int left, top, right, bottom; // the lines' pixels on an A4 sheet at 100 dpi
    } rows[] = {{CRect(1800, 1440, 1800, 1440), 125, 100, 826 - 125, 1169 - 100},
                {CRect(720, 2880, 1440, 576), 50, 200, 826 - 100, 1169 - 40}};
    for (const Row& r : rows) {
        for (BOOL preview : {TRUE, FALSE}) {
            SCOPED_TRACE(preview ? "preview" : "printed");
            AfxGetPageSetup().m_rectMargin = r.margin;
            QImage sheet(826, 1169, QImage::Format_RGB32);
            sheet.setDotsPerMeterX(qRound(dpi / 0.0254));
            sheet.setDotsPerMeterY(qRound(dpi / 0.0254));
            sheet.fill(Qt::white);
            EXPECT_EQ(o.editor->BeginPrinting(&sheet, CSize(sheet.width(), sheet.height())), 1);
            {
                CDC dc;
                ASSERT_TRUE(dc.AttachImage(&sheet));
                CPrintInfo info;
                info.m_bPreview = preview;
                info.m_nCurPage = 1;
                o.editor->OnPrint(&dc, &info);
            }
            o.editor->EndPrinting();
            // Dotted: along the line some pixels are dark and some are not; next to it, none
            // (away from the text, which stands at the top left).
            auto darkAlongColumn = [&](int x) {
                int dark = 0;
                for (int y = 600; y < 1100; ++y)
                    dark += qGray(sheet.pixel(x, y)) < 128;
                return dark;
            };
            auto darkAlongRow = [&](int y) {
                int dark = 0;
                for (int x = 300; x < 700; ++x)
                    dark += qGray(sheet.pixel(x, y)) < 128;
                return dark;
            };
            for (int x : {r.left, r.right}) {
                if (preview) {
                    EXPECT_GT(darkAlongColumn(x), 100) << x;
                    EXPECT_LT(darkAlongColumn(x), 450) << x << " is dotted";
                } else {
                    EXPECT_EQ(darkAlongColumn(x), 0) << x;
                }
                EXPECT_EQ(darkAlongColumn(x - 3), 0) << x;
                EXPECT_EQ(darkAlongColumn(x + 3), 0) << x;
            }
            for (int y : {r.top, r.bottom}) {
                if (preview) {
                    EXPECT_GT(darkAlongRow(y), 80) << y;
                    EXPECT_LT(darkAlongRow(y), 380) << y << " is dotted";
                } else {
                    EXPECT_EQ(darkAlongRow(y), 0) << y;
                }
                EXPECT_EQ(darkAlongRow(y - 3), 0) << y;
                EXPECT_EQ(darkAlongRow(y + 3), 0) << y;
            }
            if (preview && r.margin.left == 720)
                sheet.save(QString::fromStdString(ScreenPath("print-preview-margins")));
        }
    }

    // The preview window itself: "PreviewPages" pages at a time, closed with the page as it was.
    for (int pages : {1, 2}) {
        AfxGetPageSetup().m_nPreviewPages = pages;
        int mode = -1, count = 0;
        CModalScript script({CModalScript::For<QPrintPreviewDialog>(
            "the preview", [&](QPrintPreviewDialog* dlg) {
                if (auto* preview = dlg->findChild<QPrintPreviewWidget*>()) {
                    mode = preview->viewMode();
                    count = preview->pageCount();
                }
                dlg->reject();
            })});
        script.Run([&] {
            o.app->GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
            Pump();
        });
        EXPECT_TRUE(script.Done());
        EXPECT_EQ(mode, pages == 2 ? QPrintPreviewWidget::FacingPagesView
                                   : QPrintPreviewWidget::SinglePageView);
        EXPECT_EQ(count, 1);
        EXPECT_FALSE(o.editor->HasUnsavedEdits());
        EXPECT_NE(o.editor->GetStreamText(SF_TEXT).Find("短短的一行"), -1);
    }

    // Printed from the preview's print button, through the print dialog: the sheet carries the
    // text and no guide.
    const std::string pdf = OsPathOf("from-preview.pdf");
    AfxGetPageSetup().m_strOutputFile = pdf.c_str();
    AfxGetPageSetup().m_rectMargin = CRect(1800, 1440, 1800, 1440);
    {
        CModalScript script(
            {CModalScript::For<QPrintPreviewDialog>("the preview, to print", [](QPrintPreviewDialog* dlg) {
                 for (QAction* action : dlg->findChildren<QAction*>())
                     if (action->text() == QString::fromUtf8(u8"打印") ||
                         action->text() == "Print") {
                         action->trigger();
                         break;
                     }
                 dlg->reject();
             }),
             CModalScript::For<QPrintDialog>("the print dialog of the preview",
                                             [](QPrintDialog* print) { print->accept(); })});
        script.Run([&] {
            o.app->GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
            Pump();
        });
        EXPECT_TRUE(script.Done());
    }
    EXPECT_NE(PdfText(pdf).find(U8(u8"短短的一行")), std::string::npos);
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" +
                           OsPathOf("from-preview") + "'")
                              .c_str()),
              0);
    QImage printed(QString::fromStdString(OsPathOf("from-preview.png")));
    ASSERT_FALSE(printed.isNull());
    int dark = 0;
    for (int y = 600; y < 1100 && y < printed.height(); ++y)
        dark += qGray(printed.pixel(125, y)) < 128;
    EXPECT_EQ(dark, 0) << "no margin line on paper";
    EXPECT_TRUE(ExitProgram(*o.app));
}

// The preview's choice between one page and facing pages goes into the profile as the preview
// closes, while the program runs on (read back from the profile's file), and the next preview
// opens with it.
TEST_F(NotesPrintTest, ThePreviewsSingleOrFacingChoiceIsKeptAtOnce) {
    Open o = OpenPage("{\\rtf1 短短的一行}");
    ASSERT_NE(o.editor, nullptr);
    const fs::path profile = folders.dir.path() / "config" / "profile.reg";
    auto kept = [&] {
        std::ifstream in(profile);
        const std::string text(std::istreambuf_iterator<char>(in), {});
        std::smatch m;
        return std::regex_search(text, m, std::regex(R"re("PreviewPages"=dword:0*(\d+))re"))
                   ? std::stoi(m[1])
                   : -1;
    };
    struct Step {
        const char* action; // the preview's tool button, as Qt names it
        QPrintPreviewWidget::ViewMode opened, chosen;
        int pages;
    } steps[] = {{"Show facing pages", QPrintPreviewWidget::SinglePageView,
                  QPrintPreviewWidget::FacingPagesView, 2},
                 {"Show single page", QPrintPreviewWidget::FacingPagesView,
                  QPrintPreviewWidget::SinglePageView, 1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        const QString name = QCoreApplication::translate("QPrintPreviewDialog", step.action);
        int opened = -1, chosen = -1;
        ModalWatch watch([&](QWidget* w) {
            auto* preview = w->findChild<QPrintPreviewWidget*>();
            if (preview != nullptr) {
                opened = preview->viewMode();
                for (QAction* action : w->findChildren<QAction*>())
                    if (action->text() == name)
                        action->trigger();
                chosen = preview->viewMode();
            }
            w->close();
        });
        o.app->GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW);
        EXPECT_EQ(watch.seen, 1);
        EXPECT_EQ(opened, step.opened);
        EXPECT_EQ(chosen, step.chosen);
        EXPECT_EQ(kept(), step.pages);
    }
    EXPECT_TRUE(ExitProgram(*o.app));
}

// When the notebook of the page shown closes while another stays open, the editor stays with no
// page: print and preview are not offered, and neither they nor Ctrl+P print or open anything.
TEST_F(NotesPrintTest, NothingPrintsOnceTheNotebookOfThePageShownCloses) {
    Open o = OpenPage(kFormattedPage, false);
    ASSERT_NE(o.page, nullptr);
    CWordPadDoc other;
    other.OnNewDocument();
    ASSERT_TRUE(other.OnSaveDocument(PathOf("other.ntp")));
    ASSERT_NE(o.tree->OpenFile(PathOf("other.ntp"), FALSE), nullptr);
    ASSERT_TRUE(SelectRecord(o.tree, o.page));
    o.editor = o.tree->GetEditor();
    ASSERT_NE(o.editor, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    EXPECT_TRUE(Enabled(frame, ID_FILE_PRINT));
    const std::string pdf = OsPathOf("closed.pdf");
    AfxGetPageSetup().m_strOutputFile = pdf.c_str();
    o.editor->SetFocus();
    frame->SendMessage(WM_COMMAND, ID_FILE_CLOSE);
    Pump();
    ASSERT_EQ(o.tree->GetFileCount(), 1);
    ASSERT_EQ(o.tree->GetEditor(), o.editor) << "the editor stays, empty";
    EXPECT_EQ(o.editor->GetPage(), nullptr);
    const UINT commands[] = {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW};
    for (UINT id : commands) {
        EXPECT_FALSE(Enabled(frame, id)) << id;
        EXPECT_FALSE(Enabled(o.editor, id)) << id << ", should the command reach the editor";
    }
    ModalWatch watch([](QWidget* w) { w->close(); });
    for (UINT id : commands)
        frame->SendMessage(WM_COMMAND, id);
    for (CWnd* focus : {(CWnd*)o.editor, (CWnd*)o.tree}) {
        focus->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    }
    Pump();
    EXPECT_EQ(watch.seen, 0);
    EXPECT_FALSE(fs::exists(pdf));
    EXPECT_TRUE(shown.empty()) << shown[0].text.GetString();
    EXPECT_TRUE(ExitProgram(*o.app));
}

// The choice made in 打印设置 (print to a PDF file, landscape) is what the next start prints
// with; while a view is in edit mode the set-up is refused.
TEST_F(NotesPrintTest, ThePrintSetupsChoiceSurvivesARestartAndIsRefusedWhenBusy) {
    const std::string pdf = OsPathOf("kept.pdf");
    {
        Open o = OpenPage(kFormattedPage);
        ASSERT_NE(o.editor, nullptr);
        CMainFrame* frame = o.app->GetMainFrame();
        EXPECT_TRUE(Enabled(frame, ID_FILE_PRINT_SETUP));
        bool answered = false;
        {
            CModalScript script(
                {CModalScript::For<QPrintDialog>("the set-up dialog", [&](QPrintDialog* dlg) {
                     // The printer box's last entry prints to a file; its name is typed in.
                     auto* printers = dlg->findChild<QComboBox*>("printers");
                     auto* file = dlg->findChild<QLineEdit*>("filename");
                     ASSERT_NE(printers, nullptr);
                     ASSERT_NE(file, nullptr);
                     printers->setCurrentIndex(printers->count() - 1);
                     file->clear();
                     QTest::keyClicks(file, QString::fromStdString(pdf));
                     // The paper's orientation is on the page of the printer's properties.
                     if (auto* button = dlg->findChild<QPushButton*>("properties"))
                         QTest::mouseClick(button, Qt::LeftButton);
                     if (auto* buttons = dlg->findChild<QDialogButtonBox*>())
                         if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
                             answered = ok->text() == QString::fromUtf8(u8"确定");
                             QTest::mouseClick(ok, Qt::LeftButton);
                         }
                 }),
                 {"the printer's properties",
                  [](QWidget* w) {
                      return qobject_cast<QDialog*>(w) != nullptr &&
                             qobject_cast<QPrintDialog*>(w) == nullptr;
                  },
                  [](QWidget* properties) {
                      if (auto* landscape = properties->findChild<QRadioButton*>("landscape"))
                          landscape->click();
                      if (auto* buttons = properties->findChild<QDialogButtonBox*>())
                          if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                              QTest::mouseClick(ok, Qt::LeftButton);
                  }}});
            script.Run([&] {
                frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
                Pump();
            });
            EXPECT_TRUE(script.Done());
        }
        EXPECT_TRUE(answered);
        // Busy: neither offered nor carried out.
        frame->SendMessage(WM_EDIT_MODE, EDIT_MODE_ENTER, 0);
        EXPECT_FALSE(Enabled(frame, ID_FILE_PRINT_SETUP));
        {
            ModalWatch none([](QWidget* w) { w->close(); });
            frame->SendMessage(WM_COMMAND, ID_FILE_PRINT_SETUP);
            Pump();
            EXPECT_EQ(none.seen, 0);
        }
        frame->SendMessage(WM_EDIT_MODE, EDIT_MODE_LEAVE, 0);
        EXPECT_TRUE(Enabled(frame, ID_FILE_PRINT_SETUP));
        EXPECT_TRUE(ExitProgram(*o.app));
    }
    CProfileStore::ReloadForTesting();
    AfxGetPageSetup() = CPageSetup(); // what a fresh process starts with
    EXPECT_FALSE(fs::exists(pdf));
    Open o = OpenPage(kFormattedPage);
    ASSERT_NE(o.editor, nullptr);
    EXPECT_EQ(AfxGetPageSetup().m_strOutputFile, CString(pdf.c_str()));
    EXPECT_TRUE(AfxGetPageSetup().m_bLandscape);
    o.app->GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    EXPECT_NE(info.find("842 x 595"), std::string::npos) << info;
    EXPECT_TRUE(ExitProgram(*o.app));
}

// ---- The shell's print switch --------------------------------------------------------------

// The program started as "quillmar /p book.ntp" would be, in a process of its own: what it
// says is written out, and the process ends as main() would.
TEST(NotesPrintChild, StartedToPrint) {
    if (!child_process::Role())
        GTEST_SKIP() << "runs only as a child process";
    AfxSetTrayAvailableForTesting(0);
    AfxEnsureGuiApp();
    // A question is answered as QUILLMAR_TEST_ANSWER says ("yes" or no).
    AfxSetMessageBoxHook([](const MessageBoxCall& c) {
        std::printf("message: %s\n", GbkToUtf8(c.text.GetString()).c_str());
        std::fflush(stdout);
        if ((c.type & 0xF) != MB_YESNO)
            return IDOK;
        const char* answer = getenv("QUILLMAR_TEST_ANSWER");
        return answer != nullptr && std::string(answer) == "yes" ? IDYES : IDNO;
    });
    CNotesModule notes;
    AfxRegisterShellModule(&notes);
    CSmsApp app;
    // "/p book.ntp", or "/pt book.ntp printer driver port" when a printer is named.
    const char* printer = getenv("QUILLMAR_TEST_PRINTER");
    std::string line = printer ? "/pt" : "/p";
    app.m_lpCmdLine = line.data();
    std::vector<CString> words{getenv("QUILLMAR_TEST_NOTEBOOK")};
    if (printer)
        words.insert(words.end(), {printer, "driver", "port"});
    app.SetStartFiles(words);
    const BOOL started = app.InitInstance();
    std::printf("ended %d\n", started);
    std::fflush(stdout);
    std::_Exit(started ? 5 : app.GetStartExitCode());
}

class NotesShellPrintTest : public NotesPrintTest {
protected:
    // Runs the child; its output, or "hung" when it did not end within a minute. With pumping,
    // this process runs its event loop meanwhile, as a copy of the program that is running would.
    static std::string RunChild(bool pumping = false) {
        std::function<void()> wait;
        if (pumping)
            wait = [] { QTest::qWait(50); };
        return child_process::RunAndRead("NotesPrintChild.StartedToPrint", "print", 60, wait);
    }
    // A notebook of the pages (name and RTF body) saved in the test's folder; its path.
    std::string SaveNotebook(const char* file,
                             const std::vector<std::pair<const char*, CString>>& pages) const {
        CWordPadDoc doc;
        doc.OnNewDocument();
        for (const auto& [name, body] : pages) {
            auto* page = new CNoteContent(name);
            page->SetBodyText(body);
            doc.GetRootGroup().AddContent(page, FALSE);
        }
        const std::string path = OsPathOf(file);
        EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
        return path;
    }
    // Keeps a set-up that prints to the PDF file, for the child to read.
    static void KeepPrintingTo(const std::string& pdf) {
        CPageSetup setup;
        setup.m_strOutputFile = pdf.c_str();
        setup.Save();
    }
};

// Its pages in the tree's order (sub-groups before a group's own pages), each on a sheet of its
// own, then the process ends. A group under a password lock keeps its pages, and those of the
// groups inside it, out of the print; the groups after it print as ever.
TEST_F(NotesShellPrintTest, ThePrintSwitchPrintsTheNotebookInTreeOrderAndEnds) {
    CWordPadDoc doc;
    doc.OnNewDocument();
    doc.GetRootGroup().SetName("全书");
    auto page = [](const char* name, const char* text) {
        auto* p = new CNoteContent(name);
        p->SetBodyText(CString("{\\rtf1 ") + text + "}");
        return p;
    };
    doc.GetRootGroup().AddContent(page("尾页", "Last 尾页"), FALSE);
    auto* first = new CNoteGroup("甲组");
    first->AddContent(page("一", "One 第一页"), FALSE);
    first->AddContent(page("二", "Two 第二页"), FALSE);
    auto* locked = new CNoteGroup("私人");
    locked->SetPassword("口令");
    locked->ModifyFlags(0, CGroup::FLAG_PASSWORD); // stored with a password: it opens locked
    locked->AddContent(page("密", "Confidential 机密"), FALSE);
    auto* deeper = new CNoteGroup("更深");
    deeper->AddContent(page("深", "Undisclosed 深藏"), FALSE);
    locked->AddSubgroup(deeper, FALSE);
    first->AddSubgroup(locked, FALSE);
    auto* inner = new CNoteGroup("内组");
    inner->AddContent(page("内", "Inner 内页"), FALSE);
    first->AddSubgroup(inner, FALSE);
    doc.GetRootGroup().AddSubgroup(first, FALSE);
    const std::string book = OsPathOf("whole-book.ntp");
    ASSERT_TRUE(doc.OnSaveDocument(book.c_str()));
    test_folders::ScopedEnv notebook("QUILLMAR_TEST_NOTEBOOK", book);

    const std::string pdf = OsPathOf("whole-book.pdf");
    CPageSetup setup;
    setup.m_strOutputFile = pdf.c_str();
    setup.Save();
    std::string out = RunChild();
    EXPECT_NE(out.find("ended 0\nexit 0"), std::string::npos) << out;
    EXPECT_EQ(out.find("message:"), std::string::npos) << out;
    EXPECT_EQ(ReadPdf(pdf).pages, 4);
    const std::string text = PdfText(pdf);
    for (const char* hidden : {"Confidential", "Undisclosed"})
        EXPECT_EQ(text.find(hidden), std::string::npos) << hidden << " is locked away:\n" << text;
    EXPECT_TRUE(std::regex_search(
        text,
        std::regex(U8(u8"^Inner 内页\\s*\fOne 第一页\\s*\fTwo 第二页\\s*\fLast 尾页\\s*\f?$"))))
        << text;

    // A print server that takes the connection and never answers: after a few seconds the user is
    // told, the notebook goes to the PDF file all the same and the process ends.
    fs::remove(pdf);
    {
        CSilentServer silent;
        test_folders::ScopedEnv server("CUPS_SERVER", silent.Address());
        out = RunChild();
    }
    EXPECT_NE(out.find("message: " + GbkToUtf8(AfxSilentPrintServerMessage().GetString()) +
                       "\nended 0\nexit 0"),
              std::string::npos)
        << out;
    EXPECT_EQ(ReadPdf(pdf).pages, 4);

    // No PDF file chosen and no printer (the print server named is not there): the user is told
    // and the process ends, having printed nothing, with a status that says so.
    fs::remove(pdf);
    CPageSetup none;
    none.Save();
    test_folders::ScopedEnv noServer("CUPS_SERVER", "127.0.0.1:9");
    out = RunChild();
    EXPECT_NE(out.find("ended 0\nexit 1"), std::string::npos) << out;
    EXPECT_NE(out.find("message: " + GbkToUtf8(AfxNoPrinterMessage().GetString())),
              std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(pdf));

    // A printer named on the command line ("/pt") is where it prints, not the kept PDF file;
    // one that is not there is named in the message.
    setup.Save();
    test_folders::ScopedEnv printer("QUILLMAR_TEST_PRINTER", "no-such-printer");
    out = RunChild();
    EXPECT_NE(out.find("ended 0\nexit 1"), std::string::npos) << out;
    EXPECT_NE(out.find("message: " + U8(u8"找不到打印机“no-such-printer”")), std::string::npos)
        << out;
    EXPECT_FALSE(fs::exists(pdf));
}

// A PDF file that is there already is replaced only when the user says so, as in the print
// dialog; whenever nothing was printed (the file kept, a notebook without pages, a file that
// cannot be opened) the process ends with a non-zero status.
TEST_F(NotesShellPrintTest, ThePrintSwitchAsksBeforeReplacingAFileAndFailsWhenNothingPrinted) {
    const std::string book = SaveNotebook("book.ntp", {{"页", "{\\rtf1 Fresh 新的一页}"}});
    const std::string empty = SaveNotebook("empty.ntp", {});
    // The same notebook under the version word of an earlier release of the format (0x00010020).
    const std::string older = OsPathOf("older.ntp");
    {
        std::ifstream in(book, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        ASSERT_GT(bytes.size(), 4u);
        std::ofstream(older, std::ios::binary)
            << std::string("\x20\x00\x01\x00", 4) + bytes.substr(4);
    }
    const std::string pdf = OsPathOf("last print.pdf");
    KeepPrintingTo(pdf);
    const std::string old = "an earlier print";
    const std::string question =
        "message: " + U8(u8"文件“") + pdf + U8(u8"”已经存在。\n要替换它吗？");
    struct Case {
        const char* name;
        std::string notebook;
        bool pdfThere;
        const char* answer;
        bool printed;
    } cases[] = {{"kept", book, true, "no", false},
                 {"replaced", book, true, "yes", true},
                 {"new file", book, false, "no", true},
                 {"of an earlier version", older, false, "no", true},
                 {"no pages", empty, false, "yes", false},
                 {"no such notebook", OsPathOf("missing.ntp"), false, "yes", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(pdf);
        if (c.pdfThere)
            std::ofstream(pdf) << old;
        test_folders::ScopedEnv notebook("QUILLMAR_TEST_NOTEBOOK", c.notebook);
        test_folders::ScopedEnv answer("QUILLMAR_TEST_ANSWER", c.answer);
        const std::string out = RunChild();
        EXPECT_EQ(out.find(question) != std::string::npos, c.pdfThere) << out;
        EXPECT_NE(out.find(std::string("ended 0\nexit ") + (c.printed ? "0" : "1")),
                  std::string::npos)
            << out;
        if (c.printed) {
            EXPECT_NE(PdfText(pdf).find(U8(u8"Fresh 新的一页")), std::string::npos);
        } else if (c.pdfThere) {
            std::ifstream in(pdf);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
        } else {
            EXPECT_FALSE(fs::exists(pdf));
        }
    }
}

// A notebook that cannot be read prints nothing, and the one message, all that the run shows,
// says why: under the path, the file was cut short (even before its first bytes, of this release
// or an earlier one), it is damaged, or it is no notebook at all: empty, another of the program's
// documents (an address book, a contact, a sender file or a schedule given the notebook's
// extension), or a file of no kind the program knows. A pipe or a device under the notebook's
// name is neither opened nor waited on: the message says what it is.
TEST_F(NotesShellPrintTest, ThePrintSwitchSaysWhyANotebookCannotBeRead) {
    const std::string whole = SaveNotebook(
        "whole.ntp", {{"一", "{\\rtf1 第一页的文字}"}, {"二", "{\\rtf1 第二页的文字}"}});
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(bytes.size(), 40u);
    // The bytes of another kind of document, saved by save.
    auto documentBytes = [&](const char* name, const std::function<bool(const char*)>& save) {
        const std::string path = OsPathOf(name);
        EXPECT_TRUE(save(path.c_str())) << name;
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    const std::string addressBook = documentBytes("book.sms", [](const char* path) {
        CSmsDoc doc;
        auto* friends = new _CGroup("朋友");
        doc.GetRootGroup().AddSubgroup(friends, FALSE, nullptr, TRUE, TRUE);
        friends->AddContent(new _CPerson("王芳"), FALSE, nullptr, TRUE, TRUE);
        return doc.OnSaveDocument(path) != FALSE;
    });
    const std::string contact = documentBytes("card.psn", [](const char* path) {
        _CPerson person("李明");
        return CPersonDoc::SavePersonAs(&person, path) != FALSE;
    });
    const std::string senders = documentBytes("senders.sdr", [](const char* path) {
        CSenderDoc doc;
        return doc.OnSaveDocument(path) != FALSE;
    });
    const std::string schedule = documentBytes("plan.sch", [](const char* path) {
        CScheduleDoc doc;
        return doc.OnSaveDocument(path) != FALSE;
    });
    const std::string pdf = OsPathOf("unread.pdf");
    KeepPrintingTo(pdf);
    const std::string cutShort = U8(u8"文件不完整：它在中途被截断了。"),
                      damaged = U8(u8"文件已损坏：其中的内容读不出来。");
    // The version word of an earlier release of the same format (0x00010020) is still a notebook.
    const std::string older = std::string("\x20\x00\x01\x00", 4) + bytes.substr(4);
    auto notNotebookBut = [](const char8_t* kind) {
        return U8(u8"这个文件不是记事本，而是") + U8(kind) + U8(u8"。");
    };
    enum class Made { written, pipe, linkToDevice };
    const struct {
        const char* name;
        std::string contents;
        std::string reason;
        Made made = Made::written;
    } cases[] = {
        {"cut short", bytes.substr(0, bytes.size() / 2), cutShort},
        {"cut before its version word", bytes.substr(0, 2), cutShort},
        {"cut after 1 byte of an earlier version word", older.substr(0, 1), cutShort},
        {"cut after 2 bytes of an earlier version word", older.substr(0, 2), cutShort},
        {"cut after 3 bytes of an earlier version word", older.substr(0, 3), cutShort},
        {"damaged", bytes + "\x01\x02\x03", damaged},
        {"damaged, of an earlier version", older + "\x01\x02\x03", damaged},
        {"not a notebook", U8(u8"这是一个普通的文本文件，不是记事本。\n"),
         U8(u8"这个文件不是记事本。")},
        {"not a notebook, shorter than a version word", "ab", U8(u8"这个文件不是记事本。")},
        {"empty", "", U8(u8"这个文件是空的，不是记事本。")},
        {"an address book", addressBook, notNotebookBut(u8"通讯录文件 (*.sms)")},
        {"a contact", contact, notNotebookBut(u8"联系人文件 (*.psn)")},
        {"a sender file", senders, notNotebookBut(u8"发信人文件 (*.sdr)")},
        {"a schedule", schedule, notNotebookBut(u8"任务日程文件 (*.sch)")},
        {"a pipe", "", U8(u8" 不是普通文件，而是一个命名管道。"), Made::pipe},
        {"a link to a device", "", U8(u8" 指向的不是普通文件，而是一个设备。"), Made::linkToDevice},
    };
    const std::string book = OsPathOf("unread.ntp");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(book);
        std::string message;
        switch (c.made) {
        case Made::written:
            std::ofstream(book, std::ios::binary) << c.contents;
            message = U8(u8"打开文档失败。\n") + book + "\n" + c.reason;
            break;
        case Made::pipe:
            ASSERT_EQ(0, mkfifo(book.c_str(), 0600));
            message = book + c.reason;
            break;
        case Made::linkToDevice:
            // Only looked at: the program neither opens nor reads what the link names.
            fs::create_symlink("/dev/null", book);
            message = book + c.reason;
            break;
        }
        test_folders::ScopedEnv notebook("QUILLMAR_TEST_NOTEBOOK", book);
        const std::string out = RunChild();
        EXPECT_NE(out.find("message: " + message + "\nended 0\nexit 1"), std::string::npos) << out;
        EXPECT_EQ(out.find("message:"), out.rfind("message:")) << "more than one message:\n" << out;
        EXPECT_FALSE(fs::exists(pdf));
    }
}

// A copy of the program already running (holding the one-copy lock, listening for the files of
// later copies, its window minimised) is handed nothing by a copy started to print: that copy
// prints the notebook itself and ends, and the running copy neither opens the notebook nor comes
// forward, and still takes the files a later copy hands it.
TEST_F(NotesShellPrintTest, ThePrintSwitchPrintsByItselfBesideARunningCopy) {
    const std::string book = SaveNotebook("printed.ntp", {{"页", "{\\rtf1 Beside 旁边的一页}"}});
    test_folders::ScopedEnv notebook("QUILLMAR_TEST_NOTEBOOK", book);
    const std::string pdf = OsPathOf("beside.pdf");
    KeepPrintingTo(pdf);
    Open o = OpenPage();
    ASSERT_NE(o.editor, nullptr);
    CMainFrame* frame = o.app->GetMainFrame();
    frame->ShowWindow(SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return frame->IsIconic(); }));

    const std::string out = RunChild(true);
    EXPECT_NE(out.find("ended 0\nexit 0"), std::string::npos) << out;
    EXPECT_EQ(out.find("message:"), std::string::npos) << out;
    EXPECT_NE(PdfText(pdf).find("Beside"), std::string::npos);
    Pump();
    EXPECT_EQ(o.tree->GetFileCount(), 1) << "the running copy opened the printed notebook";
    EXPECT_TRUE(frame->IsIconic()) << "the running copy came forward";
    EXPECT_TRUE(shown.empty()) << shown[0].text.GetString();

    // The channel is still the running copy's: a file handed over now opens there.
    CHandOverRequest request;
    request.ddeCommands.push_back(CSingleInstance::OpenCommand(book.c_str()));
    const CString channel = o.app->GetShellOpenChannel();
    BOOL handed = FALSE;
    std::thread later([&] { handed = CSingleInstance::HandOver(channel, request, nullptr, 30000); });
    EXPECT_TRUE(WaitFor([&] { return o.tree->GetFileCount() == 2; }, 30000));
    later.join();
    EXPECT_TRUE(handed);
    EXPECT_TRUE(ExitProgram(*o.app));
}

// The fonts a PDF file embeds, as pdffonts names them (without the subset's prefix), sorted.
std::vector<std::string> PdfFontNames(const std::string& pdf) {
    std::vector<std::string> names;
    const std::string list = CommandOutput("pdffonts '" + pdf + "'");
    const std::regex row(R"((?:^|\n)(?:[A-Z]{6}\+)?(\S+) )");
    bool header = true;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), row);
         it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[1];
        if (header) { // "name type ..." and the dashes under it
            header = name != std::string(name.size(), '-');
            continue;
        }
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

// The PostScript name a font's "name" table gives it, the name a PDF file calls it by.
std::string PostScriptName(const QRawFont& font) {
    const QByteArray table = font.fontTable("name");
    auto u16 = [&](int at) {
        return at + 1 < table.size() ? ((uchar)table[at] << 8) | (uchar)table[at + 1] : 0;
    };
    const int count = u16(2), strings = u16(4);
    for (int i = 0; i < count; ++i) {
        const int record = 6 + 12 * i;
        if (u16(record + 6) != 6) // the PostScript name
            continue;
        const int platform = u16(record), length = u16(record + 8);
        const int offset = strings + u16(record + 10);
        std::string name;
        // Windows' names are UTF-16 (the PostScript name is ASCII in it), Macintosh's bytes.
        for (int at = offset; at < offset + length && at < table.size();
             at += platform == 3 ? 2 : 1)
            name += table[platform == 3 ? at + 1 : at];
        if (!name.empty())
            return name;
    }
    return font.familyName().toStdString();
}

// A page in the editor's default face, printed from the window and with the print switch: the
// same sheets, the same text and the same fonts (pdffonts), which are the faces the screen draws
// the page's Chinese and Latin text in.
TEST_F(NotesShellPrintTest, TheWindowAndThePrintSwitchPrintTheDefaultFaceAsTheScreenShowsIt) {
    CString body = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 Fixedsys;}}"
                   "\\f0\\fs20 ";
    for (int i = 1; i <= 150; ++i) {
        CString line;
        line.Format("第%d行 line %d 数字0123456789 mixed 中文和English together\\par ", i, i);
        body += line;
    }
    body += "}";

    // From the window, the page shown.
    Open o = OpenPage(body);
    ASSERT_NE(o.editor, nullptr);
    const std::string fromWindow = OsPathOf("from-window.pdf");
    AfxGetPageSetup().m_strOutputFile = fromWindow.c_str();
    o.app->GetMainFrame()->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
    ASSERT_TRUE(fs::exists(fromWindow));

    // With the print switch, a notebook of that one page, from a shell whose language is not
    // the window's (a Chinese session's window, a print from an English shell, or the other way
    // round).
    test_folders::ScopedEnv notebook("QUILLMAR_TEST_NOTEBOOK",
                                     SaveNotebook("default-face.ntp", {{"页", body}}));
    std::string lang;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
        if (const char* value = getenv(name); lang.empty() && value != nullptr)
            lang = value;
    test_folders::ScopedEnv otherLang("LC_ALL",
                                      lang.rfind("zh", 0) == 0 ? "C.UTF-8" : "zh_CN.UTF-8");
    const std::string fromSwitch = OsPathOf("from-switch.pdf");
    KeepPrintingTo(fromSwitch);
    const std::string out = RunChild();
    ASSERT_NE(out.find("ended 0\nexit 0"), std::string::npos) << out;

    const int pages = ReadPdf(fromWindow).pages;
    EXPECT_GT(pages, 1);
    EXPECT_EQ(ReadPdf(fromSwitch).pages, pages);
    EXPECT_EQ(PdfText(fromSwitch), PdfText(fromWindow));
    const std::vector<std::string> printed = PdfFontNames(fromWindow);
    EXPECT_EQ(PdfFontNames(fromSwitch), printed);

    // The faces of the screen: those of the glyphs of the first line, laid out on the editor in
    // the line's format.
    auto* text = qobject_cast<QTextEdit*>(o.editor->GetRichEditCtrl().GetWidget());
    ASSERT_NE(text, nullptr);
    const QTextBlock first = text->document()->begin();
    QTextCursor at(first);
    at.movePosition(QTextCursor::NextCharacter);
    QTextLayout line(first.text(), at.charFormat().font().resolve(text->document()->defaultFont()),
                     text->viewport());
    line.beginLayout();
    line.createLine();
    line.endLayout();
    std::vector<std::string> screen;
    for (const QGlyphRun& run : line.glyphRuns())
        screen.push_back(PostScriptName(run.rawFont()));
    std::sort(screen.begin(), screen.end());
    screen.erase(std::unique(screen.begin(), screen.end()), screen.end());
    EXPECT_EQ(printed, screen);
    EXPECT_TRUE(ExitProgram(*o.app));
}

// The built program itself, started to print as a script would start it: its exit status says
// whether anything was printed. A notebook of one page goes to the kept PDF file (status 0); an
// empty one is told of in a box, which the user closes with Return on a display of the test's
// own under a window manager, and ends with status 1.
TEST_F(NotesShellPrintTest, TheProgramsExitStatusSaysWhetherItPrinted) {
    const std::string pdf = OsPathOf("program.pdf");
    KeepPrintingTo(pdf);
    const std::string book = SaveNotebook("one-page.ntp", {{"页", "{\\rtf1 Printed 印出}"}});
    // No print server: the kept PDF file is printed to, and nothing is asked.
    test_folders::ScopedEnv noServer("CUPS_SERVER", "127.0.0.1:9");
    auto start = [](const std::vector<std::string>& args,
                    const std::vector<std::string>& env) -> pid_t {
        // The caller's environment, with the entries of `env` in place of its own.
        std::vector<std::string> envStore = env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('=') + 1);
            if (std::none_of(env.begin(), env.end(),
                             [&](const std::string& set) { return set.rfind(name, 0) == 0; }))
                envStore.push_back(entry);
        }
        std::vector<char*> argv, envp;
        std::vector<std::string> argStore = args;
        argStore.insert(argStore.begin(), QUILLMAR_PROGRAM);
        for (auto& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        return posix_spawn(&pid, QUILLMAR_PROGRAM, nullptr, nullptr, argv.data(), envp.data()) == 0
                   ? pid
                   : -1;
    };
    // The exit status once the program has ended (within two minutes; killed otherwise).
    auto status = [](pid_t pid, const std::function<void()>& meanwhile = {}) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        int st = 0;
        while (waitpid(pid, &st, WNOHANG) != pid) {
            if (std::chrono::steady_clock::now() > until) {
                kill(pid, SIGKILL);
                waitpid(pid, &st, 0);
                return -1;
            }
            if (meanwhile)
                meanwhile();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    };

    pid_t pid = start({"-p", book}, {});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(status(pid), 0);
    EXPECT_EQ(ReadPdf(pdf).pages, 1);
    EXPECT_NE(PdfText(pdf).find(U8(u8"Printed 印出")), std::string::npos);

    // The box of an empty notebook on a display of the test's own.
    std::string display;
    {
        test_folders::ScopedEnv keepPlatform("QT_QPA_PLATFORM", getenv("QT_QPA_PLATFORM"));
        test_folders::ScopedEnv keepDisplay("DISPLAY", getenv("DISPLAY"));
        WM_SESSION_REQUIRED();
        display = WmSession::Instance().Display();
    }
    fs::remove(pdf);
    const std::string empty = SaveNotebook("empty.ntp", {});
    pid = start({"-p", empty}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display});
    ASSERT_GT(pid, 0);
    const std::string onDisplay = "DISPLAY=" + display + " ";
    int boxes = 0;
    EXPECT_EQ(status(pid,
                     [&] {
                         std::string id = CommandOutput(
                             onDisplay + "xdotool search --onlyvisible --pid " +
                             std::to_string(pid) + " 2>/dev/null | head -n 1");
                         id.erase(id.find_last_not_of(" \n") + 1);
                         if (id.empty())
                             return;
                         ++boxes;
                         CommandOutput(onDisplay + "xdotool windowactivate --sync " + id +
                                       " key --clearmodifiers Return");
                     }),
              1);
    EXPECT_GE(boxes, 1);
    EXPECT_FALSE(fs::exists(pdf));
}

} // namespace
