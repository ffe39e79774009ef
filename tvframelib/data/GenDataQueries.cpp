// CGenData: running SQL, commands and stored procedures; opening, replacing and closing the
// current recordset; one-value queries, existence tests and stored-procedure parameters.
#include "tvframelib/data/GenData.h"

#include "tvframelib/data/ADOCommand.h"

namespace {
// Text command run without returning rows (adCmdText + adExecuteNoRecords).
constexpr long kTextNoRows = 129;

// Puts the connection's cursor location back as it was, on every way out.
class CursorLocationGuard {
public:
    explicit CursorLocationGuard(const _ConnectionPtr& connection) : m_connection(connection)
    {
        m_saved = connection->GetCursorLocation();
    }
    ~CursorLocationGuard()
    {
        if (m_connection)
            m_connection->PutCursorLocation(m_saved);
    }
    CursorLocationGuard(const CursorLocationGuard&) = delete;
    CursorLocationGuard& operator=(const CursorLocationGuard&) = delete;

private:
    _ConnectionPtr m_connection;
    CursorLocationEnum m_saved = adUseServer;
};

CString Quoted(const CString& name)
{
    CString q = name;
    q.Replace("'", "''");
    return q;
}
} // namespace

void CGenData::DropCurrent()
{
    m_rsCurrent.m_pAdoRecordset.Release();
}

_RecordsetPtr CGenData::ADOExecuteSQL(CString sql, int noRows)
{
    ConvertSqlCmd(sql);
    try {
        _RecordsetPtr rs = m_pConnection->Execute(_bstr_t(sql), nullptr, noRows ? kTextNoRows : static_cast<long>(adCmdText));
        if (noRows)
            return _RecordsetPtr();
        return rs;
    } catch (const _com_error& e) {
        Report(sql, CString("ADOExecuteSQL"), e);
        return _RecordsetPtr();
    }
}

BOOL CGenData::ADOExecuteSQL(CString sql)
{
    try {
        m_pConnection->Execute(_bstr_t(sql), nullptr, kTextNoRows);
        return TRUE;
    } catch (const _com_error& e) {
        Report(sql, CString("ADOExecuteSQL"), e);
        return FALSE;
    }
}

BOOL CGenData::ADOExecuteCommand(CADOCommand* command)
{
    m_nRecordsAffected = 0;
    try {
        if (m_rsCurrent.IsOpen())
            m_rsCurrent.Close();
        if (!command->GetConnection())
            command->SetConnection(m_pConnection);
        m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
        m_rsCurrent.m_pAdoConnection->PutCursorLocation(adUseClient);
        _variant_t affected;
        m_rsCurrent.m_pAdoRecordset = command->GetCommand()->Execute(&affected, nullptr, command->GetType());
        m_nRecordsAffected = affected.IsNullOrEmpty() ? 0 : static_cast<long>(affected);
        return TRUE;
    } catch (const _com_error& e) {
        Report(command->GetText(), CString("ADOExecuteCommand"), e);
        return FALSE;
    }
}

BOOL CGenData::ADOExecuteCommandSP(CString procedure)
{
    m_nRecordsAffected = 0;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    try {
        _CommandPtr cmd = m_rsCurrent.m_pAdoCommand;
        cmd->PutRefActiveConnection(m_pConnection);
        cmd->PutCommandText(_bstr_t(procedure));
        cmd->PutCommandType(adCmdStoredProc);
        cmd->PutCommandTimeout(m_nCommandTimeOut);
        m_rsCurrent.m_pAdoConnection->PutCursorLocation(adUseClient);
        _variant_t affected;
        m_rsCurrent.m_pAdoRecordset = cmd->Execute(&affected, nullptr, adCmdStoredProc);
        m_nRecordsAffected = affected.IsNullOrEmpty() ? 0 : static_cast<long>(affected);
        return TRUE;
    } catch (const _com_error& e) {
        Report(procedure, CString("ADOExecuteCommandSP"), e);
        return FALSE;
    }
}

bool CGenData::OpenCurrent(CString& source, CursorTypeEnum cursorType, CursorLocationEnum cursorLocation,
                           LockTypeEnum lockType, long options, bool moveFirst)
{
    CursorLocationGuard guard(m_pConnection);
    m_pConnection->PutCursorLocation(cursorLocation);
    m_rsCurrent.m_pAdoRecordset.CreateInstance();
    _RecordsetPtr rs = m_rsCurrent.m_pAdoRecordset;
    ConvertSqlCmd(source);
    rs->PutCursorType(cursorType);
    rs->PutCursorLocation(cursorLocation);
    rs->PutLockType(lockType);
    rs->Open(_variant_t(source), m_pConnection, cursorType, lockType, options);
    if (rs->GetState() == adStateClosed)
        return false;
    if (moveFirst && !rs->GetEOF())
        rs->MoveFirst();
    return true;
}

BOOL CGenData::ADOOpenTable(CString table, CString sort)
{
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    ADOCloseRecordset();
    CString operation;
    operation.Format("ADOOpenTable(%s, %s)", table, sort);
    try {
        if (!OpenCurrent(table, adOpenKeyset, adUseClient, adLockOptimistic, adCmdTable, true))
            return FALSE;
        if (!sort.IsEmpty())
            m_rsCurrent.SetSort(sort);
        return TRUE;
    } catch (const _com_error& e) {
        Report(table, operation, e);
        return FALSE;
    }
}

BOOL CGenData::ADOOpenRecordset(CString sql, CursorTypeEnum cursorType, CursorLocationEnum cursorLocation, long options, BOOL moveFirst)
{
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    ADOCloseRecordset();
    try {
        // a statement without rows leaves a closed recordset: FALSE, nothing to report
        return OpenCurrent(sql, cursorType, cursorLocation, m_nLockType, options, moveFirst != FALSE) ? TRUE : FALSE;
    } catch (const _com_error& e) {
        Report(sql, CString("ADOOpenRecordset"), e);
        return FALSE;
    }
}

BOOL CGenData::ADOOpenCommandRecordset(CADOCommand* command)
{
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    ADOCloseRecordset();
    try {
        if (!command->GetConnection())
            command->SetConnection(m_pConnection);
        CursorLocationGuard guard(m_pConnection);
        m_pConnection->PutCursorLocation(adUseClient);
        _variant_t affected;
        m_nRecordsAffected = 0;
        m_rsCurrent.m_pAdoRecordset = command->GetCommand()->Execute(&affected, nullptr, command->GetType());
        m_nRecordsAffected = affected.IsNullOrEmpty() ? 0 : static_cast<long>(affected);
        return m_rsCurrent.m_pAdoRecordset->GetState() != adStateClosed ? TRUE : FALSE;
    } catch (const _com_error& e) {
        Report(command->GetText(), CString("ADOOpenCommandRecordset"), e);
        return FALSE;
    }
}

BOOL CGenData::ADOOpenCommandRecordsetSP(CString procedure)
{
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    ADOCloseRecordset();
    try {
        _CommandPtr cmd = m_rsCurrent.m_pAdoCommand;
        cmd->PutRefActiveConnection(m_pConnection);
        cmd->PutCommandText(_bstr_t(procedure));
        cmd->PutCommandType(adCmdStoredProc);
        cmd->PutCommandTimeout(m_nCommandTimeOut);
        CursorLocationGuard guard(m_pConnection);
        m_pConnection->PutCursorLocation(adUseClient);
        _variant_t affected;
        m_nRecordsAffected = 0;
        m_rsCurrent.m_pAdoRecordset = cmd->Execute(&affected, nullptr, adCmdStoredProc);
        m_nRecordsAffected = affected.IsNullOrEmpty() ? 0 : static_cast<long>(affected);
        _RecordsetPtr rs = m_rsCurrent.m_pAdoRecordset;
        if (rs->GetState() == adStateClosed)
            return FALSE;
        if (!rs->GetEOF())
            rs->MoveFirst();
        return TRUE;
    } catch (const _com_error& e) {
        Report(procedure, CString("ADOOpenCommandRecordsetSP"), e);
        return FALSE;
    }
}

BOOL CGenData::ADOOpenRecordsetAuto(CString sql, int openKind)
{
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    ADOCloseRecordset();
    try {
        m_rsCurrent.m_pAdoRecordset.CreateInstance();
        return m_rsCurrent.Open(m_pConnection, sql, openKind);
    } catch (const _com_error& e) {
        Report(sql, CString("ADOOpenRecordsetAuto"), e);
        return FALSE;
    }
}

void CGenData::ADOCloseRecordset()
{
    if (!m_rsCurrent.GetRecordset())
        return;
    m_rsCurrent.SetShowErrorMsg(m_bShowErrors);
    if (m_rsCurrent.IsOpen())
        m_rsCurrent.Close();
    DropCurrent();
}

void CGenData::SetRecordsetPtr(_RecordsetPtr recordset, BOOL closeFirst)
{
    if (closeFirst)
        ADOCloseRecordset();
    m_rsCurrent.m_pAdoRecordset = recordset;
}

_RecordsetPtr CGenData::ADOGetNextRecordSet()
{
    return m_rsCurrent.GetRecordset()->NextRecordset(nullptr);
}

int CGenData::ADOGetSQLRecCount(CString sql)
{
    int result = -1;
    _RecordsetPtr rs = ADOExecuteSQL(sql, 0);
    try {
        if (rs && rs->GetState() == adStateOpen && !rs->GetEOF()) {
            const _variant_t v = rs->GetFields()->GetItem(_variant_t(0L))->GetValue();
            if (!v.IsNullOrEmpty())
                result = static_cast<int>(static_cast<long>(v));
        }
        if (rs && rs->GetState() == adStateOpen)
            rs->Close();
    } catch (const _com_error&) {
        // the result as it stands
    }
    return result;
}

double CGenData::ADOGetSumSQL(CString sql)
{
    double result = 0.0;
    _RecordsetPtr rs = ADOExecuteSQL(sql, 0);
    try {
        if (rs && rs->GetState() == adStateOpen && !rs->GetEOF()) {
            const _variant_t v = rs->GetFields()->GetItem(_variant_t(0L))->GetValue();
            if (!v.IsNullOrEmpty())
                result = static_cast<double>(v);
        }
        if (rs && rs->GetState() == adStateOpen)
            rs->Close();
    } catch (const _com_error&) {
        // the result as it stands
    }
    return result;
}

BOOL CGenData::ADOCreateMEM_Recset()
{
    try {
        if (m_rsCurrent.IsOpen())
            m_rsCurrent.Close();
        DropCurrent();
        m_rsCurrent.m_pAdoRecordset.CreateInstance();
        return TRUE;
    } catch (const _com_error& e) {
        Report(CString("Memory Recordset."), CString("Σφάλμα!"), e);
        return FALSE;
    }
}

BOOL CGenData::ExistsTable(CString name)
{
    CString sql;
    sql.Format("SELECT * FROM SYSOBJECTS WHERE NAME = '%s' AND XTYPE = 'U'", Quoted(name));
    _RecordsetPtr rs = ADOExecuteSQL(sql, 0);
    if (!rs || rs->GetState() != adStateOpen)
        return FALSE;
    return ADOGetRecordCount(rs) > 0 ? TRUE : FALSE;
}

BOOL CGenData::ExistsView(CString name)
{
    CString sql;
    sql.Format("SELECT * FROM SYSOBJECTS WHERE NAME = '%s' AND XTYPE = 'V'", Quoted(name));
    if (!ADOOpenRecordset(sql, adOpenKeyset, adUseClient, adCmdText, TRUE))
        return FALSE;
    return ADOGetRecordCount(m_rsCurrent.GetRecordset()) != 0 ? TRUE : FALSE;
}

BOOL CGenData::RemoveParameters()
{
    try {
        ParametersPtr params = m_rsCurrent.m_pAdoCommand->GetParameters();
        while (params->GetCount() > 0)
            params->Delete(_variant_t(0L));
        return TRUE;
    } catch (const _com_error& e) {
        Report(CString("RemoveParameters"), CString("Σφάλμα!"), e);
        return FALSE;
    }
}

BOOL CGenData::AddParameter(CADOParameter* parameter)
{
    try {
        m_rsCurrent.m_pAdoCommand->GetParameters()->Append(parameter->GetParameter());
        return TRUE;
    } catch (const _com_error& e) {
        Report(CString("AddParameter"), CString("Σφάλμα!"), e);
        return FALSE;
    }
}

BOOL CGenData::AddParameter(CString name, int type, int direction, long size, _variant_t value, int precision, int scale)
{
    try {
        _ParameterPtr p = m_rsCurrent.m_pAdoCommand->CreateParameter(_bstr_t(name), static_cast<DataTypeEnum>(type),
                                                                      static_cast<ParameterDirectionEnum>(direction), size, value);
        p->PutPrecision(static_cast<BYTE>(precision));
        p->PutNumericScale(static_cast<BYTE>(scale));
        m_rsCurrent.m_pAdoCommand->GetParameters()->Append(p);
        return TRUE;
    } catch (const _com_error& e) {
        Report(CString("AddParameter : ") + name, CString("Σφάλμα!"), e);
        return FALSE;
    }
}

BOOL CGenData::AddParameter(CString name, int type, int direction, long size, int value)
{
    // a 32-bit value stays 32-bit: narrowing it to 16 bits would change values above 32767
    return AddParameter(name, type, direction, size, _variant_t(static_cast<long>(value)), 0, 0);
}

BOOL CGenData::AddParameter(CString name, int type, int direction, long size, long value)
{
    return AddParameter(name, type, direction, size, _variant_t(value), 0, 0);
}

BOOL CGenData::AddParameter(CString name, int type, int direction, long size, double value, int precision, int scale)
{
    return AddParameter(name, type, direction, size, _variant_t(value), precision, scale);
}

BOOL CGenData::AddParameter(CString name, int type, int direction, long size, CString value)
{
    return AddParameter(name, type, direction, size, _variant_t(value), 0, 0);
}

BOOL CGenData::AddParameter(CString name, int type, int direction, long size, COleDateTime value)
{
    return AddParameter(name, type, direction, size, _variant_t(static_cast<double>(static_cast<DATE>(value)), VT_DATE), 0, 0);
}
