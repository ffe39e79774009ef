// CTVSocket: a TCP socket that hands what it receives to an owner window as messages, in one
// of two framings.
//
//  1. Text mode: lines ended by CR in the OEM code page; LFs are dropped, empty lines skipped;
//     each line goes to the owner converted to ANSI (wParam: const CString*).
//  2. Length mode: a 4-byte little-endian length L (1..99,999), then L bytes; each complete
//     message goes to the owner as zero-ended bytes (wParam: const char*). A message that
//     arrives in pieces is collected across notifications; a length outside the range is
//     dropped with its 4 bytes and reading goes on with the next 4 bytes.
//  3. The messages are sent (SendMessage): their data is valid only during the call.
#pragma once

#include "platform/mfc/Socket.h"
#include "platform/mfc/Wnd.h"

#include <QtCore/QByteArray>

class CTVSocket : public CSocket {
public:
    CTVSocket();
    ~CTVSocket() override;

    HWND m_hNotifyWnd = nullptr;
    int m_nSocketID = -1;
    BOOL m_bCloseMessage = FALSE;
    BOOL m_bTextMode = FALSE;
    CString m_strBuffer;   // text mode: received text (as OEM bytes decoded) not yet cut into lines

    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;
    void OnAccept(int errorCode) override;

    // The user's name read into a 25-character buffer; empty when it cannot be read or is
    // 25 characters or longer.
    static CString GetUserNameA();
    // The computer name read the same way; empty on failure.
    static CString GetComputerNameA();
    // The first IPv4 address of this host's name as "%d.%d.%d.%d"; empty when the name cannot
    // be read or resolved, or resolves to no IPv4 address.
    static CString GetCurrentIP();
    // The same for `hostName`; empty for an empty or unresolvable name.
    static CString GetHostIP(const CString& hostName);

protected:
    // Cuts the buffer into lines and hands each non-empty one to ProcessCommand.
    void GetCommandLineA();
    // Converts the OEM line to ANSI and sends it to the owner.
    virtual void ProcessCommand(CString line);

private:
    // Appends what one receive reads to `target`; false after a close or a receive error
    // (reported unless the call would block).
    bool ReceiveInto(QByteArray& target);
    void ReceiveText();
    void ReceiveMessages();
    void Notify(UINT message, WPARAM wParam, LPARAM lParam) const;
    QByteArray m_oemBuffer;      // text mode: raw bytes not yet cut into lines
    QByteArray m_messageBuffer;  // length mode: bytes of a message not yet complete
};
