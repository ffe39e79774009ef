// CChatControler: short text messages between programs over TCP, one controller per role.
//
// A server controller listens on m_nPort and serves any number of connections; a client
// controller holds one connection to a server. Each message is one serialised CMsg (ChatMsg.h)
// on the connection's archives. Received texts are queued in m_msgList and each is handed to
// the registered message window with SendMessage (wParam the connection, lParam the text's
// POSITION in the queue; the window may remove the text). A server also announces each new
// connection to the registered connection window, and can run sub-servers on further ports,
// each a controller of its own that reports to the same windows.
//
// States: stopped (after construction, after ShutDown/ShutDownClient) and running (after a
// successful StartServer or StartClient). m_bStopped tells which.
//
// Invariants:
//  1. Everything runs on the thread that created the sockets; notices arrive synchronously
//     from that thread's socket processing.
//  2. One read batch at a time: a connection that becomes readable while a batch is being
//     read or handed out (a handler that sends, or a message still arriving, pumps messages)
//     is read when that batch is done, so positions handed out stay valid during their notice.
//  3. Notices of one batch go out in arrival order, once each, for positions taken before the
//     first notice; a position that the queue no longer holds (the receiver emptied it) is
//     skipped.
//  4. A message with a non-zero flag, a read error, a malformed message and the peer's close
//     all end the connection (server) or the client.
//  5. A send that fails, or a send on a connection whose output was aborted, reports failure.
//  6. Sub-server controllers are owned by m_srvPorts; a port search ends (GetNewPort).
#pragma once

#include "tvframelib/net/ChatMsg.h"
#include "tvframelib/net/ChatSockets.h"

#include "platform/mfc/Wnd.h"

#include <map>
#include <memory>
#include <vector>

class CChatControler {
public:
    struct CHTPORT {
        UINT nPort = 0;
        CChatControler* pControler = nullptr;   // owned; null once the sub-server was destroyed
    };

    CChatControler();
    // Shuts down in its role.
    virtual ~CChatControler();
    CChatControler(const CChatControler&) = delete;
    CChatControler& operator=(const CChatControler&) = delete;

    // ---- set-up ------------------------------------------------------------------------
    // Sets role and port; 1.
    int InitCall(BOOL server, UINT port);
    // A null window or a message number 0 switches the notice off.
    void RegIncommingMsg(CWnd* wnd, UINT msg);
    void RegIncommingCon(CWnd* wnd, UINT msg);

    // ---- running -----------------------------------------------------------------------
    // Server role, stopped: listens on m_nPort. 1 when listening; 0 in client role, when
    // running already or when the socket cannot be made, bound or listen.
    virtual int StartServer();
    // Client role, stopped: connects to host:port (four attempts). 1 when connected; 0 in
    // server role, when running already or when every attempt failed.
    virtual int StartClient(const CString& host, UINT port);
    // Stops a running client (drains unread input, releases the socket, empties the queue).
    // Server role: ShutDown. Does nothing when stopped.
    virtual void ShutDownClient();
    // Stops a running server (sub-servers, listening socket, every connection, the queue).
    // Client role: ShutDownClient. Does nothing when stopped.
    virtual void ShutDown();

    virtual void ProcessPendingAccept();
    virtual void ProcessPendingRead(CClientSocket* socket);
    // A new CMsg (the caller deletes it) holding in m_msgList every queued text from the
    // socket's m_nNextMsg on; null when there is none or no socket.
    virtual CMsg* AssembleMsg(CClientSocket* socket);
    // Loads one message; on any failure the connection's output is aborted and the flag set
    // to 1.
    virtual void ReadMsg(CClientSocket* socket, CMsg* msg);
    // 1 when the message was written; 0 (the output aborted) when writing failed, the
    // output was aborted before, or a pointer is null.
    virtual int SendMsg(CClientSocket* socket, CMsg* msg);
    // Closes the connection, takes it out of m_connections and deletes it; does nothing for
    // a socket that is not one of its connections.
    virtual void CloseSocket(CClientSocket* socket);
    // A hook for derived classes; does nothing.
    virtual void UpdateClients();

    // ---- messages ----------------------------------------------------------------------
    // Client role: writes `text` to the server. 1 when written; 0 in server role, without a
    // connection or when writing failed.
    int SendMsg2Srv(const CString& text);
    // Waits for an answer while handling the thread's messages, until one arrives or more
    // than `seconds` whole seconds have passed; whether one arrived. 0 returns at once.
    BOOL ClientWait4Ans(int seconds);
    // Server side: writes `text` to the connection. 1 when written; 0 for a null connection
    // or a failed write.
    int Answer(CClientSocket* socket, const CString& text);
    CString GetLastMsg() const { return m_strLastMsg; }
    CString GetLastAnsw() const { return m_strLastAnsw; }
    // Splits "COMMAND p1,p2,..." (text trimmed in place); a comma inside double quotes does
    // not separate. A text without blank is the command alone. Parameters are appended to
    // `params`, blanks and quotes kept.
    static void ParseMsg(CString& text, CString& command, CStringList& params);
    // The i-th parameter from 0; empty when there is none.
    static CString GetParam(int i, const CStringList& params);
    // Does nothing.
    void FreeMsg(POSITION position);

    // ---- sub-servers -------------------------------------------------------------------
    // 1 when a new sub-server listens on `port`; 0 when the port is registered or starting
    // failed (nothing is left behind then).
    int CreateSrvAtPort(UINT port);
    // 0 when the port is not registered; otherwise shuts down and deletes its controller,
    // records the port as released and, with `remove`, deletes the entry.
    int DestroySrvAtPort(UINT port, BOOL remove);
    // Clears the last search, then IsSrvPortRegister.
    BOOL FindSrvPort(UINT port);
    // Whether the port is registered; when it is, it becomes the last search result.
    BOOL IsSrvPortRegister(UINT port);
    // 0 when the port is registered already; otherwise registers it (m_nLastPort = port), 1.
    int RegisterSrvPort(UINT port, CChatControler* controler);
    // Destroys every sub-server and empties the map; TRUE when each destruction succeeded.
    BOOL ShDownAllSrvs();
    // The next port for a sub-server: the port released longest ago, else m_nLastPort + 1
    // (a candidate below 700 becomes m_nLastPort + 2). With `create` a sub-server is started
    // on the candidate or the first following port where it can be; the port, or 0 when no
    // sub-server could be started within CHAT_PORT_SEARCH_LIMIT attempts below port 65536.
    UINT GetNewPort(BOOL create);
    void ClearPortSearch() { m_portSearch.pControler = nullptr; }
    const CHTPORT& GetPortSearch() const { return m_portSearch; }

    BOOL IsServer() const { return m_bServer; }
    BOOL IsStopped() const { return m_bStopped; }
    UINT GetPort() const { return m_nPort; }
    CString GetHost() const { return m_strHost; }
    BOOL IsAnswered() const { return m_bAnswered; }

    // Called by the sockets: reads now, or after the batch in progress (invariant 2).
    void OnSocketReadable(CClientSocket* socket);
    // False once the controller is being destroyed; lets a receiver of a notice see whether
    // the controller outlived its own handling.
    std::shared_ptr<const bool> LifeToken() const { return m_alive; }
    // Whether `socket` is this controller's live connection (server) or its own (client).
    bool OwnsSocket(const CClientSocket* socket) const;

    BOOL m_bServer = TRUE;
    UINT m_nPort = 0;
    BOOL m_bStopped = TRUE;
    CSocket* m_pSocket = nullptr;   // CListeningSocket (server) or CClientSocket (client)
    CTypedPtrList<CPtrList, CClientSocket*> m_connections;
    CStringList m_msgList;
    CWnd* m_pMsgWnd = nullptr;
    UINT m_nMsgMsg = 0;
    CWnd* m_pConWnd = nullptr;
    UINT m_nConMsg = 0;
    CString m_strHost;
    CString m_strShutDownError;
    BOOL m_bAnswered = FALSE;
    CString m_strLastMsg;
    CString m_strLastAnsw;
    std::map<UINT, CHTPORT> m_srvPorts;
    CStringList m_releasedPorts;
    UINT m_nLastPort;

private:
    void ReadServerBatch(CClientSocket* socket);
    void ReadClientBatch();
    // Sends the message notice for each position that the queue still holds.
    void NotifyMessages(const std::vector<POSITION>& positions, CClientSocket* socket);
    void DestroyConnection(CClientSocket* socket);
    void RunDeferredReads();

    CHTPORT m_portSearch;
    std::shared_ptr<bool> m_alive;   // false once destruction began (checked after notices)
    int m_readDepth = 0;
    std::vector<CClientSocket*> m_deferred;
};
