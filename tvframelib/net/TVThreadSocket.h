// CTVThreadSocket: the socket of a command-server worker thread. It cuts what it receives
// into commands and answers them.
//
//  1. Commands end with CR; LFs inside a command are dropped and empty commands skipped. A
//     command is traced "==> command" and handed to ExecuteCommand, converted from the OEM
//     code page when the conversion flag is set (else read as ANSI).
//  2. A response goes out framed as LF, text, CR, in the OEM code page when the flag is set
//     (else ANSI), and is traced "<== text".
//  3. The peer's close, a zero-byte receive or a failed send ends the worker thread (WM_QUIT;
//     wParam 1 after a failed send).
//  4. Bytes are counted on the worker thread (IncSentBytes, IncReceivedBytes), which also
//     marks the connection as active for the idle check.
//  5. The receive buffer holds at most one unfinished command of TVSERVER_MAX_COMMAND bytes:
//     a longer one is traced, the connection closed and the worker thread ended (wParam 1);
//     the commands before it were processed. Each received byte is searched for the CR once.
#pragma once

#include "platform/mfc/Socket.h"
#include "platform/mfc/WinThread.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

class CTVWinThread;

class CTVThreadSocket : public CSocket {
public:
    CTVThreadSocket();
    ~CTVThreadSocket() override;

    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;
    void OnConnect(int errorCode) override;

    // What a server does with one command; the base does nothing.
    virtual void ExecuteCommand(CString command);

    // Formats and sends a response (point 2). TRUE when sent or when the text is empty
    // (nothing is sent then); FALSE after a failed send (point 3).
    template <class... Args>
    BOOL SendResponse(const CString& format, const Args&... args)
    {
        CString text;
        text.Format(format, args...);
        return SendResponseText(text);
    }
    BOOL SendResponse(const CString& text) { return SendResponseText(text); }
    // Traces through the worker thread ("[thread id] text").
    void PostStatusMessage(const char* text);
    void PostStatusMessage(const CString& text);

    // 1 (default): OEM on the wire; 0: ANSI.
    void SetConvertCharacter(int convert) { m_nConvertCharacter = convert; }
    int GetConvertCharacter() const { return m_nConvertCharacter; }
    void SetWinThread(CWinThread* thread) { m_pWinThread = thread; }
    BOOL IsConnected() const { return m_bConnected; }

protected:
    // Cuts the receive buffer into commands and processes each in turn.
    void GetCommandLineA();
    // Takes the oldest command of the list, traces it and hands it to ExecuteCommand.
    void ProcessCommand();
    BOOL SendResponseText(const CString& text);

    CWinThread* m_pWinThread = nullptr;
    QByteArray m_receiveBuffer;        // received bytes not yet cut into commands
    QList<QByteArray> m_commandList;   // commands cut but not yet processed (wire bytes)
    qsizetype m_scanned = 0;           // leading bytes of m_receiveBuffer searched in vain
    int m_nConvertCharacter = 1;
    BOOL m_bConnected = FALSE;

private:
    // The worker thread this socket reports to: the one set, else the calling thread.
    CTVWinThread* WorkerThread() const;
    void QuitWorkerThread(WPARAM exitCode);
    CString FromWire(const QByteArray& bytes) const;
    QByteArray ToWire(const CString& text) const;
};
