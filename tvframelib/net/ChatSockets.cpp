// The chat controller's sockets: archives on socket files, and notices to the controller.
#include "tvframelib/net/ChatSockets.h"

#include "tvframelib/net/ChatControler.h"
#include "tvframelib/net/ChatMsg.h"
#include "tvframelib/net/NetIds.h"

#include <poll.h>
#include <sys/socket.h>

IMPLEMENT_DYNAMIC(CClientSocket, CSocket)
IMPLEMENT_DYNAMIC(CListeningSocket, CSocket)

namespace tv::chat {

void Archives::InitIn(CSocket* socket)
{
    in.reset();
    fileIn = std::make_unique<CSocketFile>(socket);
    in = std::make_unique<CArchive>(fileIn.get(), CArchive::load, CHAT_ARCHIVE_BUFFER);
}

void Archives::InitOut(CSocket* socket)
{
    out.reset();
    fileOut = std::make_unique<CSocketFile>(socket);
    out = std::make_unique<CArchive>(fileOut.get(), CArchive::store, CHAT_ARCHIVE_BUFFER);
}

void Archives::AbortOut()
{
    if (out)
        out->Abort();
    out.reset();
}

void Archives::Close()
{
    // A loading archive cannot give unread bytes back to a socket: drop them.
    if (in)
        in->Abort();
    in.reset();
    if (out) {
        try {
            out->Close();
        } catch (CException* e) {
            e->Delete();
        }
    }
    out.reset();
    fileIn.reset();
    fileOut.reset();
}

} // namespace tv::chat

// ---- CClientSocket ----------------------------------------------------------------------

CClientSocket::CClientSocket(CChatControler* controler) : m_pControler(controler)
{
    // A peer that stops in the middle of a message, or stops reading, does not hold the
    // controller for ever.
    SetBlockingTimeout(CHAT_BLOCKING_TIMEOUT_MS);
}

CClientSocket::~CClientSocket()
{
    CloseFiles();
    Close();
}

void CClientSocket::InitFiles(UINT port)
{
    m_nPort = port;
    InitIn();
    InitOut();
}

void CClientSocket::InitIn()
{
    m_archives.InitIn(this);
}

void CClientSocket::InitOut()
{
    m_archives.InitOut(this);
}

void CClientSocket::CloseFiles()
{
    m_archives.Close();
}

void CClientSocket::Abort()
{
    m_archives.AbortOut();
}

BOOL CClientSocket::IsInBufferEmpty() const
{
    return m_archives.in && m_archives.in->IsBufferEmpty();
}

BOOL CClientSocket::IsOutBufferEmpty() const
{
    return m_archives.out && m_archives.out->IsBufferEmpty();
}

void CClientSocket::SendMsg(CMsg* msg)
{
    if (!m_archives.out || !msg)
        return;
    m_strLastOut = msg->m_strText;
    msg->Serialize(*m_archives.out);
    m_archives.out->Flush();
}

void CClientSocket::ReceiveMsg(CMsg* msg)
{
    if (!m_archives.in || !msg)
        AfxThrowArchiveException(CArchiveException::genericException);
    msg->Serialize(*m_archives.in);
}

int CClientSocket::HasConnectionDropped()
{
    if (m_hSocket == INVALID_SOCKET)
        return 0;
    pollfd p{static_cast<int>(m_hSocket), POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0)
        return 0;
    char probe = 0;
    const int n = CAsyncSocket::Receive(&probe, 1, MSG_PEEK);
    if (n > 0)
        return 0;
    if (n == 0)
        return 1;
    switch (WSAGetLastError()) {
    case WSAEINVAL:
    case CHAT_WSAENETRESET:
    case WSAECONNABORTED:
    case WSAECONNRESET:
        return 1;
    default:
        return 0;
    }
}

void CClientSocket::OnReceive(int errorCode)
{
    if (errorCode == 0)
        m_pControler->OnSocketReadable(this);   // may delete this object
}

void CClientSocket::OnClose(int)
{
    m_pControler->OnSocketReadable(this);   // may delete this object
}

// ---- CListeningSocket ---------------------------------------------------------------------

CListeningSocket::CListeningSocket(CChatControler* controler) : m_pControler(controler) {}

CListeningSocket::~CListeningSocket()
{
    CloseFiles();
    Close();
}

void CListeningSocket::InitFiles()
{
    InitIn();
    InitOut();
}

void CListeningSocket::InitIn()
{
    m_archives.InitIn(this);
}

void CListeningSocket::InitOut()
{
    m_archives.InitOut(this);
}

void CListeningSocket::CloseFiles()
{
    m_archives.Close();
}

void CListeningSocket::OnAccept(int)
{
    m_pControler->ProcessPendingAccept();
}
