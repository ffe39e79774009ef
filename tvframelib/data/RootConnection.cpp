// CCmRootConnection: opening, closing and naming the root connection.
#include "tvframelib/data/RootConnection.h"

#include "platform/ado/ConnectionString.h"
#include "tvframelib/data/DataIds.h"
#include "tvframelib/data/DataUi.h"
#include "tvframelib/data/TVSession.h"

CCmRootConnection::CCmRootConnection() : m_strConnStr(CTVSession::m_strRootConnection) {}

CCmRootConnection::CCmRootConnection(_ConnectionPtr connection, const CString& connectionString)
    : m_pConnection(connection), m_strConnStr(connectionString)
{
}

CCmRootConnection::~CCmRootConnection()
{
    if (m_bOpened && m_pConnection) {
        try {
            if (m_pConnection->GetState() == adStateOpen)
                m_pConnection->Close();
        } catch (const _com_error&) {
            // a destructor reports nothing
        }
        m_bOpened = FALSE;
    }
    m_pConnection.Release();
}

CCmRootConnection& CCmRootConnection::operator=(const CCmRootConnection& other)
{
    if (this == &other)
        return *this;
    m_pConnection = other.m_pConnection;
    m_strConnStr = other.m_strConnStr;
    m_bOpened = other.m_bOpened;
    m_nConnTimeOut = other.m_nConnTimeOut;
    m_nCommandTimeOut = other.m_nCommandTimeOut;
    m_GenData = other.m_GenData;
    return *this;
}

BOOL CCmRootConnection::OpenRootConnection()
{
    if (m_strConnStr.IsEmpty())
        return FALSE;
    try {
        if (!m_pConnection) {
            m_pConnection.CreateInstance();
            m_pConnection->PutCommandTimeout(m_nCommandTimeOut);
            m_pConnection->PutConnectionTimeout(m_nConnTimeOut);
        }
        if (m_pConnection->GetState() != adStateOpen) {
            m_pConnection->Open(_bstr_t(m_strConnStr), _bstr_t(""), _bstr_t(""), adOptionUnspecified);
            m_bOpened = TRUE;
        }
        return TRUE;
    } catch (const _com_error& e) {
        m_GenData.SetConnectionPtr(m_pConnection);
        const CString text = m_GenData.GetProviderError() + m_GenData.GetComError(e);
        if (!text.IsEmpty())
            tv::data::ShowMessageBox(text, MB_OK | MB_ICONERROR);
        return FALSE;
    }
}

void CCmRootConnection::CloseRootConnection()
{
    if (m_pConnection && m_pConnection->GetState() == adStateOpen)
        m_pConnection->Close();
    m_bOpened = FALSE;
}

CString CCmRootConnection::GetRootDBName()
{
    return CString(m_pConnection->GetDefaultDatabase().qt());
}

CString CCmRootConnection::GetRootSRVName()
{
    if (m_strConnStr.IsEmpty())
        return CString();
    const QString& cs = m_strConnStr.qt();
    const qsizetype key = cs.indexOf(QLatin1String("Data Source="));
    if (key < 0)
        return CString(tv::ado::ConnectionString::Masked(cs));  // may carry a password
    const qsizetype eq = cs.indexOf(u'=', key);
    const qsizetype end = cs.indexOf(u';', eq + 1);
    return CString(end < 0 ? cs.mid(eq + 1) : cs.mid(eq + 1, end - eq - 1));
}
