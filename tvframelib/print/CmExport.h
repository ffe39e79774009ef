// CCmExport: the definition-driven data export, a report of the report engine. A definition of
// TV_REP_HEAD / TV_REP_LINES (ExchangeDefinition.h) says which rows go into which file and how:
// fixed-width or delimited text, XML or an Excel workbook, read through a SELECT that the class
// builds from the field lines (CmExportQuery.cpp) or through the definition's stored procedure.
// The engine runs the record loop over the rows in its unpaged export mode and writes the text
// and XML lines; the export overrides its Print, PrintLine and PrintReportHeader hooks.
//
//  1. Every Export loads the definition again; a file chosen by the caller replaces FILE_NAME.
//  2. The file is written only after the rows were opened and at least one row came back: no
//     rows, a failed query or a cancelled file dialog leave no file and LU_TIME as it was.
//  3. Text lines are Windows-1253 bytes with CR LF, or code page 737 with the OEM flag; XML
//     lines are UTF-8 with CR LF, without declaration or byte-order mark, whatever the flag.
//     Excel rows take the engine's Excel road in its file-export mode: the report Excel writer
//     cuts each line into cells by the columns that AddXLSColumns registers; an export whose
//     workbook file is not there afterwards has failed.
//  4. LU_TIME is stamped (GETDATE) only after the output ran without error.
//  5. Names the statement builder writes into SQL (tables, columns, the procedure) must be plain
//     identifiers; values (the code, the user code, variable values) are bound or quoted.
//
// Run: construct; set m_pConnection; InitCall; optional SetFileName, SetUserCode,
// m_strSPArgs, m_Head.bColTitles; Export; GetRecsExported.
#pragma once

#include "tvframelib/office/ExchangeDefinition.h"
#include "tvframelib/print/Print2Txt.h"

#include "platform/kits/SortedArray.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/StdioFile.h"

#include <functional>
#include <vector>

// A statement object with nothing in it; the export keeps one.
class CSQLStmnt {
public:
    CSQLStmnt() = default;
    CSQLStmnt(const CSQLStmnt&) {}
    CSQLStmnt& operator=(const CSQLStmnt&) { return *this; }
    virtual ~CSQLStmnt() = default;
};

class CCmExport : public CPrint2Txt {
public:
    // The loaded definition header, the user code and the column-titles flag.
    struct TV_REP_HEAD : tv::office::RepHeadCommon {
        BOOL bRelTables = FALSE;
        CString USR_CODE;
        BOOL bOEM = FALSE;
        BOOL bUseLUTime = FALSE;
        SYSTEMTIME LU_TIME{};
        // Set by the caller: the Excel export starts with a row of column titles.
        BOOL bColTitles = FALSE;
    };
    // One field line.
    struct TV_REP_LINE {
        CString strTableName;
        CString strFieldName;
        CString strCalcField;
        int nWidth = 0;
        double dSeq = 0;
        CString strJustify;
        CString strDefValue;
        CString strMask;
        BOOL bNumeric = FALSE;
        double dKey = 0;
        int nReserved = 0;
        CString strFilter;
        CString strAggregate;
        BOOL bGroupBy = FALSE;
        CString strOrderBy;
        int nColType = 0;
        BOOL bInclude = TRUE;
    };
    // One join condition: the related table's column (alias.column) and the main table's (ft.column).
    struct TV_REP_JOIN_FLDS {
        CString strJoinFld;
        CString strMainFld;
    };
    // One related table of the built query.
    struct TV_REP_TABLE {
        CString strTable;
        CString strAlias;
        std::vector<TV_REP_JOIN_FLDS> arrJoin;
    };
    // One ORDER BY item.
    struct TV_REP_ORDER {
        int nSeq = -1;
        CString strItem;
    };
    static constexpr int kMaxRelTables = 32;

    CCmExport();
    ~CCmExport() override;

    // Stores the code; always TRUE.
    BOOL InitCall(CString code);
    // The file that replaces FILE_NAME at the next load.
    void SetFileName(CString file);
    void SetUserCode(CString userCode);
    // The whole export: TRUE when the file was written and LU_TIME stamped.
    BOOL Export();
    int GetRecsExported() const { return m_nRecsExported; }
    // TRUE when the last run's query or procedure answered no rows.
    BOOL GetNoData() const { return m_bNoData; }

    // The select statement of `code`: FALSE with the statement unchanged when the definition
    // does not load, FALSE and empty when it cannot be built.
    BOOL PrepGetTableSelectExternal(CString& statement, CString code);
    // The transfer INSERT head / UPDATE statement of the definition loaded last (the code is not
    // used); FALSE and empty when it cannot be built.
    BOOL PrepGetTableInsertExternal(CString& statement, CString code);
    BOOL PrepGetTableUpdateExternal(CString& statement, CString code);

    static int CompareCmExportFnOrder(const TV_REP_ORDER& a, const TV_REP_ORDER& b);

    // The report hooks of the export: Print opens the rows and runs the engine's record loop,
    // which calls PrintReportHeader once and PrintLine for every record.
    BOOL Print() override;
    BOOL PrintLine(int lastCall) override;
    BOOL PrintReportHeader() override;

    // Text placed in parentheses after the procedure name; emptied when Export returns.
    CString m_strSPArgs;
    TV_REP_HEAD m_Head;

    // The XML column names, texts and ADO types of the last XML export.
    CStringArray m_saXMLColNames;
    CStringArray m_saXMLColTexts;
    CArray<DataTypeEnum, DataTypeEnum> m_arrXMLColTypes;

    // Code-point helpers.
    static QByteArray GetUTF8Value(int codePoint);
    static CString GetUrlEncodedStringUtf8(int codePoint);
    static CString decToHex(char value, int base);

protected:
    // One text column appended to `line` (justified to the width, after the delimiter unless first).
    void FormatLine(TV_REP_LINE* line, BOOL& first, CString& text);

private:
    BOOL LoadFields(CString code);
    // Query builder (CmExportQuery.cpp).
    BOOL PrepGetTable(CString& statement);
    BOOL PrepGetTableInsert(CString& statement);
    BOOL PrepGetTableUpdate(CString& statement);
    CString GetTableAlias(CString mainTable, CString table);
    BOOL OriParamReplace(CString code, CString userCode, CString& text);
    BOOL MainTable(CString& table);
    BOOL FillRelatedTables(const CString& mainTable);
    BOOL ReadJoins(const CString& mainTable, const CStringList& related);
    CString ReplaceTableNames(CString text, const CString& mainTable) const;
    BOOL BuildWhere(const CString& mainTable, CString& where);
    CString BuildJoins() const;
    CString BuildOrderBy();
    BOOL ItemOf(TV_REP_LINE& line, const CString& mainTable, CString& item, BOOL forUpdate);
    // Visits the lines in key order (each also copied into m_CurLine) until `visit` answers false.
    void ForEachLine(const std::function<bool(TV_REP_LINE&)>& visit);

    BOOL ExecSP(CGenData& data);
    BOOL ExecSQLCmd(CGenData& data, CString statement);
    BOOL SaveLUTime(CString code);
    BOOL XLSOut();
    BOOL XMLOut();
    BOOL HTMLOut();
    CString ColumnValue(TV_REP_LINE& line, BOOL textExport);
    int XLSWidth(const TV_REP_LINE& line) const;
    void FormatXLSLine(TV_REP_LINE* line, BOOL& first, CString& text);
    void AddXLSColumns();
    void GetHdrRowData(int firstColumn, int columnCount);
    // One text line or Excel row through the engine's line writer; FALSE when it cannot be
    // written.
    BOOL WriteExportLine(const CString& line);
    // One XML line as UTF-8 bytes through the engine's line writer.
    BOOL WriteUtf8Line(const CString& line);

    CString SetXMLTagStart(CString tag);
    CString SetXMLTagEnd(CString tag);
    CString SetXMLRecordStart(CString indent, CString tag, int number, BOOL withNumber);
    CString SetXMLRecordEnd(CString indent, CString tag);
    CString SetXMLElement(CString tag, CString value, CString indent);
    void IncrIndentation(CString& indent, int& level);
    void DecrIndentation(CString& indent, int& level);
    QByteArray EncodeANSItoUTF8(CString text);

    BOOL m_bNoData = FALSE;
    int m_nRecsExported = 0;
    CSQLStmnt m_SQLStmnt;
    TV_REP_LINE m_CurLine;
    CMap<double, double, TV_REP_LINE, const TV_REP_LINE&> m_mapLines;
    CStringList m_lstKeys;
    std::vector<TV_REP_TABLE> m_arrTables;
    CSortedArray<TV_REP_ORDER, const TV_REP_ORDER&> m_arrOrder;
    BOOL m_bFileByCaller = FALSE;
    CString m_strCallerFile;
    // The code of the definition loaded last (its variables fill the filters).
    CString m_strLoadedCode;
};
