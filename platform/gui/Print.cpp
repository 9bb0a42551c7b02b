#include "platform/gui/Print.h"

#include "platform/base/Profile.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/WndPrivate.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>

#include <dlfcn.h>

namespace {

const char* const kSection = "Settings";

// The largest sheet or margin the set-up takes (twips): five metres, far past any paper.
constexpr int kMaxTwips = 5 * 1440 * 1000 / 254 * 10;
// The least room the margins leave for text each way (twips): half an inch, a few words across
// and two lines down.
constexpr int kMinBodyTwips = 720;

QWidget* ParentWidget(CWnd* parent) {
    CWnd* top = AfxDialogOwner(parent);
    return top ? top->GetWidget() : nullptr;
}

int TwipsToPixels(int twips, int dpi) {
    return (int)((long long)twips * dpi / 1440);
}

int PointsToTwips(double points) {
    return (int)(points * 20 + 0.5);
}

int MillimetresToTwips(double mm) {
    return (int)std::lround(mm * 1440 / 25.4);
}

// Whether margins leave at least the least body on a page (twips, the page as it prints). The
// sums are taken wider than the margins, which may be anything the profile holds.
bool MarginsLeaveABody(CSize page, const CRect& m) {
    return m.left >= 0 && m.top >= 0 && m.right >= 0 && m.bottom >= 0 &&
           (long long)m.left + m.right + kMinBodyTwips <= page.cx &&
           (long long)m.top + m.bottom + kMinBodyTwips <= page.cy;
}

// Two opposite margins read (a and b) across a page extent, with their defaults: kept when they
// leave a body between them. When only one of them is out of range on its own (below zero, or too
// wide even with nothing opposite), it alone takes its default, if the other still leaves a body
// then. Otherwise neither tells which to keep: both take their defaults.
std::pair<int, int> MarginPair(int a, int b, int defA, int defB, long long extent) {
    const auto fits = [extent](long long x, long long y) {
        return x >= 0 && y >= 0 && x + y + kMinBodyTwips <= extent;
    };
    if (fits(a, b))
        return {a, b};
    const bool aAlone = fits(a, 0), bAlone = fits(0, b);
    if (aAlone && !bAlone && fits(a, defB))
        return {a, defB};
    if (bAlone && !aAlone && fits(defA, b))
        return {defA, b};
    return {defA, defB};
}

// The paper (standing upright), orientation and margins of a page layout, in twips. Asked in
// points, the layout rounds margins to whole points (30 mm would come back as 29.99 mm);
// millimetres keep a hundredth, finer than a twip. A layout of no paper size leaves the paper.
void TakeLayout(const QPageLayout& layout, CSize& paper, BOOL& landscape, CRect& margin) {
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    if (size.width() > 0 && size.height() > 0)
        paper = CSize(PointsToTwips(size.width()), PointsToTwips(size.height()));
    landscape = layout.orientation() == QPageLayout::Landscape;
    const QMarginsF m = layout.margins(QPageLayout::Millimeter);
    margin = CRect(MillimetresToTwips(m.left()), MillimetresToTwips(m.top()),
                   MillimetresToTwips(m.right()), MillimetresToTwips(m.bottom()));
}

CPageSetup g_setup;
bool g_loaded = false;
int g_printed = 0;

} // namespace

// ---- The page set-up ------------------------------------------------------------------------

void CPageSetup::Load() {
    *this = CPageSetup();
    CProfileStore store;
    m_strPrinter = store.GetProfileString(kSection, "PrinterName", "");
    m_strOutputFile = store.GetProfileString(kSection, "PrintToFile", "");
    const int width = (int)store.GetProfileInt(kSection, "PaperWidth", m_sizePaper.cx);
    const int height = (int)store.GetProfileInt(kSection, "PaperHeight", m_sizePaper.cy);
    CSize paper = m_sizePaper;
    if (width > 0 && height > 0 && width <= kMaxTwips && height <= kMaxTwips)
        paper = CSize(width, height);
    m_bLandscape = store.GetProfileInt(kSection, "Orientation", 0) == 1;
    const CRect margin((int)store.GetProfileInt(kSection, "MarginLeft", m_rectMargin.left),
                       (int)store.GetProfileInt(kSection, "MarginTop", m_rectMargin.top),
                       (int)store.GetProfileInt(kSection, "MarginRight", m_rectMargin.right),
                       (int)store.GetProfileInt(kSection, "MarginBottom", m_rectMargin.bottom));
    // A sheet on which neither the margins read nor the default margins leave a usable body keeps
    // the default sheet. On the sheet taken, each pair of opposite margins is kept where it leaves
    // a body, or mended as little as it takes (MarginPair).
    const auto turned = [this](CSize sheet) {
        return m_bLandscape ? CSize(sheet.cy, sheet.cx) : sheet;
    };
    if (MarginsLeaveABody(turned(paper), margin) || MarginsLeaveABody(turned(paper), m_rectMargin))
        m_sizePaper = paper;
    const CSize page = GetPageSize();
    const auto [left, right] =
        MarginPair(margin.left, margin.right, m_rectMargin.left, m_rectMargin.right, page.cx);
    const auto [top, bottom] =
        MarginPair(margin.top, margin.bottom, m_rectMargin.top, m_rectMargin.bottom, page.cy);
    m_rectMargin = CRect(left, top, right, bottom);
    m_nPreviewPages = store.GetProfileInt(kSection, "PreviewPages", 0) == 2 ? 2 : 1;
}

void CPageSetup::Save() const {
    CProfileWriteBatch batch;
    CProfileStore store;
    store.WriteProfileString(kSection, "PrinterName", m_strPrinter);
    store.WriteProfileString(kSection, "PrintToFile", m_strOutputFile);
    store.WriteProfileInt(kSection, "PaperWidth", m_sizePaper.cx);
    store.WriteProfileInt(kSection, "PaperHeight", m_sizePaper.cy);
    store.WriteProfileInt(kSection, "Orientation", m_bLandscape ? 1 : 0);
    store.WriteProfileInt(kSection, "MarginLeft", m_rectMargin.left);
    store.WriteProfileInt(kSection, "MarginTop", m_rectMargin.top);
    store.WriteProfileInt(kSection, "MarginRight", m_rectMargin.right);
    store.WriteProfileInt(kSection, "MarginBottom", m_rectMargin.bottom);
    store.WriteProfileInt(kSection, "PreviewPages", m_nPreviewPages);
}

CSize CPageSetup::GetPageSize() const {
    return m_bLandscape ? CSize(m_sizePaper.cy, m_sizePaper.cx) : m_sizePaper;
}

void CPageSetup::ApplyTo(QPrinter& printer) const {
    if (!m_strOutputFile.IsEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(AfxToQt(m_strOutputFile));
    } else {
        printer.setOutputFormat(QPrinter::NativeFormat);
        if (!m_strPrinter.IsEmpty())
            printer.setPrinterName(AfxToQt(m_strPrinter));
    }
    printer.setPageSize(QPageSize(QSizeF(m_sizePaper.cx / 20.0, m_sizePaper.cy / 20.0),
                                  QPageSize::Point, QString(), QPageSize::FuzzyMatch));
    printer.setPageOrientation(m_bLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(m_rectMargin.left / 20.0, m_rectMargin.top / 20.0,
                                     m_rectMargin.right / 20.0, m_rectMargin.bottom / 20.0),
                           QPageLayout::Point);
}

void CPageSetup::TakeFrom(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        m_strOutputFile = AfxFromQt(printer.outputFileName());
    } else {
        m_strOutputFile.Empty();
        m_strPrinter = AfxFromQt(printer.printerName());
    }
    TakeLayout(printer.pageLayout(), m_sizePaper, m_bLandscape, m_rectMargin);
}

CPageSetup& AfxGetPageSetup() {
    if (!g_loaded)
        AfxLoadPageSetup();
    return g_setup;
}

void AfxLoadPageSetup() {
    g_setup.Load();
    g_loaded = true;
}

CString AfxCheckPrintTarget(const CPageSetup& setup) {
    AfxPrintServerAnswers();
    if (!setup.m_strOutputFile.IsEmpty())
        return CString();
    const QStringList printers = QPrinterInfo::availablePrinterNames();
    if (!setup.m_strPrinter.IsEmpty() && printers.contains(AfxToQt(setup.m_strPrinter)))
        return CString();
    if (setup.m_strPrinter.IsEmpty() && !QPrinterInfo::defaultPrinterName().isEmpty())
        return CString();
    if (!setup.m_strPrinter.IsEmpty())
        return "找不到打印机“" + setup.m_strPrinter + "”。\n\n" + AfxNoPrinterMessage();
    return AfxNoPrinterMessage();
}

BOOL AfxConfirmPrintTarget(const CPageSetup& setup) {
    const CString why = AfxCheckPrintTarget(setup);
    if (!why.IsEmpty()) {
        AfxMessageBox(why, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!setup.m_strOutputFile.IsEmpty() && QFileInfo::exists(AfxToQt(setup.m_strOutputFile))) {
        CString question;
        question.Format("文件“%s”已经存在。\n要替换它吗？", (LPCTSTR)setup.m_strOutputFile);
        return AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return TRUE;
}

int AfxPrintedCount() {
    return g_printed;
}

CString AfxNoPrinterMessage() {
    return "没有可以使用的打印机。请用“文件 > 打印设置”选择一台打印机，或者选择“打印到文件"
           "(PDF)”把页面打印到一个 PDF 文件。";
}

// ---- The print server ---------------------------------------------------------------------------

namespace {

// The desktop's print system (libcups), the library Qt's print support asks for its printers: it
// asks on the thread that makes a printer or print dialog, and waits for the server's answer there
// (for well over a minute when the server takes the connection and says nothing). Its few entry
// points used here are looked up when first needed; without the library there is no print server
// to wait for.
struct PrintSystem {
    using GetDests = int (*)(void** dests);
    using FreeDests = void (*)(int count, void* dests);
    using SetServer = void (*)(const char* server);
    GetDests getDests = nullptr;
    FreeDests freeDests = nullptr;
    SetServer setServer = nullptr;

    PrintSystem() {
        void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr)
            return;
        getDests = reinterpret_cast<GetDests>(dlsym(lib, "cupsGetDests"));
        freeDests = reinterpret_cast<FreeDests>(dlsym(lib, "cupsFreeDests"));
        setServer = reinterpret_cast<SetServer>(dlsym(lib, "cupsSetServer"));
        if (getDests == nullptr || freeDests == nullptr || setServer == nullptr)
            getDests = nullptr;
    }
};

PrintSystem& ThePrintSystem() {
    static PrintSystem system;
    return system;
}

// A local socket in a folder that cannot exist: connecting to it fails at once. The print system
// keeps its server per thread, so naming it on the window thread turns only the window thread's
// questions (Qt's) away.
const char* const kNoPrintServer = "/dev/null/no-print-server";

// How long the window waits, from the moment the server was asked, before giving up on it.
constexpr std::chrono::milliseconds kServerTimeLimit(3000);

// Idle between questions; Asking while one is under way (the print command waits for it); Silent
// once a question went unanswered in time, for the rest of the run.
enum class ServerState { Idle, Asking, Silent };
ServerState g_serverState = ServerState::Idle;
// Set by the asking thread when the server answered (or refused); shared with it, as the thread
// may outlive the wait by far.
std::shared_ptr<std::atomic<bool>> g_serverAnswered;
std::chrono::steady_clock::time_point g_serverAsked;

} // namespace

void AfxStartPrintServerCheck() {
    if (g_serverState != ServerState::Idle)
        return;
    const PrintSystem& system = ThePrintSystem();
    if (system.getDests == nullptr)
        return;
    auto answered = std::make_shared<std::atomic<bool>>(false);
    try {
        // The same question Qt asks first; the thread ends with the answer, however late.
        std::thread([answered, getDests = system.getDests, freeDests = system.freeDests] {
            void* dests = nullptr;
            const int count = getDests(&dests);
            freeDests(count, dests);
            answered->store(true);
        }).detach();
    } catch (const std::system_error&) {
        return; // no thread to ask on: Qt asks on the window thread, as it would anyway
    }
    g_serverAnswered = answered;
    g_serverAsked = std::chrono::steady_clock::now();
    g_serverState = ServerState::Asking;
}

BOOL AfxPrintServerAnswers() {
    AfxStartPrintServerCheck();
    if (g_serverState == ServerState::Asking) {
        const auto deadline = g_serverAsked + kServerTimeLimit;
        // The window goes on painting and its timers fire; what the user types or clicks waits.
        while (!g_serverAnswered->load() && std::chrono::steady_clock::now() < deadline) {
            if (QCoreApplication::instance() != nullptr) {
                QEventLoop loop;
                QTimer::singleShot(20, &loop, &QEventLoop::quit);
                loop.exec(QEventLoop::ExcludeUserInputEvents);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // A wait further down the stack may have settled it meanwhile.
        if (g_serverState == ServerState::Asking) {
            if (g_serverAnswered->load()) {
                // Answered this time; the next print command asks again, as the server may have
                // fallen silent by then.
                g_serverState = ServerState::Idle;
            } else {
                g_serverState = ServerState::Silent;
                ThePrintSystem().setServer(kNoPrintServer);
                AfxMessageBox(AfxSilentPrintServerMessage(), MB_OK | MB_ICONEXCLAMATION);
            }
        }
    }
    return g_serverState != ServerState::Silent;
}

CString AfxSilentPrintServerMessage() {
    return "打印服务器没有响应。在程序下次启动之前不再使用打印机，只能打印到 PDF 文件："
           "请在打印对话框中选择“打印到文件(PDF)”。";
}

// ---- Dialogs ----------------------------------------------------------------------------------

CString AfxMarginsTooWideMessage() {
    CString text;
    text.Format("页边距太宽，纸上留给正文的地方太小。左右页边距之间和上下页边距之间都至少要留出 "
                "%.1f 毫米（%g 英寸），请把页边距改小一些。",
                kMinBodyTwips * 25.4 / 1440, kMinBodyTwips / 1440.0);
    return text;
}

namespace {

// The page layout a page set-up form of Qt's shows (its paper, orientation and margins in the
// unit chosen on it), with what is typed in its margin boxes taken; false when the form has not
// the fields looked for.
bool ShownLayout(QWidget* form, QPageLayout& layout) {
    auto* unit = form->findChild<QComboBox*>(QStringLiteral("unitCombo"));
    auto* paper = form->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
    auto* width = form->findChild<QDoubleSpinBox*>(QStringLiteral("pageWidth"));
    auto* height = form->findChild<QDoubleSpinBox*>(QStringLiteral("pageHeight"));
    auto* landscape = form->findChild<QRadioButton*>(QStringLiteral("landscape"));
    QDoubleSpinBox* margins[4];
    const char* const names[4] = {"leftMargin", "topMargin", "rightMargin", "bottomMargin"};
    for (int i = 0; i < 4; ++i)
        if ((margins[i] = form->findChild<QDoubleSpinBox*>(QLatin1String(names[i]))) == nullptr)
            return false;
    if (unit == nullptr || paper == nullptr || width == nullptr || height == nullptr ||
        landscape == nullptr || !unit->currentData().canConvert<QPageLayout::Unit>())
        return false;
    for (QDoubleSpinBox* box : margins)
        box->interpretText();
    const auto units = qvariant_cast<QPageLayout::Unit>(unit->currentData());
    const bool turned = landscape->isChecked();
    QPageSize size = qvariant_cast<QPageSize>(paper->currentData());
    if (!size.isValid()) {
        // A size of the user's own, shown the way the sheet lies.
        QSizeF custom(width->value(), height->value());
        if (turned)
            custom.transpose();
        size = QPageSize(custom, QPageSize::Unit(units));
    }
    layout = QPageLayout(size, turned ? QPageLayout::Landscape : QPageLayout::Portrait,
                         QMarginsF(margins[0]->value(), margins[1]->value(), margins[2]->value(),
                                   margins[3]->value()),
                         units);
    return true;
}

// While a print dialog or the preview runs, the page set-up dialogs opened from it (the print
// dialog's properties, the preview's page set-up) refuse at OK margins that leave less than the
// least body on the sheet, as the set-up would keep them: a message names the limit and the
// dialog stays open with what the user typed.
class CMarginCheck : public QObject {
public:
    CMarginCheck() { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* dlg = qobject_cast<QDialog*>(o))
                Arm(dlg);
        return false;
    }

private:
    static void Arm(QDialog* dlg) {
        static const char* const kArmed = "quillmarMarginCheck";
        if (dlg->property(kArmed).toBool())
            return;
        // The form of this dialog, not of one opened from it.
        QWidget* form = nullptr;
        for (QWidget* w : dlg->findChildren<QWidget*>())
            if (w->inherits("QPageSetupWidget") && w->window() == dlg)
                form = w;
        const auto boxes = dlg->findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly);
        QPushButton* ok = boxes.size() == 1 ? boxes[0]->button(QDialogButtonBox::Ok) : nullptr;
        if (form == nullptr || ok == nullptr)
            return;
        dlg->setProperty(kArmed, true);
        // OK reaches the dialog (by the button or through its box) only past the check.
        QObject::disconnect(ok, &QAbstractButton::clicked, dlg, nullptr);
        QObject::disconnect(boxes[0], &QDialogButtonBox::accepted, dlg, nullptr);
        QObject::connect(boxes[0], &QDialogButtonBox::accepted, dlg, [dlg, form] {
            QPageLayout layout;
            if (ShownLayout(form, layout)) {
                CSize paper;
                BOOL landscape = FALSE;
                CRect margin;
                TakeLayout(layout, paper, landscape, margin);
                if (!MarginsLeaveABody(landscape ? CSize(paper.cy, paper.cx) : paper, margin)) {
                    AfxMessageBox(AfxMarginsTooWideMessage(), MB_OK | MB_ICONEXCLAMATION);
                    return;
                }
            }
            dlg->accept();
        });
    }
};

} // namespace

BOOL AfxDoPrintSetup(CWnd* pParent) {
    AfxPrintServerAnswers();
    CPageSetup& setup = AfxGetPageSetup();
    QPrinter printer(QPrinter::HighResolution);
    setup.ApplyTo(printer);
    QPrintDialog dlg(&printer, ParentWidget(pParent));
    dlg.setWindowTitle(QString::fromUtf8(u8"打印设置"));
    // Choosing where and on what to print; copies and pages are the print dialog's.
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    const auto boxes = dlg.findChildren<QDialogButtonBox*>(Qt::FindDirectChildrenOnly);
    if (boxes.size() == 1) {
        if (QPushButton* ok = boxes[0]->button(QDialogButtonBox::Ok))
            ok->setText(QString::fromUtf8(u8"确定"));
        // Setting up prints nothing, so a PDF file that is there is no reason to ask whether to
        // replace it: the print asks. The dialog's other checks of the file (a folder, a file
        // that cannot be written) stay.
        auto* file = dlg.findChild<QLineEdit*>(QStringLiteral("filename"));
        if (file != nullptr &&
            QObject::disconnect(boxes[0], SIGNAL(accepted()), &dlg, SLOT(_q_checkFields()))) {
            QObject::connect(boxes[0], &QDialogButtonBox::accepted, &dlg, [&dlg, file] {
                const QFileInfo there(file->text());
                if (file->isEnabled() && there.isFile() && there.isWritable())
                    dlg.accept();
                else
                    QMetaObject::invokeMethod(&dlg, "_q_checkFields");
            });
        }
    }
    CMarginCheck marginCheck;
    CModalActivation activation;
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    setup.TakeFrom(printer);
    setup.Save();
    return TRUE;
}

BOOL AfxDoPrintDialog(CWnd* pParent, QPrinter& printer, int nPages) {
    QPrintDialog dlg(&printer, ParentWidget(pParent));
    dlg.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                   QAbstractPrintDialog::PrintCollateCopies |
                   QAbstractPrintDialog::PrintShowPageSize);
    dlg.setMinMax(1, std::max(1, nPages));
    CMarginCheck marginCheck;
    CModalActivation activation;
    if (dlg.exec() != QDialog::Accepted)
        return FALSE;
    CPageSetup& setup = AfxGetPageSetup();
    setup.TakeFrom(printer);
    setup.Save();
    return TRUE;
}

void AfxPrintPreview(CWnd* pParent, QPrinter& printer, const std::function<int(QPrinter&)>& layout,
                     const std::function<void(QPainter&, int nPage, BOOL bPreview)>& drawPage) {
    QPrintPreviewDialog dlg(&printer, ParentWidget(pParent));
    dlg.setWindowTitle(QString::fromUtf8(u8"打印预览"));
    auto* preview = dlg.findChild<QPrintPreviewWidget*>();
    if (preview)
        preview->setViewMode(AfxGetPageSetup().m_nPreviewPages == 2
                                 ? QPrintPreviewWidget::FacingPagesView
                                 : QPrintPreviewWidget::SinglePageView);
    // The preview paints into pictures of its own; the print button paints onto the printer
    // itself, after the print dialog, with no guide.
    bool onScreen = true, printed = false;
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, [&](QPrinter* target) {
        const BOOL bPreview = onScreen && target->paintEngine() &&
                              target->paintEngine()->type() == QPaintEngine::Picture;
        printed |= !bPreview;
        const int pages = layout(*target);
        AfxPrintPages(*target, pages,
                      [&](QPainter& painter, int nPage) { drawPage(painter, nPage, bPreview); });
    });
    CMarginCheck marginCheck;
    CModalActivation activation;
    dlg.exec();
    onScreen = false;
    CPageSetup& setup = AfxGetPageSetup();
    // Printed from the preview: the printer or file chosen there, as from the print dialog.
    if (printed) {
        setup.TakeFrom(printer);
        setup.Save();
    }
    if (preview) {
        const int pages = preview->viewMode() == QPrintPreviewWidget::FacingPagesView ? 2 : 1;
        if (pages != setup.m_nPreviewPages) {
            setup.m_nPreviewPages = pages;
            CProfileStore().WriteProfileInt(kSection, "PreviewPages", pages);
        }
    }
}

// ---- Pages ------------------------------------------------------------------------------------

BOOL AfxPrintPages(QPrinter& printer, int nPages,
                   const std::function<void(QPainter&, int nPage)>& drawPage) {
    printer.setFullPage(true);
    int first = 1, last = nPages;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(nPages, printer.toPage() > 0 ? printer.toPage() : nPages);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return FALSE;
    for (int page = first; page <= std::max(first, last); ++page) {
        if (page > first)
            printer.newPage();
        if (page <= last) {
            painter.save();
            drawPage(painter, page);
            painter.restore();
        }
    }
    if (!painter.end())
        return FALSE;
    // The preview paints into pictures of its own; only sheets that went out count.
    if (printer.paintEngine() == nullptr || printer.paintEngine()->type() != QPaintEngine::Picture)
        ++g_printed;
    return TRUE;
}

struct CRichTextPages::Text {
    std::unique_ptr<QTextDocument> doc;
};

CRichTextPages::CRichTextPages() = default;
CRichTextPages::~CRichTextPages() = default;

namespace {

// A font sized in screen pixels (96 to the inch) sized in points instead, so that it prints at the
// size it shows; a font sized in points already keeps it.
bool ToPoints(QFont& font) {
    if (font.pixelSize() <= 0)
        return false;
    font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    return true;
}

void SizeFontsInPoints(QTextDocument& doc) {
    QFont base = doc.defaultFont();
    if (ToPoints(base))
        doc.setDefaultFont(base);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            QFont font = format.font();
            if (!ToPoints(font))
                continue;
            format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
            QTextCursor cursor(&doc);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
}

} // namespace

void CRichTextPages::AddText(const QTextDocument& text) {
    auto t = std::make_unique<Text>();
    t->doc.reset(text.clone());
    SizeFontsInPoints(*t->doc);
    m_texts.push_back(std::move(t));
}

namespace {

// Where the pages of a text laid out in one long column start: each page holds the lines that fit
// in its height, and a line that does not fit starts the next page, so that no line is cut by a
// page break. Only a line taller than a page gets a page of its own and is cut.
std::vector<qreal> PageStarts(QTextDocument& doc, qreal height) {
    struct Line {
        qreal top, bottom;
    };
    std::vector<Line> lines;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* text = block.layout();
        if (text == nullptr)
            continue;
        const qreal blockTop = layout->blockBoundingRect(block).top();
        for (int i = 0; i < text->lineCount(); ++i) {
            const QTextLine line = text->lineAt(i);
            lines.push_back(Line{blockTop + line.y(), blockTop + line.y() + line.height()});
        }
    }
    // Cells of a table stand side by side: take their lines from the top down.
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.top < b.top; });
    std::vector<qreal> starts{0};
    for (const Line& line : lines)
        if (line.bottom - starts.back() > height && line.top > starts.back())
            starts.push_back(line.top);
    return starts;
}

} // namespace

int CRichTextPages::Layout(QPaintDevice* pDevice, const CSize& pageSize,
                           const CRect& rectMarginTwips) {
    const int dpiX = pDevice->logicalDpiX(), dpiY = pDevice->logicalDpiY();
    m_body =
        CRect(TwipsToPixels(rectMarginTwips.left, dpiX), TwipsToPixels(rectMarginTwips.top, dpiY),
              pageSize.cx - TwipsToPixels(rectMarginTwips.right, dpiX),
              pageSize.cy - TwipsToPixels(rectMarginTwips.bottom, dpiY));
    // Margins wider than the page still leave a line's room.
    if (m_body.Width() < 16)
        m_body.right = m_body.left + 16;
    if (m_body.Height() < 16)
        m_body.bottom = m_body.top + 16;
    m_pages.clear();
    for (size_t i = 0; i < m_texts.size(); ++i) {
        QTextDocument* doc = m_texts[i]->doc.get();
        doc->documentLayout()->setPaintDevice(pDevice);
        doc->setDocumentMargin(0);
        // One long column, broken into pages here between its lines. An empty text still prints
        // its one (empty) page.
        doc->setPageSize(QSizeF(m_body.Width(), -1));
        const std::vector<qreal> starts = PageStarts(*doc, m_body.Height());
        const qreal end = std::max(starts.back(), doc->size().height());
        for (size_t p = 0; p < starts.size(); ++p)
            m_pages.push_back(Page{(int)i, starts[p], p + 1 < starts.size() ? starts[p + 1] : end});
    }
    return (int)m_pages.size();
}

int CRichTextPages::GetPageCount() const {
    return (int)m_pages.size();
}

void CRichTextPages::DrawPage(QPainter& painter, int nPage) const {
    if (nPage < 1 || nPage > (int)m_pages.size())
        return;
    const Page& page = m_pages[(size_t)nPage - 1];
    QTextDocument* doc = m_texts[(size_t)page.text]->doc.get();
    painter.save();
    painter.translate(m_body.left, m_body.top - page.top);
    // The sheet's body takes a glyph reaching a little below its line; which lines are drawn is
    // the page's own choice. The layout draws a line touching the edge of its clip, so the clip
    // stops short of the lines that start the next page and end the page before.
    painter.setClipRect(QRectF(0, page.top, m_body.Width(), m_body.Height()));
    QAbstractTextDocumentLayout::PaintContext context;
    const qreal edge = 0.25;
    context.clip = QRectF(0, page.top + edge, m_body.Width(),
                          std::max(edge, page.bottom - page.top - 2 * edge));
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, context);
    painter.restore();
}

QTextDocument* AfxRichEditDocument(CWnd* pWnd) {
    auto* edit = pWnd ? qobject_cast<QTextEdit*>(pWnd->GetWidget()) : nullptr;
    return edit ? edit->document() : nullptr;
}
