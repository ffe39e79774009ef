// The connection of one exchange: receiving, the line splitter, sending and the links the
// protocol handler uses.
#include "orderdialer/ControlSocket.h"

#include "orderdialer/SocketConnectThread.h"
#include "orderdialer/SocketServer.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/System.h"
#include "tvframelib/net/TextLines.h"

CControlSocket::CControlSocket()
{
    // OnReceive always reads and a close ends the exchange the same way in either handler, so
    // no peek is needed before each received piece.
    m_peekFreeReceive = true;
}

CControlSocket::~CControlSocket()
{
    // The socket goes with its thread: the loop must not outlive it. Only the socket's own
    // thread is told; a thread object deleted elsewhere never ran a loop with it.
    if (m_pThread && m_pThread->m_nThreadID == ::GetCurrentThreadId())
        ::PostThreadMessage(m_pThread->m_nThreadID, WM_QUIT, 0, 0);
}

void CControlSocket::SetThread(CSocketConnectThread* thread)
{
    m_pThread = thread;
    m_handler = std::make_unique<CProtocolHandler>(thread->m_exchange, *this);
}

void CControlSocket::PostQuit(int exitCode)
{
    if (m_pThread)
        ::PostThreadMessage(m_pThread->m_nThreadID, WM_QUIT, static_cast<WPARAM>(exitCode), 0);
}

// ---------------------------------------------------------------------------------------------
// Receiving

void CControlSocket::OnReceive(int errorCode)
{
    char buffer[kReceiveChunk];
    const int received = CAsyncSocket::Receive(buffer, kReceiveChunk);
    if (received > 0) {
        m_pThread->CountBytes(kBytesReceived, received);
        m_receiveBuffer.append(buffer, received);
        SplitLines();
    } else if (received == 0) {
        Close();
        PostQuit(0);
    } else if (const int error = WSAGetLastError(); error != WSAEWOULDBLOCK) {
        AfxMessageBox(CString(tv::Format("OnReceive error: %d", error)), MB_OK);
    }
    CSocket::OnReceive(errorCode);
}

void CControlSocket::SplitLines()
{
    // A nested receive (a handler that waits for something) only appends; the outer loop
    // takes its lines in order.
    if (m_splitting)
        return;
    m_splitting = true;
    // The lines are handed over where they stand in the buffer (the handler converts a line
    // before it does anything that could receive more), and the buffer loses them all at once.
    static constexpr QByteArrayView kTerminator("\r\n");
    qsizetype start = 0;
    while (m_hSocket != INVALID_SOCKET) {
        const qsizetype end = tv::net::FindTerminator(m_receiveBuffer, kTerminator, start);
        if (end < 0)
            break;
        const QByteArrayView line = QByteArrayView(m_receiveBuffer).sliced(start, end - start);
        start = end + kTerminator.size();
        if (!line.isEmpty())
            m_handler->ProcessReceivedLine(line);
    }
    m_splitting = false;
    if (m_hSocket == INVALID_SOCKET) {
        m_receiveBuffer.clear();
        return;
    }
    m_receiveBuffer.remove(0, start);
    if (m_receiveBuffer.size() > kMaxReceivedLine) {
        m_receiveBuffer.clear();
        Trace(CString(tv::Format("Received line longer than %d bytes, disconnected.", kMaxReceivedLine)));
        Close();
        PostQuit(1);
    }
}

void CControlSocket::OnClose(int errorCode)
{
    Close();
    PostQuit(0);
    CSocket::OnClose(errorCode);
}

void CControlSocket::OnConnect(int errorCode)
{
    if (errorCode != 0)
        ::PostQuitMessage(0);
    CSocket::OnConnect(errorCode);
}

// ---------------------------------------------------------------------------------------------
// The protocol handler's links

BOOL CControlSocket::SendBytes(const QByteArray& bytes)
{
    if (m_hSocket == INVALID_SOCKET)
        return FALSE;
    return Send(bytes.constData(), static_cast<int>(bytes.size())) == bytes.size() ? TRUE : FALSE;
}

void CControlSocket::CountSent(int bytes)
{
    m_pThread->CountBytes(kBytesSent, bytes);
}

void CControlSocket::CloseConnection()
{
    Close();
}

void CControlSocket::Trace(const CString& text)
{
    if (!m_pThread)
        return;
    // "[<thread id>] ": made once, two trace lines go out for every received line.
    const auto id = static_cast<unsigned>(m_pThread->m_nThreadID);
    if (m_tracePrefix.isEmpty() || id != m_tracePrefixId) {
        m_tracePrefix = QStringLiteral("[%1] ").arg(id);
        m_tracePrefixId = id;
        for (TracedLine& traced : m_tracedLines)
            traced = TracedLine{};
    }
    // A data line traces the same two texts (its mask and the "801"), held by the handler:
    // their prefixed lines are made once and shared, not made again for every line.
    for (const TracedLine& traced : m_tracedLines) {
        if (!text.IsEmpty() && traced.text.qt().isSharedWith(text.qt())) {
            m_pThread->WithServer([&](CSocketServer& server) { server.LogText(traced.line); });
            return;
        }
    }
    TracedLine& traced = m_tracedLines[m_nextTracedLine];
    m_nextTracedLine = (m_nextTracedLine + 1) % std::size(m_tracedLines);
    traced.text = text;
    traced.line = CString(m_tracePrefix + text.qt());
    m_pThread->WithServer([&](CSocketServer& server) { server.LogText(traced.line); });
}

void CControlSocket::AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text)
{
    if (m_pThread)
        m_pThread->WithServer([&](CSocketServer& server) { server.AddHistoryRecord(date, entryNumber, text); });
}

void CControlSocket::EndExchange(int exitCode)
{
    PostQuit(exitCode);
}

int CControlSocket::ShowAvailabilityDialog(const CString& path)
{
    int result = 0;
    if (m_pThread)
        m_pThread->WithServer([&](CSocketServer& server) { result = server.ShowAvailabilityDialog(path); });
    return result;
}
