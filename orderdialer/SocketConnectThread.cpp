// One exchange's thread: connect, idle check, counting, and the end report to the engine.
#include "orderdialer/SocketConnectThread.h"

#include "orderdialer/SocketServer.h"

#include "platform/win32/System.h"

#include <QtCore/QDateTime>

IMPLEMENT_DYNCREATE(CSocketConnectThread, CWinThread)

std::int64_t EngineNow()
{
    return QDateTime::currentSecsSinceEpoch();
}

CSocketConnectThread::CSocketConnectThread() : m_lastActivity(EngineNow()) {}

CSocketConnectThread::~CSocketConnectThread() = default;

BOOL CSocketConnectThread::InitInstance()
{
    m_socket.SetThread(this);
    if (!m_socket.Create())
        return FALSE;
    if (!m_socket.Connect(m_strServerAddress, static_cast<UINT>(m_nPort)))
        return FALSE;
    ::SendMessage(m_hNotifyWnd, WM_SOCKET_THREAD_STARTED, reinterpret_cast<WPARAM>(this), 0);
    m_nIdleTimer = ::SetTimer(nullptr, 0, kIdleTimerInterval, &CSocketConnectThread::OnIdleTimer);
    return TRUE;
}

int CSocketConnectThread::ExitInstance()
{
    if (m_nIdleTimer) {
        ::KillTimer(nullptr, m_nIdleTimer);
        m_nIdleTimer = 0;
    }
    PostUnpostedBytes();
    // The socket closes with the object, after the engine has heard of the end.
    if (m_pServer)
        m_pServer->RemoveThread(this);
    ::SendMessage(m_hNotifyWnd, WM_SOCKET_THREAD_ENDED, reinterpret_cast<WPARAM>(this), 0);
    return CWinThread::ExitInstance();
}

void CSocketConnectThread::CountBytes(WPARAM direction, int count)
{
    m_lastActivity = EngineNow();
    const int index = direction == kBytesSent ? kBytesSent : kBytesReceived;
    m_unposted[index] += count;
    // A product file is hundreds of thousands of lines: one message per line in each direction
    // would keep the main thread busy waking up.
    if (m_pServer && m_pServer->m_bytesPosted[index].exchange(true))
        return;
    ::PostMessage(m_hNotifyWnd, WM_SOCKET_BYTES, direction, m_unposted[index]);
    m_unposted[index] = 0;
}

void CSocketConnectThread::PostUnpostedBytes()
{
    for (WPARAM direction : {kBytesSent, kBytesReceived}) {
        if (m_unposted[direction] != 0)
            ::PostMessage(m_hNotifyWnd, WM_SOCKET_BYTES, direction, m_unposted[direction]);
        m_unposted[direction] = 0;
    }
}

void CSocketConnectThread::OnIdleTimer(HWND, UINT, UINT_PTR, DWORD)
{
    if (auto* thread = dynamic_cast<CSocketConnectThread*>(AfxGetThread()))
        thread->CheckIdle();
}

void CSocketConnectThread::CheckIdle()
{
    if (m_bConnectingSide)
        return;
    if (m_lastActivity + static_cast<std::int64_t>(m_nTimeout) * 60 < EngineNow())
        ::PostThreadMessage(m_nThreadID, WM_QUIT, 0, 0);
}
