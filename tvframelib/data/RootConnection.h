// CCmRootConnection: a connection to the root (system) database, opened on demand with the
// session's root connection string and generous time-outs (90 s to connect, 1800 s per command).
//
// States: closed (no connection object, or not open) → OpenRootConnection → open →
// CloseRootConnection (the object stays and reopens with the same settings) or destruction,
// which closes the connection only when this object opened it.
#pragma once

#include "tvframelib/data/GenData.h"

class CCmRootConnection {
public:
    // The connection string from CTVSession::m_strRootConnection.
    CCmRootConnection();
    // Takes `connection` (one more reference) and `connectionString`; opens nothing.
    CCmRootConnection(_ConnectionPtr connection, const CString& connectionString);
    ~CCmRootConnection();
    CCmRootConnection& operator=(const CCmRootConnection& other);

    // TRUE when the connection is open (already open: TRUE, nothing changes). FALSE at once for an
    // empty connection string; FALSE after showing the provider's errors and the COM error in one
    // error box when opening fails (the object stays for a later attempt).
    BOOL OpenRootConnection();
    // Closes an open connection; COM errors reach the caller.
    void CloseRootConnection();
    // DefaultDatabase; _com_error(E_POINTER) without a connection object.
    CString GetRootDBName();
    // The server of the connection string (the whole string, its password masked, when "Data Source=" is missing).
    CString GetRootSRVName();
    CString GetRootConnStr() const { return m_strConnStr; }
    void SetRootConnStr(const CString& text) { m_strConnStr = text; }
    void SetRootConnTimeOut(int seconds) { m_nConnTimeOut = seconds; }
    void SetRootCommandTimeOut(int seconds) { m_nCommandTimeOut = seconds; }

    _ConnectionPtr m_pConnection;

protected:
    CString m_strConnStr;
    BOOL m_bOpened = FALSE;
    int m_nConnTimeOut = 90;
    int m_nCommandTimeOut = 1800;
    CGenData m_GenData;
};
