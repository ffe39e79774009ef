// CTVServerWindow and CTVConnectionThread: the shared machinery of servers that give each
// connection a thread of its own (the library's command server, the order client's engine).
//
// The server object lives on the main thread and owns a hidden notification window; each
// connection runs on a CTVConnectionThread that reports to that window.
//
// Invariants:
//  1. The thread list and the thread count change only under the server's critical section
//     (GetCriticalSection), from the main thread (append, drop after a failed stop) and from
//     worker threads (removal at their end). Nobody waits for a thread while holding it.
//  2. The byte counters change only on the main thread, in the handler of the posted byte
//     message (WM_TVSERVER_THREADBYTES); worker threads never touch them.
//  3. A worker thread reaches the server object only through the shared ServerLink: once
//     the server has released its threads (the destructor of the most derived server calls
//     ReleaseThreads before its own members go), a thread that is still running
//     (one dropped after its stop wait ran out) calls nothing on it any more, and the
//     critical section it shares stays valid. Messages go to the window handle the thread was
//     given; a handle whose window is gone takes nothing.
//  4. Stopping the threads (CloseListedThreads) takes them one at a time: raise the priority,
//     post WM_QUIT, wait for the thread handle while the main thread's messages are handled
//     (so the threads' sent end messages are served), at most the given time per thread; a
//     thread that is not done by then is dropped from the list and left to end by itself.
//
// States of a server: stopped (no window, no timer, no threads) and running (window and, with
// an interval, the statistics timer). Derived servers move between them in their Start/Stop
// with CreateNotificationWindow, StartStatisticsTimer, CloseListedThreads and
// DestroyNotificationWindow.
#pragma once

#include "platform/mfc/Collections.h"
#include "platform/mfc/Sync.h"
#include "platform/mfc/Time.h"
#include "platform/mfc/WinThread.h"
#include "platform/mfc/Wnd.h"
#include "tvframelib/net/NetIds.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class CTVServerWindow;
class CTVConnectionThread;

namespace tv::net {

// What a server shares with its worker threads; it outlives whichever of them ends last.
class ServerLink {
public:
    explicit ServerLink(CTVServerWindow* server) : m_server(server) {}

    // Guards the server's thread list and thread counters.
    CCriticalSection criticalSection;

    // The server, counted as in use until Leave; null once the server released its threads.
    CTVServerWindow* Enter();
    void Leave();
    // Called by the server: no Enter succeeds any more, and the call returns once every
    // thread inside has left (the caller's messages are handled meanwhile).
    void Release();

private:
    // A thread counts itself in before it looks at the server, and the server clears itself
    // before it waits for the count (both sequentially consistent): either the thread sees the
    // server gone, or the server sees the thread inside. A product file makes a few calls per
    // line, so no lock is taken.
    std::atomic<CTVServerWindow*> m_server;
    std::atomic<int> m_calls{0};
};

} // namespace tv::net

class CTVServerWindow : public CWnd {
    DECLARE_DYNAMIC(CTVServerWindow)

public:
    CTVServerWindow();
    // Destroys the window and releases the threads still running (invariant 3).
    ~CTVServerWindow() override;

    BOOL IsActive() const { return m_bRunning; }
    // The critical section of the thread list; never null.
    CCriticalSection* GetCriticalSection() { return &m_link->criticalSection; }
    std::shared_ptr<tv::net::ServerLink> GetLink() const { return m_link; }

    // Stores the interval (ms); while running, the statistics timer is killed and, unless
    // the interval is 0 or negative, started again with it.
    void SetStatisticsInterval(int milliseconds);
    int GetStatisticsInterval() const { return m_nStatisticsInterval; }
    void SetTimerID(UINT_PTR id) { m_nTimerID = id; }
    UINT_PTR GetTimerID() const { return m_nTimerID; }
    // Totals of the byte messages (32-bit, wrapping).
    DWORD GetSentBytes() const { return m_nSentBytes; }
    DWORD GetReceivedBytes() const { return m_nReceivedBytes; }
    // Worker threads in the list.
    int GetThreadCount();

protected:
    // Creates the hidden notification window (WS_POPUP, size 0, no parent) with `title`.
    // FALSE when it exists already or cannot be created.
    BOOL CreateNotificationWindow(LPCTSTR title);
    // Kills the statistics timer and destroys the window; harmless without one.
    void DestroyNotificationWindow();
    // Starts the statistics timer on the window with the interval; nothing without a window
    // or with an interval that is not positive.
    void StartStatisticsTimer();
    void StopStatisticsTimer();

    // Appends the thread and counts it, under the critical section.
    void AppendThread(CTVConnectionThread* thread);
    // Removes the thread and counts it down, under the critical section; FALSE (nothing
    // counted) when it is not in the list.
    BOOL RemoveFromList(CTVConnectionThread* thread);
    void ResetThreadCount();
    // Ends every listed thread (invariant 4), waiting at most `waitMs` for each.
    void CloseListedThreads(DWORD waitMs = TVSERVER_THREAD_STOP_WAIT);
    // Hooks of CloseListedThreads on the main thread, outside the critical section: before
    // WM_QUIT is posted, and after the wait (`ended` FALSE: the thread was dropped).
    virtual void OnShuttingDownThread(DWORD threadId);
    virtual void OnThreadShutDown(DWORD threadId, BOOL ended);
    // The statistics timer fired (main thread).
    virtual void OnStatistics();
    // Invariant 3: after this no worker thread calls this object. Waits for calls under way.
    void ReleaseThreads();

    // WM_TVSERVER_THREADBYTES: adds lParam to the sent (wParam 0) or received (1) total.
    LRESULT OnThreadMessage(WPARAM wParam, LPARAM lParam);
    void OnTimer(UINT_PTR id);

    DECLARE_MESSAGE_MAP()

protected:
    BOOL m_bRunning = FALSE;
    UINT_PTR m_nTimerID = TVSERVER_STATISTICS_TIMER;
    int m_nStatisticsInterval = TVSERVER_STATISTICS_INTERVAL;
    DWORD m_nSentBytes = 0;
    DWORD m_nReceivedBytes = 0;
    int m_nThreads = 0;          // threads in the list, under the critical section
    CObList m_threadList;        // of CTVConnectionThread, under the critical section

private:
    std::shared_ptr<tv::net::ServerLink> m_link;
    bool m_bTimerStarted = false;
};

// One connection's thread. Created suspended by its server, filled, then resumed; it ends by
// WM_QUIT and deletes itself.
class CTVConnectionThread : public CWinThread {
    DECLARE_DYNAMIC(CTVConnectionThread)

public:
    CTVConnectionThread();
    ~CTVConnectionThread() override;

    // Joins the server: its window receives this thread's messages, and the thread may call
    // it through its link (invariant 3). Null leaves the thread without a server.
    void SetThreadServer(CWnd* server);
    CWnd* GetThreadServer() const { return m_pServer; }
    void SetCriticalSection(CCriticalSection* criticalSection) { m_pCriticalSection = criticalSection; }

    // Record activity now and, while the server window exists, post the count to it
    // (WM_TVSERVER_THREADBYTES with 0 sent / 1 received). Called on the thread itself.
    void IncSentBytes(int count);
    void IncReceivedBytes(int count);
    // Seconds since 1970 of the last send or receive (the creation time before any).
    __time64_t GetLastActivity() const { return m_tLastActivity.load(); }

    // The idle check, called every second on the thread for its idle timer: calls OnIdleTick,
    // then posts WM_QUIT when GetIdleTimeout() is positive and that many minutes have passed
    // since the last activity. Does nothing for other timers or on other threads.
    static void TimerProc(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD time);

protected:
    // Minutes of silence after which the idle check ends the thread; 0: never.
    virtual int GetIdleTimeout();
    // Each tick of the idle timer, on the thread, before the idle check. Nothing here.
    virtual void OnIdleTick();
    // The thread timer of the idle check (1000 ms); FALSE when it could not be started.
    BOOL StartIdleTimer();
    void StopIdleTimer();

    // SendMessage / PostMessage to the server window; 0 / FALSE when it does not exist.
    LRESULT SendToServer(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL PostToServer(UINT message, WPARAM wParam, LPARAM lParam);
    // Runs `call` with the server while it lives; FALSE (nothing run) when the thread has no
    // server or the server has released its threads.
    BOOL CallServer(const std::function<void(CTVServerWindow&)>& call);

    CWnd* m_pServer = nullptr;
    HWND m_hServerWnd = nullptr;
    CCriticalSection* m_pCriticalSection = nullptr;
    UINT_PTR m_nTimerID = 0;
    std::atomic<__time64_t> m_tLastActivity;

private:
    void Touch(WPARAM direction, int count);
    std::shared_ptr<tv::net::ServerLink> m_link;
};
