// CCmExcelWr: drives Excel through its automation server "Excel.Application", one late-bound
// call after another. It starts Excel or attaches to a running one, creates or opens a
// workbook, and offers one operation per kind of worksheet change.
//
//  1. Every operation names its worksheet by number (1-based) and its range by two cell names
//     in A1 form; it looks the worksheet and the range up anew each time ("locating").
//  2. Every automation error is caught inside the operation and reported only by its result:
//     FALSE, -1 for GetFontSize and GetColumnWidth, 0 for GetdblValue and
//     GetNextFreeWorksheet, an empty text for GetValue. Nothing is shown or logged; the changes
//     made before the failing call stay.
//  3. Optional arguments go to Excel as m_varMissing; TRUE and FALSE as the 16-bit integers 1
//     and 0 (m_varTrue, m_varFalse).
//  4. The Application that Create started is kept in m_pApplication for a later report to
//     reuse; this object never releases it: the reference belongs to whoever took it through
//     GetAppDispatch. An application given to Create is attached, never released.
//  5. The page set-up operations work on the worksheet activated last (ActivateWorksheet);
//     before one there is none and they fail.
#pragma once

#include "platform/com/Dispatch.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/OleDateTime.h"
#include "platform/mfc/String.h"

class CCmExcelWr {
public:
    CCmExcelWr();
    CCmExcelWr(const CCmExcelWr&) = default;
    CCmExcelWr& operator=(const CCmExcelWr&) = default;
    virtual ~CCmExcelWr();

    // ---- start and end ----
    // Without `app`: starts Excel (FALSE when it cannot be created), hidden and out of the
    // user's control, with a new workbook (m_nOpenMode 0). With `app`: attaches to it and takes
    // the open workbook whose Path + "\" + Name equals m_strFileName (exactly; mode 1) or adds
    // a new one (mode 2).
    BOOL Create(LPDISPATCH app = nullptr);
    // Starts Excel and opens the workbook; visibility and user control stay as they are.
    BOOL OpenFile(const CString& path);
    // TRUE when the running Excel `app` was quit and released (no workbook left in it, or it has
    // gone): the caller forgets it. FALSE for a null reference or an Excel still in use, which
    // stays the caller's.
    BOOL RemoveDispatch(LPDISPATCH app);
    LPDISPATCH GetAppDispatch() const { return m_pApplication; }
    CString GetExcelVersion() const { return m_strVersion; }
    BOOL SetVisible(BOOL visible);
    BOOL SetUserControl(BOOL userControl);
    BOOL Save();
    // Format 0 leaves the file format (and the conflict resolution) to Excel; 6 is CSV.
    BOOL SaveAs(const CString& fileName, short fileFormat);
    // save FALSE or an empty name: closes the workbook without saving; otherwise only
    // SaveAs(name, 0), and the workbook stays open.
    BOOL CloseWorkbook(BOOL save, const CString& fileName);
    // Quits Excel and lets go of the workbooks and the application.
    BOOL Close();

    // ---- worksheets ----
    // Adds one sheet after the last when the workbook has fewer than n (whatever the
    // difference), else takes sheet n; activates it and takes its page set-up.
    BOOL ActivateWorksheet(short sheet);
    BOOL SetWorksheetName(short sheet, const CString& name);
    // The number after the last sheet with a value in A1:A4 (1 when none has one), 0 on failure.
    short GetNextFreeWorksheet();
    BOOL SetFreezePanes(short window, BOOL freeze);

    // ---- cells ----
    BOOL SetValue(short sheet, const CString& cell, const CString& text);
    BOOL SetValue(short sheet, const CString& cell, double value);
    BOOL SetValue(short sheet, const CString& cell, const COleDateTime& date);
    // The text of the range's value (a number as its digits); empty on failure.
    CString GetValue(short sheet, const CString& first, const CString& last);
    CString GetValue(short sheet, const CString& cell) { return GetValue(sheet, cell, cell); }
    // 0 on failure or when the cell holds no number.
    double GetdblValue(short sheet, const CString& cell);
    BOOL SetFormula(short sheet, const CString& first, const CString& last, const CString& formula);
    BOOL SetNumberFormat(short sheet, const CString& first, const CString& last, const CString& format);
    BOOL SetColor(short sheet, const CString& first, const CString& last, short paletteIndex);
    BOOL SetColor(short sheet, const CString& first, const CString& last, COLORREF colour);
    // Font.Bold and Font.Italic; a non-zero step adds to the current Font.Size.
    BOOL SetFont(short sheet, const CString& first, const CString& last, BOOL bold, BOOL italic, double sizeStep);
    double GetFontSize(short sheet, const CString& first, const CString& last);
    // By the names "Bottom", "Center", "Distributed", "Justify", "Top" and "Center",
    // "CenterAcrossSelection", "Distributed", "Fill", "General", "Justify", "Left", "Right"
    // (exact case); a name outside its table leaves that alignment unchanged.
    BOOL SetAligment(short sheet, const CString& first, const CString& last, const CString& vertical, const CString& horizontal);
    BOOL SetWrapText(short sheet, const CString& first, const CString& last, BOOL wrap);
    BOOL SetOrientation(short sheet, const CString& first, const CString& last, short orientation);
    // For each switch set, in this order: inside horizontal (12), inside vertical (11), bottom
    // (9), left (7), right (10), top (8): the border's LineStyle and Weight.
    BOOL SetBorders(short sheet, const CString& first, const CString& last, short lineStyle, short weight, BOOL insideHorizontal,
                    BOOL insideVertical, BOOL bottom, BOOL left, BOOL right, BOOL top);
    BOOL Merge(short sheet, const CString& first, const CString& last);
    BOOL SetRowHeight(short sheet, const CString& cell, double factor);
    BOOL SetColumnWidth(short sheet, const CString& cell, double width);
    double GetColumnWidth(short sheet, const CString& first, const CString& last);
    BOOL SetAutoFit(short sheet, const CString& first, const CString& last);
    BOOL SelectCells(short sheet, const CString& first, const CString& last);
    // The strings in one call, as a one-dimensional array of texts.
    BOOL FillLine(short sheet, const CString& first, const CString& last, const CStringList& texts);
    // A query table at `destination` filled by the SQL text run on the connection text.
    BOOL SQLQueryExport(short sheet, const CString& connection, const CString& sql, const CString& destination);

    // ---- page set-up and printing ----
    BOOL SetPageOrientation(long orientation);
    BOOL SetPageMargins(long left, long right, long top, long bottom, long header, long footer);
    BOOL SetupPage(const CString& printArea, const CString& unused, long orientation, long unused2, double left, double right,
                   double top, double bottom, double header, double footer, const CString& leftHeader, const CString& rightHeader);
    BOOL SetupPagePrintArea(short sheet, const CString& area);
    BOOL PrintOutWorkSheet(short sheet, const CString& printer);

    CString m_strFileName;
    int m_nOpenMode = 0;
    _variant_t m_varTrue;
    _variant_t m_varFalse;
    _variant_t m_varMissing;
    LPDISPATCH m_pApplication = nullptr;
    BOOL m_bAttached = FALSE;
    CString m_strVersion;

protected:
    // Worksheet n and its range first:last into m_Worksheet and m_Range.
    void Locate(short sheet, const CString& first, const CString& last);
    _variant_t Bool(BOOL on) const { return on ? m_varTrue : m_varFalse; }
    // Attaches the object a call returned (its reference taken over).
    static void Take(COleDispatchDriver& driver, LPDISPATCH object) { driver.AttachDispatch(object, TRUE); }

    COleDispatchDriver m_App;
    COleDispatchDriver m_Workbook;
    COleDispatchDriver m_Sheets;
    COleDispatchDriver m_Worksheet;
    COleDispatchDriver m_Workbooks;
    COleDispatchDriver m_Interior;
    COleDispatchDriver m_Range;
    COleDispatchDriver m_Columns;
    COleDispatchDriver m_Font;
    COleDispatchDriver m_Borders;
    COleDispatchDriver m_Border;
    COleDispatchDriver m_Windows;
    COleDispatchDriver m_Window;
    COleDispatchDriver m_QueryTables;
    COleDispatchDriver m_QueryTable;
    COleDispatchDriver m_PageSetup;
};
