// CTextPagePrinter: paged text print files on Windows printers, the printing side of the print
// manager. A print file written in graphic mode carries one-byte mode codes instead of a
// dot-matrix printer's escape sequences (CPrtSetup::InitForGraphics); it is loaded into pages
// and each page is drawn with fixed-pitch fonts in MM_LOENGLISH (hundredths of an inch, y up),
// switching pitch, weight, slant, underline and an OCR font as the codes say, and drawing
// barcodes with their readable text. It also copies print files to printer ports and answers
// questions about the default printer.
//
// Invariants:
//  1. Loaded lines keep the file's bytes (each byte as its 1253 character); every page is padded
//     to a whole number of lines per page, which GetLinesPerPage must have set before Load.
//  2. The eight mode toggles carry over from line to line and page to page until the next
//     GetLinesPerPage (CDC*), which also rebuilds the nine fonts and their width tables.
//  3. Mode codes: 4 italic, 16 elite, 17 underline, 18 expanded, 30 compressed, 31 bold toggle
//     the style; 20 opens and closes an OCR run, 19 and 21 a barcode run (21 closing it with
//     readable text); every other byte is a character, decoded from the OEM code page.
//
//  4. The output is what the last GetLinesPerPage settled: the application's printer, with
//     the paper and orientation chosen for it in the print dialog, or the file the print
//     dialog chose (no printer installed, or "Σε αρχείο"). Measuring starts no document, so
//     nothing reaches a printer or a file before Print. A printer gets the document once and
//     makes m_nCopies copies of it from its device mode; a file holds it once.
//
// The print cycle: Print → DoPreparePrinting (the output) → StartDoc →
// OnBeginPrinting (measure, page count) → for each page StartPage, OnPrint → OnDraw, EndPage →
// OnEndPrinting (fonts deleted) → EndDoc, or AbortDoc when the spooler refused a page.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/Print.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/mfc/String.h"
#include "tvframelib/print/TextPrnManager.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace tv::print {
// One drawing step of a page, as the recorder of a CTextPagePrinter sees it (logical units).
struct DrawnItem {
    enum Kind { Text, Barcode } kind = Text;
    int page = 0;
    int x = 0;
    int y = 0;
    QString text;
    QString face;    // the font's face name; for a barcode "EAN-13" or "Code 39"
    int height = 0;  // the font's height; for a barcode the bars' height
    int weight = 400;
    bool italic = false;
    bool underline = false;
    int width = 0;   // a barcode's width
    bool readable = false;
    int modules = 0; // a barcode's bars and spaces in modules as drawn; 0 when none were drawn
};
using PageRecorder = std::function<void(const DrawnItem&)>;

// The print manager's Windows-printer services served by one CTextPagePrinter shared by the
// four hooks (lines per page measured on the printer that then prints the pages; copies of the
// print dialog; the default printer's port; copies to ports). `recorder` sees every page drawn.
TextPagePrinting TextPagePrinterServices(PageRecorder recorder = {});
} // namespace tv::print

class CTextPagePrinter {
public:
    CTextPagePrinter();
    virtual ~CTextPagePrinter();

    // Reads a print file into pages (invariant 1); FALSE when it cannot be opened. With
    // `deleteFile` the file is removed after reading.
    BOOL Load(CString file, BOOL deleteFile);
    // Prints the loaded lines on the output (invariant 4). FALSE, after a message, when the
    // document could not be printed or its file written; FALSE without any output.
    BOOL Print();
    // TRUE when the output is a file rather than a printer.
    BOOL PrintsToFile() const { return m_output.printer.isEmpty() && !m_output.file.isEmpty(); }
    // Copies `file` to a port or printer path through tv::print::CopyToPort (a port takes each
    // copy after the last, a plain path is overwritten); a parallel port that is not ready ends
    // the call at once with the file kept. With `deleteFile` the file is removed after the copy.
    void PrintText(CString port, CString file, BOOL deleteFile);
    // Creates the fonts and width tables for `dc` and returns the lines per page.
    int GetLinesPerPage(CDC* dc);
    // The lines per page of the application's printer (with `ask` after the print dialog,
    // whose copies are kept); 0 when cancelled or when there is no printer.
    int GetLinesPerPage(BOOL ask, int orientation);
    int GetPageHeight() const { return m_nPageHeight; }
    // The default printer's port, device and driver names; empty without a printer.
    CString GetPortName();
    CString GetDeviceName();
    CString GetDriverName();
    // TRUE when the default printer prints landscape.
    BOOL GetPrintOrientation();
    // Orientation 1 (portrait) or 2 (landscape) of a device-mode block; FALSE otherwise.
    BOOL SetPrintOrientation(HGLOBAL devMode, int orientation);

    void DrawChar(CDC* dc, char byte, int y, int x);
    void DrawLine(CDC* dc, CString text, int y, int x);
    void DrawBC39Text(CDC* dc, CString text, int y, int x, int width, BOOL readable);
    // The printable rectangle in device units for margins in HIMETRIC.
    CRect GetDrawingRect(CDC* dc, CRect marginsHimetric);
    // The logical font height of a point size.
    int CreateFontSize(CDC* dc, int points);
    void PeekAndPump();

    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnDraw(CDC* dc);
    // The application's printer (direct) or the print dialog; FALSE without a printer context.
    virtual BOOL DoPreparePrinting(CPrintInfo* info);

    int m_nPrintPage = 0;
    int m_nLinesPerPage = 0;
    int m_nCopies = 1;
    int m_nLines = 0;
    CStringArray m_saLines;
    // The dispatcher whose run-by-dispatcher flag (GetModePrintout) the drawing reads: while it
    // is set, characters outside compressed print advance one unit less. Null: never set.
    CTextPrnManager* m_pDispatcher;
    // Sees every text and barcode drawn (a test seam; empty: nothing is recorded).
    tv::print::PageRecorder m_recorder;
    // The printer context of the last DoPreparePrinting.
    std::unique_ptr<CPrinterDC> m_pPrinterDC;
    // What the last print dialog chose (its printer or file, and the page chosen through
    // "Ιδιότητες"); empty: the application's printer.
    tv::print::PrintOutput m_output;

protected:
    enum Table { F39_48, F39_36, F39_28, F39_20, DC_FONT, CN_40, CN_18, CN_14, CN_12, OCRB_17, kTables };
    enum FontIndex { FONT_F39_48, FONT_F39_36, FONT_F39_28, FONT_F39_20, FONT_OCRB, FONT_CN_40, FONT_CN_18, FONT_CN_14, FONT_CN_12, kFonts };

    void CreateFonts();
    void DeleteFonts();
    int CharWidth(unsigned char byte) const;
    CFont* PitchFont();
    void EmitText(CDC* dc, const CString& text, int y, int x);
    void DrawPageLine(CDC* dc, const CString& line, int y);
    // The output's context (the chosen file, else the application's printer); null without one.
    std::unique_ptr<CPrinterDC> OutputDC();
    // Measures a page of `dc` without starting a document; 0 when it cannot be drawn on.
    int MeasureLinesPerPage(CPrinterDC* dc);

    int m_nWidths[kTables][256] = {};
    int m_bBarcode = 0, m_bUnderline = 0, m_bBold = 0, m_bCompressed = 0;
    int m_bItalic = 0, m_bElite = 0, m_bExpanded = 0, m_bOCR = 0;
    BOOL m_bOCRFont = FALSE;
    std::unique_ptr<CFont> m_fonts[kFonts];
    int m_nPitch = 10;
    double m_dLeftOffset = 0.0;
    double m_dLineHeight = -17.0;
    int m_nTopOffset = 0;
    int m_nLeftOffset = 0;
    int m_nPageHeight = 0;
    int m_nPageWidth = 0;
};
