// The dial-up object.
#include "orderdialer/DialUp.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_errorLock;
DWORD g_error = 0;
DWORD g_extended = 0;

template <size_t N>
bool Fill(TCHAR (&field)[N], const CString& text)
{
    if (static_cast<size_t>(text.GetLength()) >= N)
        return false;
    std::copy(text.GetString(), text.GetString() + text.GetLength(), field);
    field[text.GetLength()] = 0;
    return true;
}

} // namespace

CRasDialUp::CRasDialUp() = default;

void CRasDialUp::RecordDialError(ULONG_PTR, DWORD, HRASCONN, UINT, RASCONNSTATE, DWORD error, DWORD extended)
{
    std::lock_guard lock(g_errorLock);
    if (error == 0 || g_error != 0)
        return;
    g_error = error;
    g_extended = extended;
}

void CRasDialUp::ClearDialError()
{
    std::lock_guard lock(g_errorLock);
    g_error = 0;
    g_extended = 0;
}

DWORD CRasDialUp::DialError(DWORD* extended)
{
    std::lock_guard lock(g_errorLock);
    if (extended)
        *extended = g_extended;
    return g_error;
}

BOOL CRasDialUp::FindConnection(const CString& entry, HRASCONN* connection) const
{
    DWORD bytes = 0;
    DWORD count = 0;
    RasEnumConnections(nullptr, &bytes, &count);
    if (count == 0)
        return FALSE;
    std::vector<RASCONN> connections(count);
    bytes = static_cast<DWORD>(count * sizeof(RASCONN));
    if (RasEnumConnections(connections.data(), &bytes, &count) != 0)
        return FALSE;
    BOOL found = FALSE;
    for (DWORD i = 0; i < count; ++i) {
        if (CString(connections[i].szEntryName).CompareNoCase(entry) == 0) {
            if (connection)
                *connection = connections[i].hrasconn;
            found = TRUE;
        }
    }
    return found;
}

DWORD CRasDialUp::Dial(const CString& entry, RASDIALFUNC2 callback, const CString& userName, const CString& password,
                       const CString& phoneNumber, const CString& domain, const CString& phonebook)
{
    RASDIALPARAMS params;
    if (!Fill(params.szEntryName, entry) || !Fill(params.szPhoneNumber, phoneNumber) ||
        !Fill(params.szUserName, userName) || !Fill(params.szPassword, password) || !Fill(params.szDomain, domain))
        return ERROR_INVALID_SIZE;
    return RasDial(nullptr, phonebook.IsEmpty() ? nullptr : phonebook.GetString(), &params, 2,
                   reinterpret_cast<void*>(callback), &m_hConnection);
}

int CRasDialUp::GetState(CString* stateText, BOOL* connected)
{
    m_status = RASCONNSTATUS{};
    if (connected)
        *connected = FALSE;
    if (RasGetConnectStatus(m_hConnection, &m_status) != 0) {
        if (stateText)
            *stateText = CString("Disconnected");
        return 1;
    }
    switch (m_status.rasconnstate) {
    case RASCS_Connected:
        if (stateText)
            *stateText = CString("Connected");
        if (connected)
            *connected = TRUE;
        return 1;
    case RASCS_Disconnected:
        if (stateText)
            *stateText = CString("Disconnected");
        return 1;
    default:
        if (stateText)
            *stateText = CString("Dialing");
        return 0;
    }
}

CString CRasDialUp::ErrorText(DWORD error, DWORD extended)
{
    CString text("Fail to get error string");
    TCHAR buffer[256] = {};
    if (RasGetErrorString(error, buffer, 256) == 0)
        text = CString(buffer);
    if (extended != 0)
        text += CString(tv::Format(" Extended Error Code: %d", static_cast<int>(extended)));
    return text;
}

CString CRasDialUp::Address(int end, const CString& entry) const
{
    HRASCONN connection = nullptr;
    if (!FindConnection(entry, &connection))
        return CString();
    RASPPPIP ip;
    DWORD size = sizeof(ip);
    if (RasGetProjectionInfo(connection, RASP_PppIp, &ip, &size) != 0)
        return CString();
    return CString(end == 0 ? ip.szIpAddress : ip.szServerIpAddress);
}

BOOL CRasDialUp::HangUp(const CString& entry)
{
    HRASCONN connection = m_hConnection;
    if (!connection && !FindConnection(entry, &connection))
        return FALSE;
    m_hConnection = nullptr;
    return RasHangUp(connection) == 0 ? TRUE : FALSE;
}
