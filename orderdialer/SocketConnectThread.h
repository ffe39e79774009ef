// One exchange of the order client on a thread of its own: connect, run the order line
// protocol through its CControlSocket until the exchange ends, report to the engine.
//
// Life: CSocketServer::Start creates the object suspended, fills it (the settings of the
// exchange, the server and its window), then resumes it. InitInstance connects and reports
// 1225; the message loop runs the socket until WM_QUIT (posted by the protocol at the end of
// the exchange, by the socket on the peer's close or a failed send, or by
// CSocketServer::Stop); ExitInstance leaves the engine's list and reports 1226. The object
// deletes itself when the thread ends. The thread reaches the engine only through the server
// window's link (CTVConnectionThread::CallServer) and its window handle.
#pragma once

#include "orderdialer/ControlSocket.h"
#include "orderdialer/OrderDialerIds.h"
#include "orderdialer/ProtocolHandler.h"

#include "tvframelib/net/TVServerWindow.h"

class CSocketServer;

class CSocketConnectThread : public CTVConnectionThread {
    DECLARE_DYNCREATE(CSocketConnectThread)

public:
    CSocketConnectThread();
    ~CSocketConnectThread() override;

    // Creates the socket, connects (handling the thread's messages while it waits) and reports
    // 1225; FALSE when the socket cannot be created or the connection fails.
    BOOL InitInstance() override;
    // Leaves the engine's list, reports 1226 and ends as the base does.
    int ExitInstance() override;

    // Marks the activity and posts 1227 (kBytesSent / kBytesReceived, count). Counts that come
    // within kBytesPostInterval of the direction's last 1227, or while that one waits in the
    // queue, are added to the next; the idle timer's tick (every second) posts what is left,
    // and so does the thread's end.
    void CountBytes(WPARAM direction, int count);
    // Runs `call` with the engine while it lives; FALSE when it is gone.
    BOOL WithServer(const std::function<void(CSocketServer&)>& call);

    // Filled by CSocketServer before the thread runs.
    int m_bConnectingSide = 0;          // 1 for every thread of the engine: never idles out
    CString m_strServerAddress;         // replaced by the peer's address on 1225
    int m_nPort = kDefaultServerPort;
    int m_nTimeout = kDefaultIdleTimeoutMinutes;
    int m_bUnattended = 0;
    CExchangeSettings m_exchange;       // settings and state of the exchange (protocol handler)

    CControlSocket m_socket;
    bool m_bCounted = false;            // 1225 was handled for this thread

    // The shortest time between two messages 1227 of one direction, in ms.
    static constexpr DWORD kBytesPostInterval = 100;

protected:
    // The idle time-out in minutes: none (0) for a connecting-side thread.
    int GetIdleTimeout() override;
    // Posts the counts that waited for the interval.
    void OnIdleTick() override;

private:
    // Posts the counts not yet posted (the thread's end).
    void PostUnpostedBytes();
    // Posts the direction's waiting count unless its previous 1227 is still queued.
    void PostBytes(int index, DWORD tick);
    LPARAM m_unposted[2] = {0, 0};
    DWORD m_lastPostTick[2] = {0, 0};   // GetTickCount of each direction's last 1227 (0: none yet)
    DWORD m_lastClockTick = 0; // GetTickCount of the last activity time taken from the clock
};
