// The connection of one exchange: receives the server's bytes, cuts them into lines at CR LF
// and hands each non-empty line to the protocol handler at once; sends the handler's replies.
//
// Invariants:
//  1. Bytes stay bytes (code page 737) until a whole line is cut off; a line split across
//     receives waits in the buffer for the rest, several lines in one receive are handled in
//     the order they came, and a CR at the end of one receive with its LF in the next still
//     ends the line.
//  2. The buffer never holds more than one unfinished line of kMaxReceivedLine bytes: a longer
//     one is traced, the connection closed and the exchange ended; the lines before it were
//     handled and their files written.
//  3. Once the connection is closed (by a failed send, the peer or an over-long line) no
//     further line of the buffer is handled: no reply could go out.
//  4. Every send and receive counts (message 1227) and marks the thread's last activity.
#pragma once

#include "orderdialer/ProtocolHandler.h"

#include "platform/mfc/Socket.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <memory>

class CSocketConnectThread;

class CControlSocket : public CSocket, public CProtocolLink {
public:
    CControlSocket();
    ~CControlSocket() override;

    // Binds the socket to its thread and makes the protocol handler over the thread's
    // exchange settings. Called once, before the connect.
    void SetThread(CSocketConnectThread* thread);

    // "[<thread id>] <text>" to the engine's trace.
    void Trace(const CString& text) override;

    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;
    void OnConnect(int errorCode) override;

    // ---- CProtocolLink ----------------------------------------------------------------------
    BOOL SendBytes(const QByteArray& bytes) override;
    void CountSent(int bytes) override;
    void CloseConnection() override;
    void AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text) override;
    void EndExchange(int exitCode) override;
    int ShowAvailabilityDialog(const CString& path) override;

private:
    // Cuts the complete lines off the buffer and handles them (invariants 1 to 3).
    void SplitLines();
    // Ends the thread's message loop with the exit code.
    void PostQuit(int exitCode);

    CSocketConnectThread* m_pThread = nullptr;
    std::unique_ptr<CProtocolHandler> m_handler;
    QByteArray m_receiveBuffer;
    bool m_splitting = false;
    QString m_tracePrefix;          // "[<thread id>] " of m_tracePrefixId
    unsigned m_tracePrefixId = 0;
    // The last texts traced and their lines with the prefix (see Trace).
    struct TracedLine {
        CString text;
        CString line;
    };
    TracedLine m_tracedLines[2];
    size_t m_nextTracedLine = 0;
};
