// CGenData: the data facade through which the library's database work runs.
//
// One data object holds one ADO connection (shared with whoever handed it in) and one current
// recordset (the ADO recordset of the embedded CADORecordset m_rsCurrent), remembers the database
// kind of its connection, keeps the last database error, caches company parameters (STO_ETA) and
// knows its message group in the catalogue.
//
// Invariants:
//  1. The query, command, record, parameter and transaction operations catch ADO's COM errors,
//     record them (m_strErrorText, m_strErrorCommand, m_dwErrorCode) through ADOError, show the
//     Greek warning box while m_bShowErrors is set, and answer FALSE, 0 or an empty value.
//     Navigation forwards and the thin accessors let _com_error reach the caller.
//  2. m_eDbKind is always GetTypeDB(m_pConnection); it changes only with SetConnectionPtr.
//  3. Every open of the current recordset closes the previous one first and leaves the
//     connection's cursor location as it found it (the two command executions leave it client
//     side).
//  4. m_saSTDParams is kept sorted by CompareSTDParam (NAME without regard to case); a key is
//     cached only after a successful read. Keys and values reach SQL as bound parameters.
//  5. A transaction begun by StartTransaction and still open when the data object goes away is
//     rolled back and reported (never committed silently, never left open on a shared connection).
//
// Files: GenDataKinds.cpp (kinds and SQL adaptation), GenDataConnection.cpp, GenDataErrors.cpp,
// GenDataParams.cpp, GenDataTransactions.cpp, GenDataFiles.cpp, GenDataNavigation.cpp,
// GenDataQueries.cpp, GenDataRecords.cpp, GenDataSchema.cpp.
#pragma once

#include "platform/ado/Adox.h"
#include "platform/ado/Ado.h"
#include "platform/mfc/Collections.h"
#include "platform/mfc/String.h"
#include "platform/mfc/Sync.h"
#include "platform/mfc/OleDateTime.h"
#include "tvframelib/data/ADORecordset.h"
#include "tvframelib/core/ADOTypes.h"

#include <functional>
#include <vector>

class CADOCommand;
class CADOParameter;

class CGenData {
public:
    // Stored-procedure support of a database kind.
    enum ProcTypeEnum { ProcNone = 0, ProcSqlServer = 1, ProcOracle = 2 };

    // One company parameter of STO_ETA, in this order.
    struct STD_PARAM_REC {
        CString NAME;
        CString PERIGR;
        CString VAL;
    };

    // What a catalogue lookup answers: a text and an integer the catalogue leaves empty and 0,
    // then prompt, label, tool tip, print label and status text.
    struct MSG_REC {
        CString strKey;
        long nNumber = 0;
        CString strPrompt;
        CString strLabel;
        CString strToolTip;
        CString strPrnLabel;
        CString strStatus;
    };
    // The catalogue behind GetMessageStr (number, default, group). By default the session's
    // catalogue (CTVSession::m_GenMsgs), the prompt of a "GENERAL" message passing through
    // tv::data::CatalogueText; a replacement (tests) takes its place, nullptr restores it.
    using MessageLookup = std::function<MSG_REC(UINT number, const CString& defaultText, const CString& group)>;
    static void SetMessageLookup(MessageLookup lookup);

    CGenData();
    CGenData(const CGenData& other);
    // Empties the cache; rolls back (and reports) a transaction StartTransaction left open;
    // releases connection and catalog; the recordset object closes its recordset.
    virtual ~CGenData();
    // Copies the recordset object (shared recordset), shares connection and catalog, copies the
    // show-errors flag, message group, transaction flag, the three error members, kind and
    // command time-out; lock type, affected count, last operation and cache stay.
    CGenData& operator=(const CGenData& other);

    // ---- connection and kind ----
    void SetConnectionPtr(_ConnectionPtr connection);
    _ConnectionPtr GetConnectionPtr() const { return m_pConnection; }
    _RecordsetPtr GetRecordsetPtr() const { return m_rsCurrent.GetRecordset(); }
    // A new open connection; empty for an empty string or on any error (nothing shown).
    static _ConnectionPtr CreateAndOpenConnection(const CString& connectionString, int commandTimeOut, int connectionTimeOut);
    // A second connection with the given one's string and time-outs; empty for an empty argument or
    // when opening fails. Reading the given connection's settings may raise _com_error.
    static _ConnectionPtr CreateAndOpenConnection(_ConnectionPtr connection);
    // Closes (when open) and releases; the pointer is empty afterwards. Errors show a box.
    static void CloseAndDestroyConnection(_ConnectionPtr& connection);
    BOOL ConvertSqlCmd(CString& sql) { return ConvertSqlCmd(m_eDbKind, sql); }
    BOOL SetLockType(LockTypeEnum lockType);
    CADOTypes::DBTypeEnum GetDbKind() const { return m_eDbKind; }

    // Kind of `connection` from its "Provider Name", "DBMS Name" (and through the ODBC bridge
    // "Driver Name") properties. Never fails: no connection, no match or any COM error gives 0.
    static CADOTypes::DBTypeEnum GetTypeDB(_ConnectionPtr connection);
    // 1 for kinds 4, 5, 64, 128, 256; 2 for 16; 0 otherwise.
    static ProcTypeEnum GetProcSupport(CADOTypes::DBTypeEnum kind);
    static ProcTypeEnum GetProcSupport(_ConnectionPtr connection);
    // Kinds 4 and 5 leave `sql` as it is (TRUE). Every other kind removes "[dbo].", "[DBO].",
    // "dbo.", "DBO." and replaces "WITH(NOLOCK)" and "WITH (NOLOCK)" by one blank, exactly and
    // case-sensitively, literals included; TRUE for kinds 0, 16, 32, 64, 128, 256, 512, FALSE for
    // the rest (the text is rewritten in both cases).
    static BOOL ConvertSqlCmd(CADOTypes::DBTypeEnum kind, CString& sql);
    static BOOL ConvertSqlCmd(_ConnectionPtr connection, CString& sql);
    // TRUE when the connection's Provider, upper-cased, contains ".JET". An empty connection
    // raises _com_error(E_POINTER).
    BOOL IsJetProvider(_ConnectionPtr connection);

    // ---- error report and catalogue messages ----
    // Keeps the error (code, description, command) and, while m_bShowErrors is set, shows the
    // Greek warning box; integrity violations end in catalogue message 178 or 179.
    void ADOError(const CString& command, const CString& operation, const _com_error* error);
    // The box alone from the given values, when m_bShowErrors is set; keeps nothing.
    void ADOError(const CString& command, const CString& operation, unsigned int code, const _bstr_t& description1, const CString& description2);
    // "HRESULT: 0x%08lx; Error: %s", extended with source and description when the error has them.
    CString GetComError(const _com_error& error);
    void SetMsgGroup(const CString& group) { m_strMsgGroup = group; }
    CString GetMsgGroup() const { return m_strMsgGroup; }
    MSG_REC GetMessageStr(UINT number, const CString& defaultText);
    BOOL LoadMsgs(int unused, const CString& unusedText, const CString& group);
    BOOL LoadMsgs(const CString& unusedText, const CString& group);
    // The logging hook of the facade: writes nothing.
    void LogValue(const CString& value, const CString& fileName, const CString& tag, int flag);

    // ---- company-parameter cache (STO_ETA) ----
    // Results of GetSTDParam: 0 read, 1 no connection or a database error (reported, value
    // untouched), 2 no row of that NAME, 3 empty key. SetSTDParam: 0 written, 1 database error
    // (reported), 2 no row, 3 empty key.
    void InitSTDParams(const CString& keyList, const CString& statement);
    int GetSTDParam(CString key, CString& value);
    int GetSTDParam(CString key, SYSTEMTIME& value);
    int GetSTDParam(CString key, double& value);
    int GetSTDParam(CString key, long& value);
    int GetSTDParam(CString key, unsigned long& value);
    int GetSTDParam(CString key, int& value);
    int GetFromSTDParam(CString key, CString& value);
    int GetFromSTDParam(CString key, SYSTEMTIME& value);
    int GetFromSTDParam(CString key, long& value);
    int GetFromSTDParam(CString key, unsigned long& value);
    int GetFromSTDParam(CString key, double& value);
    int GetFromSTDParam(CString key, int& value);
    int SetSTDParam(CString key, CString value);
    int SetSTDParam(CString key, SYSTEMTIME value);
    int SetSTDParam(CString key, double value);
    int SetSTDParam(CString key, long value);
    int SetSTDParam(CString key, unsigned long value);
    int SetSTDParam(CString key, int value);
    int SetToSTDParam(CString key, CString value);
    int SetToSTDParam(CString key, SYSTEMTIME value);
    int SetToSTDParam(CString key, long value);
    int SetToSTDParam(CString key, unsigned long value);
    int SetToSTDParam(CString key, double value);
    int SetToSTDParam(CString key, int value);
    static int CompareSTDParam(const STD_PARAM_REC& a, const STD_PARAM_REC& b);
    // Test and diagnostic view of the cache, in its sorted order.
    const std::vector<STD_PARAM_REC>& CachedSTDParams() const { return m_saSTDParams; }

    // ---- transactions ----
    // Commits a pending transaction of this object first; serializable raises the isolation level
    // for this transaction. FALSE after a reported error.
    BOOL StartTransaction(BOOL serializable = FALSE);
    // Commit or roll back, then read committed; FALSE after a reported error (flag unchanged).
    BOOL EndTransaction(BOOL commit);
    // @@TRANCOUNT of the connection; 0 when it cannot be read.
    int GetTransactionCount();
    BOOL GetTransState() const { return m_bInTransaction; }

    // ---- file and text utilities (no database) ----
    // Copies `source` to `destination` (LPT1:..LPT3: lose their colon) in text mode, replacing or
    // appending. The source is opened first: FALSE, destination untouched, when it cannot be.
    BOOL FCopy(CString destination, CString source, BOOL append);
    // The bytes FCopy writes for `source` (read and written back in text mode); FALSE when
    // the file cannot be read.
    static BOOL FCopyBytes(const CString& source, QByteArray& bytes);
    // Removes every file matching the path or pattern; FALSE at the first failure (a matching
    // folder counts as one); TRUE when nothing matches.
    BOOL FDelete(CString pattern);
    BOOL IsExistFile(CString path, BOOL binary);
    BOOL IsExistFolder(CString path);
    static CString GetTmpPath();
    // A new empty file "TVxxxxxx", created exclusively in the process's private folder
    // (tv::PrivateTempFolder, mode 0700) inside the temporary folder (or the application
    // folder): "<folder>\TV-xxxxxx\TVxxxxxx". The current folder is left at the application
    // folder. Empty when no file can be made.
    CString TempFile();
    void GetKoma(CString text, CStringList& list, CString separator);
    CString ExtractFieldName(CString expression);
    BOOL CheckAFM(CString number);

    // ---- navigation, counts, connection strings, diagnostics ----
    BOOL ADOIsEOF() { return m_rsCurrent.GetRecordset()->GetEOF() ? TRUE : FALSE; }
    BOOL ADOIsEof() { return ADOIsEOF(); }
    BOOL ADOIsBOF() { return m_rsCurrent.GetRecordset()->GetBOF() ? TRUE : FALSE; }
    BOOL ADOIsBof() { return ADOIsBOF(); }
    void ADOMoveFirst() { m_rsCurrent.GetRecordset()->MoveFirst(); }
    void ADOMoveNext() { m_rsCurrent.GetRecordset()->MoveNext(); }
    void ADOMovePrevious() { m_rsCurrent.GetRecordset()->MovePrevious(); }
    void ADOMoveLast() { m_rsCurrent.GetRecordset()->MoveLast(); }
    EditModeEnum GetEditMode();
    BOOL IsRecSetEmpty();
    unsigned long ADOGetRecordCount();
    // -1 for an empty interface or when RecordCount fails; a walk from the current position when
    // the provider answers -1 (then MoveFirst).
    int ADOGetRecordCount(_RecordsetPtr recordset);
    int ADOGetCurRsCount(BOOL walk);
    CString ExtractValue(CString connectionString, CString key);
    CString GetUserID(CString connectionString) { return ExtractValue(connectionString, CString("USER ID")); }
    CString GetPassword(CString connectionString) { return ExtractValue(connectionString, CString("PASSWORD")); }
    CString GetDatabaseName(CString connectionString);
    CString GetServerName(CString connectionString) { return ExtractValue(connectionString, CString("DATA SOURCE")); }
    CString GetDatabaseName();
    CString GetServerName();
    CString GetProviderError();
    // Writes "ConnProperties.txt" in the current folder (name TAB value per property).
    BOOL GetConnectionProperties();
    BOOL ADOXCreateCatalog();
    BOOL ADOXIsExistTable(CString tableName);

    // ---- queries and commands ----
    _RecordsetPtr ADOExecuteSQL(CString sql, int noRows);
    BOOL ADOExecuteSQL(CString sql);
    BOOL ADOExecuteCommand(CADOCommand* command);
    BOOL ADOExecuteCommandSP(CString procedure);
    BOOL ADOOpenTable(CString table, CString sort);
    BOOL ADOOpenRecordset(CString sql, CursorTypeEnum cursorType = adOpenKeyset, CursorLocationEnum cursorLocation = adUseClient,
                          long options = adCmdText, BOOL moveFirst = TRUE);
    BOOL ADOOpenCommandRecordset(CADOCommand* command);
    BOOL ADOOpenCommandRecordsetSP(CString procedure);
    BOOL ADOOpenRecordsetAuto(CString sql, int openKind);
    void ADOCloseRecordset();
    void SetRecordsetPtr(_RecordsetPtr recordset, BOOL closeFirst);
    // The next result set of the batch the current recordset came from; null when the batch has
    // no more. Raises _com_error without a current recordset.
    _RecordsetPtr ADOGetNextRecordSet();
    ADOX::_CatalogPtr ADOXGetCatalog() const { return m_pCatalog; }
    int ADOGetSQLRecCount(CString sql);
    double ADOGetSumSQL(CString sql);
    BOOL ADOCreateMEM_Recset();
    BOOL ExistsTable(CString name);
    BOOL ExistsView(CString name);
    BOOL RemoveParameters();
    BOOL AddParameter(CADOParameter* parameter);
    BOOL AddParameter(CString name, int type, int direction, long size, _variant_t value, int precision, int scale);
    BOOL AddParameter(CString name, int type, int direction, long size, int value);
    BOOL AddParameter(CString name, int type, int direction, long size, long value);
    BOOL AddParameter(CString name, int type, int direction, long size, double value, int precision, int scale);
    BOOL AddParameter(CString name, int type, int direction, long size, CString value);
    BOOL AddParameter(CString name, int type, int direction, long size, COleDateTime value);

    // ---- records and typed fields ----
    BOOL SeekInTable(CString criterion, int fromFirst);
    BOOL SeekInTable(CStringList* criteria, int fromFirst);
    BOOL ADOInsertRecord();
    BOOL ADOUpdateRecord();
    BOOL ADODeleteRecord(int all);
    // Getters never show a box: a missing field or recordset gives the default (empty, 0, the
    // all-zero date, NULL).
    CString GetStrField(CString name, int escapes = 0);
    CString GetStrField(int index, int escapes = 0);
    CString GetStrFieldOEM(CString name);
    CString GetStrFieldOEM(int index);
    CString GetStrFieldANSI(CString name);
    CString GetStrFieldANSI(int index);
    int GetIntField(CString name);
    long GetLongField(CString name);
    double GetDblField(CString name, unsigned decimals);
    float GetFloatField(CString name, unsigned decimals);
    BOOL GetBoolField(CString name);
    SYSTEMTIME GetDateField(CString name);
    _variant_t GetVarField(CString name);
    CString GetDateAnsiField(CString name);
    // Setters write into the current row (a failure is recorded, never shown).
    void SetIntField(CString name, int value);
    void SetLongField(CString name, long value);
    void SetDblField(CString name, double value, unsigned decimals);
    void SetFltField(CString name, float value, unsigned decimals);
    void SetBoolField(CString name, int value);
    void SetDateField(CString name, SYSTEMTIME value);
    void SetDateTimeField(CString name, SYSTEMTIME value);
    void SetVarField(CString name, _variant_t value);
    void SetStrField(CString name, CString value);
    int GetFieldCount();
    CString GetFieldName(int index);
    int GetFieldPosition(CString name);
    DataTypeEnum GetFieldType(int index);
    DataTypeEnum GetFieldType(CString name);
    BOOL IsFieldExist(CString name);
    // The field names of the current recordset in order (an empty array without one).
    void GetRecSetFlds(CStringArray& names);

    // ---- schema utilities and diagnostics ----
    // The new table's name ("#" + table by default), empty on failure. Never drops a permanent
    // table: an existing target that is not a temporary (#) table is an error.
    CString CreateTmpTable(CString table, BOOL keepIdentity, CString prefix);
    // The CREATE TABLE text for `columns` (ADOX order) or empty with *badType set to the first ADO
    // type that has no clause.
    struct TmpColumn {
        CString name;
        int type = 0;
        long attributes = 0;
        long definedSize = 0;
        int precision = 0;
        int scale = 0;
        bool autoIncrement = false;
    };
    static CString BuildCreateTmpTableText(const CString& target, const std::vector<TmpColumn>& columns, BOOL keepIdentity, int* badType);
    CString BuildCmdText_CopyRecords(CString table, CString paramFields, CString keyFields, CString excludedFields);
    BOOL GetUserDatabases(CStringList& names, CString server);
    long GetDB2IdentityValue(CString table);
    BOOL GetRSProperties(CString sql, CString dumpName);
    BOOL GetFieldsProperties(CString sql, CString dumpName);

    static CCriticalSection m_CriticalSection;

    // Public as the callers read and clear them around operations with show-errors off.
    CADORecordset m_rsCurrent;
    CString m_strErrorText;
    CString m_strErrorCommand;
    BOOL m_bShowErrors = TRUE;
    DWORD m_dwErrorCode = 0;
    LONG m_nRecordsAffected = 0;
    int m_nCommandTimeOut;
    LockTypeEnum m_nLockType = adLockOptimistic;

protected:
    // The text that ADOError shows (server, database, command, operation, code, descriptions,
    // catalogue text).
    CString ErrorBoxText(const CString& command, const CString& operation, long code, const CString& description1, const CString& description2,
                         const CString& catalogueText);
    void ADOErrorBRVCategory(unsigned long code, CString description, CString& out1, CString& out2, int& out);
    // Reports `error` with the last-operation text `operation` and answers nothing.
    void Report(const CString& command, const CString& operation, const _com_error& error);

    _ConnectionPtr m_pConnection;
    ADOX::_CatalogPtr m_pCatalog;
    CString m_strLastOperation;
    CString m_strMsgGroup = CString(" ");
    BOOL m_bInTransaction = FALSE;
    CADOTypes::DBTypeEnum m_eDbKind = CADOTypes::dbtNone;
    STD_PARAM_REC m_recSTDParam;
    std::vector<STD_PARAM_REC> m_saSTDParams;

private:
    // Index of m_recSTDParam.NAME in the cache, -1 when absent.
    int FindSTDParam();
    void AddSTDParam(const STD_PARAM_REC& rec);
    // Opens a row-returning statement on the connection with bound parameters (no report).
    _RecordsetPtr QueryBound(const CString& sql, const std::vector<_variant_t>& params);
    // Runs a statement with bound parameters; the affected count.
    long ExecBound(const CString& sql, const std::vector<_variant_t>& params);
    // Closes the current recordset in the recordset object and empties it.
    void DropCurrent();
    // Opens the current recordset on `source` (converted for the database kind in place) with
    // the given cursor, on the first row when `moveFirst`; false, with nothing reported, when
    // the statement leaves no open recordset. Database errors escape as _com_error.
    bool OpenCurrent(CString& source, CursorTypeEnum cursorType, CursorLocationEnum cursorLocation,
                     LockTypeEnum lockType, long options, bool moveFirst);
    template <class F>
    BOOL OpenFrame(const CString& command, const CString& operation, F&& open);
};
