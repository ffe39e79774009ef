// CGenData: construction, copy, destruction, connections and the lock type.
#include "tvframelib/data/GenData.h"

#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/TVSession.h"

CCriticalSection CGenData::m_CriticalSection;

CGenData::CGenData() : m_nCommandTimeOut(CTVSession::m_nCommandTimeOut)
{
    m_rsCurrent.m_pAdoRecordset.Release();
}

CGenData::CGenData(const CGenData& other) : CGenData()
{
    *this = other;
}

CGenData::~CGenData()
{
    m_saSTDParams.clear();
    if (m_bInTransaction && m_pConnection) {
        // a transaction this object began and nobody ended: undo it rather than leave it open on a
        // shared connection or commit work the caller never confirmed
        try {
            if (m_pConnection->GetState() == adStateOpen && m_pConnection->Engine().TranCount() > 0) {
                m_pConnection->RollbackTrans();
                ADOError(CString("EndTransaction"), CString("Σφάλμα!"), static_cast<unsigned int>(E_FAIL),
                         _bstr_t("A transaction left open was rolled back."), CString());
            }
        } catch (const _com_error&) {
            // nothing more can be done for a connection that fails here
        }
    }
    m_pConnection.Release();
    m_pCatalog.Release();
}

CGenData& CGenData::operator=(const CGenData& other)
{
    if (this == &other)
        return *this;
    m_rsCurrent = other.m_rsCurrent;
    m_pConnection = other.m_pConnection;
    m_pCatalog = other.m_pCatalog;
    m_bShowErrors = other.m_bShowErrors;
    m_strMsgGroup = other.m_strMsgGroup;
    m_bInTransaction = other.m_bInTransaction;
    m_strErrorText = other.m_strErrorText;
    m_strErrorCommand = other.m_strErrorCommand;
    m_dwErrorCode = other.m_dwErrorCode;
    m_eDbKind = other.m_eDbKind;
    m_nCommandTimeOut = other.m_nCommandTimeOut;
    return *this;
}

void CGenData::SetConnectionPtr(_ConnectionPtr connection)
{
    m_pConnection = connection;
    m_rsCurrent.SetConnection(connection);
    m_eDbKind = GetTypeDB(connection);
}

_ConnectionPtr CGenData::CreateAndOpenConnection(const CString& connectionString, int commandTimeOut, int connectionTimeOut)
{
    if (connectionString.IsEmpty())
        return _ConnectionPtr();
    _ConnectionPtr connection;
    try {
        connection.CreateInstance();
        connection->PutCommandTimeout(commandTimeOut);
        connection->PutConnectionTimeout(connectionTimeOut);
        connection->Open(_bstr_t(connectionString), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
        return connection;
    } catch (const _com_error&) {
        return _ConnectionPtr();
    }
}

_ConnectionPtr CGenData::CreateAndOpenConnection(_ConnectionPtr connection)
{
    if (!connection)
        return _ConnectionPtr();
    const CString text(connection->GetConnectionString().qt());
    const long commandTimeOut = connection->GetCommandTimeout();
    const long connectionTimeOut = connection->GetConnectionTimeout();
    return CreateAndOpenConnection(text, static_cast<int>(commandTimeOut), static_cast<int>(connectionTimeOut));
}

void CGenData::CloseAndDestroyConnection(_ConnectionPtr& connection)
{
    if (!connection)
        return;
    try {
        if (connection->GetState() == adStateOpen)
            connection->Close();
    } catch (const _com_error& e) {
        CString text;
        text.Format("Σφάλμα! (CGenData::CloseAndDestroyConnection)\n%s", e.ErrorMessage());
        tv::data::ShowMessageBox(text, MB_OK | MB_ICONERROR);
    }
    connection.Release();
}

BOOL CGenData::SetLockType(LockTypeEnum lockType)
{
    m_nLockType = lockType;
    return TRUE;
}
