// CPrintList: a report described by texts rather than code. Five lists of template lines (report
// header, page header, detail lines, page footer, report footer) are filled from the records of
// an SQL query the report runs itself: the engine's page variables ("@PAGE", "@PDATE", ...),
// "@"-prefixed field names of the recordset, and, in detail lines and section format texts,
// C-style "%" directives that take the record's field values in field order.
//
// Invariants:
//  1. A section given as a format text (the engine's m_strGrdRepHeadFmt, m_strGrdPageHeadFmt,
//     m_strPageFooter, m_strRepFooter) replaces that section's list; the line format text
//     m_strGrdLineFmt is printed before the detail list of every record.
//  2. The n-th "%" directive of a line takes the n-th field of the recordset. A line with more
//     fields than directives uses the first ones; a directive without a field, or one that is not
//     a printf conversion (an unknown letter, a "*" width, a width or precision over 1024), is
//     named in a box and ends the run with FALSE: nothing is guessed.
//  3. Every line goes through the engine's WriteLine with the export flag set; a failing write
//     ends the section, and so the record loop, with FALSE.
#pragma once

#include "tvframelib/print/Print2Txt.h"

class CPrintList : public CPrint2Txt {
    DECLARE_DYNCREATE(CPrintList)
public:
    CPrintList();
    ~CPrintList() override;

    using CPrint2Txt::Execute;
    // Runs m_strListSQL (when set) on m_pListConnection and the record loop over the result.
    // FALSE without a connection, without a recordset or with a closed one (a statement that
    // returns no rows). A failing statement is reported and the recordset held before is printed.
    BOOL Execute();

    BOOL PrintReportHeader() override;
    BOOL PrintPageHeader() override;
    BOOL PrintLine(int bLast) override;
    BOOL PrintPageFooter() override;
    BOOL PrintReportFooter() override;

    // Called just before their section prints; a derived class may change the lists, the format
    // texts or its own state there.
    virtual void OnLine() {}
    virtual void OnPageFooter() {}
    virtual void OnPageHeader() {}
    virtual void OnReportFooter() {}
    virtual void OnReportHeader() {}

    CString m_strListSQL;
    _ConnectionPtr m_pListConnection;
    _RecordsetPtr m_pListRecordset;
    CStringList m_lstReportHeader;
    CStringList m_lstPageHeader;
    CStringList m_lstLines;
    CStringList m_lstPageFooter;
    CStringList m_lstReportFooter;

private:
    // A header or footer section: its format text when set, else its list.
    BOOL PrintSection(const CString& format, CStringList* list);
    // Each line with its page variables and "@" fields expanded.
    BOOL PrintStrList(CStringList* list);
    // As PrintStrList, and the "%" directives filled from the record's fields.
    BOOL PrintLineList(CStringList* list);
    // The format's "%" directives filled from all fields of the record, written as one line.
    BOOL PrintDefStr(CString* format);
    // Fills the directives of `line` from the current record (invariant 2); FALSE after the box.
    BOOL FillDirectives(CString& line);
};
