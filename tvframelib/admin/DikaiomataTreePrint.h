// CDikaiomataTreePrint: the printout of the menu-rights tree as the editor shows it, read from
// the editor's work table (DESCR, LEVEL, IsCHECKED in the order of RN). Each line shows whether
// the command is denied and its text indented by its depth. The rows are read before the
// report is handed to the output dispatcher, so the run never goes back to the table. It is a
// grouped report by kind; its lines are its own, so it replaces the grouped print sequence.
#pragma once

#include "tvframelib/print/Print2TxtEx.h"

class CDikaiomataTreePrint : public CPrint2TxtEx {
public:
    CDikaiomataTreePrint() = default;
    ~CDikaiomataTreePrint() override = default;

    // Reads every row of `table` ordered by RN on the report's connection; FALSE when the
    // query does not open (the data object reports the error).
    BOOL LoadRows(const CString& table);

    BOOL Print() override;
    BOOL PrintPageHeader() override;
    BOOL PrintLine(int pass) override;
    // Before a Crystal Reports output: the title is the report's list parameter.
    BOOL PrintCrystal() override;

    CString m_strTitle;

private:
    _RecordsetPtr m_rows;
};
