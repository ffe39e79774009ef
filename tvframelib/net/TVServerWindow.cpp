#include "tvframelib/net/TVServerWindow.h"

#include "platform/mfc/Messages.h"

// ---- the link ------------------------------------------------------------------------------

namespace tv::net {

CTVServerWindow* ServerLink::Enter()
{
    m_calls.fetch_add(1);
    CTVServerWindow* server = m_server.load();
    if (!server)
        m_calls.fetch_sub(1);
    return server;
}

void ServerLink::Leave()
{
    m_calls.fetch_sub(1);
}

void ServerLink::Release()
{
    m_server.store(nullptr);
    // A thread inside may be sending to this (main) thread: keep its messages flowing.
    tv::WaitWithMessageLoop([this] { return m_calls.load() == 0; }, INFINITE);
}

} // namespace tv::net

// ---- the server window ---------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTVServerWindow, CWnd)

BEGIN_MESSAGE_MAP(CTVServerWindow, CWnd)
    ON_MESSAGE(WM_TVSERVER_THREADBYTES, OnThreadMessage)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CTVServerWindow::CTVServerWindow() : m_link(std::make_shared<tv::net::ServerLink>(this)) {}

CTVServerWindow::~CTVServerWindow()
{
    DestroyNotificationWindow();
    ReleaseThreads();
}

void CTVServerWindow::ReleaseThreads()
{
    m_link->Release();
}

int CTVServerWindow::GetThreadCount()
{
    CSingleLock lock(GetCriticalSection(), TRUE);
    return m_nThreads;
}

BOOL CTVServerWindow::CreateNotificationWindow(LPCTSTR title)
{
    if (m_hWnd)
        return FALSE;
    return CreateEx(0, AfxRegisterWndClass(0), title, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr);
}

void CTVServerWindow::DestroyNotificationWindow()
{
    StopStatisticsTimer();
    if (m_hWnd)
        DestroyWindow();
}

void CTVServerWindow::StartStatisticsTimer()
{
    if (!m_hWnd || m_nStatisticsInterval <= 0)
        return;
    m_bTimerStarted = SetTimer(m_nTimerID, static_cast<UINT>(m_nStatisticsInterval)) != 0;
}

void CTVServerWindow::StopStatisticsTimer()
{
    if (m_bTimerStarted && m_hWnd)
        KillTimer(m_nTimerID);
    m_bTimerStarted = false;
}

void CTVServerWindow::SetStatisticsInterval(int milliseconds)
{
    m_nStatisticsInterval = milliseconds;
    if (!m_bRunning)
        return;
    StopStatisticsTimer();
    StartStatisticsTimer();
}

void CTVServerWindow::AppendThread(CTVConnectionThread* thread)
{
    CSingleLock lock(GetCriticalSection(), TRUE);
    m_threadList.AddTail(thread);
    ++m_nThreads;
}

BOOL CTVServerWindow::RemoveFromList(CTVConnectionThread* thread)
{
    CSingleLock lock(GetCriticalSection(), TRUE);
    POSITION position = m_threadList.Find(thread);
    if (!position)
        return FALSE;
    m_threadList.RemoveAt(position);
    --m_nThreads;
    return TRUE;
}

void CTVServerWindow::ResetThreadCount()
{
    CSingleLock lock(GetCriticalSection(), TRUE);
    m_nThreads = 0;
}

void CTVServerWindow::CloseListedThreads(DWORD waitMs)
{
    for (;;) {
        CTVConnectionThread* thread = nullptr;
        HANDLE handle = nullptr;
        DWORD threadId = 0;
        {
            // While the thread is listed it has not reached its end, so the object lives.
            CSingleLock lock(GetCriticalSection(), TRUE);
            if (m_threadList.IsEmpty())
                return;
            thread = static_cast<CTVConnectionThread*>(m_threadList.GetHead());
            // A copy of our own: the thread closes its handle when it deletes itself.
            if (!::DuplicateHandle(GetCurrentProcess(), thread->m_hThread, GetCurrentProcess(), &handle, 0, FALSE,
                                   DUPLICATE_SAME_ACCESS))
                handle = nullptr;
            threadId = thread->m_nThreadID;
            thread->SetThreadPriority(THREAD_PRIORITY_HIGHEST);
        }
        OnShuttingDownThread(threadId);
        ::PostThreadMessage(threadId, WM_QUIT, 0, 0);
        // A fixed deadline: messages of the other threads must not keep the wait going.
        const BOOL ended = tv::WaitWithMessageLoop(handle, waitMs, false) == WAIT_OBJECT_0;
        if (handle)
            ::CloseHandle(handle);
        if (!ended)
            RemoveFromList(thread);
        OnThreadShutDown(threadId, ended);
    }
}

void CTVServerWindow::OnShuttingDownThread(DWORD) {}

void CTVServerWindow::OnThreadShutDown(DWORD, BOOL) {}

void CTVServerWindow::OnStatistics() {}

LRESULT CTVServerWindow::OnThreadMessage(WPARAM wParam, LPARAM lParam)
{
    const DWORD count = static_cast<DWORD>(lParam);
    if (wParam == TVSERVER_BYTES_SENT)
        m_nSentBytes += count;
    else
        m_nReceivedBytes += count;
    return 0;
}

void CTVServerWindow::OnTimer(UINT_PTR id)
{
    if (id == m_nTimerID)
        OnStatistics();
    CWnd::OnTimer(id);
}

// ---- the connection thread -----------------------------------------------------------------

IMPLEMENT_DYNAMIC(CTVConnectionThread, CWinThread)

CTVConnectionThread::CTVConnectionThread() : m_tLastActivity(CTime::GetCurrentTime().GetTime()) {}

CTVConnectionThread::~CTVConnectionThread() = default;

void CTVConnectionThread::SetThreadServer(CWnd* server)
{
    m_pServer = server;
    auto* serverWindow = DYNAMIC_DOWNCAST(CTVServerWindow, server);
    m_hServerWnd = server ? server->GetSafeHwnd() : nullptr;
    m_link = serverWindow ? serverWindow->GetLink() : nullptr;
}

BOOL CTVConnectionThread::CallServer(const std::function<void(CTVServerWindow&)>& call)
{
    if (!m_link)
        return FALSE;
    CTVServerWindow* server = m_link->Enter();
    if (!server)
        return FALSE;
    try {
        call(*server);
    } catch (...) {
        m_link->Leave();
        throw;
    }
    m_link->Leave();
    return TRUE;
}

LRESULT CTVConnectionThread::SendToServer(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hServerWnd || !::IsWindow(m_hServerWnd))
        return 0;
    return ::SendMessage(m_hServerWnd, message, wParam, lParam);
}

BOOL CTVConnectionThread::PostToServer(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_hServerWnd || !::IsWindow(m_hServerWnd))
        return FALSE;
    return ::PostMessage(m_hServerWnd, message, wParam, lParam);
}

void CTVConnectionThread::Touch(WPARAM direction, int count)
{
    m_tLastActivity = CTime::GetCurrentTime().GetTime();
    PostToServer(WM_TVSERVER_THREADBYTES, direction, static_cast<LPARAM>(count));
}

void CTVConnectionThread::IncSentBytes(int count)
{
    Touch(TVSERVER_BYTES_SENT, count);
}

void CTVConnectionThread::IncReceivedBytes(int count)
{
    Touch(TVSERVER_BYTES_RECEIVED, count);
}

int CTVConnectionThread::GetIdleTimeout()
{
    return 0;
}

void CTVConnectionThread::OnIdleTick() {}

BOOL CTVConnectionThread::StartIdleTimer()
{
    m_nTimerID = ::SetTimer(nullptr, 0, TVSERVER_IDLE_CHECK_INTERVAL, &CTVConnectionThread::TimerProc);
    return m_nTimerID != 0;
}

void CTVConnectionThread::StopIdleTimer()
{
    if (m_nTimerID)
        ::KillTimer(nullptr, m_nTimerID);
    m_nTimerID = 0;
}

void CTVConnectionThread::TimerProc(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    auto* thread = DYNAMIC_DOWNCAST(CTVConnectionThread, AfxGetThread());
    if (!thread || thread->m_nTimerID == 0 || idEvent != thread->m_nTimerID)
        return;
    thread->OnIdleTick();
    const int minutes = thread->GetIdleTimeout();
    if (minutes <= 0)
        return;
    const __time64_t deadline = thread->m_tLastActivity.load() + static_cast<__time64_t>(minutes) * 60;
    if (deadline < CTime::GetCurrentTime().GetTime())
        thread->PostThreadMessage(WM_QUIT, 0, 0);
}
