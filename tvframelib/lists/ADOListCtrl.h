// CADOListCtrl: the report list bound to one ADO query.
//
// The owner hands it a connection, a default statement (m_strDefSQL, or a stored-procedure call)
// and column definitions; the list builds the statement it runs (adding an ORDER BY for the
// column the user sorts by), opens it through its data object m_GenData and shows either every
// row (all-rows mode, the default) or one screen at a time (page mode, reached through the
// recordset's AbsolutePage). All rows load on the calling thread, or on a loader thread of
// their own when m_bLoadInThread is set.
//
// Invariants:
//  1. Every text that came from a user, a cell or a file reaches the database as a bound
//     parameter or as a typed value of the recordset's own filter; table and field names come
//     only from the list's definitions. LIKE wildcards typed by a user match themselves.
//  2. Every cell's text passes through FormatCell: the parent may supply the text (WM_APP+0x33,
//     a nonzero answer); otherwise numbers take the column's picture, dates their display and
//     choice columns their descriptions. An all-rows load over a client cursor keeps no texts:
//     its rows name their row in the recordset's store and are formatted when painted or read
//     (the list view's text-callback rows), so a load does nothing per cell.
//  3. Numbers written into filter texts use "." as decimal point whatever the user's locale.
//  4. A statement that does not open leaves the rows shown before, returns FALSE and tells the
//     parent (WM_SETSTATUSMSG with the error); it is never reported as success.
//  5. Loader thread (ADOListCtrlLoad.cpp): each load carries a number; a stop request names the
//     load it stops, so a late request never cuts the next load short. While the owner waits
//     for a loader it keeps dispatching every message (nothing taken off the queue is lost).
//     The worker touches the control and the parent only on the GUI thread, in batches.
//     What the worker reads of the list (m_strFilter, the recordset) changes only while no
//     loader runs: the owner stops it first (LoadPage, BuildFilter, IfOpenClose).
//  6. Row positions are 1-based, pages 0-based: CalcAbsPos(page, item) = page * size + item + 1.
//
// Files: ADOListCtrl.cpp (statement, paging, rows, ordering), ADOListCtrlLoad.cpp (all rows and
// the loader thread), ADOListCtrlKeys.cpp (keys, finds, filter, deletes, XML),
// ADOListCtrlSelect.cpp (page-mode selection, check marks, row write-back).
#pragma once

#include "tvframelib/data/GenData.h"
#include "tvframelib/data/RootConnection.h"
#include "tvframelib/lists/GLListCtrl.h"

#include "platform/mfc/Sync.h"

#include <atomic>
#include <functional>
#include <map>

class CWinThread;

// The texts of a string list in order.
std::vector<CString> Items(const CStringList& list);

// The loader thread's procedure (argument: the list).
UINT LoadThreadProc(LPVOID list);

// Status text for the owner's status bar (lParam: CString*).
constexpr UINT WM_ADOLIST_STATUSMSG = 0x801E;
// Cell text question to the parent (wParam: CString* field name, lParam: LVITEM*); nonzero: the
// parent wrote the text.
constexpr UINT WM_ADOLIST_CELLTEXT = WM_APP + 0x33;
// Options of a statement that returns no rows (adCmdText | adExecuteNoRecords).
constexpr long kTextNoRecords = 0x81;
// Command of the list's XML save.
constexpr UINT ID_ADOLIST_SAVEXML = 60689;

class CADOListCtrl : public CGLListCtrl {
    DECLARE_DYNCREATE(CADOListCtrl)

public:
    struct KEYSTRUCT {
        CStringList lstKeyFields;
        CStringList lstKeyTypes;
        CStringList lstKeyValues;
        int nPosition = 0;
    };
    struct REC_SEL_ITEM {
        int nPage = 0;
        int nItem = 0;
        ULONG nAbsPos = 0;
        _variant_t varBookmark;
    };

    CADOListCtrl();
    ~CADOListCtrl() override;
    CADOListCtrl& operator=(const CADOListCtrl& other);

    // ---- set-up -------------------------------------------------------------------------
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void* GetConnPtr() override { return m_pConnection.GetInterfacePtr(); }

    // ---- statement, pages, rows ---------------------------------------------------------
    // Opens `statement` (trimmed) into m_GenData and prepares the columns. FALSE for an empty
    // statement or one that does not open (the previous rows are then shown again).
    BOOL OpenRecordSet(CString statement);
    void LoadItems() override;
    // Page mode: shows the 0-based page (TRUE at once for the current page without force).
    // All-rows mode: loads every row, on a worker when m_bLoadInThread is set (FALSE then).
    BOOL LoadPage(unsigned long page, int direction, int force, int focus) override;
    BOOL LoadFirstLastPage(BOOL first) override;
    BOOL SetPageSize(int size, int reload) override;
    // The recordset's page size; 10 without one.
    long GetPageSize() override;
    ULONG CalcAbsPos(int page, int item);
    ULONG AbsPos2PageNum(ULONG position, int& posInPage);
    void CountRecs();
    void CountRecsSQL();
    // The FROM part of m_strDefSQL, upper-cased, from the blank before FROM up to GROUP BY,
    // HAVING or ORDER BY; empty without FROM.
    CString GetFromStr();
    void Refresh() override;
    virtual void RefreshNoRequery();
    static BOOL IsCommandSP(const CString& statement);
    // A value as it goes into a filter text, by field type (5 number with "." as decimal point,
    // empty for a text that is no number; 7 date literal or "''"; 11 as is; 200/201 quoted;
    // others empty).
    static CString PrefixValue(CString value, int fieldType);
    // A number typed in the user's locale as a plain number text ("-1234.5": the locale's
    // thousands separators dropped, its decimal separator read as "."); empty when the trimmed
    // text is not a number (letters, a second point, "inf").
    static CString LocaleNumberText(const CString& text);
    // The types whose cells are written as numbers: adDouble, adSingle, adCurrency, adDecimal,
    // adNumeric, adVarNumeric and the integer types.
    static BOOL IsNumberFieldType(int fieldType);
    // The integer types among them (no fraction is written to such a field).
    static BOOL IsWholeNumberType(int fieldType);
    // The types whose cells are dates: adDate, adDBDate and adDBTimeStamp. A column of any of
    // them shows, prints, edits and writes back its cells as dates (an empty cell is NULL).
    static BOOL IsDateFieldType(int fieldType);
    // A cell text of a number column as the value of its field type: read by `picture` when
    // there is one (CStringEx::UnTransformText, European), else in the user's locale; a double
    // for adDouble and adSingle, an exact decimal (every digit kept) for adCurrency, adDecimal,
    // adNumeric and adVarNumeric, a 32-bit (or, when it needs them, 64-bit) integer for the
    // integer types. An empty variant for a text that is no number, a fraction for an integer
    // type, or a whole number out of the integer type's own range (tinyint 0..255, smallint
    // 16 bits, the unsigned types from 0: tv::ado::IntegerRange).
    static _variant_t NumberValue(const CString& text, const CString& picture, int fieldType);
    virtual CString FormatValues(int column, CString value);
    // The types a column's picture formats, in the window, the print-out and the workbook
    // alike: every number type (IsNumberFieldType), whole numbers too.
    static BOOL IsNumberType(int type);
    // A number as the list shows it: the value (or, when it is no number, `text` read back by
    // the picture) written by `picture` with thousands separators, trimmed.
    static CString PictureText(const _variant_t& value, const CString& text, const CString& picture);

    // ---- ordering -----------------------------------------------------------------------
    virtual CString GetOrderString(int allColumns);
    virtual BOOL ReOrder(CString order);
    void DoSort() override;
    void SetOrderColumn(int column, BOOL toggle) override;
    // The field dictionary of the order column's field in the list's parameter group (Ctrl+F2);
    // the root connection is open only while it is shown.
    void ShowFldInfo() override;
    CCmRootConnection m_RootConnection;

    // ---- all rows, loader thread --------------------------------------------------------
    // Reads every row of the recordset into the control; FALSE when an error ended the load.
    virtual BOOL LoadAllPages();
    // Whether a loader thread of this list is running.
    BOOL IsLoading() const;

    // ---- keys, finds, filter, deletes, XML ----------------------------------------------
    void InitKeyStruct(KEYSTRUCT& keys);
    void GetKeyValues(int row, KEYSTRUCT& keys);
    void GetKeyValues(_RecordsetPtr recordset, KEYSTRUCT& keys);
    void GetKeyValues(KEYSTRUCT& keys);
    // The 0-based position of the first row with those key values; -1 when none matches or
    // the lists do not fit together.
    long FindKeyPos(CStringList* fields, CStringList* values, CStringList* types);
    long FindKeyPos(KEYSTRUCT& keys);
    // Brings the row into view and focuses it; FALSE when it is not found.
    BOOL Move2KeyRec(CStringList* fields, CStringList* types, CStringList* values);
    BOOL Move2KeyRec(KEYSTRUCT& keys);
    virtual int Compare(CString text, int row, int column, int exact);
    long FindItemExact(CString text, int column) override;
    long FindItemExact(CString text, int column, int start) override;
    virtual int FindItemExact2(CString text, int column);
    long ItemFind(CString text, int column, BOOL flags) override;
    // Edits the filter value of the order column and applies all filter values.
    virtual void SetFilter();
    // Sets (or, with an empty value, removes) the filter value of a field and rebuilds
    // m_strFilter; the editor of SetFilter ends here.
    void SetFilterValue(const CString& field, const CString& value);
    // Builds m_strFilter from m_mapFilter; a running loader thread is stopped first (it reads
    // the filter), so the rows shown are those of a load still to come (Refresh).
    void BuildFilter();
    BOOL IfExist(CString value, int column, CString& message) override;
    void ItemDelete(BOOL confirm) override;
    void ItemDeleteAll() override;
    // Deletes the rows the list shows (its statement's WHERE and its filter) by their keys in
    // one transaction; the number deleted, -1 on failure (nothing deleted then).
    long DeleteShownRows(CString& error);
    CString GetProviderError();
    static CString GetComError(const _com_error& error);
    virtual BOOL SaveData2XML(CString file);
    virtual BOOL LoadDataFromXML(CString file, CString excluded, CStringList& fixedFields, CStringList& fixedValues);

    // ---- selection, check marks, write-back ---------------------------------------------
    void SelectVirtItem(int page, int item) override;
    virtual void CheckVirtItem(int page, int item, int check);
    void GetSelectedRows() override;
    void GetCheckedRows() override;
    void SetCheckItems(int column, CString values, CString separator) override;
    void ReSelectItems();
    virtual void GetSerialized2List(CStringList& list);
    BOOL ItemSaveLast(int row, int columns, WORD key) override;

    // ---- fields -------------------------------------------------------------------------
    _ConnectionPtr m_pConnection;
    _RecordsetPtr m_pRecordset;
    CGenData m_GenData;
    CGenData m_GenDataEdit;
    int m_bLoadInThread = 0;
    CString m_strSkipFields;
    CString m_strStatusText;
    int m_bFocusOnRedraw = 1;
    int m_nCursorLocation = adUseClient;
    int m_nCursorType = adOpenKeyset;
    int m_bRequeryOnSameOrder = 1;
    std::map<ULONG, REC_SEL_ITEM> m_mapSelected;
    std::vector<std::pair<CString, CString>> m_mapFilter;   // field, value; in entry order
    int m_bAltPressed = 0;
    CString m_strFilter;
    int m_bStopLoad = 0;
    CWinThread* m_pLoadThread = nullptr;
    CString m_strLastSQL;
    int m_nCommandOptions = adCmdText;
    long m_nRecordCount = 0;
    int m_nFocusRow = 0;
    CString m_strOrderBy;
    CString m_strLastError;          // the last failing statement's error
    long m_nLastDeleteCount = 0;     // rows removed by the last delete command

    static CCriticalSection m_cs;

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnColumnClickAdo(NMLISTVIEW* click, LRESULT* result);
    void OnDestroy();
    void onSave();
    void ReDrawGrid();
    BOOL IfOpenClose();
    BOOL FindSupportBk(const CString& statement);
    void LoadGridRow();
    // Where each column definition finds its value in the open recordset.
    struct ColumnSource {
        std::vector<long> index;    // field index, -1: the recordset lacks the field
        std::vector<int> type;      // the field's ADO type, else the column's field type
        std::vector<CString> field;
    };
    ColumnSource MapColumns();
    // The values of the current row (NULL for a missing or unreadable field).
    std::vector<_variant_t> ReadRow(const ColumnSource& source);
    // The texts of one row, one per column definition, as the list shows them (asks the parent).
    std::vector<CString> FormatRow(const ColumnSource& source, std::vector<_variant_t>& values, int row);
    // The text of column `column` of control row `row` for its value (asks the parent).
    CString FormatCell(const ColumnSource& source, int column, const _variant_t& value, int row);
    // Rows of an all-rows load are added as text-callback rows that name their row in the
    // loaded rows; a cell is formatted when it is painted or read (here).
    CString ShownText(int row, int column, LPARAM source);
    // Appends text-callback rows for those store rows; the index of the first, -1 on failure.
    int AppendShownRows(const std::vector<LPARAM>& rows);
    // Appends a row with its texts; `values` (one per column definition) are kept as its stored
    // values.
    void AddRowTexts(const std::vector<CString>& texts, std::vector<_variant_t> values);
    // The stored values of control row `row`, one per column definition: as the row was read,
    // or as the list last wrote it. FALSE for a row the list neither read nor wrote (a row
    // added to the control by hand), whose cells are only texts.
    BOOL StoredRow(int row, std::vector<_variant_t>& values);
    // The field `field` of the list's query; null when the query is not open or has no such field.
    FieldPtr QueryField(const CString& field);
    // The value control cell (row, column) holds: ColumnValue of its text (a choice column's
    // description turned into its stored code first). An empty variant for a number or date
    // that cannot be read; `expected` then, when given, gets what the cell should hold ("a
    // whole number", "a whole number from -32768 to 32767" for one beyond its type, "a number",
    // "a number of at most 10 digits before the decimal point", "a date").
    _variant_t CellValue(int row, int column, CString* expected = nullptr);
    // The value `text` stands for in column `column`, by the one rule every road to the
    // database takes (CellValue is this rule for a cell's text). A number is read when the
    // column's type or the type of its field in the list's query is a number type: by the
    // column's picture (its mask without one), else in the user's locale, as a whole number of
    // the field's own range where either type is a whole-number type, within the digits a
    // decimal field holds before its point; and it is written as the field's type holds it. A
    // date (either type a date type) is NULL when empty, and so is an empty number where the
    // field may hold NULL (else 0). A text goes to a text field as TextValue takes it. An empty
    // variant for a number or date that cannot be read, or a text too long for its field;
    // `expected` then says what the column takes.
    _variant_t ColumnValue(int column, CString text, CString* expected = nullptr);
    // A text as a text field of `fieldType` and defined length `size` takes it: as it is,
    // without the blanks beyond the length; an empty variant for a text longer than the field
    // (`expected` then says "a text of at most 40 characters"), never cut by the database.
    static _variant_t TextValue(const CString& text, int fieldType, long size, CString* expected);
    // The list's own refusal of `text` in column `column`: "The value "12,5" of column 2
    // (Υπόλοιπο) cannot be written: it is not a whole number."
    CString CannotWriteText(int column, const CString& text, const CString& expected);
    // Whether control cell (row, column) still shows `stored`, the value its row was read (or
    // last written) with: such a cell was not edited.
    bool CellShows(int row, int column, const _variant_t& stored);
    // Writes `value` into control cell (row, column) as the list shows a loaded value (by the
    // column's picture; the parent may supply the text) and keeps it as the cell's stored
    // value. Nothing for a row the list neither read nor wrote.
    void ShowCellValue(int row, int column, const _variant_t& value);
    // Whether `field` of the list's query is a decimal, numeric or money field and `value`
    // (not NULL) can be one; `held` then gets the value as the field holds it once written:
    // rounded half away from zero to the field's scale, as the database keeps it.
    bool ExactFieldValue(const CString& field, const _variant_t& value, _variant_t& held);
    // After row `row` was written: keeps what its cells now hold as its stored values (a cell
    // that still shows its stored value keeps it, any other the typed value of its text,
    // CellValue, NULL when unreadable), so the row is found by what it now holds.
    void KeepCellValues(int row);
    // One key column's condition on a stored value: "F IS NULL" for a NULL, else "F = ?" with
    // the value appended to `params` as its own type (a text without its trailing blanks).
    static CString StoredKeyPart(const CString& field, _variant_t value, std::vector<_variant_t>& params);
    BOOL CheckIfSelected(int page, int item);
    void RemoveVirtSelItem(int page, int item);
    void GetKeyValues(int row, CStringList* fields, CStringList* values);
    CRect GetFilterRect(int column);
    void SortInMemory(int column, int direction);
    void ReportFailure(const CString& text);
    // A cell text turned into the typed value of its field type (5 number, 7 date, else text);
    // an empty variant for a number or date that cannot be read.
    static _variant_t TypedValue(const CString& text, int fieldType);
    // The condition on every key column of one row: "F = ?" with the stored value bound as its
    // own type (a text without its trailing blanks), "F IS NULL" for a NULL; ok is false when
    // the list has no key column.
    struct KeyCondition {
        CString where;
        std::vector<_variant_t> params;
        bool ok = true;
    };
    // Runs `sql` with '?' markers bound to `params` in order; the rows, or a closed recordset.
    // `affected` (may be null) gets the rows changed. Raises _com_error.
    static _RecordsetPtr RunBound(const _ConnectionPtr& connection, const CString& sql, const std::vector<_variant_t>& params,
                                  long options, long* affected = nullptr);
    // The condition on the write key (WriteKeyColumns); ok is false without one.
    KeyCondition BuildKeyCondition(const std::function<_variant_t(int column)>& valueOf);
    // The columns by which a row is found when it is written or deleted (the list's write
    // key): its key columns; a list without one takes the columns of its table's primary key
    // when it shows every one of them (a hidden column will do). Empty with neither: the list
    // then writes and deletes nothing (NoKeyText), never by another column.
    std::vector<int> WriteKeyColumns();
    // Whether the field of `column` is an identity column of the list's table: the database
    // numbers it, and the list never writes it. FALSE for a column without a field, or when
    // the table cannot be read.
    BOOL IsIdentityColumn(int column);
    // Whether `field` is a column of the list's table (not of a joined one); TRUE when the
    // table cannot be read (the write then says what is wrong).
    BOOL IsTableField(const CString& field);
    // The list's refusal to write or delete without a write key, naming its table.
    CString NoKeyText();
    // The table name of m_strDefTable (its first word: the text may go on with a WHERE).
    CString DefTableName() const;
    // After row `row` was written (KeepCellValues done): the row takes, for an `inserted` one,
    // the number the database gave its identity key (SCOPE_IDENTITY() on the list's
    // connection), and is read back by its write key, through the list's statement (so that
    // joined, looked-up and computed columns come too), else from its table; every cell then
    // shows what was read, as a loaded row shows it, and keeps it as its stored value. FALSE
    // when the row cannot be read back (the cells are then left as they are).
    BOOL ShowRowAsStored(int row, BOOL inserted);
    // m_strDefSQL without a closing ORDER BY (a derived table may not carry one).
    CString DefSqlWithoutOrder() const;
    // Asks for the filter value of a column over `rect` (screen coordinates); FALSE when
    // cancelled. Tests and owners with an editor of their own override it.
    virtual BOOL EditFilterText(int column, const CRect& rect, CString& value);
    DECLARE_MESSAGE_MAP()

private:
    // What the rows of the control were made from, so that a row is found in the database by
    // its stored values, never by its texts. A row's source value (tv::ListModel::Source) names
    // either a row of `rows`, the clone an all-rows load shares with the recordset (so the rows
    // stay when the recordset is closed or opened again), or (KeptSource) an entry of `kept`,
    // the values of a row added with its texts (page rows, streamed rows, rows the list wrote).
    // Written and read on the owner's thread only; every load starts it afresh.
    struct ShownRows {
        _RecordsetPtr rows;
        ColumnSource columns;
        std::vector<std::vector<_variant_t>> kept;
    };
    ShownRows m_shown;
    // What the list's table says of its columns, read once per table and connection: its
    // primary key's column names and, by upper-cased field name, whether a field is an
    // identity column.
    struct TableFacts {
        CString table;
        const void* connection = nullptr;
        bool keyRead = false;
        QStringList primaryKey;
        bool columnsRead = false;
        QStringList columns;
        std::map<QString, bool> identity;
    };
    TableFacts m_tableFacts;
    TableFacts& Facts();
    static constexpr LPARAM KeptSource(size_t index) { return -2 - static_cast<LPARAM>(index); }
    // The value of column `column` of the row that `source` names; NULL when it names none.
    _variant_t ShownValue(LPARAM source, int column) const;
    // Keeps `values` as the stored values of control row `row`.
    void KeepRow(int row, std::vector<_variant_t> values);

    friend UINT LoadThreadProc(LPVOID list);
    void StopLoader();
    void WaitLoadThreadToExit();
    BOOL LoadAllRows(long load);

    std::atomic<long> m_nLoadId{0};     // the number of the load last started
    std::atomic<long> m_nStopId{0};     // the load a stop request names
    std::atomic<bool> m_bWorkerRunning{false};
    HANDLE m_hLoadThread = nullptr;     // our duplicate of the worker's handle
};
