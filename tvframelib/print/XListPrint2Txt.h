// CXListPrint2Txt: an editable list printed as a text report through the report engine.
//
// CXListCtrl::Print has one built and handed to the print manager (InstallListReport). The
// report reopens the list's query on the list's connection, lays out one fixed-width column per list column that is shown
// (title from the list's header, width from the column's text limit or the list's per-field
// widths, m_FldCustLP), and prints a page header of title, rule, column titles and rule and one
// line per record, each cell formatted as the list formats its cells.
//
// Invariants:
//  1. m_arrWidths has one entry per display position of the list; 0 means the column is not
//     printed. A width from m_FldCustLP is taken as it stands (0 hides the column); any other
//     width is the larger of the caption's length and the column's text limit, at most 35
//     characters unless the output is an Excel workbook.
//  2. Every line goes through the engine's WriteLine; the first FALSE ends the hook with FALSE.
//  3. The list, its columns, its header and its parent are touched only on the GUI thread:
//     the preview runs the report on a worker, which has the layout and each line's cells made
//     on the GUI thread (the list must outlive the run). For the time of a line the list's
//     m_pRecordset points at the report's recordset and the list's own recordset is moved to
//     its first record; afterwards it is moved to its last record and m_pRecordset is pointed
//     back at it.
//  4. Cell texts go to the list's parent first (WM_APP+0x33 with the field name and an item
//     record over a 512-character buffer); a nonzero answer prints the buffer as the parent
//     left it.
#pragma once

#include "tvframelib/lists/FldCustLP.h"
#include "tvframelib/print/Print2Txt.h"

#include <vector>

class CXListCtrl;

class CXListPrint2Txt : public CPrint2Txt {
    DECLARE_DYNAMIC(CXListPrint2Txt)
public:
    CXListPrint2Txt();
    ~CXListPrint2Txt() override;

    // Runs the report over m_strSQL (a SELECT as text, anything else as a stored procedure).
    // FALSE when the query does not open (after the empty page when m_bWriteEmptyPage is set),
    // when it returns no rows and m_bWriteEmptyPage is clear, or when a line cannot be written.
    BOOL Print() override;
    // The line of the current record for pass 0; any other pass writes nothing (TRUE). FALSE
    // once the run is stopped or a write fails.
    BOOL PrintLine(int pass) override;
    // The standard page header, the title, the rule, the column titles and the rule again.
    BOOL PrintPageHeader() override;

    std::vector<UINT> m_arrWidths;
    // The list printed (not owned). It hides the engine's list pointer, which serves the
    // engine's own list loop only.
    CXListCtrl* m_pListCtrl = nullptr;
    // The title printed centred under the standard page header; the engine's m_strTitle (the
    // view's caption) heads that standard line.
    CString m_strTitle;
    CString m_strRule;
    CString m_strColTitles;
    CString m_strRuleBelow;
    CFldCustLP m_FldCustLP;

private:
    void PrepareLayout();
    // The layout's list side (title, captions, widths, formats), run on the GUI thread.
    void LayoutColumns();
    // The cells of the current record joined into one line (invariant 3).
    CString BuildLine();
    CString CellText(int column);
    BOOL WriteReportLine(const CString& text, int lineKind);
};

// Registers the report as the way lists print (CXListCtrl::SetReport); the library does this
// when it is loaded.
void InstallListReport();
