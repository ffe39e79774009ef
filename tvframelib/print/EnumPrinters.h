// CEnumPrinters: the Windows printers of the computer (local and connected) with their names,
// locations, share names and ports; a printer's current paper form; and making a chosen printer
// the application's printer, optionally with a form and an orientation.
//
// Invariants:
//  1. The four printer lists have one entry per printer, in the spooler's order; the form list
//     holds the forms of the printer read last.
//  2. Every operation reports failure by its result only; the getters answer "Error" for an
//     index outside their list.
#pragma once

#include "platform/mfc/CollectionsList.h"
#include "platform/mfc/PrintSpooler.h"
#include "platform/mfc/String.h"

class CEnumPrinters {
public:
    // Reads the printers at once.
    CEnumPrinters();
    virtual ~CEnumPrinters() = default;

    void ReadLocalPrinters();
    int GetPrinterCount() const { return m_nPrinters; }
    int GetPrinterFormsCount() const { return m_nForms; }
    CString GetPrinterName(int index) const { return At(m_PrinterNames, index); }
    CString GetPrinterLocation(int index) const { return At(m_PrinterLocations, index); }
    CString GetPrinterShareName(int index) const { return At(m_PrinterShareNames, index); }
    CString GetPrinterPortName(int index) const { return At(m_PrinterPortNames, index); }
    CString GetFormName(int index) const { return At(m_FormNames, index); }
    // -1 when no printer has that name (compared without regard to case).
    int GetPrinterIndex(const CString& name) const;

    bool GetFormsOfPrinter(int index) { return ReadPrinterForms(index); }
    bool GetFormsOfPrinter(const CString& name) { return ReadPrinterForms(GetPrinterIndex(name)); }
    // The printer's current form (its default device mode's form name); FALSE when the printer
    // cannot be opened or read.
    bool ReadPrinterForms(int index);
    // Shows the printer's properties.
    bool EnumerateForms(HANDLE printer);
    // Merges the form into a copy of the printer's device mode; FALSE for a printer or a form
    // that the spooler does not know.
    bool SetFormName(const CString& printerName, const CString& formName);
    // New device-names and device-mode blocks of the printer; FALSE when it cannot be read.
    BOOL GetPrinterDevice(const CString& printerName, HGLOBAL* devNames, HGLOBAL* devMode);

    // The printer's blocks replace `devMode` and `devNames` (the old ones are released).
    BOOL SetNewPrinter(HGLOBAL& devMode, HGLOBAL& devNames, const CString& printer, const CString& driver, const CString& port);
    BOOL SetNewPrinter(HGLOBAL& devMode, HGLOBAL& devNames, int index);
    // Makes the printer the application's printer; FALSE (nothing changed) for a printer that
    // is not listed. With a form the result is SetFormName's.
    BOOL SetNewPrinter(const CString& printerName, const CString& formName, int unused);
    // Orientation 1 (portrait) or 2 (landscape) of a device-mode block; FALSE otherwise.
    bool SetPrintOrientation(HGLOBAL& devMode, int orientation);

    // TRUE for a valid device-names block (nothing is kept), FALSE for the handle value -1.
    bool SavePrinterSelection(HGLOBAL& devMode, HGLOBAL& devNames);
    // Without a saved selection: FALSE.
    bool RestorePrinterSelection(HGLOBAL& devMode, HGLOBAL& devNames);

protected:
    static CString At(const CStringList& list, int index);

    int m_nPrinters = 0;
    int m_nForms = 0;
    CStringList m_PrinterNames;
    CStringList m_PrinterLocations;
    CStringList m_PrinterShareNames;
    CStringList m_PrinterPortNames;
    CStringList m_FormNames;
};
