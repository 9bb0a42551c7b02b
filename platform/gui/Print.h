// Printing: the page set-up the program keeps in its profile (printer or PDF file, paper,
// orientation, margins, the preview's page count), the standard print set-up, print and preview
// dialogs, and rich text laid out on printed pages. Printing goes to the desktop's printers
// through its print system, or to a PDF file, which needs no printer and no print server.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/Types.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

// The framework's print commands.
#ifndef ID_FILE_PRINT_SETUP
#define ID_FILE_PRINT_SETUP 0xE106
#endif
#ifndef ID_FILE_PRINT
#define ID_FILE_PRINT 0xE107
#endif
#ifndef ID_FILE_PRINT_DIRECT
#define ID_FILE_PRINT_DIRECT 0xE108
#endif
#ifndef ID_FILE_PRINT_PREVIEW
#define ID_FILE_PRINT_PREVIEW 0xE109
#endif

class CWnd;
class QPainter;
class QPaintDevice;
class QPrinter;
class QTextDocument;

// The printer and page the next print and preview use. Sizes are twips (1/1440 inch).
class CPageSetup {
public:
    CString m_strPrinter; // the printer's name; empty for the desktop's default printer
    // A PDF file printed to instead of a printer, as the system writes its path; empty for none.
    CString m_strOutputFile;
    CSize m_sizePaper{11906, 16838}; // the sheet standing upright (A4)
    BOOL m_bLandscape = FALSE;
    CRect m_rectMargin{1800, 1440, 1800, 1440}; // left, top, right, bottom
    int m_nPreviewPages = 1;                    // pages the preview shows at once: 1 or 2

    // Reads the set-up kept in the profile (section "Settings"); what is missing or out of range
    // keeps its default.
    void Load();
    void Save() const;
    // The page as it prints: the sheet turned when landscape.
    CSize GetPageSize() const;
    // Points the printer at the set-up's printer or file, paper, orientation and margins.
    void ApplyTo(QPrinter& printer) const;
    // Takes what a dialog chose on the printer.
    void TakeFrom(const QPrinter& printer);
};

// The program's page set-up, read from the profile the first time it is asked for.
CPageSetup& AfxGetPageSetup();
// Reads the page set-up from the profile again (start-up, tests).
void AfxLoadPageSetup();

// Why nothing can be printed with the set-up (no PDF file chosen, no printer named and no
// printer installed), or empty when something can.
CString AfxCheckPrintTarget(const CPageSetup& setup);
// The message shown when nothing can be printed.
CString AfxNoPrinterMessage();
// Before a print that goes out with the set-up as it is, without a print dialog: says why when
// nothing can be printed, and asks before a PDF file that exists is replaced. TRUE to print.
BOOL AfxConfirmPrintTarget(const CPageSetup& setup);
// How many prints went to a printer or PDF file in this run (previews not counted).
int AfxPrintedCount();

// Asks the print server for its printers on a thread of its own, unless a question is under way
// or the server has already been given up on.
void AfxStartPrintServerCheck();
// Called on the window thread at every print command, before any printer or print dialog is made.
// Asks the print server again (a server that answered before may have fallen silent since) and
// waits for its answer for at most a few seconds from when it was asked, with the window still
// painted and its timers served. When no answer came in time, the print server is left alone for
// the rest of the run: only PDF files are printed to and the user is told once. TRUE when printers
// may be used (the server answered, or there is none and nothing waits for it).
BOOL AfxPrintServerAnswers();
// The message shown once when the print server does not answer.
CString AfxSilentPrintServerMessage();

// The print set-up dialog: printer or PDF file, and through its properties the paper,
// orientation and margins. TRUE when the user chose OK; the choice is kept in the profile. A PDF
// file that is there is replaced only by a print, which asks: the set-up does not.
BOOL AfxDoPrintSetup(CWnd* pParent);
// The page set-up forms of the print dialogs and the preview refuse margins that leave less than
// the least body with this message, and stay open.
CString AfxMarginsTooWideMessage();

// Rich text laid out on the pages of a device. Each text added starts on a page of its own.
class CRichTextPages {
public:
    CRichTextPages();
    ~CRichTextPages();
    // Takes a copy of the text as it is now.
    void AddText(const QTextDocument& text);
    // Lays every text out for pages of pageSize pixels of the device, inside the margins
    // (twips, converted with the device's pixels per inch); the number of pages.
    int Layout(QPaintDevice* pDevice, const CSize& pageSize, const CRect& rectMarginTwips);
    int GetPageCount() const;
    // Draws page nPage (from 1) with the painter, whose origin is the page's top left corner.
    void DrawPage(QPainter& painter, int nPage) const;

private:
    struct Text;
    std::vector<std::unique_ptr<Text>> m_texts;
    struct Page {
        int text;
        qreal top, bottom; // the part of its text's column the page shows (pixels)
    };
    std::vector<Page> m_pages;
    CRect m_body;
};

// The text a rich edit window shows (null for another window).
QTextDocument* AfxRichEditDocument(CWnd* pWnd);

// Sends pages 1..nPages to the printer, those in its page range only, each drawn by the
// callback with the origin at the sheet's top left corner. FALSE when the printer could not be
// started (a PDF file that cannot be written, a printer that went away).
BOOL AfxPrintPages(QPrinter& printer, int nPages,
                   const std::function<void(QPainter&, int nPage)>& drawPage);

// Shows the print preview of the pages the callback lays out (the number of pages for the
// printer) and draws (as for AfxPrintPages, bPreview TRUE on screen); its print button prints
// them (bPreview FALSE). Shows "PreviewPages" pages at a time.
void AfxPrintPreview(CWnd* pParent, QPrinter& printer, const std::function<int(QPrinter&)>& layout,
                     const std::function<void(QPainter&, int nPage, BOOL bPreview)>& drawPage);

// The standard print dialog (printer, copies, page range) over a printer set up from the page
// set-up; TRUE when the user chose to print. The printer and paper chosen are kept.
BOOL AfxDoPrintDialog(CWnd* pParent, QPrinter& printer, int nPages);
