// The Windows print spooler, movable global memory, the application's printer defaults and a
// printer device context, over Qt PrintSupport.
//
//  1. The printers are the system's (CUPS through QPrinterInfo) unless a program or a test
//     installs its own list (tv::print::InstallPrinters): then only those exist, and each of
//     them prints into a PDF file, so pages can be looked at without a real printer.
//  2. A printer handle (OpenPrinter) names one printer until ClosePrinter; OpenPrinter of a
//     name no printer has fails with ERROR_INVALID_PRINTER_NAME and makes no handle.
//  3. Each printer keeps one default device mode (orientation, copies, form) for the process;
//     DocumentProperties with DM_IN_BUFFER merges only the fields its dmFields names.
//  4. The application's printer is a device-names block and a device-mode block (movable
//     global memory); SelectPrinter takes both over and releases the old ones when asked.
#pragma once

#include "platform/mfc/Gdi.h"
#include "platform/win32/WinTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class QPagedPaintDevice;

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

// ---- print dialog flags ----
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;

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

// A device context on a printer, as CreateDC with the names and mode of a print dialog.
class CPrinterDC : public CDC {
public:
    CPrinterDC();
    ~CPrinterDC() override;
    // FALSE when the device names name no printer (nothing is attached then).
    BOOL CreatePrinterDC(HGLOBAL devNames, HGLOBAL devMode);
    // Takes over a device made elsewhere (a print dialog's PDF file).
    BOOL AttachPrinterDevice(std::unique_ptr<QPagedPaintDevice> device);
    // Document and page brackets: > 0 on success, <= 0 when the spooler refuses.
    int StartDoc(LPCTSTR documentName);
    int StartPage();
    int EndPage();
    int EndDoc();
    int AbortDoc();
    int PagesPrinted() const { return m_pages; }

private:
    std::unique_ptr<QPagedPaintDevice> m_device;
    int m_pages = 0;
    int m_acceptPages = -1;
    bool m_inDoc = false;
};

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
// The application's blocks as they are (null when none was taken yet).
HGLOBAL ApplicationDevNames();
HGLOBAL ApplicationDevMode();

} // namespace tv::print
