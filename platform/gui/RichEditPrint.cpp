// The rich-edit view's printing: the text laid out on the page set-up's sheets, through the print
// dialog, straight to the printer, or into the preview.
#include "platform/gui/Dc.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Print.h"
#include "platform/gui/RichEditView.h"

#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

// Destroying the view also frees any pages a print run still holds in m_pPrintPages.
CRichEditView::~CRichEditView() = default;

// Takes the paper size and margins from the shared page setup and keeps them in m_sizePaper and
// m_rectMargin, which WrapChanged also reads. It then builds new pages from the control's text
// document and lays them out on pDevice, returning the page count that Layout gives. If the
// control has no document, the pages are laid out with no text.
int CRichEditView::BeginPrinting(QPaintDevice* pDevice, const CSize& sizePage) {
    const CPageSetup& setup = AfxGetPageSetup();
    m_sizePaper = setup.m_sizePaper;
    m_rectMargin = setup.m_rectMargin;
    m_pPrintPages = std::make_unique<CRichTextPages>();
    if (QTextDocument* text = AfxRichEditDocument(&GetRichEditCtrl()))
        m_pPrintPages->AddText(*text);
    return m_pPrintPages->Layout(pDevice, sizePage, m_rectMargin);
}

// Draws nothing unless the pages from BeginPrinting still exist and the DC holds a painter;
// m_nCurPage chooses the page to draw.
void CRichEditView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    if (m_pPrintPages && pDC && pDC->GetPainter())
        m_pPrintPages->DrawPage(*pDC->GetPainter(), (int)pInfo->m_nCurPage);
}

void CRichEditView::EndPrinting() {
    m_pPrintPages.reset();
}

namespace {

// This is the whole sheet in device pixels, not the printable area; Layout gets the margins
// separately.
CSize SheetPixels(const QPrinter& printer) {
    const QRect sheet = printer.paperRect(QPrinter::DevicePixel).toRect();
    return CSize(sheet.width(), sheet.height());
}

} // namespace

// Lays the pages out, prints each one through a CDC that wraps the painter, and drops the pages
// whether or not printing worked. A failure is reported with the PDF file's name or with the
// printer.
BOOL CRichEditView::PrintTo(QPrinter& printer) {
    const CSize sheet = SheetPixels(printer);
    const int pages = BeginPrinting(&printer, sheet);
    BOOL bDone = AfxPrintPages(printer, pages, [&](QPainter& painter, int nPage) {
        CDC dc;
        dc.AttachPainter(&painter);
        CPrintInfo info;
        info.m_nCurPage = (UINT)nPage;
        OnPrint(&dc, &info);
    });
    EndPrinting();
    if (!bDone) {
        CString target = printer.outputFormat() == QPrinter::PdfFormat
                             ? "文件“" + AfxGetPageSetup().m_strOutputFile + "”"
                             : CString("打印机");
        AfxMessageBox("无法打印到" + target + "。请检查打印设置。", MB_OK | MB_ICONEXCLAMATION);
    }
    return bDone;
}

void CRichEditView::OnFilePrint() {
    AfxPrintServerAnswers();
    QPrinter printer(QPrinter::HighResolution);
    AfxGetPageSetup().ApplyTo(printer);
    // This layout only counts the pages for the dialog. PrintTo lays them out again afterwards, on
    // the printer as the dialog left it.
    const int pages = BeginPrinting(&printer, SheetPixels(printer));
    EndPrinting();
    if (!AfxDoPrintDialog(this, printer, pages))
        return;
    PrintTo(printer);
}

void CRichEditView::OnFilePrintDirect() {
    const CPageSetup& setup = AfxGetPageSetup();
    if (!AfxConfirmPrintTarget(setup))
        return;
    QPrinter printer(QPrinter::HighResolution);
    setup.ApplyTo(printer);
    PrintTo(printer);
}

void CRichEditView::OnFilePrintPreview() {
    AfxPrintServerAnswers();
    QPrinter printer(QPrinter::HighResolution);
    AfxGetPageSetup().ApplyTo(printer);
    AfxPrintPreview(
        this, printer,
        [this](QPrinter& target) { return BeginPrinting(&target, SheetPixels(target)); },
        [this](QPainter& painter, int nPage, BOOL bPreview) {
            CDC dc;
            dc.AttachPainter(&painter);
            CPrintInfo info;
            info.m_bPreview = bPreview;
            info.m_nCurPage = (UINT)nPage;
            OnPrint(&dc, &info);
        });
    EndPrinting();
}
