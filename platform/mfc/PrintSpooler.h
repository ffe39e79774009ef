// The Windows print spooler, movable global memory, the application's printer defaults and a
// printer device context, over Qt PrintSupport.
//
//  1. The printers are the system's (CUPS through QPrinterInfo) unless a program or a test
//     installs its own list (tv::print::InstallPrinters): then only those exist, and each of
//     them prints into a PDF file, so pages can be looked at without a real printer, or hands
//     its documents to the print service as a system printer does (TestPrinter::printService).
//     A system printer's port is its own name; the print service's queue on a port (its
//     device LPTn = parallel:/dev/lp(n-1), COMn = serial:/dev/ttyS(n-1)) is found by asking
//     `lpstat -v` (PrintServiceQueueOnPort).
//  2. A printer handle (OpenPrinter) names one printer until ClosePrinter; OpenPrinter of a
//     name no printer has fails with ERROR_INVALID_PRINTER_NAME and makes no handle.
//  3. Each printer keeps one default device mode (orientation, copies, form) for the process;
//     DocumentProperties with DM_IN_BUFFER merges only the fields its dmFields names.
//  4. The application's printer is a device-names block and a device-mode block (movable
//     global memory); SelectPrinter takes both over and releases the old ones when asked.
//  5. A printer context draws its document into a PDF file that nobody sees until EndDoc
//     delivers it: a file output is put in place (a file that cannot be written fails the
//     document), an installed printer's file likewise, and a system printer's document is
//     handed to the print service (SubmitToPrintService). AbortDoc, or a context destroyed
//     inside a document, throws the pending file away: an aborted document never prints.
//  6. Measuring a page (BeginMeasuring) draws on a scratch page of the same paper and
//     resolution and starts no document.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/win32/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QPageLayout>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QBuffer;
class QFileDevice;
class QPdfWriter;

// ---- movable global memory ----
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
// A block of `bytes` bytes (always zero-filled); null for 0 bytes.
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// The block's memory; null for a null or released handle.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);
// Null when released (as Windows), the handle itself for an unknown one.
HGLOBAL GlobalFree(HGLOBAL block);

// ---- device modes and names ----
constexpr int CCHDEVICENAME = 32;
constexpr int CCHFORMNAME = 32;
constexpr DWORD DM_ORIENTATION = 0x00000001;
constexpr DWORD DM_COPIES = 0x00000100;
constexpr DWORD DM_FORMNAME = 0x00010000;
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_IN_BUFFER = 8;
constexpr short DMORIENT_PORTRAIT = 1;
constexpr short DMORIENT_LANDSCAPE = 2;

struct DEVMODE {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmCopies;
    WCHAR dmFormName[CCHFORMNAME];
};
using LPDEVMODE = DEVMODE*;

struct DEVNAMES {
    WORD wDriverOffset; // in characters from the start of the block
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

// ---- print and page set-up dialog flags ----
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_ENABLEPRINTTEMPLATE = 0x00004000;
constexpr DWORD PD_ENABLESETUPTEMPLATE = 0x00008000;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_ENABLEPAGESETUPTEMPLATE = 0x00008000;

// ---- the spooler ----
constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
constexpr DWORD ERROR_INVALID_PRINTER_NAME = 1801;
constexpr DWORD ERROR_INVALID_FORM_NAME = 1902;

struct PRINTER_INFO_2 {
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    DEVMODE* pDevMode;
    DWORD Attributes;
    DWORD Status;
};

struct FORM_INFO_1 {
    DWORD Flags;
    LPWSTR pName;
    SIZE Size;          // thousandths of a millimetre
    RECT ImageableArea;
};

// Level 2 only. With a buffer too small (or none): FALSE, ERROR_INSUFFICIENT_BUFFER and the
// size needed in *needed; else the records, their strings behind them, and their count.
BOOL EnumPrinters(DWORD flags, LPCTSTR name, DWORD level, BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned);
BOOL OpenPrinter(LPCTSTR name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// Level 2 only, sized as EnumPrinters.
BOOL GetPrinter(HANDLE printer, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
// mode 0: the size of the printer's device mode; else IDOK after writing (DM_OUT_BUFFER) the
// default mode merged with `in` (DM_IN_BUFFER); a negative value for a bad handle.
LONG DocumentProperties(HWND owner, HANDLE printer, LPCTSTR deviceName, DEVMODE* out, const DEVMODE* in, DWORD mode);
// Level 1 into a buffer of `size` bytes; FALSE (ERROR_INVALID_FORM_NAME) for a form the
// printer does not know.
BOOL GetForm(HANDLE printer, LPCTSTR form, DWORD level, BYTE* buffer, DWORD size, DWORD* needed);
BOOL SetForm(HANDLE printer, LPCTSTR form, DWORD level, const BYTE* buffer);
// The printer's properties sheet (answered at once without a user interface here).
BOOL PrinterProperties(HWND owner, HANDLE printer);

// A device-names block of the three names; null when a name is too long for a WORD offset.
HGLOBAL MakeDevNames(const CString& driver, const CString& device, const CString& output);
// The three names of a device-names block; FALSE for a null or malformed block.
BOOL ReadDevNames(HGLOBAL devNames, CString* driver, CString* device, CString* output);
// A device-mode block holding a copy of `mode`; null for a null mode.
HGLOBAL MakeDevMode(const DEVMODE* mode);

namespace tv::print {
// Where a print-out goes: a printer of the spooler, or a PDF file written in its place.
struct PrintOutput {
    QString printer;                   // empty: the file
    QString file;                      // a Windows or native path; used when printer is empty
    int copies = 1;
    std::optional<QPageLayout> layout; // the paper chosen; none: the printer's own (A4 for a file)
};
} // namespace tv::print

// A device context on a printer, as CreateDC with the names and mode of a print dialog, or on
// a file in place of a printer (invariants 5 and 6).
class CPrinterDC : public CDC {
public:
    CPrinterDC();
    ~CPrinterDC() override;
    // FALSE when the device names name no printer (nothing is attached then).
    BOOL CreatePrinterDC(HGLOBAL devNames, HGLOBAL devMode);
    // The output a print dialog settled, its page (paper, orientation, margins) on a printer
    // as on a file; FALSE for a printer the spooler does not know or an output naming neither
    // a printer nor a file (ErrorText says which).
    BOOL CreateOutputDC(const tv::print::PrintOutput& output);
    // A scratch page of the output's paper and resolution to measure on; no document starts
    // and nothing is written or printed. FALSE without an output or inside a document.
    BOOL BeginMeasuring();
    void EndMeasuring();
    // Document and page brackets: > 0 on success, <= 0 when the spooler refuses (StartDoc:
    // also when the pending file cannot be made; EndDoc: when the file cannot be put in place
    // or the print service refuses the job). ErrorText says why.
    int StartDoc(LPCTSTR documentName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    int PagesPrinted() const { return m_pages; }
    // Why the last bracket failed; empty after a success.
    QString ErrorText() const { return m_error; }
    // The file a file output writes (native path); empty for a printer.
    QString OutputFile() const { return m_kind == Kind::SystemPrinter ? QString() : m_target; }

private:
    enum class Kind { None, SystemPrinter, File };
    BOOL Prepare(Kind kind, const QString& target, const QPageLayout& layout, int copies);
    void Discard();

    Kind m_kind = Kind::None;
    QString m_target; // the printer's name, or the native path of the file
    QPageLayout m_layout;
    int m_copies = 1;
    QString m_title;
    std::unique_ptr<QFileDevice> m_pending;
    std::unique_ptr<QPdfWriter> m_device;
    std::unique_ptr<QBuffer> m_scratch;
    std::unique_ptr<QPdfWriter> m_scratchDevice;
    QString m_error;
    int m_pages = 0;
    int m_acceptPages = -1;
    bool m_inDoc = false;
};

struct CPrintInfo;

namespace tv::print {

// The steps of one print job, as a view or a list prints: `begin` measures on page 1 and sets
// the page range, `page` draws info->m_nCurPage, `end` follows the last page.
struct PrintJobSteps {
    std::function<void(CDC*, CPrintInfo*)> begin;
    std::function<void(CDC*, CPrintInfo*)> page;
    std::function<void(CDC*, CPrintInfo*)> end;
};
// Runs a print job on `dc`: the document named `title`, page 1 started before `begin` (the
// drawing rectangle the whole printable area), every page of the range between StartPage and
// EndPage, `end` once the document has started. The document is ended, or aborted when a
// bracket failed, so that a failed job prints nothing. TRUE when the spooler took every page
// and the document; FALSE otherwise, dc.ErrorText() saying why.
BOOL RunPrintJob(CPrinterDC& dc, const CString& title, CPrintInfo& info, const PrintJobSteps& steps);

} // namespace tv::print

namespace tv::print {

// A printer of an installed list (invariant 1).
struct TestPrinter {
    QString name;
    QString share;
    QString location;
    QString port;
    QString driver = QStringLiteral("winspool");
    QStringList forms{QStringLiteral("A4"), QStringLiteral("Letter")};
    QString form = QStringLiteral("A4");
    short orientation = DMORIENT_PORTRAIT;
    QString outputFile;  // the PDF written by its print jobs (native path)
    int acceptPages = -1; // pages the spooler takes before it refuses one; -1 all
    bool printService = false; // its documents go to the print service (lp) as a system printer's
};

// Replaces the printers by `printers` (an empty list: no printer at all) and makes
// `defaultPrinter` the default one (empty: none). The application's printer is released.
void InstallPrinters(const std::vector<TestPrinter>& printers, const QString& defaultPrinter);
// Back to the system's printers.
void UseSystemPrinters();
// The default printer's name, empty when there is none.
QString DefaultPrinterName();
// How often a printer's properties sheet was asked for.
int PrinterPropertiesCount();

// The application's printer (CWinApp::m_hDevNames / m_hDevMode). Without one the default
// printer is taken; FALSE when there is no printer at all.
BOOL GetPrinterDeviceDefaults(HGLOBAL* devNames, HGLOBAL* devMode);
void SelectPrinter(HGLOBAL devNames, HGLOBAL devMode, BOOL freeOld = TRUE);
// A device-names block of the spooler's printer `printer` (its driver, name and port); null
// when the spooler knows no such printer.
HGLOBAL PrinterDevNames(const QString& printer);
// The paper and orientation of a device-mode block, without margins; none for a null block.
std::optional<QPageLayout> DevModeLayout(HGLOBAL devMode);
// The application's blocks as they are (null when none was taken yet).
HGLOBAL ApplicationDevNames();
HGLOBAL ApplicationDevMode();

// The printers' names, in the order EnumPrinters lists them.
QStringList PrinterNames();
// The printer of that name (case ignored) or of that port ("LPT1" finds one on "LPT1:"; with
// the system's printers also the print service's queue on that port's device, or of that
// name); empty when the spooler knows none.
QString PrinterOfNameOrPort(const QString& nameOrPort);
// The print service's device of a port: "parallel:/dev/lp1" for LPT2, "serial:/dev/ttyS0"
// for COM1; empty for a name that is no parallel or serial port.
QString PrintServicePortDevice(const QString& port);
// The print service's queue whose device is that port's (PrintServicePortDevice), as
// `lpstat -v` reports it (TV_LPSTAT names another program); empty when none is, or when the
// program cannot be run.
QString PrintServiceQueueOnPort(const QString& port);
// The print service's queue of that name (case ignored), as `lpstat -v` reports it; empty
// when it has none, or when the program cannot be run.
QString PrintServiceQueueNamed(const QString& name);
// Whether the print service answers when its queues are asked for (`lpstat -v` runs and ends
// well); FALSE with what went wrong in *why (may be null). TRUE while printers installed in
// place of the system's stand for it.
BOOL PrintServiceAnswers(QString* why);

// A device-mode block of `output.printer`: its default mode with the output's paper,
// orientation and copies; null when the spooler knows no such printer.
HGLOBAL OutputDevMode(const PrintOutput& output);

// The program's print dialog, registered where the program's library starts: TRUE with the
// output chosen (`output` comes in with the printer to show first), FALSE when cancelled.
using PrintOutputPrompt = std::function<BOOL(PrintOutput& output)>;
void SetPrintOutputPrompt(PrintOutputPrompt prompt);
// The output of a print-out: `printer` when one is named, else the application's printer;
// without one, the print dialog (which offers a PDF file on a machine without printers).
// With `ask` the dialog is shown whatever the printer. FALSE when the dialog is needed but
// none is registered, or it was cancelled.
BOOL ChoosePrintOutput(const QString& printer, BOOL ask, PrintOutput& output);

// Hands `bytes` (`raw`: as they are, for a printer's own language; else a document the
// service converts, e.g. PDF) to the print service's queue `queue`, `copies` times:
// `lp -d <queue> [-o raw] [-n <copies>] [-t <title>]` with the bytes on its input, the
// program named by TV_LP when set. FALSE with the reason in *error when the program cannot
// be started or refuses the job.
BOOL SubmitToPrintService(const QString& queue, const QByteArray& bytes, BOOL raw, int copies, const QString& title, QString* error);

} // namespace tv::print
