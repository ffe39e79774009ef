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
#include "tvframelib/data/ADOTypes.h"

class CADODatabase;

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

    // Field reading: TRUE with `value` set, FALSE (value unchanged) after a reported error or a
    // type the form does not take.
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

protected:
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
    static _variant_t NameKey(const char* name);
    static _variant_t IndexKey(int index);
    static CString NameOp(const char* what, const char* name);
    static CString IndexOp(const char* what, int index);
    bool DoubleOf(const _variant_t& v, bool byName, double& value);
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
