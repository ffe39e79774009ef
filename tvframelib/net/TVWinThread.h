// CTVWinThread: the worker thread of the command server (CTVThreadServer), one per
// connection. A server program derives its own thread class, gives it a CTVThreadSocket of
// its own and takes the accepted connection over in Initialize:
//
//     BOOL CMyThread::Initialize()
//     {
//         m_socket.SetWinThread(this);
//         return m_socket.Attach(TakeSocket());
//     }
//
// Life of a thread: created suspended by the server, filled with the server's settings
// (InitialThread), resumed; InitInstance sends WM_TVSERVER_THREADSTART to the server window,
// runs Initialize and starts the idle check; the thread ends by WM_QUIT (peer closed, send
// error, idle time-out, server stop); ExitInstance runs EndOfProcess, leaves the server's
// list, sends WM_TVSERVER_THREADCLOSE and runs BeforeRemoveThread; the object deletes itself.
#pragma once

#include "platform/ado/Ado.h"
#include "platform/mfc/Socket.h"
#include "tvframelib/net/TVServerWindow.h"

class CTVWinThread : public CTVConnectionThread {
    DECLARE_DYNCREATE(CTVWinThread)

public:
    CTVWinThread();
    ~CTVWinThread() override;

    // Sends the start message, runs Initialize (FALSE when it fails) and starts the idle
    // check. An exception counts as a successful start; the idle check still runs then.
    BOOL InitInstance() override;
    // EndOfProcess, removal from the server's list, the end message, BeforeRemoveThread
    // (exceptions caught), then the idle timer is killed and a socket never taken over is
    // closed.
    int ExitInstance() override;

    // Hooks for a server program; the base versions answer TRUE or do nothing.
    virtual BOOL Initialize();
    virtual BOOL StartTheProcess();   // not called by the framework
    virtual void EndOfProcess();
    virtual void BeforeRemoveThread();

    // Traces "[thread id] text" through the server; every "%" of the text is doubled first.
    // Nothing when the thread has no server (or it is gone).
    void PostStatusMessage(const char* text);
    void PostStatusMessage(const CString& text);

    void SetRemoteHost(const CString& host) { m_strRemoteHost = host; }
    void SetRemotePort(int port) { m_nRemotePort = port; }
    void SetUserName(const CString& user) { m_strUserName = user; }
    void SetAppPath(const CString& path) { m_strAppPath = path; }
    void SetConnectionString(const CString& text) { m_strConnectionString = text; }
    void SetCommandTimeout(int seconds) { m_nCommandTimeout = seconds; }
    void SetConnectionTimeout(int seconds) { m_nConnectionTimeout = seconds; }
    // The accepted connection's descriptor, to be taken over on the thread (TakeSocket).
    void SetSocket(SOCKET socket) { m_hSocket = socket; }
    // Replaces the connection pointer (the old one is released, the new one referenced).
    void SetConnectionPtr(const _ConnectionPtr& connection) { m_pConnection = connection; }

    CString GetRemoteHost() const { return m_strRemoteHost; }
    int GetRemotePort() const { return m_nRemotePort; }

protected:
    // The descriptor given by SetSocket, once; INVALID_SOCKET when none or already taken.
    SOCKET TakeSocket();
    // The server's idle time-out in minutes (0 when the server is gone).
    int GetIdleTimeout() override;

    // Thread messages with the server's numbers reach the thread's own map and stay unused.
    void OnThreadStart(WPARAM wParam, LPARAM lParam);
    void OnThreadMessage(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

protected:
    SOCKET m_hSocket = INVALID_SOCKET;
    CString m_strRemoteHost;
    int m_nRemotePort = 0;
    CString m_strUserName;
    CString m_strAppPath;
    CString m_strConnectionString;
    int m_nCommandTimeout = TVSERVER_DEFAULT_COMMAND_TIMEOUT;
    int m_nConnectionTimeout = TVSERVER_DEFAULT_CONNECTION_TIMEOUT;
    _ConnectionPtr m_pConnection;

private:
    void SafeStep(const std::function<void()>& step);
};
