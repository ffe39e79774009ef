#include "tvframelib/net/TVSocket.h"

#include "platform/mfc/MsgBox.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/System.h"
#include "tvframelib/net/NetIds.h"
#include "tvframelib/net/TextLines.h"

#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

namespace {

// First IPv4 address of a name; empty when there is none.
CString FirstIPv4Of(const QString& name)
{
    if (name.isEmpty())
        return CString();
    const QHostInfo info = QHostInfo::fromName(name);
    if (info.error() != QHostInfo::NoError)
        return CString();
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const quint32 v = a.toIPv4Address();
        return CString(QString::asprintf("%d.%d.%d.%d", int(v >> 24), int((v >> 16) & 0xFF),
                                         int((v >> 8) & 0xFF), int(v & 0xFF)));
    }
    return CString();
}

} // namespace

CTVSocket::CTVSocket() = default;
CTVSocket::~CTVSocket() = default;

void CTVSocket::Notify(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (m_hNotifyWnd)
        ::SendMessage(m_hNotifyWnd, message, wParam, lParam);
}

void CTVSocket::OnReceive(int errorCode)
{
    if (m_bTextMode)
        ReceiveText();
    else
        ReceiveMessages();
    CSocket::OnReceive(errorCode);
}

bool CTVSocket::ReceiveInto(QByteArray& target)
{
    char buffer[TVSOCKET_RECEIVE_SIZE];
    const int n = CAsyncSocket::Receive(buffer, sizeof buffer);
    if (n == 0) {
        Close();
        return false;
    }
    if (n < 0) {
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK)
            AfxMessageBox(CString(QString::asprintf("OnReceive error: %d", error)));
        return false;
    }
    target.append(buffer, n);
    return true;
}

void CTVSocket::ReceiveText()
{
    // The wire text is cut at the CR byte (the same in every single-byte code page).
    if (!ReceiveInto(m_oemBuffer))
        return;
    GetCommandLineA();
}

void CTVSocket::GetCommandLineA()
{
    QByteArray piece;
    while (tv::net::CutLine(m_oemBuffer, QByteArrayLiteral("\r"), true, piece)) {
        if (!piece.isEmpty())
            ProcessCommand(CString(tv::Decode(tv::CodePage::Oem, piece)));
    }
    m_strBuffer = CString(tv::Decode(tv::CodePage::Oem, m_oemBuffer));
}

void CTVSocket::ProcessCommand(CString line)
{
    // The OEM bytes were decoded when the line was cut: the text is already the program's.
    Notify(WM_TVSOCKET_RECEIVED, reinterpret_cast<WPARAM>(&line), static_cast<LPARAM>(m_nSocketID));
}

void CTVSocket::ReceiveMessages()
{
    if (!ReceiveInto(m_messageBuffer))
        return;
    QByteArray message;  // zero-ended by QByteArray
    while (tv::net::CutLengthMessage(m_messageBuffer, TVSOCKET_MAX_MESSAGE, message)) {
        Notify(WM_TVSOCKET_RECEIVED, reinterpret_cast<WPARAM>(message.constData()),
               static_cast<LPARAM>(m_nSocketID));
        if (m_hSocket == INVALID_SOCKET)
            break;   // the owner closed the socket while handling the message
    }
}

void CTVSocket::OnClose(int errorCode)
{
    if (m_bCloseMessage)
        Notify(WM_TVSOCKET_CLOSED, 0, 0);
    else
        Notify(WM_TVSOCKET_CLOSED_ID, 0, static_cast<LPARAM>(m_nSocketID));
    CSocket::OnClose(errorCode);
}

void CTVSocket::OnAccept(int errorCode)
{
    Notify(WM_TVSOCKET_ACCEPT, 0, 0);
    CSocket::OnAccept(errorCode);
}

CString CTVSocket::GetUserNameA()
{
    TCHAR buffer[25] = {};
    DWORD size = 25;
    if (!::GetUserName(buffer, &size))
        return CString();
    return CString(buffer);
}

CString CTVSocket::GetComputerNameA()
{
    TCHAR buffer[25] = {};
    DWORD size = 25;
    if (!::GetComputerName(buffer, &size))
        return CString();
    return CString(buffer);
}

CString CTVSocket::GetCurrentIP()
{
    return FirstIPv4Of(QHostInfo::localHostName());
}

CString CTVSocket::GetHostIP(const CString& hostName)
{
    return FirstIPv4Of(static_cast<const QString&>(hostName));
}
