// CPrint2TxtEx: the grouped tabular report. Its columns are the fields of a catalogue table,
// described by the data dictionary and corrected per table by the rows of TV_USR_PRN_FLD; for
// every record of the report's SQL it writes one line of padded, aligned columns, tells the
// derived class at which group level the record's group key changed, keeps running totals of
// the number columns marked as totalled and prints the grand totals after the last record.
//
// A report class derives from it, sets its table, fields and group fields (InitCall, or in its
// SetPrintVariables), supplies m_strSQL (InitSqlCommands) and refines the report through the
// hooks below; the output dispatcher runs Print through the engine.
//
// Invariants:
//  1. m_lstFields, m_lstDictFields and m_lstFldParams run in parallel: column i reads recordset
//     field i of m_lstFields and is described by definition i of m_lstFldParams.
//  2. Every line of a page is built the same way: the first column's piece as it is, each
//     further piece through AddColumn with the separator " ", so rules, titles, detail and
//     totals lines line up, and the report width is the length of m_strRule.
//  3. Print and FormatPrint rebuild the columns, headers, group state and counters each time;
//     one object prints any number of times.
//  4. The counters hold kMaxTotals values, one per column position; a column at a later
//     position is printed but never totalled.
//  5. Table and field names never reach SQL as text: TV_USR_PRN_FLD and PP_XEN_NOM are read
//     with bound parameters, and the report's own SQL is the derived class's.
//
// Files: Print2TxtEx.cpp (columns, layout, print sequence), Print2TxtExRecords.cpp (record
// lines, groups and totals).
#pragma once

#include "tvframelib/print/Print2Txt.h"

#include <functional>

class CPrint2TxtEx : public CPrint2Txt {
    DECLARE_DYNCREATE(CPrint2TxtEx)
public:
    static constexpr int kMaxTotals = 100;

    // The value types the report tells apart, by their ADO type codes; any other code is read
    // as text.
    enum eFLDType {
        FLD_BOOLEAN = 11,
        FLD_DOUBLE = 5,
        FLD_DATE = 7,
        FLD_TEXT = 200,
        FLD_LONGTEXT = 201,
    };

    // One column definition; a zeroed record (ZeroFldParams) has empty texts, type 200 and
    // every other number 0.
    struct FLDPARAM {
        CString strFldName;
        int nFldType = FLD_TEXT;
        int nLength = 0;
        int nDecimals = 0;
        CString strPrompt;
        CString strTitle;       // a "\n" splits the title over two header lines
        CString strLabel;
        CString strStatus;
        CString strToolTip;
        int nDescrMsgID = 0;
        CString strEditPicture;
        CString strPrintPicture;  // numeric picture of number columns
        int nWidth = 0;
        BOOL bSortable = FALSE;
        BOOL bDefaultSort = FALSE;
        CString strComment;
        int nAlign = 0;         // 0 left, 1 centre, 2 right
        int nColKey = 0;
        BOOL bVisible = FALSE;
        BOOL bInTotals = FALSE;
        BOOL bEmptyOnZero = FALSE;
    };

    // A set of counters by column position and the number of values added.
    struct COUNTERS_POS_AXI {
        double dValues[kMaxTotals] = {};
        int nCount = 0;
    };

    // The values of the group fields in group order.
    struct GROUP_KEY {
        int nCount = 0;
        CStringList lstValues;
        GROUP_KEY() = default;
        GROUP_KEY(const GROUP_KEY& other) { *this = other; }
        GROUP_KEY& operator=(const GROUP_KEY& other);
    };

    CPrint2TxtEx();
    ~CPrint2TxtEx() override;

    // Keeps the catalogue table, the comma-separated column field names and group field names
    // (empty: no grouping); m_nRecordset becomes 1.
    void InitCall(CString table, CString fields, CString groupFields);

    // ---- engine hooks ----
    void InitSqlCommands() override {}
    // The whole report. FALSE before anything is written when the columns cannot be built, when
    // there are none, or when the data does not open (unless an empty page is asked for).
    BOOL Print() override;
    BOOL PrintLine(int bLast) override;
    BOOL PrintPageHeader() override;

    // ---- hooks of derived classes ----
    // Reads the group fields out of m_strGroupFields; switches grouping off when there are none.
    virtual void InitGroup();
    // Opens m_strSQL on m_GenData (read-only, keyset, client side, at the first record).
    virtual BOOL LoadPrintData();
    // TRUE when recordset n (1-based) is to be printed: only the first by default.
    virtual BOOL InitRecordsetPrint(int nRecordset) { return nRecordset == 1; }
    // Titles, rules and Excel columns; FALSE without column definitions.
    virtual BOOL InitHeaders();
    virtual void SetPrintVariables() {}
    virtual void CreateMainHeaders() {}
    // The grand totals: m_cntTotals with "=" and no label.
    virtual BOOL PrintTotals();
    // The first group level that differs between the keys (previous then takes current), or
    // -1 when none; 0 while no record has been printed.
    virtual int GroupChanged(GROUP_KEY& current, GROUP_KEY& previous);
    virtual BOOL PreviousRecordTasks(int /*level*/) { return TRUE; }
    virtual BOOL ThisRecordTasks(int /*level*/) { return TRUE; }
    // May change the line; FALSE drops it.
    virtual BOOL EndRecord(int /*level*/, CString& /*line*/) { return TRUE; }
    virtual BOOL AfterEndRecord() { return TRUE; }
    virtual void OnGetValue(CString /*field*/, SYSTEMTIME& /*value*/) {}
    virtual void OnGetValue(CString /*field*/, int& /*value*/) {}
    virtual void OnGetValue(CString /*field*/, double& /*value*/) {}
    virtual void OnGetValue(CString /*field*/, CString& /*value*/) {}
    // FALSE: the column prints `value` as the hook left it, unread and unaligned.
    virtual BOOL BeforeGetField(CString /*field*/, CString& /*value*/) { return TRUE; }
    virtual void SetFieldParameters() {}
    virtual FLDPARAM CopyFieldInfoFromZFields(FLDINFO info);

    // ---- columns and layout ----
    // Builds the column definitions from the table's dictionary and TV_USR_PRN_FLD. FALSE when
    // the dictionary cannot be opened or TV_USR_PRN_FLD cannot be read.
    BOOL AppendColumns(CString table, CString fields, CString dictFields);
    BOOL AppendColumns(CString table, CString fields) { return AppendColumns(table, fields, fields); }
    // Joins `text` to the last line with " --- " while the line stays within `width` less five
    // characters; otherwise `text` becomes a new line.
    static void AddStringToList(CStringList& list, CString text, int width);
    static void FiltersInLines(CStringList& list, int width);
    // The sum of the column lengths plus one separator each; 0 without columns.
    int GetFieldsLen();
    // Lengths and decimals of amounts, quantities and unit prices from the company parameters
    // and the default currency; always TRUE.
    BOOL GetPicLenDec();
    // The Excel value type of a column of type `fieldType`: numbers and dates keep theirs, every
    // other type (boolean, long text, ...) is text, as the report prints it.
    static short XLSValueType(int fieldType);

protected:
    BOOL FormatPrint(CString table, CString fields, CString groupFields);
    // Applies the TV_USR_PRN_FLD rows of `table`; TRUE when the query opened (rows or none).
    BOOL LoadUserPrnFields(CString table);
    // The definition of the column reading recordset field `field` (any case), or a zeroed one.
    FLDPARAM ParamLoadField(CString field);
    static void ZeroFldParams(FLDPARAM& fld) { fld = FLDPARAM(); }

    // Setters by definition name: TRUE when a definition of that name exists. The first four
    // compare the name exactly, the others without regard to case.
    BOOL SetLength(CString name, int length);
    BOOL SetType(CString name, eFLDType type);
    BOOL SetAlign(CString name, unsigned align);
    BOOL SetEmptyOnZero(CString name, int empty);
    BOOL SetMask(CString name, CString picture);
    BOOL SetTitle(CString name, CString title);
    BOOL SetVisible(CString name, int visible);
    BOOL SetInTotals(CString name, int inTotals);
    // Getters by recordset field name; an unknown name gives the zeroed record's value.
    int GetLength(CString field) { return ParamLoadField(field).nLength; }
    int GetType(CString field) { return ParamLoadField(field).nFldType; }
    unsigned GetAlign(CString field) { return static_cast<unsigned>(ParamLoadField(field).nAlign); }
    int GetVisible(CString field) { return ParamLoadField(field).bVisible; }
    int GetInTotals(CString field) { return ParamLoadField(field).bInTotals; }
    CString GetMask(CString field) { return ParamLoadField(field).strPrintPicture; }
    CString GetTitle(CString field) { return ParamLoadField(field).strTitle; }
    // TRUE when a definition of exactly that name exists; copies it into `fld` when given.
    BOOL GetFieldParameters(CString name, FLDPARAM* fld);
    // 0-based position in m_lstFields (m_lstGroupFields), any case; -1 when absent.
    int GetFieldPosition(CString field);
    int GetGroupFieldPosition(CString field);
    // The group values of the current record; TRUE.
    BOOL GetGroupingValues(GROUP_KEY* key);
    // Adds the values of `add` into `to` by column position, then its count.
    void AddTotalValues(const COUNTERS_POS_AXI& add, COUNTERS_POS_AXI& to);
    // A rule and a sum line of the in-totals columns, the label right-aligned before the first
    // of them; nothing unless two values or more were added. FALSE when a write fails.
    BOOL PrintPosAxiSums(const COUNTERS_POS_AXI& counters, CString label, char fill);

public:
    FLDPARAM m_fldSpare;
    COUNTERS_POS_AXI m_cntLine;
    COUNTERS_POS_AXI m_cntTotals;
    FLDPARAM m_fldCurrent;
    GROUP_KEY m_keyCurrent;
    GROUP_KEY m_keyPrevious;
    CString m_strGroupFields;
    CStringList m_lstGroupFields;
    CStringList m_lstHeaders;
    CStringList m_lstFilters;
    BOOL m_bUnderlineTitle = TRUE;
    BOOL m_bGrouping = TRUE;
    BOOL m_bStdHeader = TRUE;
    int m_nDecAxia = 0, m_nDecPosot = 0, m_nDecTimMon = 0, m_nDecTimApo = 0;
    CString m_strPicAxia, m_strPicPosot, m_strPicTimMon, m_strPicTimApo;
    int m_nLenAxia = 0, m_nLenPosot = 0, m_nLenTimMon = 0, m_nLenTimApo = 0;
    CString m_strTitles1;
    CString m_strTitles2;
    CString m_strRule;
    CString m_strTitleRule;
    CString m_strExtra;
    BOOL m_bFirstRecord = TRUE;
    BOOL m_bElite = FALSE;
    BOOL m_bCompressed = FALSE;
    int m_nRecordset = 0;
    BOOL m_bAllRecordsets = FALSE;
    CList<FLDPARAM, const FLDPARAM&> m_lstFldParams;
    CStringList m_lstFields;
    CStringList m_lstDictFields;
    CString m_strTable;
    CString m_strFieldList;
    CGRDate m_date;

private:
    // Step 1 of Print and FormatPrint: empty columns, counters, headers; first-record state.
    void ResetLayout();
    // Columns, group fields, the derived class's corrections, then titles and rules.
    BOOL BuildLayout(const CString& table, const CString& fields);
    // The four numeric pictures from the session's lengths and decimals.
    void BuildPictures();
    // The page set-up with the elite (when asked) and compressed-on sequences.
    void UseCompressedPrint(BOOL elite);
    // The printed text of column `fld` (field `field`) in the current record.
    CString ColumnText(const CString& field, const FLDPARAM& fld, int position);
    // Runs the engine's record loop over each recordset of the result in turn, into one
    // workbook with Excel output; FALSE also when that workbook cannot be saved.
    BOOL PrintRecordsets();
    BOOL PrintEachRecordset();
    // FALSE, after a box that names it, when a group field is not a field of the data.
    BOOL CheckGroupFields();
    // Appends the piece of a column `width` wide: as it is to an empty line, else through
    // AddColumn with " ". In Excel output a column of no width adds nothing, not even the
    // separator, so that the line's cells match the registered Excel columns.
    void JoinColumn(CString& line, const CString& piece, int width);
    // Finds the definition named `name` (exactly, or without regard to case).
    FLDPARAM* FindParam(const CString& name, bool exact);
    // Applies `apply` to the definition named `name`; FALSE when there is none.
    BOOL UpdateParam(const CString& name, bool exact, const std::function<void(FLDPARAM&)>& apply);
};
