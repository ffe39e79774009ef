// CTransaction: transactions on one connection with a nesting count that follows the server's
// @@TRANCOUNT on SQL Server kinds (4 to 7). It never shows a box: start errors go to the facade's
// logging hook, end errors set the count back to -1 ("not counted").
#pragma once

#include "platform/ado/Ado.h"
#include "tvframelib/core/ADOTypes.h"

class CTransaction {
public:
    CTransaction() = default;
    CTransaction(const CTransaction& other) = default;
    CTransaction& operator=(const CTransaction& other) = default;
    virtual void SetLogStatus(int status) { m_nLogStatus = status; }
    // Releases the connection; an open transaction is neither committed nor rolled back.
    virtual ~CTransaction();

    void SetConnectionPtr(_ConnectionPtr connection);
    // Sets the connection's IsolationLevel (ADO's values: 4096 read committed, 1048576
    // serializable, ...); TRUE. _com_error reaches the caller: E_POINTER without a connection,
    // adErrInvalidArgument for a value that is no ADO level.
    BOOL SetIsolationLevel(long level);
    // BeginTrans; TRUE with the new count in `count`; FALSE (count unchanged) on an error.
    BOOL StartTransaction(int& count);
    // Commit or roll back; TRUE with the new count; FALSE and count -1 when that fails.
    BOOL EndTransaction(int& count, BOOL commit);
    // m_nTrCount, or the server's count when not yet counted; never negative.
    int GetTransactionCount();

private:
    int GetTrCount();
    bool IsSqlServerKind() const { return m_eDbKind >= 4 && m_eDbKind <= 7; }

    _ConnectionPtr m_pConnection;
    int m_nTrCount = -1;
    int m_nLogStatus = 0;
    CADOTypes::DBTypeEnum m_eDbKind = CADOTypes::dbtNone;
};
