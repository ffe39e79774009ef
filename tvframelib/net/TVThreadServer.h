// CTVThreadServer: a TCP server framework that gives each connection a worker thread of its
// own (CTVWinThread with a CTVThreadSocket) and reports statistics and trace lines through
// CTVThreadServerEventSink. A server program derives from these classes: it opens its
// listening socket (a CTVAsyncSocket) in InitialStart, picks its thread class
// (m_pThreadClass) and executes commands in its socket's ExecuteCommand.
//
// The notification window, the thread list, the statistics timer and the stop of the
// threads are CTVServerWindow's (TVServerWindow.h); this class adds the settings handed to
// every thread, the thread counters and the trace. Start and Stop run on the main thread.
//
// Invariants:
//  1. Running means the notification window and (with a positive interval) the statistics
//     timer exist; Start refuses while running, Stop does nothing while stopped.
//  2. Threads started and threads in the list are counted under the critical section;
//     "threads started" counts the threads between their start and end messages.
//  3. The trace (PostTraceLine, AddTraceLine) is called from the main thread and from worker
//     threads: the sink's trace operation must accept calls from any thread. Lines are UTF-8.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Socket.h"
#include "tvframelib/net/TVServerWindow.h"
#include "tvframelib/net/TVWinThread.h"

#include <atomic>

// What a command server reports; every operation does nothing here.
class CTVThreadServerEventSink {
public:
    virtual ~CTVThreadServerEventSink();
    // The running totals, every statistics interval (main thread).
    virtual void OnThreadServerSentBytes(DWORD total);
    virtual void OnThreadServerReceivedBytes(DWORD total);
    // One trace line (any thread).
    virtual void OnThreadServerPostTraceLine(const char* line);
};

class CTVThreadServer : public CTVServerWindow {
    DECLARE_DYNAMIC(CTVThreadServer)

public:
    CTVThreadServer();
    // Stops the server and releases threads still running.
    ~CTVThreadServer() override;

    // Creates the window, calls InitialStart and starts the statistics timer. FALSE when
    // running already, when the window cannot be created (traced) or InitialStart fails.
    BOOL Start();
    // Kills the timer, ends every thread (CloseThreads), resets the thread counts and destroys
    // the window. Nothing when stopped.
    void Stop();
    // TRUE when the threads in the list have reached the maximum number of connections (a
    // maximum below 1 counts as 1).
    BOOL ExistsThreadProcess();

    // Formats (printf-style) and hands the line to PostTraceLine.
    template <class... Args>
    void AddTraceLine(const CString& format, const Args&... args)
    {
        CString line;
        line.Format(format, args...);
        PostTraceLine(line.toUtf8().constData());
    }

    // ---- virtual operations ------------------------------------------------------------------
    // Stores the sink (null: none). TRUE.
    virtual BOOL Initialize(CTVThreadServerEventSink* sink);
    // Opens what the server listens on; TRUE here.
    virtual BOOL InitialStart();
    // Hands the line to the sink's trace when a sink is set.
    virtual void PostTraceLine(const char* line);
    // Starts a worker thread for an accepted connection (its descriptor; `id` is the event
    // id of the listening socket). FALSE, the socket closed and "Could not create thread."
    // traced, when the thread cannot be created.
    virtual BOOL AddNewThread(SOCKET socket, UINT id);
    // The same for a worker thread without a connection.
    virtual BOOL AddNewThread();
    // Copies the settings into a new thread.
    virtual void InitialThread(CTVWinThread* thread);
    // Removes a thread from the list at its end (any thread); nothing when it is not listed.
    virtual void RemoveThread(CTVWinThread* thread);
    // Ends every worker thread, each within TVSERVER_THREAD_STOP_WAIT ms.
    virtual void CloseThreads();
    // Stores the path with a "\" at its end.
    virtual void SetAppPath(CString path);

    // ---- settings ------------------------------------------------------------------------------
    void SetTimeout(int minutes) { m_nTimeout = minutes; }
    int GetTimeout() const { return m_nTimeout.load(); }
    void SetUserName(const CString& user) { m_strUserName = user; }
    void SetRemoteHost(const CString& host) { m_strRemoteHost = host; }
    void SetRemotePort(int port) { m_nRemotePort = port; }
    void SetPort(int port) { m_nPort = port; }
    void SetConnectionString(const CString& text) { m_strConnectionString = text; }
    void SetConnectionTimeout(int seconds) { m_nConnectionTimeout = seconds; }
    void SetCommandTimeout(int seconds) { m_nCommandTimeout = seconds; }
    void SetMaxConnections(int count) { m_nMaxConnections = count; }
    CString GetAppPath() const { return m_strAppPath; }
    CString GetUserName() const { return m_strUserName; }
    CString GetRemoteHost() const { return m_strRemoteHost; }
    int GetRemotePort() const { return m_nRemotePort; }
    int GetPort() const { return m_nPort; }
    CString GetConnectionString() const { return m_strConnectionString; }
    int GetConnectionTimeout() const { return m_nConnectionTimeout; }
    int GetCommandTimeout() const { return m_nCommandTimeout; }
    int GetMaxConnections() const { return m_nMaxConnections; }
    CTVThreadServerEventSink* GetEventSink() const { return m_pEventSink.load(); }

    // ---- counters ------------------------------------------------------------------------------
    int GetStartedThreads();
    int GetCreatedThreads();

protected:
    LRESULT OnNewThread(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadStart(WPARAM wParam, LPARAM lParam);
    LRESULT OnThreadClose(WPARAM wParam, LPARAM lParam);
    // Sent bytes, then received bytes, to the sink.
    void OnStatistics() override;

    DECLARE_MESSAGE_MAP()

protected:
    // The class of the worker threads AddNewThread creates (a CTVWinThread kind).
    CRuntimeClass* m_pThreadClass;

    CString m_strAppPath;
    CString m_strUserName;
    CString m_strRemoteHost;
    int m_nRemotePort = 0;
    CString m_strConnectionString;
    int m_nConnectionTimeout = TVSERVER_DEFAULT_CONNECTION_TIMEOUT;
    int m_nCommandTimeout = TVSERVER_DEFAULT_COMMAND_TIMEOUT;
    std::atomic<int> m_nTimeout{TVSERVER_DEFAULT_IDLE_MINUTES};
    int m_nPort = 0;
    int m_nMaxConnections = 1;
    int m_nThreadsStarted = 0;   // under the critical section
    int m_nThreadsCreated = 0;   // under the critical section
    std::atomic<CTVThreadServerEventSink*> m_pEventSink{nullptr};
    _ConnectionPtr m_pConnection;

private:
    void ResetCounts();
};

// The listening socket of a command server: each accepted connection goes to the server's
// AddNewThread with this socket's event id.
class CTVAsyncSocket : public CAsyncSocket {
public:
    CTVAsyncSocket();
    ~CTVAsyncSocket() override;

    void SetThreadServer(CWnd* server) { m_pServer = server; }
    void SetEventID(UINT id) { m_nEventID = id; }

    // Accepts the waiting connection and hands its descriptor to the server; the base
    // handling runs only when the server took it. Without a CTVThreadServer the connection
    // is closed.
    void OnAccept(int errorCode) override;

protected:
    CWnd* m_pServer = nullptr;
    UINT m_nEventID = 0;
};
