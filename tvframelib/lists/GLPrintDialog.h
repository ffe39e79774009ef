// CGLPrintDialog and CGLPageSetupDialog: the print, print set-up and page set-up dialogs with
// the library's Greek templates (1538, 1539, 1546), over the printers the system knows.
//
//  1. The printer list holds the spooler's printers; where none is installed, or "Σε αρχείο"
//     is checked, the output is a PDF file (m_strOutputFile, by default a file "Εκτύπωση.pdf"
//     in the temporary folder). This dialog is the spooler's print prompt (SetPrintOutputPrompt),
//     so every print-out without a printer of its own is offered the same PDF file.
//  2. The page set-up dialog starts from private copies of the application's printer defaults
//     (its printer, paper and orientation); it changes only its copies until the caller takes
//     them over. The application's own print set-up goes through tv::print::DoPrintDialog,
//     which makes the printer chosen the application's printer. These two dialogs serve the
//     application's print and page set-up commands (tv::data::SetPrintSetupDialogs).
//  3. The print set-up's paper and orientation, and the page set-up's paper, orientation and
//     margins, are the layout of what is printed through the dialog (Output).
//  4. The flags say which template serves: print set-up only shows 1539 (PD_ENABLESETUPTEMPLATE
//     added), else 1538 (PD_ENABLEPRINTTEMPLATE added), whatever template flags the caller gave.
//     PD_NOPAGENUMS greys the page range out and PD_NOSELECTION the selection.
#pragma once

#include "platform/mfc/Dialog.h"
#include "platform/mfc/PrintSpooler.h"

#include <QtGui/QPageLayout>
#include <memory>

class QPagedPaintDevice;

// What a print dialog settles: the printer (empty: a PDF file), the file, copies and range.
struct PRINTDLGDATA {
    DWORD Flags = 0;
    UINT nFromPage = 1;
    UINT nToPage = 1;
    UINT nMinPage = 1;
    UINT nMaxPage = 0xFFFF;
    UINT nCopies = 1;
    UINT nTemplateId = 0;
};

namespace tv::print {
// The box text of a print job that failed on `dc`: "Το αρχείο %s δεν μπορεί να δημιουργηθεί."
// for a job into `file` (not empty), else "Η εκτύπωση δεν ολοκληρώθηκε."; the context's reason
// follows on a second line when it gives one.
CString PrintFailureText(const CPrinterDC& dc, const QString& file);
} // namespace tv::print

class CGLPrintDialog : public CDialog {
    DECLARE_DYNAMIC(CGLPrintDialog)

public:
    CGLPrintDialog(BOOL printSetupOnly, DWORD flags = 0, CWnd* parent = nullptr);

    PRINTDLGDATA m_pd;
    CString m_strPrinter;      // the chosen printer; empty: a PDF file
    CString m_strOutputFile;   // the PDF file written without a printer or with "Σε αρχείο"
    BOOL m_bPrintToFile = FALSE;
    BOOL m_bCollate = FALSE;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    // The paper, orientation and margins chosen through "Ιδιότητες", or the paper and
    // orientation chosen in the print set-up (null: the printer's own). The set-up starts
    // from its paper.
    std::unique_ptr<QPageLayout> m_pLayout;

    // The installed printers, in the order the dialog lists them.
    static QStringList PrinterNames();
    // A device for the chosen printer, or a PDF writer; null when the printer cannot be opened.
    std::unique_ptr<QPagedPaintDevice> CreatePrinterDevice() const;
    // What the dialog settled, for a printer context: the chosen printer, or the file when
    // there is no printer or "Σε αρχείο" was checked.
    tv::print::PrintOutput Output() const;

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    void ShowPrinter();
    CString SelectedPrinter();
    DECLARE_MESSAGE_MAP()
    void OnPrinterChange();
    // "Ιδιότητες": the paper, orientation and margins of the chosen printer, in the page set-up
    // dialog; OK takes them over.
    void OnProperties();
};

class CGLPageSetupDialog : public CDialog {
    DECLARE_DYNAMIC(CGLPageSetupDialog)

public:
    explicit CGLPageSetupDialog(DWORD flags = 0x800A, CWnd* parent = nullptr);

    DWORD m_dwFlags;
    // The dialog's own copy of the printer defaults (null when the application has none).
    std::unique_ptr<QPageLayout> m_pLayout;
    CString m_strPrinter;

    // The margins the dialog starts from (left, top, right, bottom), in hundredths of a
    // millimetre with PSD_INHUNDREDTHSOFMILLIMETERS, else in thousandths of an inch.
    void SetMargins(const RECT& margins);

    BOOL OnInitDialog() override;
    void OnOK() override;

protected:
    DECLARE_MESSAGE_MAP()
    // "Εκτυπωτής...": chooses the printer in the print set-up dialog; OK takes it over with its
    // orientation.
    void OnPrinter();
    // The sample page takes the shape of the paper and orientation chosen, as large as its box
    // allows and centred in it, its shadows beside it.
    void ShowSample();

private:
    CRect m_sampleBox; // the sample's box and the thickness of its shadows, in client pixels
    int m_shadow = 0;
};

namespace tv::print {
// Runs `dialog` as the application runs its print dialog: it starts from the application's
// printer (its name, paper and orientation), and on OK the printer chosen, with the paper and
// orientation chosen for it, becomes the application's printer (SelectPrinter). Choosing no
// printer (the PDF file) leaves the application's printer as it was. The dialog's result.
INT_PTR DoPrintDialog(CGLPrintDialog& dialog);
} // namespace tv::print
