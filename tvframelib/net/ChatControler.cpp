// CChatControler: roles, read batches, notices, sub-servers and the message text convention.
#include "tvframelib/net/ChatControler.h"

#include "tvframelib/net/NetIds.h"

#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"

#include <QtCore/QDateTime>

#include <algorithm>
#include <poll.h>

namespace {

// Reads and discards what the socket holds, without waiting.
void Drain(CAsyncSocket* socket, int blockSize)
{
    std::vector<char> block(static_cast<size_t>(blockSize));
    while (socket->CAsyncSocket::Receive(block.data(), blockSize) > 0) {
    }
}

// Whether a read would find something now: buffered bytes, data or the peer's close.
bool HasInput(CClientSocket* socket)
{
    if (socket->GetInArchive() && !socket->IsInBufferEmpty())
        return true;
    if (socket->m_hSocket == INVALID_SOCKET)
        return false;
    pollfd p{static_cast<int>(socket->m_hSocket), POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

bool ListHolds(const CStringList& list, POSITION position)
{
    for (POSITION p = list.GetHeadPosition(); p; list.GetNext(p)) {
        if (p == position)
            return true;
    }
    return false;
}

} // namespace

CChatControler::CChatControler()
    : m_strShutDownError("Shut down error. Please shut down the system !"), m_nLastPort(CHAT_FIRST_LAST_PORT),
      m_alive(std::make_shared<bool>(true))
{
}

CChatControler::~CChatControler()
{
    *m_alive = false;
    if (m_bServer)
        ShutDown();
    else
        ShutDownClient();
    // Entries left without a running controller still own nothing; running ones were shut
    // down above, but a stopped server keeps its map: release what it still holds.
    for (auto& [port, entry] : m_srvPorts)
        delete entry.pControler;
    m_srvPorts.clear();
}

int CChatControler::InitCall(BOOL server, UINT port)
{
    m_bServer = server;
    m_nPort = port;
    return 1;
}

void CChatControler::RegIncommingMsg(CWnd* wnd, UINT msg)
{
    m_pMsgWnd = wnd;
    m_nMsgMsg = msg;
}

void CChatControler::RegIncommingCon(CWnd* wnd, UINT msg)
{
    m_pConWnd = wnd;
    m_nConMsg = msg;
}

// ---- running ------------------------------------------------------------------------------

int CChatControler::StartServer()
{
    if (!m_bServer || !m_bStopped)
        return 0;
    auto socket = std::make_unique<CListeningSocket>(this);
    if (!socket->Create(m_nPort))
        return 0;
    socket->InitFiles();
    if (!socket->Listen(CHAT_LISTEN_BACKLOG))
        return 0;
    m_pSocket = socket.release();
    m_bStopped = FALSE;
    return 1;
}

int CChatControler::StartClient(const CString& host, UINT port)
{
    if (m_bServer || !m_bStopped)
        return 0;
    for (int attempt = 0; attempt < CHAT_CONNECT_ATTEMPTS; ++attempt) {
        // A socket whose connect failed is not used again: each attempt has a fresh one.
        auto socket = std::make_unique<CClientSocket>(this);
        if (!socket->Create())
            return 0;
        socket->InitFiles(port);
        if (!socket->Connect(host, port))
            continue;
        m_pSocket = socket.release();
        m_nPort = port;
        m_strHost = host;
        m_nLastPort = port;
        m_bStopped = FALSE;
        return 1;
    }
    return 0;
}

void CChatControler::ShutDownClient()
{
    if (m_bServer) {
        ShutDown();
        return;
    }
    if (m_bStopped)
        return;
    auto* socket = static_cast<CClientSocket*>(m_pSocket);
    m_pSocket = nullptr;
    if (socket) {
        if (socket->GetInArchive() && !socket->IsInBufferEmpty())
            Drain(socket, CHAT_CLIENT_DRAIN_BLOCK);
        socket->CloseFiles();
        delete socket;
    }
    m_msgList.RemoveAll();
    m_bStopped = TRUE;
    m_strHost.Empty();
}

void CChatControler::ShutDown()
{
    if (!m_bServer) {
        ShutDownClient();
        return;
    }
    if (m_bStopped)
        return;
    if (!ShDownAllSrvs() && m_pMsgWnd && m_nMsgMsg) {
        const POSITION position = m_msgList.AddTail(m_strShutDownError);
        ::SendMessage(m_pMsgWnd->GetSafeHwnd(), m_nMsgMsg, 0, reinterpret_cast<LPARAM>(position));
    }
    auto* listener = static_cast<CListeningSocket*>(m_pSocket);
    m_pSocket = nullptr;
    if (listener) {
        if (listener->HasPendingInput())
            Drain(listener, CHAT_SERVER_DRAIN_BLOCK);
        delete listener;
    }
    while (!m_connections.IsEmpty()) {
        CClientSocket* connection = m_connections.RemoveHead();
        if (!connection->IsAborted()) {
            connection->ShutDown(SD_SEND);
            if (connection->GetInArchive() && !connection->IsInBufferEmpty())
                Drain(connection, CHAT_SERVER_DRAIN_BLOCK);
        }
        delete connection;
    }
    m_deferred.clear();
    m_msgList.RemoveAll();
    m_bStopped = TRUE;
}

void CChatControler::ProcessPendingAccept()
{
    auto* listener = m_pSocket;
    if (!listener || !m_bServer)
        return;
    auto* connection = new CClientSocket(this);
    // The notice says a connection waits; a connection that went away meanwhile is not
    // waited for.
    if (!listener->CAsyncSocket::Accept(*connection)) {
        delete connection;
        return;
    }
    connection->InitFiles(m_nPort);
    const POSITION position = m_connections.AddTail(connection);
    if (m_pConWnd && m_nConMsg)
        ::SendMessage(m_pConWnd->GetSafeHwnd(), m_nConMsg, reinterpret_cast<WPARAM>(connection),
                      reinterpret_cast<LPARAM>(position));
}

// ---- reading ------------------------------------------------------------------------------

bool CChatControler::OwnsSocket(const CClientSocket* socket) const
{
    if (!socket)
        return false;
    if (!m_bServer)
        return m_pSocket == socket;
    for (POSITION p = m_connections.GetHeadPosition(); p;) {
        if (m_connections.GetNext(p) == socket)
            return true;
    }
    return false;
}

void CChatControler::OnSocketReadable(CClientSocket* socket)
{
    if (m_readDepth > 0) {
        if (std::find(m_deferred.begin(), m_deferred.end(), socket) == m_deferred.end())
            m_deferred.push_back(socket);
        return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    ++m_readDepth;
    ProcessPendingRead(socket);
    if (!*alive)
        return;   // a receiver destroyed this controller
    --m_readDepth;
    RunDeferredReads();
}

void CChatControler::RunDeferredReads()
{
    const std::shared_ptr<bool> alive = m_alive;
    while (!m_deferred.empty() && m_readDepth == 0) {
        CClientSocket* socket = m_deferred.front();
        m_deferred.erase(m_deferred.begin());
        if (!OwnsSocket(socket) || !HasInput(socket))
            continue;   // closed meanwhile, or its bytes were read by the batch before
        ++m_readDepth;
        ProcessPendingRead(socket);
        if (!*alive)
            return;
        --m_readDepth;
    }
}

void CChatControler::ProcessPendingRead(CClientSocket* socket)
{
    m_bAnswered = TRUE;
    m_msgList.RemoveAll();
    if (m_bServer)
        ReadServerBatch(socket);
    else
        ReadClientBatch();
}

void CChatControler::ReadServerBatch(CClientSocket* socket)
{
    if (!socket)
        return;
    std::vector<POSITION> batch;
    CMsg msg;
    do {
        msg.Init();
        ReadMsg(socket, &msg);
        if (msg.m_wFlag != 0) {
            CloseSocket(socket);
            return;
        }
        batch.push_back(m_msgList.AddTail(msg.m_strText));
    } while (!socket->IsInBufferEmpty());
    NotifyMessages(batch, socket);
}

void CChatControler::ReadClientBatch()
{
    auto* socket = static_cast<CClientSocket*>(m_pSocket);
    if (!socket)
        return;
    CMsg msg;
    do {
        msg.Init();
        ReadMsg(socket, &msg);
        if (msg.m_wFlag != 0) {
            ShutDownClient();
            return;
        }
        m_msgList.AddTail(msg.m_strText);
    } while (!socket->IsInBufferEmpty());
    if (m_bStopped)
        return;
    std::vector<POSITION> batch;
    for (POSITION p = m_msgList.GetHeadPosition(); p; m_msgList.GetNext(p))
        batch.push_back(p);
    NotifyMessages(batch, socket);
}

void CChatControler::NotifyMessages(const std::vector<POSITION>& positions, CClientSocket* socket)
{
    const std::shared_ptr<bool> alive = m_alive;
    for (POSITION position : positions) {
        if (!*alive || !m_pMsgWnd || !m_nMsgMsg)
            return;
        if (socket && !OwnsSocket(socket))
            return;   // a receiver closed the connection: its pointer must not go out again
        if (!ListHolds(m_msgList, position))
            continue;
        ::SendMessage(m_pMsgWnd->GetSafeHwnd(), m_nMsgMsg, reinterpret_cast<WPARAM>(socket),
                      reinterpret_cast<LPARAM>(position));
    }
}

CMsg* CChatControler::AssembleMsg(CClientSocket* socket)
{
    if (!socket)
        return nullptr;
    const int count = static_cast<int>(m_msgList.GetCount());
    const int from = socket->m_nNextMsg;
    socket->m_nNextMsg = count;
    if (from >= count)
        return nullptr;
    auto* msg = new CMsg;
    POSITION p = m_msgList.FindIndex(std::max(from, 0));
    while (p)
        msg->m_msgList.AddTail(m_msgList.GetNext(p));
    return msg;
}

void CChatControler::ReadMsg(CClientSocket* socket, CMsg* msg)
{
    if (!msg)
        return;
    try {
        if (!socket)
            AfxThrowArchiveException(CArchiveException::genericException);
        socket->ReceiveMsg(msg);
    } catch (CException* e) {
        e->Delete();
        if (socket)
            socket->Abort();
        msg->m_wFlag = 1;
    }
}

int CChatControler::SendMsg(CClientSocket* socket, CMsg* msg)
{
    if (!socket || !msg || socket->IsAborted())
        return 0;
    try {
        socket->SendMsg(msg);
    } catch (CException* e) {
        e->Delete();
        socket->Abort();
        return 0;
    }
    return 1;
}

void CChatControler::CloseSocket(CClientSocket* socket)
{
    if (!socket)
        return;
    POSITION p = m_connections.GetHeadPosition();
    while (p) {
        const POSITION at = p;
        if (m_connections.GetNext(p) != socket)
            continue;
        m_connections.RemoveAt(at);
        m_deferred.erase(std::remove(m_deferred.begin(), m_deferred.end(), socket), m_deferred.end());
        socket->Close();
        delete socket;
        return;
    }
}

void CChatControler::UpdateClients() {}

// ---- messages -----------------------------------------------------------------------------

int CChatControler::SendMsg2Srv(const CString& text)
{
    if (m_bServer)
        return 0;
    auto* socket = static_cast<CClientSocket*>(m_pSocket);
    CMsg msg;
    msg.m_strText = text;
    if (!socket || !SendMsg(socket, &msg)) {
        if (socket)
            socket->Abort();
        return 0;
    }
    m_strLastMsg = text;
    m_bAnswered = FALSE;
    return 1;
}

BOOL CChatControler::ClientWait4Ans(int seconds)
{
    if (seconds <= 0)
        return m_bAnswered;
    const qint64 start = tv::LocalNow().toSecsSinceEpoch();
    tv::WaitWithMessageLoop(
        [this, start, seconds] {
            return m_bAnswered || tv::LocalNow().toSecsSinceEpoch() - start > seconds;
        },
        0xFFFFFFFF);
    return m_bAnswered;
}

int CChatControler::Answer(CClientSocket* socket, const CString& text)
{
    if (!socket)
        return 0;
    CMsg msg;
    msg.m_strText = text;
    if (!SendMsg(socket, &msg))
        return 0;
    m_strLastAnsw = text;
    return 1;
}

void CChatControler::ParseMsg(CString& text, CString& command, CStringList& params)
{
    text.Trim();
    command.Empty();
    bool haveCommand = false;
    bool inQuotes = false;
    int start = 0;   // first character of the current parameter
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const TCHAR ch = text[i];
        if (!haveCommand) {
            if (ch == u' ') {
                command = text.Left(i);
                command.Trim();
                haveCommand = true;
                start = i + 1;
            }
            continue;
        }
        if (ch == u'"') {
            inQuotes = !inQuotes;
            continue;
        }
        if (ch == u',' && !inQuotes) {
            params.AddTail(text.Mid(start, i - start));
            start = i + 1;
        }
    }
    if (!haveCommand) {
        command = text;
        return;
    }
    params.AddTail(text.Mid(start));
}

CString CChatControler::GetParam(int i, const CStringList& params)
{
    if (i < 0 || i >= params.GetCount())
        return CString();
    return params.GetAt(params.FindIndex(i));
}

void CChatControler::FreeMsg(POSITION) {}

// ---- sub-servers --------------------------------------------------------------------------

BOOL CChatControler::IsSrvPortRegister(UINT port)
{
    const auto it = m_srvPorts.find(port);
    if (it == m_srvPorts.end())
        return FALSE;
    m_portSearch = it->second;
    return TRUE;
}

BOOL CChatControler::FindSrvPort(UINT port)
{
    ClearPortSearch();
    return IsSrvPortRegister(port);
}

int CChatControler::RegisterSrvPort(UINT port, CChatControler* controler)
{
    if (m_srvPorts.count(port))
        return 0;
    m_srvPorts[port] = CHTPORT{port, controler};
    m_nLastPort = port;
    return 1;
}

int CChatControler::CreateSrvAtPort(UINT port)
{
    if (m_srvPorts.count(port))
        return 0;
    auto* controler = new CChatControler;
    controler->InitCall(TRUE, port);
    controler->RegIncommingMsg(m_pMsgWnd, m_nMsgMsg);
    controler->RegIncommingCon(m_pConWnd, m_nConMsg);
    if (!RegisterSrvPort(port, controler)) {
        delete controler;
        return 0;
    }
    if (!controler->StartServer()) {
        m_srvPorts.erase(port);
        delete controler;
        return 0;
    }
    return 1;
}

int CChatControler::DestroySrvAtPort(UINT port, BOOL remove)
{
    auto it = m_srvPorts.find(port);
    if (it == m_srvPorts.end())
        return 0;
    if (CChatControler* controler = it->second.pControler) {
        it->second.pControler = nullptr;
        if (m_portSearch.pControler == controler)
            ClearPortSearch();
        controler->ShutDown();
        delete controler;
        m_releasedPorts.AddHead(CString(QString::number(port)));
    }
    if (!remove)
        return 1;
    // The shut-down may have sent notices whose receivers changed the map.
    return m_srvPorts.erase(port) > 0 ? 1 : 0;
}

BOOL CChatControler::ShDownAllSrvs()
{
    std::vector<UINT> ports;
    for (const auto& [port, entry] : m_srvPorts)
        ports.push_back(port);
    BOOL ok = TRUE;
    for (UINT port : ports) {
        if (!DestroySrvAtPort(port, FALSE))
            ok = FALSE;
    }
    m_srvPorts.clear();
    return ok;
}

UINT CChatControler::GetNewPort(BOOL create)
{
    UINT candidate = m_nLastPort + 1;
    if (!m_releasedPorts.IsEmpty())
        candidate = m_releasedPorts.RemoveTail().qt().toUInt();   // a text that is no number gives 0
    if (candidate < CHAT_LOWEST_PORT)
        candidate = m_nLastPort + 2;
    if (!create)
        return candidate;
    for (int attempt = 0; attempt < CHAT_PORT_SEARCH_LIMIT && candidate <= CHAT_HIGHEST_PORT; ++attempt, ++candidate) {
        if (CreateSrvAtPort(candidate))
            return m_nLastPort;
    }
    return 0;
}
