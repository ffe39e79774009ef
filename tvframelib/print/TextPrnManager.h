// CTextPrnManager: the output dispatcher every report print-out goes through, held once per
// process as CTVSession::m_TextPrnManager. PrintOut finds out where a report goes (the caller's
// mode, or the destination menu), prepares the file names, printer and page length, runs the
// report engine and hands the result to its destination: the print preview, a dot-matrix
// printer port, a Windows printer, a text file, an export file, mail or Word.
//
// Invariants:
//  1. A report created with `new` and handed over (m_bOnHeap) is deleted on every way out of
//     PrintOut while its m_bDeleteByPrintOut is set, except by a non-interactive preview, which
//     leaves it and its print file to the caller. A report on the stack stays its caller's.
//  2. A run that fails or prints nothing (m_bNothingPrinted) leaves no print file behind.
//  3. What the dispatcher needs of the printers (Windows-printer pages, the default printer,
//     the user's printers, the copies prompt) comes through the services below, the library's
//     own (CTextPagePrinter, CAvailEkt, CCmDkAriAntigr) until a program sets others; without
//     one the print-out that needs it ends with FALSE and nothing is printed.
#pragma once

#include "platform/mfc/Wnd.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/print/Print2Txt.h"
#include "tvframelib/print/PreviewLinks.h"

#include <functional>

namespace tv::print {

// Text-page printing on Windows printers and what the dispatcher asks of the default printer.
struct TextPagePrinting {
    // Lines per page of the default Windows printer; with `showDialog` the print dialog comes
    // first and `copies` takes its copies. 0: no printer, or the dialog was cancelled.
    std::function<int(BOOL showDialog, int& copies)> linesPerPage;
    // The default Windows printer's port; empty without a default printer.
    std::function<CString()> defaultPort;
    // Loads the print file (deleting it) and prints its pages `copies` times; FALSE when the
    // file cannot be read.
    std::function<BOOL(const CString& file, int copies)> printPages;
    // Copies the print file to a port or printer path; the last copy deletes it. Unset: the
    // file is copied through the path layer (a port maps to its device or file).
    std::function<BOOL(const CString& port, const CString& file, BOOL lastCopy)> printText;
};
void SetTextPagePrinting(TextPagePrinting printing);
const TextPagePrinting& GetTextPagePrinting();

// The user's printers on the root connection: TRUE with the chosen definition's code and the
// user's path or port. `automatic`: the first row is taken at once.
using AvailablePrinterChoice = std::function<BOOL(_ConnectionPtr rootConnection, BOOL automatic, CString& printerCode, CString& port)>;
void SetAvailablePrinterChoice(AvailablePrinterChoice choice);
// The copies prompt: TRUE with the copies the user asked for.
using CopiesPrompt = std::function<BOOL(_ConnectionPtr rootConnection, int& copies)>;
void SetCopiesPrompt(CopiesPrompt prompt);

// The default copy of a print file to a port or path: `copies` is not involved; FALSE when the
// file cannot be read or the target written. The last copy deletes the file.
BOOL CopyToPort(const CString& port, const CString& file, BOOL lastCopy);

} // namespace tv::print

class CTextPrnManager : public CWnd, public IPrintOutDispatcher {
    DECLARE_DYNCREATE(CTextPrnManager)
public:
    CTextPrnManager();
    ~CTextPrnManager() override;

    // Runs `report` to its destination (see the file comment). The result is FALSE for every
    // cancelled choice, a missing file name, page length or port, and a failed run.
    int PrintOut(CPrint2Txt* report, UINT reserved, BOOL interactive, CWnd* caller, BOOL askMode, UINT mode, BOOL askCopies,
                 BOOL useReportFile, CString printerCode, CString port);
    BOOL PrintOut(IPreviewReport* report, UINT reportId, BOOL interactive, CWnd* callingWnd, BOOL askMode, UINT outputMode,
                  BOOL askCopies, BOOL reportFile, const CString& printerCode, const CString& outputPath) override;

    // The destination menu's choice; 0 when it was closed without one.
    UINT GetPrintOutMode();
    // The old destination box: screen, graphic, text and file answer the framework's preview,
    // print, direct-print and save-as commands; any other answer comes back unchanged.
    UINT GetPrintOutMode(UINT style);
    // The path the user chose, with the extension the chosen type expects; empty when cancelled.
    CString GetFileName(UINT mode, CString fileName, CString filter, DWORD filterIndex);
    // An Excel or CSV path ("csv" sets the report's m_nXLSFileFormat to 6); empty when cancelled.
    CString GetXLSFileName(CPrint2Txt* report);
    // Shows the send-mail dialog with the five texts; TRUE.
    BOOL SendMail(CString to, CString attachment, CString subject, CString body, CString cc);
    // Word output is not available to this build: FALSE after the file name is chosen.
    BOOL SaveToMsWord(CString textFile, int lineWidth, CString wordFile);
    // The report's Crystal report file in the "Reports" folder; empty when none is known.
    CString GetRptFileName(CPrint2Txt* report);
    int SetModePrintout(int mode)
    {
        const int previous = m_nModePrintout;
        m_nModePrintout = mode;
        return previous;
    }
    int GetModePrintout() const { return m_nModePrintout; }

    int m_nDOSFormat = 0;
    int m_nCopies = 1;
    CString m_strPrinterCode;
    CString m_strPrompt = CString("Επιλογή εκτύπωσης κατάστασης σε: ");
    CString m_strScreen = CString("Οθόνη");
    CString m_strGraphic = CString("Γραφική");
    CString m_strText = CString("Κειμένου");
    CString m_strFile = CString("Αρχείο");
    CString m_strCancel = CString("Άκυρο");
    CCmRootConnection m_RootConn;
    // A kept Excel application; released through the Excel writer when the dispatcher goes.
    LPDISPATCH m_pExcelApp = nullptr;

private:
    struct Target;
    // Step 3 of PrintOut: the file names, page length and printer of the mode; FALSE when a
    // choice was cancelled.
    BOOL PrepareTarget(CPrint2Txt* report, Target& target, BOOL interactive, BOOL askCopies, BOOL useReportFile,
                       const CString& printerCode, const CString& port);
    BOOL Deliver(CPrint2Txt* report, Target& target, BOOL interactive, CWnd* caller, BOOL& keepReport);
    BOOL ChoosePrinter(BOOL automatic, CString& port);
    int AskCopies();

    int m_nModePrintout = 0;
};
