// CADORecordset: one ADO Recordset with the Command that serves its stored-procedure opens, and
// the connection it works on.
//
// Invariants:
//  1. Open, OpenSchema, Requery, Close, SetSort and every field reader catch COM errors and report
//     them through ADOError, which keeps the description, shows the Greek warning box while the
//     show-errors flag is set (integrity violations end in catalogue message 178 or 179) and
//     throws CADOException while the throw flag is set; the operation then answers FALSE, 0 or
//     an empty value. Navigation, paging, bookmarks, the count and the thin accessors let
//     _com_error reach the caller.
//  2. Copies share the three ADO objects; destroying any copy closes the shared recordset.
//  3. m_eDbKind is the kind of m_pAdoConnection, set by SetConnection.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"
#include "platform/mfc/OleDateTime.h"
#include "tvframelib/core/ADOTypes.h"

class CADODatabase;
class CADOCommand;
class CADOParameter;

// The field-information record.
struct CADOFieldInfo {
    char m_strName[30];
    short m_nType;
    long m_lSize;         // actual size; 0 at EOF
    long m_lDefinedSize;
    long m_lAttributes;
    short m_nOrdinalPosition;
    long m_bRequired;
    long m_bAllowZeroLength;
    long m_lCollatingOrder;
};

class CADORecordset {
public:
    // Open kinds (the ADO command types they open as).
    enum cadoOpenEnum { openQuery = 1, openTable = 2, openStoredProc = 4, openUnknown = 8 };

    CADORecordset();
    explicit CADORecordset(CADODatabase* database);
    CADORecordset(const CADORecordset& other);
    CADORecordset& operator=(const CADORecordset& other);
    ~CADORecordset();

    void SetConnection(_ConnectionPtr connection);
    _ConnectionPtr GetActiveConnection() const { return m_pAdoConnection; }
    _RecordsetPtr GetRecordset() const { return m_pAdoRecordset; }
    CString GetQuery() const { return m_strQueryText; }
    void SetQuery(const CString& query) { m_strQueryText = query; }
    int GetShowErrorMsg() const { return m_bShowErrors; }
    void SetShowErrorMsg(int on) { m_bShowErrors = on; }
    int GetThrowException() const { return m_bThrowErrors; }
    void SetThrowException(int on) { m_bThrowErrors = on; }
    DWORD GetLastError() const { return m_dwErrorCode; }
    CString GetLastErrorString() const { return m_strErrorText; }
    CADOTypes::DBTypeEnum GetDbKind() const { return m_eDbKind; }

    // Opens `text` (empty: the stored query) as open kind 1/8 (query), 2 (table) or 4 (stored
    // procedure); another kind answers FALSE without a report. TRUE when the recordset is open.
    BOOL Open(_ConnectionPtr connection, const CString& text = CString(), int openKind = openUnknown);
    BOOL Open(const CString& text = CString(), int openKind = openUnknown);
    BOOL OpenSchema(int schema, const CString& schemaId = CString());
    BOOL Requery();
    void Close();
    BOOL IsOpen();
    BOOL IsConnectionOpen() { return TRUE; }

    BOOL IsEOF();
    BOOL IsEof() { return IsEOF(); }
    BOOL IsBOF();
    BOOL IsBof() { return IsBOF(); }
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    long GetAbsolutePage();
    void SetAbsolutePage(int page);
    long GetPageCount();
    long GetPageSize();
    void SetPageSize(int size);
    long GetAbsolutePosition();
    void SetAbsolutePosition(int position);
    void GetBookmark();
    BOOL SetBookmark();
    DWORD GetRecordCount();
    BOOL SetSort(const CString& sort);
    // Search and filter over the criteria syntax of Criteria.h (ADORecordsetSearch.cpp). Find takes
    // one comparison and direction 1 (forward) or -1 (backward); it keeps criteria and direction
    // for FindNext and the found row's bookmark; FALSE when nothing was found (the recordset then
    // stands at EOF or BOF), for another direction, or after a reported error. SetFilter does
    // nothing on a read-only recordset; FALSE after a reported error (malformed criteria).
    BOOL Find(const char* criteria, int direction = 1);
    BOOL FindFirst(const char* criteria);
    BOOL FindNext();
    BOOL SetFilter(const char* criteria);
    // Gives `target` a clone of this recordset's rows and position (its connection, query and
    // flags stay); FALSE after a reported error.
    BOOL Clone(CADORecordset& target);

    // Field metadata (ADORecordsetMeta.cpp). Names compare case-blind. GetFieldName: empty text
    // when the field's information cannot be had; GetFieldPosition: -1 when no field has the
    // name; GetFieldType: adVarChar (200) when the information cannot be had.
    CString GetFieldName(int index);
    int GetFieldPosition(const CString& name);
    DataTypeEnum GetFieldType(int index);
    DataTypeEnum GetFieldType(const CString& name);
    BOOL IsFieldExist(const CString& name);

    // Field reading: TRUE with `value` set, FALSE (value unchanged) after a reported error or a
    // type the form does not take. Whole numbers are read whole: one the variable cannot hold
    // is an error (an unsigned long takes every decimal from 0 to 2^64 - 1).
    BOOL GetFieldValue(const char* name, double& value);
    BOOL GetFieldValue(int index, double& value);
    BOOL GetFieldValue(const char* name, long& value);
    BOOL GetFieldValue(int index, long& value);
    BOOL GetFieldValue(const char* name, unsigned long& value);
    BOOL GetFieldValue(int index, unsigned long& value);
    BOOL GetFieldValue(const char* name, unsigned char& value);
    BOOL GetFieldValue(int index, unsigned char& value);
    BOOL GetFieldValue(const char* name, int& value);
    BOOL GetFieldValue(int index, int& value);
    BOOL GetFieldValue(const char* name, CString& value, CString dateFormat = CString());
    BOOL GetFieldValue(int index, CString& value, CString dateFormat = CString());
    BOOL GetFieldValue(const char* name, bool& value);
    BOOL GetFieldValue(int index, bool& value);
    // A NULL field gives a null date (its value kept) or a null currency of 0; a type other than
    // a date, or a currency, answers FALSE.
    BOOL GetFieldValue(const char* name, COleDateTime& value);
    BOOL GetFieldValue(int index, COleDateTime& value);
    BOOL GetFieldValue(const char* name, COleCurrency& value);
    BOOL GetFieldValue(int index, COleCurrency& value);
    BOOL GetFieldValue(const char* name, _variant_t& value);
    BOOL GetFieldValue(int index, _variant_t& value);
    BOOL IsFieldNull(const char* name);
    BOOL IsFieldNull(int index);
    BOOL IsFieldEmpty(const char* name);
    BOOL IsFieldEmpty(int index);
    long GetFieldCount();
    BOOL GetFieldInfo(const char* name, CADOFieldInfo* info);
    BOOL GetFieldInfo(int index, CADOFieldInfo* info);
    BOOL GetChunk(const char* name, CString& value);
    BOOL GetChunk(int index, CString& value);
    CString GetString(const char* columnDelimiter, const char* rowDelimiter, const char* nullText, long rows = 0);

    // Typed access by field name (ADORecordsetTyped.cpp). Getters read through GetVarField, so a
    // wrong name is reported once, as "GetVarField(name)"; a NULL field, an empty name and a
    // reported failure give the empty result (NULL variant, "", 0, FALSE, the all-zero date).
    _variant_t GetVarField(const char* name);
    // With `flag` nonzero the escapes \t, \n and \r become tab, line feed and carriage return.
    // A value without a text form (binary data) is reported and gives "".
    CString GetStrField(const char* name, int flag = 0);
    CString GetStrField(int index, int flag = 0);
    // The text converted ANSI to OEM (OEM to ANSI), trailing blanks removed.
    CString GetStrFieldOEM(const char* name);
    CString GetStrFieldOEM(int index);
    CString GetStrFieldANSI(const char* name);
    CString GetStrFieldANSI(int index);
    int GetIntField(const char* name);
    long GetLongField(const char* name);
    // Rounded half away from zero to `decimals` places.
    double GetDblField(const char* name, unsigned decimals);
    float GetFloatField(const char* name, unsigned decimals);
    // A text: 1 when it is "Ν" or "1" (any case), else 0; other values: -1 for true, 0 for false.
    BOOL GetBoolField(const char* name);
    // A date value, or a text read by the user locale or else as numbers split at "-/ :."
    // (year, month, day, hour, minute, second); the all-zero date when none gives a valid date.
    SYSTEMTIME GetDateField(const char* name);
    // GetDateField as the session's database date text, without time.
    CString GetDateAnsiField(const char* name);

    // Setters by name: write the value straight to the field (whatever the lock type); a
    // failure is reported and leaves the row's other pending changes.
    void SetVarField(const char* name, _variant_t value);
    void SetIntField(const char* name, int value);
    void SetLongField(const char* name, long value);
    // Writes the argument as a 32-bit integer, not as a boolean.
    void SetBoolField(const char* name, int value);
    void SetDblField(const char* name, double value, unsigned decimals);
    void SetFltField(const char* name, float value, unsigned decimals);
    // DB2 kinds (8 to 11): the date's database text; other kinds: a date value, the zero date
    // (30 December 1899) for a date that is not valid.
    void SetDateField(const char* name, SYSTEMTIME date);
    void SetDateTimeField(const char* name, SYSTEMTIME date);
    // Text; for double, decimal and numeric fields leading blanks are removed and "," becomes ".".
    // Nothing is written when the field's information cannot be had.
    void SetStrField(const char* name, CString value);

    // The SetFieldValue family: TRUE when written, or skipped on a read-only recordset; FALSE
    // after a reported failure. An empty text writes NULL; an int is written whole (32 bits), and
    // so are a long and an unsigned long (64 bits): a column too narrow for the number refuses
    // it (FALSE, reported) and keeps its value.
    BOOL SetFieldValue(int index, CString value);
    BOOL SetFieldValue(const char* name, CString value);
    BOOL SetFieldValue(int index, unsigned char value);
    BOOL SetFieldValue(const char* name, unsigned char value);
    BOOL SetFieldValue(int index, int value);
    BOOL SetFieldValue(const char* name, int value);
    BOOL SetFieldValue(int index, long value);
    BOOL SetFieldValue(const char* name, long value);
    BOOL SetFieldValue(int index, unsigned long value);
    BOOL SetFieldValue(const char* name, unsigned long value);
    BOOL SetFieldValue(int index, double value);
    BOOL SetFieldValue(const char* name, double value);
    BOOL SetFieldValue(int index, COleDateTime value);
    BOOL SetFieldValue(const char* name, COleDateTime value);
    BOOL SetFieldValue(int index, bool value);
    BOOL SetFieldValue(const char* name, bool value);
    // FALSE without writing when the amount's status is not valid.
    BOOL SetFieldValue(int index, COleCurrency value);
    BOOL SetFieldValue(const char* name, COleCurrency value);
    BOOL SetFieldValue(int index, _variant_t value);
    BOOL SetFieldValue(const char* name, _variant_t value);
    BOOL SetFieldNull(const char* name);
    BOOL SetFieldNull(int index);
    BOOL SetFieldEmpty(const char* name);
    BOOL SetFieldEmpty(int index);
    // Chunks: GetChunk into a buffer of the field's actual size; AppendChunk adds `length` bytes
    // (the first call after a move replaces the value). FALSE after a reported failure.
    BOOL GetChunk(const char* name, void* buffer);
    BOOL GetChunk(int index, void* buffer);
    BOOL AppendChunk(const char* name, const void* data, UINT length);
    BOOL AppendChunk(int index, const void* data, UINT length);

    // Row edits (ADORecordsetEdit.cpp). AddNew and Update: TRUE when done; a failure is
    // reported and answers FALSE with the pending changes kept, so they can be mended and saved
    // again or dropped with CancelUpdate. Delete: the current row, written at once (batch mode:
    // pending); FALSE after a reported failure, the row then stays. DeleteAll: every row from
    // the first; stops with FALSE at the first that cannot be deleted.
    BOOL AddNew();
    BOOL Update();
    BOOL Delete();
    BOOL DeleteAll();
    // Drops the pending changes of the current row; a failure is reported.
    void CancelUpdate();
    // Saves in ADO's XML rowset format; FALSE after a reported failure (among them a file that
    // exists already). OpenXML closes the recordset and opens the saved file (no connection);
    // FALSE after a reported failure, the recordset then closed.
    BOOL SaveAsXML(const char* path);
    BOOL OpenXML(const char* path);

    // Closes the recordset and executes `command` (client cursor; the connection keeps that
    // cursor location); its rows become this recordset. FALSE after a reported failure.
    BOOL Execute(CADOCommand* command);
    // The parameters of the recordset's own command, for its stored-procedure open. TRUE when
    // done (also without parameters); FALSE after a reported failure.
    BOOL RemoveParameters();
    BOOL AddParameter(CADOParameter* parameter);
    BOOL AddParameter(CString name, int type, int direction, long size, _variant_t value, int precision, int scale);
    // An int value is passed whole (32 bits).
    BOOL AddParameter(CString name, int type, int direction, long size, int value);
    BOOL AddParameter(CString name, int type, int direction, long size, long value);
    BOOL AddParameter(CString name, int type, int direction, long size, double value, int precision, int scale);
    // The size becomes the smaller of `size` and the text's length, and at least 1.
    BOOL AddParameter(CString name, int type, int direction, long size, CString value);
    BOOL AddParameter(CString name, int type, int direction, long size, COleDateTime value);

protected:
    BOOL PutFieldValue(const char* name, const _variant_t& value);
    BOOL PutFieldValue(const _variant_t& index, const _variant_t& value);
    BOOL AppendChunk(FieldPtr field, const void* data, UINT length);
    void ADOError(const CString& operation, const CString& routine, const _com_error* error);
    BOOL GetFieldInfo(FieldPtr field, CADOFieldInfo* info);
    BOOL GetChunk(FieldPtr field, CString& value);
    BOOL GetChunk(FieldPtr field, void* buffer);

private:
    // The data facade's current recordset is this object's recordset and command.
    friend class CGenData;
    bool IsReadOnly();
    // Reads one field's value; false after a reported error (texts as the callers give them).
    bool ReadField(const char* what, const char* name, int index, _variant_t& out);
    template <class T>
    BOOL ReadWhole(const char* name, int index, T& value);
    static _variant_t NameKey(const char* name);
    static _variant_t IndexKey(int index);
    static CString NameOp(const char* what, const char* name);
    static CString IndexOp(const char* what, int index);
    bool DoubleOf(const _variant_t& v, bool byName, double& value);
    static bool DateOf(const _variant_t& v, COleDateTime& value);
    static bool CurrencyOf(const _variant_t& v, COleCurrency& value);
    // Writes `value` to field `name`; a failure is reported as what(name).
    void SetNamed(const char* what, const char* name, const _variant_t& value);
    bool TextOf(const _variant_t& v, const CString& dateFormat, CString& value);

    _RecordsetPtr m_pAdoRecordset;
    _CommandPtr m_pAdoCommand;
    _ConnectionPtr m_pAdoConnection;
    long m_nFindDirection = 1;
    CString m_strFindCriteria;
    CString m_strQueryText;
    CString m_strErrorText;
    _variant_t m_varFindMark;
    _variant_t m_varSavedMark;
    DWORD m_dwErrorCode = 0;
    BOOL m_bThrowErrors = FALSE;
    BOOL m_bShowErrors = TRUE;
    CADOTypes::DBTypeEnum m_eDbKind = CADOTypes::dbtNone;
};
