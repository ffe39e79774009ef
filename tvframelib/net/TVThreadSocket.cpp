#include "tvframelib/net/TVThreadSocket.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/CodePage.h"
#include "tvframelib/net/NetIds.h"
#include "tvframelib/net/TVWinThread.h"
#include "tvframelib/net/TextLines.h"

CTVThreadSocket::CTVThreadSocket() = default;

CTVThreadSocket::~CTVThreadSocket() = default;

CTVWinThread* CTVThreadSocket::WorkerThread() const
{
    if (auto* thread = DYNAMIC_DOWNCAST(CTVWinThread, m_pWinThread))
        return thread;
    return DYNAMIC_DOWNCAST(CTVWinThread, AfxGetThread());
}

void CTVThreadSocket::QuitWorkerThread(WPARAM exitCode)
{
    CWinThread* thread = m_pWinThread ? m_pWinThread : AfxGetThread();
    if (thread)
        thread->PostThreadMessage(WM_QUIT, exitCode, 0);
}

CString CTVThreadSocket::FromWire(const QByteArray& bytes) const
{
    return CString(tv::Decode(m_nConvertCharacter ? tv::CodePage::Oem : tv::CodePage::Ansi, bytes));
}

QByteArray CTVThreadSocket::ToWire(const CString& text) const
{
    return tv::Encode(m_nConvertCharacter ? tv::CodePage::Oem : tv::CodePage::Ansi, text);
}

void CTVThreadSocket::OnReceive(int errorCode)
{
    char buffer[TVSERVER_RECEIVE_SIZE];
    const int received = CAsyncSocket::Receive(buffer, sizeof buffer);
    if (received > 0) {
        if (CTVWinThread* thread = WorkerThread())
            thread->IncReceivedBytes(received);
        m_receiveBuffer.append(buffer, received);
        GetCommandLineA();
    } else if (received == 0) {
        Close();
        QuitWorkerThread(0);
    } else {
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK)
            AfxMessageBox(CString(QString::asprintf("OnReceive error: %d", error)));
    }
    CSocket::OnReceive(errorCode);
}

void CTVThreadSocket::GetCommandLineA()
{
    QByteArray command;
    while (tv::net::CutLine(m_receiveBuffer, QByteArrayLiteral("\r"), true, command, m_scanned)) {
        if (command.isEmpty())
            continue;
        m_commandList.append(command);
        ProcessCommand();
    }
    if (m_receiveBuffer.size() <= TVSERVER_MAX_COMMAND)
        return;
    m_receiveBuffer.clear();
    m_scanned = 0;
    PostStatusMessage(CString(QString::asprintf("Received command longer than %d bytes, disconnected.",
                                                TVSERVER_MAX_COMMAND)));
    Close();
    QuitWorkerThread(1);
}

void CTVThreadSocket::ProcessCommand()
{
    if (m_commandList.isEmpty())
        return;
    const CString command = FromWire(m_commandList.takeFirst());
    PostStatusMessage(CString("==> ") + command);
    ExecuteCommand(command);
}

void CTVThreadSocket::ExecuteCommand(CString) {}

BOOL CTVThreadSocket::SendResponseText(const CString& text)
{
    if (text.IsEmpty())
        return TRUE;
    const QByteArray wire = ToWire(CString("\n") + text + CString("\r"));
    const int sent = Send(wire.constData(), static_cast<int>(wire.size()));
    if (sent == SOCKET_ERROR) {
        Close();
        PostStatusMessage("Could not send reply, disconnected.");
        QuitWorkerThread(1);
        return FALSE;
    }
    PostStatusMessage(CString("<== ") + text);
    try {
        if (CTVWinThread* thread = WorkerThread())
            thread->IncSentBytes(sent);
    } catch (...) {
    }
    return TRUE;
}

void CTVThreadSocket::PostStatusMessage(const CString& text)
{
    if (CTVWinThread* thread = WorkerThread())
        thread->PostStatusMessage(text);
}

void CTVThreadSocket::PostStatusMessage(const char* text)
{
    PostStatusMessage(CString(text ? text : ""));
}

void CTVThreadSocket::OnClose(int errorCode)
{
    Close();
    QuitWorkerThread(0);
    m_bConnected = FALSE;
    CSocket::OnClose(errorCode);
}

void CTVThreadSocket::OnConnect(int errorCode)
{
    m_bConnected = TRUE;
    if (errorCode != 0) {
        if (CWinThread* thread = AfxGetThread())
            thread->PostThreadMessage(WM_QUIT, 0, 0);
    }
    CSocket::OnConnect(errorCode);
}
