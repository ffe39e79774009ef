#include "tvframelib/net/TVThreadServer.h"

// ---- the sink ------------------------------------------------------------------------------

CTVThreadServerEventSink::~CTVThreadServerEventSink() = default;
void CTVThreadServerEventSink::OnThreadServerSentBytes(DWORD) {}
void CTVThreadServerEventSink::OnThreadServerReceivedBytes(DWORD) {}
void CTVThreadServerEventSink::OnThreadServerPostTraceLine(const char*) {}

// ---- the server ----------------------------------------------------------------------------

namespace {
constexpr char16_t kWindowTitle[] = u"Thread Server Notification Sink";
constexpr char16_t kLocalHost[] = u"localhost";
} // namespace

IMPLEMENT_DYNAMIC(CTVThreadServer, CTVServerWindow)

BEGIN_MESSAGE_MAP(CTVThreadServer, CTVServerWindow)
    ON_MESSAGE(WM_TVSERVER_NEWTHREAD, OnNewThread)
    ON_MESSAGE(WM_TVSERVER_THREADSTART, OnThreadStart)
    ON_MESSAGE(WM_TVSERVER_THREADCLOSE, OnThreadClose)
END_MESSAGE_MAP()

CTVThreadServer::CTVThreadServer() : m_pThreadClass(RUNTIME_CLASS(CTVWinThread)), m_strRemoteHost(kLocalHost) {}

CTVThreadServer::~CTVThreadServer()
{
    Stop();
    ReleaseThreads();
}

void CTVThreadServer::ResetCounts()
{
    CSingleLock lock(GetCriticalSection(), TRUE);
    m_nThreads = 0;
    m_nThreadsStarted = 0;
}

BOOL CTVThreadServer::Start()
{
    if (m_bRunning)
        return FALSE;
    ResetCounts();
    if (!CreateNotificationWindow(kWindowTitle)) {
        AddTraceLine("Failed to create notification window.");
        return FALSE;
    }
    if (!InitialStart()) {
        DestroyNotificationWindow();
        return FALSE;
    }
    m_bRunning = TRUE;
    StartStatisticsTimer();
    return TRUE;
}

void CTVThreadServer::Stop()
{
    if (!m_bRunning)
        return;
    StopStatisticsTimer();
    m_bRunning = FALSE;
    CloseThreads();
    ResetCounts();
    DestroyNotificationWindow();
}

BOOL CTVThreadServer::ExistsThreadProcess()
{
    const int maximum = m_nMaxConnections < 1 ? 1 : m_nMaxConnections;
    return GetThreadCount() >= maximum;
}

int CTVThreadServer::GetStartedThreads()
{
    CSingleLock lock(GetCriticalSection(), TRUE);
    return m_nThreadsStarted;
}

int CTVThreadServer::GetCreatedThreads()
{
    CSingleLock lock(GetCriticalSection(), TRUE);
    return m_nThreadsCreated;
}

BOOL CTVThreadServer::Initialize(CTVThreadServerEventSink* sink)
{
    m_pEventSink = sink;
    return TRUE;
}

BOOL CTVThreadServer::InitialStart()
{
    return TRUE;
}

void CTVThreadServer::PostTraceLine(const char* line)
{
    if (CTVThreadServerEventSink* sink = m_pEventSink.load())
        sink->OnThreadServerPostTraceLine(line);
}

BOOL CTVThreadServer::AddNewThread(SOCKET socket, UINT)
{
    CAsyncSocket accepted;
    if (socket != INVALID_SOCKET)
        accepted.Attach(socket, 0);
    CTVWinThread* thread = nullptr;
    if (m_pThreadClass && m_pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CTVWinThread)))
        thread = static_cast<CTVWinThread*>(
            AfxBeginThread(m_pThreadClass, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
    if (!thread) {
        accepted.Close();
        AddTraceLine("Could not create thread.");
        return FALSE;
    }
    {
        CSingleLock lock(GetCriticalSection(), TRUE);   // recursive: AppendThread takes it too
        ++m_nThreadsCreated;
        AppendThread(thread);
    }
    thread->SetThreadServer(this);
    thread->SetCriticalSection(GetCriticalSection());
    InitialThread(thread);
    thread->SetSocket(accepted.Detach());
    thread->ResumeThread();
    return TRUE;
}

BOOL CTVThreadServer::AddNewThread()
{
    return AddNewThread(INVALID_SOCKET, 0);
}

void CTVThreadServer::InitialThread(CTVWinThread* thread)
{
    if (!thread)
        return;
    thread->SetConnectionString(m_strConnectionString);
    thread->SetCommandTimeout(m_nCommandTimeout);
    thread->SetConnectionTimeout(m_nConnectionTimeout);
    thread->SetUserName(m_strUserName);
    thread->SetRemoteHost(m_strRemoteHost);
    thread->SetRemotePort(m_nRemotePort);
    thread->SetAppPath(m_strAppPath);
}

void CTVThreadServer::RemoveThread(CTVWinThread* thread)
{
    RemoveFromList(thread);
}

void CTVThreadServer::CloseThreads()
{
    CloseListedThreads(TVSERVER_THREAD_STOP_WAIT);
}

void CTVThreadServer::SetAppPath(CString path)
{
    if (!path.IsEmpty() && path.Right(1) != CString("\\"))
        path += "\\";
    m_strAppPath = path;
}

LRESULT CTVThreadServer::OnNewThread(WPARAM, LPARAM)
{
    AddNewThread();
    return 0;
}

LRESULT CTVThreadServer::OnThreadStart(WPARAM wParam, LPARAM)
{
    const auto* thread = reinterpret_cast<const CTVConnectionThread*>(wParam);
    {
        CSingleLock lock(GetCriticalSection(), TRUE);
        ++m_nThreadsStarted;
    }
    AddTraceLine("[%u] Thread started.", thread ? thread->m_nThreadID : 0);
    return 0;
}

LRESULT CTVThreadServer::OnThreadClose(WPARAM wParam, LPARAM)
{
    const auto* thread = reinterpret_cast<const CTVConnectionThread*>(wParam);
    {
        CSingleLock lock(GetCriticalSection(), TRUE);
        --m_nThreadsStarted;
    }
    AddTraceLine("[%u] Thread closed.", thread ? thread->m_nThreadID : 0);
    return 0;
}

void CTVThreadServer::OnStatistics()
{
    CTVThreadServerEventSink* sink = m_pEventSink.load();
    if (!sink)
        return;
    sink->OnThreadServerSentBytes(m_nSentBytes);
    sink->OnThreadServerReceivedBytes(m_nReceivedBytes);
}

// ---- the listening socket --------------------------------------------------------------------

CTVAsyncSocket::CTVAsyncSocket() = default;

CTVAsyncSocket::~CTVAsyncSocket() = default;

void CTVAsyncSocket::OnAccept(int errorCode)
{
    CAsyncSocket accepted;
    if (!Accept(accepted))
        return;
    const SOCKET handle = accepted.Detach();
    auto* server = DYNAMIC_DOWNCAST(CTVThreadServer, m_pServer);
    if (!server) {
        CAsyncSocket orphan;
        if (orphan.Attach(handle, 0))
            orphan.Close();
        return;
    }
    if (server->AddNewThread(handle, m_nEventID))
        CAsyncSocket::OnAccept(errorCode);
}
