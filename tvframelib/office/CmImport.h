// CCmImport: the definition-driven data import. The rows of a fixed-width or delimited text
// file, or of the range IMPORT of an Excel workbook, go into a temporary table whose columns are
// the definition's field lines; the definition's stored procedure then moves them into the
// application's tables by its own rules, and the temporary table is dropped.
//
//  1. The definition is loaded again at every Import (ExchangeDefinition.h).
//  2. Rows reach the table as bound values; the names written into SQL text (the table, the
//     columns, the procedure) are plain identifiers, and a column default is a literal (a
//     number, a quoted text, NULL or GETDATE()); anything else refuses the table.
//  3. The rows of one file are stored in one transaction: a failed read leaves nothing of the
//     file behind and the procedure is not called.
//  4. The temporary table made for a run is dropped at its end, whether the run got through or
//     not.
//  5. A failed CREATE TABLE is retried under the name followed by 1, 2, ... up to
//     kMaxCreateAttempts names, then the import fails.
//
// Run: construct; assign m_pConnection; InitCall; optional SetFileName and the public
// settings; Import.
#pragma once

#include "tvframelib/office/ExchangeDefinition.h"

#include "platform/mfc/Collections.h"

namespace tv::office {
class ImportProgress;
}

class CCmImport {
public:
    struct TV_REP_HEAD : tv::office::RepHeadCommon {
        BOOL bOEM = FALSE;
    };
    struct TV_REP_LINE {
        CString strFieldName;
        int nWidth = 0;
        double dSeq = 0;
        CString strJustify;
        CString strDefValue;
        CString strMask;
        BOOL bNumeric = FALSE;
        double dKey = 0;
        BOOL bIdentity = FALSE;
    };
    static constexpr int kMaxCreateAttempts = 100;

    CCmImport();
    virtual ~CCmImport();

    // Binds the data object to m_pConnection and stores the code; always TRUE.
    BOOL InitCall(CString code);
    // The file read in place of FILE_NAME.
    void SetFileName(CString file);
    // The whole import: TRUE when the stored procedure ran without error.
    BOOL Import();

    // ---- public settings ----
    CString m_strTmpTable = CString("TV_Import");
    BOOL m_bDropTable = TRUE;
    BOOL m_bNoFill = FALSE;
    _ConnectionPtr m_pConnection;
    CGenData m_GenData;
    CString m_strSPArgs;
    BOOL m_bShowMessages = TRUE;
    TV_REP_HEAD m_Head;

private:
    BOOL LoadFields(CString code);
    BOOL CreateTmpTable(CString table);
    BOOL ExecuteImport();
    BOOL ExecuteImportExcel();
    // The run after the table is made: the file read into it, then the procedure.
    BOOL ReadAndProcess(tv::office::ImportProgress& phases);

    // The CREATE TABLE text of `table`; empty when a line cannot be written safely.
    CString CreateTableText(const CString& table);
    // The file fields (no default value, no identity) in key order.
    std::vector<TV_REP_LINE> FileFields();
    BOOL IsOwnTable() const;
    // The columns of the target table and whether each is a date (opened with WHERE 1=0).
    BOOL ReadTargetColumns();
    // One row into the target table with the values of `fields`; FALSE when it cannot be stored.
    BOOL StoreRow(const std::vector<TV_REP_LINE>& fields, const std::vector<CString>& values, BOOL fromExcel);
    // Ends the read's transaction: a commit when `ok`, else a rollback. TRUE only when the rows
    // are committed; a refused commit leaves no transaction open and nothing stored.
    BOOL FinishTransaction(BOOL ok);
    void ShowMessage(const CString& text);

    TV_REP_LINE m_CurLine;
    CMap<double, double, TV_REP_LINE, const TV_REP_LINE&> m_mapLines;
    CStringList m_lstKeys;
    BOOL m_bFileByCaller = FALSE;
    CString m_strCallerFile;
    CString m_strFile;
    // Target columns by upper-cased name: the spelling and whether it holds dates.
    QHash<QString, std::pair<CString, bool>> m_targetColumns;
};
