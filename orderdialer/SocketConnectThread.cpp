// One exchange's thread: connect, counting, and the end report to the engine.
#include "orderdialer/SocketConnectThread.h"

#include "orderdialer/SocketServer.h"

#include "platform/mfc/Time.h"
#include "platform/win32/Clock.h"

IMPLEMENT_DYNCREATE(CSocketConnectThread, CTVConnectionThread)

CSocketConnectThread::CSocketConnectThread() = default;

CSocketConnectThread::~CSocketConnectThread() = default;

BOOL CSocketConnectThread::InitInstance()
{
    m_socket.SetThread(this);
    if (!m_socket.Create())
        return FALSE;
    if (!m_socket.Connect(m_strServerAddress, static_cast<UINT>(m_nPort)))
        return FALSE;
    SendToServer(WM_SOCKET_THREAD_STARTED, reinterpret_cast<WPARAM>(this), 0);
    StartIdleTimer();
    return TRUE;
}

int CSocketConnectThread::ExitInstance()
{
    StopIdleTimer();
    PostUnpostedBytes();
    WithServer([this](CSocketServer& server) { server.RemoveFromList(this); });
    // The socket closes with the object, after the engine has heard of the end.
    SendToServer(WM_SOCKET_THREAD_ENDED, reinterpret_cast<WPARAM>(this), 0);
    return CTVConnectionThread::ExitInstance();
}

BOOL CSocketConnectThread::WithServer(const std::function<void(CSocketServer&)>& call)
{
    return CallServer([&call](CTVServerWindow& server) { call(static_cast<CSocketServer&>(server)); });
}

int CSocketConnectThread::GetIdleTimeout()
{
    return m_bConnectingSide ? 0 : m_nTimeout;
}

void CSocketConnectThread::CountBytes(WPARAM direction, int count)
{
    // The idle check counts minutes: reading the clock once a second is enough (it costs a
    // time-zone look-up per call).
    const DWORD tick = GetTickCount();
    if (tick - m_lastClockTick >= 1000 || m_lastClockTick == 0) {
        m_tLastActivity = CTime::GetCurrentTime().GetTime();
        m_lastClockTick = tick == 0 ? 1 : tick;
    }
    const int index = direction == kBytesSent ? kBytesSent : kBytesReceived;
    m_unposted[index] += count;
    // A product file is hundreds of thousands of lines: a message per line in each direction
    // would wake the main thread for every line. Counts within kBytesPostInterval of the last
    // message travel together in the next one (or the idle timer's next tick).
    if (m_lastPostTick[index] != 0 && tick - m_lastPostTick[index] < kBytesPostInterval)
        return;
    PostBytes(index, tick);
}

void CSocketConnectThread::PostBytes(int index, DWORD tick)
{
    if (m_unposted[index] == 0)
        return;
    // While the previous message of this direction waits in the queue the count is added to
    // the next.
    bool queued = false;
    WithServer([&](CSocketServer& server) { queued = server.m_bytesPosted[index].exchange(true); });
    if (queued)
        return;
    PostToServer(WM_SOCKET_BYTES, static_cast<WPARAM>(index), m_unposted[index]);
    m_unposted[index] = 0;
    m_lastPostTick[index] = tick == 0 ? 1 : tick;
}

void CSocketConnectThread::OnIdleTick()
{
    const DWORD tick = GetTickCount();
    for (WPARAM direction : {kBytesSent, kBytesReceived})
        PostBytes(static_cast<int>(direction), tick);
}

void CSocketConnectThread::PostUnpostedBytes()
{
    for (WPARAM direction : {kBytesSent, kBytesReceived}) {
        if (m_unposted[direction] != 0)
            PostToServer(WM_SOCKET_BYTES, direction, m_unposted[direction]);
        m_unposted[direction] = 0;
    }
}
