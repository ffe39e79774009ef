// The printers of the spooler and the application's printer selection.
#include "tvframelib/print/EnumPrinters.h"

#include "platform/win32/WinUser.h"

#include <cstring>
#include <vector>

namespace {

// A printer opened for the scope of a call.
class OpenedPrinter {
public:
    // A failed open is not reported here: m_handle keeps its null initial value, so callers test
    // the object before they use Handle(), and the destructor has nothing to close.
    explicit OpenedPrinter(const CString& name) { ::OpenPrinter(name.GetString(), &m_handle, nullptr); }
    ~OpenedPrinter()
    {
        if (m_handle)
            ::ClosePrinter(m_handle);
    }
    HANDLE Handle() const { return m_handle; }
    explicit operator bool() const { return m_handle != nullptr; }

private:
    HANDLE m_handle = nullptr;
};

// The printer's default device mode; FALSE when it cannot be read.
bool DefaultMode(const OpenedPrinter& printer, const CString& name, DEVMODE& mode)
{
    // With mode 0 the call returns the byte size of the driver's whole device mode, private driver
    // data included, or a negative value on error. The size is therefore not fixed and has to be
    // asked for each printer.
    const LONG size = ::DocumentProperties(nullptr, printer.Handle(), name.GetString(), nullptr, nullptr, 0);
    // The cast keeps the comparison signed. An error result of -1 is below the structure's size
    // and is refused; against the unsigned sizeof it would turn into a huge number and pass.
    if (size < LONG(sizeof(DEVMODE)))
        return false;
    std::vector<BYTE> buffer(size_t(size), 0);
    auto* out = reinterpret_cast<DEVMODE*>(buffer.data());
    if (::DocumentProperties(nullptr, printer.Handle(), name.GetString(), out, nullptr, DM_OUT_BUFFER) != IDOK)
        return false;
    mode = *out;
    return true;
}

// The level-2 information of an open printer, in `buffer`; null when it cannot be read.
const PRINTER_INFO_2* ReadInfo(const OpenedPrinter& printer, std::vector<BYTE>& buffer)
{
    // The first call, without a buffer, serves only to learn the size; 0 left in needed means that
    // even this failed.
    DWORD needed = 0;
    ::GetPrinter(printer.Handle(), 2, nullptr, 0, &needed);
    if (needed == 0)
        return nullptr;
    buffer.assign(needed, 0);
    if (!::GetPrinter(printer.Handle(), 2, buffer.data(), needed, &needed))
        return nullptr;
    // The result and the strings and device mode it points to lie inside `buffer`, so the caller
    // must keep the buffer alive and unchanged while using them.
    return reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
}

// The spooler may leave a string pointer null, such as the share name of an unshared printer; that
// becomes an empty string.
CString Text(LPCWSTR text)
{
    return text ? CString(QString::fromUtf16(text)) : CString();
}

} // namespace

CEnumPrinters::CEnumPrinters()
{
    ReadLocalPrinters();
}

// An index outside the list gives the text "Error" instead of failing, so the result is not proof
// that the printer exists.
CString CEnumPrinters::At(const CStringList& list, int index)
{
    if (index < 0 || index >= list.GetCount())
        return CString("Error");
    return list.GetAt(list.FindIndex(index));
}

// Appends local and connected printers, with a size query followed by the real read. When either
// yields nothing, the lists stay as they were.
void CEnumPrinters::ReadLocalPrinters()
{
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    ::EnumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return;
    std::vector<BYTE> buffer(needed + 4, 0);
    if (!::EnumPrinters(flags, nullptr, 2, buffer.data(), needed, &needed, &count))
        return;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        // One entry goes into each of the four lists per printer, empty ones included, so that the
        // same index means the same printer in all of them.
        m_PrinterNames.AddTail(Text(info[i].pPrinterName));
        m_PrinterShareNames.AddTail(Text(info[i].pShareName));
        m_PrinterLocations.AddTail(Text(info[i].pLocation));
        m_PrinterPortNames.AddTail(Text(info[i].pPortName));
        ++m_nPrinters;
    }
}

// The comparison ignores case and the first match wins: with "Alpha" and "Beta" in the list,
// "BETA" gives 1. An unknown name gives -1.
int CEnumPrinters::GetPrinterIndex(const CString& name) const
{
    int index = 0;
    for (POSITION pos = m_PrinterNames.GetHeadPosition(); pos; ++index)
        if (m_PrinterNames.GetNext(pos).CompareNoCase(name) == 0)
            return index;
    return -1;
}

bool CEnumPrinters::ReadPrinterForms(int index)
{
    const CString name = GetPrinterName(index);
    const OpenedPrinter printer(name);
    if (!printer)
        return false;
    // Cleared only once the printer is open: a failed open keeps the earlier list, while a device
    // mode that cannot be read leaves it empty. On success the list holds one entry, the form of
    // the default mode.
    m_FormNames.RemoveAll();
    m_nForms = 0;
    DEVMODE mode{};
    if (!DefaultMode(printer, name, mode))
        return false;
    m_FormNames.AddTail(CString(QString::fromUtf16(mode.dmFormName)));
    m_nForms = 1;
    return true;
}

// Shows the driver's property sheet for the open printer, without a parent window, and tells
// whether that call succeeded.
bool CEnumPrinters::EnumerateForms(HANDLE printer)
{
    return ::PrinterProperties(nullptr, printer) != FALSE;
}

bool CEnumPrinters::SetFormName(const CString& printerName, const CString& formName)
{
    const OpenedPrinter printer(printerName);
    DEVMODE mode{};
    if (!printer || !DefaultMode(printer, printerName, mode))
        return false;
    DEVMODE copy = mode;
    std::vector<BYTE> form(1024, 0);
    DWORD needed = 0;
    if (!::GetForm(printer.Handle(), formName.GetString(), 1, form.data(), DWORD(form.size()), &needed))
        return false;
    ::SetForm(printer.Handle(), formName.GetString(), 1, form.data());
    // The driver heeds dmFormName only when this bit is set.
    mode.dmFields |= DM_FORMNAME;
    // Cut to 31 of the 32 characters, so the zeroed array always keeps its terminating null.
    const QString name = formName.qt().left(CCHFORMNAME - 1);
    std::memset(mode.dmFormName, 0, sizeof(mode.dmFormName));
    std::memcpy(mode.dmFormName, name.utf16(), size_t(name.size()) * sizeof(WCHAR));
    return ::DocumentProperties(nullptr, printer.Handle(), printerName.GetString(), &copy, &mode, DM_IN_BUFFER | DM_OUT_BUFFER) == IDOK;
}

BOOL CEnumPrinters::GetPrinterDevice(const CString& printerName, HGLOBAL* devNames, HGLOBAL* devMode)
{
    if (!devNames || !devMode)
        return FALSE;
    const OpenedPrinter printer(printerName);
    // Declared at this level because `info` points into it until both handles have been made.
    std::vector<BYTE> buffer;
    const PRINTER_INFO_2* info = printer ? ReadInfo(printer, buffer) : nullptr;
    if (!info || !info->pDevMode)
        return FALSE;
    *devMode = MakeDevMode(info->pDevMode);
    *devNames = MakeDevNames(Text(info->pDriverName), Text(info->pPrinterName), Text(info->pPortName));
    return *devMode && *devNames ? TRUE : FALSE;
}

BOOL CEnumPrinters::SetNewPrinter(HGLOBAL& devMode, HGLOBAL& devNames, const CString& printer, const CString& driver, const CString& port)
{
    const OpenedPrinter opened(printer);
    DEVMODE mode{};
    if (!opened || !DefaultMode(opened, printer, mode))
        return FALSE;
    // The old handles are freed only after the new printer's mode has been read, so on FALSE the
    // caller's handles are still valid. On TRUE any other copy of the old handles is dead.
    GlobalFree(devMode);
    GlobalFree(devNames);
    devMode = MakeDevMode(&mode);
    devNames = MakeDevNames(driver, printer, port);
    return TRUE;
}

BOOL CEnumPrinters::SetNewPrinter(HGLOBAL& devMode, HGLOBAL& devNames, int index)
{
    // "winspool" is the usual driver name in a DEVNAMES block for Windows printers.
    return SetNewPrinter(devMode, devNames, GetPrinterName(index), CString("winspool"), GetPrinterPortName(index));
}

BOOL CEnumPrinters::SetNewPrinter(const CString& printerName, const CString& formName, int)
{
    // The name is checked against the list read at construction, so a printer installed since then
    // is refused.
    if (GetPrinterIndex(printerName) < 0)
        return FALSE;
    HGLOBAL devNames = nullptr;
    HGLOBAL devMode = nullptr;
    if (!GetPrinterDevice(printerName, &devNames, &devMode))
        return FALSE;
    tv::print::SelectPrinter(devNames, devMode, TRUE);
    // The printer is already selected here; FALSE from the form step does not undo that.
    if (!formName.IsEmpty())
        return SetFormName(printerName, formName) ? TRUE : FALSE;
    return TRUE;
}

bool CEnumPrinters::SetPrintOrientation(HGLOBAL& devMode, int orientation)
{
    auto* mode = static_cast<DEVMODE*>(GlobalLock(devMode));
    if (!mode || (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE))
        return false;
    mode->dmOrientation = short(orientation);
    // Without this bit the driver would disregard the orientation just written.
    mode->dmFields |= DM_ORIENTATION;
    GlobalUnlock(devMode);
    return true;
}

bool CEnumPrinters::SavePrinterSelection(HGLOBAL&, HGLOBAL& devNames)
{
    // The value -1 is turned away before ReadDevNames would treat it as a memory handle.
    if (devNames == reinterpret_cast<HGLOBAL>(intptr_t(-1)))
        return false;
    CString driver, device, port;
    return ReadDevNames(devNames, &driver, &device, &port) != FALSE;
}

bool CEnumPrinters::RestorePrinterSelection(HGLOBAL&, HGLOBAL&)
{
    // Nothing is saved between the two calls: no printer name to select again.
    return false;
}
