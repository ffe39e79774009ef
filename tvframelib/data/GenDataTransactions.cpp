// CGenData: the facade's transaction pair and the server's nesting count.
#include "tvframelib/data/GenData.h"

BOOL CGenData::StartTransaction(BOOL serializable)
{
    if (m_bInTransaction && !EndTransaction(TRUE))
        return FALSE;
    m_bInTransaction = FALSE;
    try {
        if (serializable)
            m_pConnection->PutIsolationLevel(adXactSerializable);
        m_pConnection->BeginTrans();
        m_bInTransaction = TRUE;
        return TRUE;
    } catch (const _com_error& e) {
        Report(CString("StartTransaction"), CString("Σφάλμα!"), e);
        return FALSE;
    }
}

BOOL CGenData::EndTransaction(BOOL commit)
{
    try {
        if (commit)
            m_pConnection->CommitTrans();
        else
            m_pConnection->RollbackTrans();
        m_pConnection->PutIsolationLevel(adXactReadCommitted);
        m_bInTransaction = FALSE;
        return TRUE;
    } catch (const _com_error& e) {
        Report(CString("EndTransaction"), CString("Σφάλμα!"), e);
        return FALSE;
    }
}

int CGenData::GetTransactionCount()
{
    int count = 0;
    try {
        _RecordsetPtr rs = ADOExecuteSQL(CString("SELECT @@TRANCOUNT"), 0);
        if (!rs || rs->GetState() != adStateOpen || rs->GetEOF())
            return 0;
        const _variant_t v = rs->GetFields()->GetItem(_variant_t(0L))->GetValue();
        if (!v.IsNullOrEmpty())
            count = static_cast<int>(v);
    } catch (const _com_error&) {
        return 0;
    }
    return count;
}
