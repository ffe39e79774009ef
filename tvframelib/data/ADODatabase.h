// CADODatabase: a short-lived ADO connection with its own error record; CADOException and
// COLEDBException, the error objects of the ADO wrapper classes; COLEDBDataLink, the dialog that
// edits a connection string.
//
// Invariants:
//  1. Open and both Execute forms catch COM errors, record them (code, description, full text)
//     and answer FALSE / an empty recordset, or throw CADOException when the throw flag is set.
//     Other ADO calls (IsOpen aside) let _com_error reach the caller.
//  2. The full error text names the connection string with its password masked ("Password=***").
//  3. A copy shares the ADO connection and copies every other field.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/String.h"

class CADOException {
public:
    CADOException() = default;
    explicit CADOException(long code) : m_lErrorCode(code) {}
    CADOException(long code, const CString& message) : m_strErrorMessage(message), m_lErrorCode(code) {}
    explicit CADOException(const CString& message) : m_strErrorMessage(message) {}
    CADOException(long code, const char* message) : m_strErrorMessage(message), m_lErrorCode(code) {}
    explicit CADOException(const char* message) : m_strErrorMessage(message) {}
    CADOException(const CADOException&) = default;
    CADOException& operator=(const CADOException&) = default;
    virtual ~CADOException() = default;

    long GetError() const { return m_lErrorCode; }
    void SetError(long code) { m_lErrorCode = code; }
    CString GetErrorMessage() const { return m_strErrorMessage; }
    void SetErrorMessage(const char* message) { m_strErrorMessage = message; }

private:
    CString m_strErrorMessage;
    long m_lErrorCode = 0;
};

class COLEDBException {
public:
    COLEDBException() = default;
    explicit COLEDBException(long code) : m_lErrorCode(code) {}
    COLEDBException(long code, const CString& message) : m_strErrorMessage(message), m_lErrorCode(code) {}
    explicit COLEDBException(const CString& message) : m_strErrorMessage(message) {}
    COLEDBException(long code, const char* message) : m_strErrorMessage(message), m_lErrorCode(code) {}
    explicit COLEDBException(const char* message) : m_strErrorMessage(message) {}
    COLEDBException(const COLEDBException&) = default;
    COLEDBException& operator=(const COLEDBException&) = default;
    virtual ~COLEDBException() = default;

    long GetError() const { return m_lErrorCode; }
    void SetError(long code) { m_lErrorCode = code; }
    // Sets the message (an overload of SetError, as the class has always had it).
    void SetError(const char* message) { m_strErrorMessage = message; }
    CString GetErrorMessage() const { return m_strErrorMessage; }

private:
    CString m_strErrorMessage;
    long m_lErrorCode = 0;
};

class CADODatabase {
public:
    // Creates the ADO Connection object; strings empty, counters 0, show-errors flag 1.
    CADODatabase();
    CADODatabase(const CADODatabase& other) = default;
    CADODatabase& operator=(const CADODatabase& other) = default;
    // Closes the connection when open.
    virtual ~CADODatabase();

    // Opens with `connection` (empty: the stored string), closing an open connection first.
    // FALSE after a recorded error (or CADOException under the throw flag).
    BOOL Open(const CString& connection = CString(), const CString& userId = CString(), const CString& password = CString());
    void Close();
    // FALSE without a Connection object; else whether its State is open.
    BOOL IsOpen();
    // Runs a statement without rows; TRUE, or FALSE after a recorded error.
    BOOL Execute(const CString& commandText);
    // With noRows non-zero as above (and an empty pointer); else the statement's recordset, or an
    // empty pointer after an error.
    _RecordsetPtr Execute(const CString& commandText, int noRows);
    // RecordCount, walking the rows when the recordset answers -1 (left on the first row).
    // _com_error passes to the caller.
    unsigned long GetRecordCount(_RecordsetPtr recordset);
    long BeginTransaction();
    long CommitTransaction();
    long RollbackTransaction();
    void SetConnectionMode(ConnectModeEnum mode);
    void SetConnection(_ConnectionPtr connection);
    _ConnectionPtr GetActiveConnection() { return m_pConnection; }
    CString GetConnectionString() const { return m_strConnection; }
    void SetConnectionString(const CString& connection) { m_strConnection = connection; }
    void SetConnectionTimeout(long seconds) { m_nConnectionTimeout = seconds; }
    int GetRecordsAffected() const { return m_nRecordsAffected; }
    DWORD GetLastError() const { return m_dwLastError; }
    CString GetLastErrorString() const { return m_strLastError; }
    CString GetErrorDescription() const { return m_strErrorDescription; }
    void SetThrowException(int on) { m_nThrowException = on; }
    int GetThrowException() const { return m_nThrowException; }
    void SetShowErrorMsg(int on) { m_nShowErrorMsg = on; }
    int GetShowErrorMsg() const { return m_nShowErrorMsg; }

    // The value of "INITIAL CATALOG" / "DATA SOURCE" in `connection` (found anywhere, any case;
    // the segment up to the next ';', cut after its first '=', trimmed); empty when absent.
    static CString GetDatabaseName(const CString& connection);
    static CString GetServerName(const CString& connection);

protected:
    void dump_com_error(const _com_error& e);
    void dump_TV_error(const CString& operation, const CString& commandText);

private:
    _ConnectionPtr m_pConnection;
    CString m_strConnection;
    CString m_strLastError;
    CString m_strErrorDescription;
    DWORD m_dwLastError = 0;
    int m_nRecordsAffected = 0;
    long m_nConnectionTimeout = 0;
    int m_nThrowException = 0;
    int m_nShowErrorMsg = 1;
};

class QWidget;

// Edits a connection string in the application's connection dialog (back-end, server or folder,
// database, user, password). Cancel surfaces as COLEDBException with code 0.
class COLEDBDataLink {
public:
    COLEDBDataLink() = default;
    virtual ~COLEDBDataLink() = default;
    // A new connection string; throws COLEDBException(0) when the user cancels.
    CString New(HWND owner = nullptr);
    // Edits `connection` in place; non-zero when confirmed, 0 (string unchanged) when cancelled.
    BOOL Edit(CString& connection, HWND owner = nullptr);

    // Tests answer the dialog here instead of a user: the responder may change the fields
    // (through ConnectionDialogFields) and returns true to confirm. nullptr shows the dialog.
    struct Fields {
        QString backend;  // "SQLite" or "PostgreSQL"
        QString dataSource;
        QString catalog;
        QString user;
        QString password;
    };
    using Responder = bool (*)(Fields& fields);
    static void SetResponder(Responder responder);

private:
    static bool Run(Fields& fields);
};
