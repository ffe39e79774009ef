// CADODatabase: short-lived connections with their own error record.
#include "tvframelib/data/ADODatabase.h"
#include "tvframelib/data/DataIds.h"

CADODatabase::CADODatabase()
{
    m_pConnection.CreateInstance();
}

CADODatabase::~CADODatabase()
{
    try {
        Close();
    } catch (const _com_error&) {
    }
    m_pConnection.Release();
}

void CADODatabase::dump_com_error(const _com_error& e)
{
    m_strErrorDescription = CString(e.Description().qt());
    CString text;
    text.Format(TV_ADODB_ERROR_FORMAT, static_cast<DWORD>(e.Error()), e.ErrorMessage(), CString(e.Source().qt()), m_strErrorDescription);
    m_strLastError = CString("Connection String = ") + CString(tv::ado::ConnectionString::Masked(m_strConnection.qt())) + CString("\n") + text;
    m_dwLastError = static_cast<DWORD>(e.Error());
    if (m_nThrowException)
        throw CADOException(static_cast<long>(e.Error()), m_strErrorDescription);
}

void CADODatabase::dump_TV_error(const CString&, const CString&)
{
    // Kept for callers that override the reporting; nothing is kept or shown here.
}

BOOL CADODatabase::Open(const CString& connection, const CString& userId, const CString& password)
{
    try {
        if (IsOpen())
            Close();
        if (!connection.IsEmpty())
            m_strConnection = connection;
        if (m_nConnectionTimeout != 0)
            m_pConnection->PutConnectionTimeout(m_nConnectionTimeout);
        m_pConnection->Open(_bstr_t(m_strConnection), _bstr_t(userId), _bstr_t(password), 0);
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        return FALSE;
    }
}

void CADODatabase::Close()
{
    if (IsOpen())
        m_pConnection->Close();
}

BOOL CADODatabase::IsOpen()
{
    if (!m_pConnection)
        return FALSE;
    return m_pConnection->GetState() != adStateClosed ? TRUE : FALSE;
}

BOOL CADODatabase::Execute(const CString& commandText)
{
    m_nRecordsAffected = 0;
    try {
        m_pConnection->PutCursorLocation(adUseClient);
        _variant_t affected;
        _RecordsetPtr rs = m_pConnection->Execute(_bstr_t(commandText), &affected, adExecuteNoRecords);
        rs.Release();
        m_nRecordsAffected = static_cast<int>(affected.lVal);
        return TRUE;
    } catch (const _com_error& e) {
        dump_com_error(e);
        dump_TV_error(CString("CADODatabase::Execute"), commandText);
        return FALSE;
    } catch (const CADOException&) {
        throw;
    } catch (...) {
        dump_TV_error(CString("CADODatabase::Execute"), commandText);
        return FALSE;
    }
}

_RecordsetPtr CADODatabase::Execute(const CString& commandText, int noRows)
{
    if (noRows) {
        Execute(commandText);
        return _RecordsetPtr();
    }
    m_nRecordsAffected = 0;
    try {
        m_pConnection->PutCursorLocation(adUseClient);
        _variant_t affected;
        _RecordsetPtr rs = m_pConnection->Execute(_bstr_t(commandText), &affected, adExecuteRecord);
        m_nRecordsAffected = static_cast<int>(affected.lVal);
        return rs;
    } catch (const _com_error& e) {
        dump_com_error(e);
        dump_TV_error(CString("CADODatabase::Execute"), commandText);
        return _RecordsetPtr();
    } catch (const CADOException&) {
        throw;
    } catch (...) {
        dump_TV_error(CString("CADODatabase::Execute"), commandText);
        return _RecordsetPtr();
    }
}

unsigned long CADODatabase::GetRecordCount(_RecordsetPtr recordset)
{
    const long count = recordset->GetRecordCount();
    if (count != -1)
        return static_cast<unsigned long>(count);
    unsigned long walked = 0;
    if (!recordset->GetEOF())
        recordset->MoveFirst();
    while (!recordset->GetEOF()) {
        ++walked;
        recordset->MoveNext();
    }
    if (walked > 0)
        recordset->MoveFirst();
    return walked;
}

long CADODatabase::BeginTransaction()
{
    return m_pConnection->BeginTrans();
}

long CADODatabase::CommitTransaction()
{
    return m_pConnection->CommitTrans();
}

long CADODatabase::RollbackTransaction()
{
    return m_pConnection->RollbackTrans();
}

void CADODatabase::SetConnectionMode(ConnectModeEnum mode)
{
    m_pConnection->PutMode(mode);
}

void CADODatabase::SetConnection(_ConnectionPtr connection)
{
    if (connection) {
        if (IsOpen())
            m_pConnection->Close();
        m_pConnection = connection;
        return;
    }
    m_pConnection.Release();
}

namespace {
CString ConnectionValue(const CString& connection, const char* key)
{
    CString upper = connection;
    upper.MakeUpper();
    const int at = upper.Find(key);
    if (at < 0)
        return CString();
    const int end = connection.Find(u';', at);
    CString segment = end < 0 ? connection.Mid(at) : connection.Mid(at, end - at);
    const int eq = segment.Find(u'=');
    if (eq >= 0)
        segment = segment.Mid(eq + 1);
    segment.Trim();
    return segment;
}
}

CString CADODatabase::GetDatabaseName(const CString& connection)
{
    return ConnectionValue(connection, "INITIAL CATALOG");
}

CString CADODatabase::GetServerName(const CString& connection)
{
    return ConnectionValue(connection, "DATA SOURCE");
}
