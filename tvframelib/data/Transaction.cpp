// CTransaction: nesting count, start, end and the server's count.
#include "tvframelib/data/Transaction.h"

#include "tvframelib/data/GenData.h"

CTransaction::~CTransaction()
{
    m_pConnection.Release();
}

void CTransaction::SetConnectionPtr(_ConnectionPtr connection)
{
    m_pConnection = connection;
    m_eDbKind = CGenData::GetTypeDB(connection);
}

BOOL CTransaction::SetIsolationLevel(long level)
{
    m_pConnection->PutIsolationLevel(static_cast<IsolationLevelEnum>(level));
    return TRUE;
}

BOOL CTransaction::StartTransaction(int& count)
{
    try {
        m_pConnection->BeginTrans();
        m_nTrCount = m_nTrCount < 0 ? 1 : m_nTrCount + 1;
        m_nTrCount = GetTrCount();
        count = m_nTrCount;
        return TRUE;
    } catch (const _com_error& e) {
        CString text;
        text.Format("%d, ", static_cast<int>(e.Error()));
        text += CString(e.Description().qt()) + CString(", ") + e.ErrorMessage();
        CGenData().LogValue(text, CString("errorlog.txt"), CString("CTransaction"), 1);
        count = m_nTrCount;
        return FALSE;
    }
}

BOOL CTransaction::EndTransaction(int& count, BOOL commit)
{
    try {
        if (commit)
            m_pConnection->CommitTrans();
        else
            m_pConnection->RollbackTrans();
    } catch (const _com_error&) {
        m_nTrCount = -1;
        count = m_nTrCount;
        return FALSE;
    }
    --m_nTrCount;
    if (IsSqlServerKind()) {
        CGenData data;
        data.SetConnectionPtr(m_pConnection);
        data.ADOExecuteSQL(CString("SET IMPLICIT_TRANSACTIONS OFF"));
    }
    m_nTrCount = GetTrCount();
    count = m_nTrCount;
    return TRUE;
}

int CTransaction::GetTransactionCount()
{
    return m_nTrCount == -1 ? GetTrCount() : m_nTrCount;
}

int CTransaction::GetTrCount()
{
    if (!IsSqlServerKind())
        return m_nTrCount < 0 ? 0 : m_nTrCount;
    m_nTrCount = -1;
    try {
        CGenData data;
        data.m_bShowErrors = m_nLogStatus;
        data.SetConnectionPtr(m_pConnection);
        _RecordsetPtr rs = data.ADOExecuteSQL(CString("select count(*) NRECS0, (SELECT @@TRANCOUNT) NRECS1 from dbo.STO_ETA"), 0);
        if (rs && rs->GetState() == adStateOpen) {
            if (!rs->GetEOF()) {
                const _variant_t v = rs->GetFields()->GetItem(_variant_t("NRECS1"))->GetValue();
                if (!v.IsNullOrEmpty())
                    m_nTrCount = static_cast<int>(v);
            }
            rs->Close();
        }
    } catch (const _com_error&) {
        // the count stays unknown
    }
    return m_nTrCount < 0 ? 0 : m_nTrCount;
}
