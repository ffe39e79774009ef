// CAsyncSocket and CSocket: TCP sockets whose events reach the owning thread's message loop.
//
//  1. A SOCKET is the kernel's descriptor; INVALID_SOCKET means none. Every socket is
//     non-blocking at the kernel level; CSocket's blocking calls wait while pumping the
//     calling thread's messages, so windows and timers of that thread keep working.
//  2. Notifications (OnReceive, OnSend, OnAccept, OnConnect, OnClose) are called on the thread
//     that last created or attached the socket, from its message loop, for the events chosen
//     with AsyncSelect. A handler may Close or delete its own socket.
//  3. A socket moves to another thread by its descriptor: Detach on the old thread (it stops
//     notifying there), Attach on the new one.
//  4. Errors are Winsock codes, read per thread with WSAGetLastError (the layer's GetLastError).
//     WSAEWOULDBLOCK means "try again after the next notification".
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/String.h"
#include "platform/win32/WinTypes.h"

#include <memory>

using SOCKET = UINT_PTR;
constexpr SOCKET INVALID_SOCKET = static_cast<SOCKET>(~0ULL);
constexpr int SOCKET_ERROR = -1;

// Event masks of AsyncSelect.
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr long FD_ALL_EVENTS = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

// Socket types (the values Winsock and Linux share).
constexpr int TV_SOCK_STREAM = 1;
constexpr int TV_SOCK_DGRAM = 2;

// ShutDown directions.
constexpr int SD_RECEIVE = 0;
constexpr int SD_SEND = 1;
constexpr int SD_BOTH = 2;

// Winsock error codes.
constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAEALREADY = 10037;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEISCONN = 10056;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSANOTINITIALISED = 10093;
constexpr int WSAHOST_NOT_FOUND = 11001;

// Makes the sockets usable by the program; FALSE when the system offers no TCP/IP sockets.
// `wsaData` (Windows' version information) is not filled here.
BOOL AfxSocketInit(void* wsaData = nullptr);

// The calling thread's last socket error (0 when none).
int WSAGetLastError();
void WSASetLastError(int error);

namespace tv {
// The Winsock code of a POSIX errno value (ECONNREFUSED -> WSAECONNREFUSED, ...);
// WSAEINVAL for values without one.
int WsaErrorFromErrno(int err);
struct SocketNotifiers;
} // namespace tv

class CAsyncSocket : public CObject {
public:
    CAsyncSocket();
    ~CAsyncSocket() override;   // closes the socket
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    SOCKET m_hSocket = INVALID_SOCKET;
    operator SOCKET() const { return m_hSocket; }

    // Makes a socket bound to `port` (0: any) on `address` (null or empty: every local
    // address; a dotted IPv4 address or a host name) and selects `events`. FALSE with the
    // last error set when a socket exists already, the type is not a stream or the bind fails.
    BOOL Create(UINT port = 0, int type = TV_SOCK_STREAM, long events = FD_ALL_EVENTS,
                LPCTSTR address = nullptr);
    BOOL Create(UINT port, int type, long events, const CString& address)
    {
        return Create(port, type, events, static_cast<LPCTSTR>(address));
    }
    // Takes over a descriptor (from Detach, possibly on another thread) and selects `events`
    // on the calling thread. FALSE when this object holds a socket or `socket` is invalid.
    BOOL Attach(SOCKET socket, long events = FD_ALL_EVENTS);
    // Gives the descriptor up without closing it; notifications stop. INVALID_SOCKET when none.
    SOCKET Detach();
    // Chooses the notifications, delivered on the calling thread. FALSE without a socket.
    virtual BOOL AsyncSelect(long events = FD_ALL_EVENTS);

    BOOL Listen(int backlog = 5);
    // Takes a waiting connection into `connected` (which must hold no socket). FALSE with
    // WSAEWOULDBLOCK when none waits. The new socket notifies on the calling thread.
    virtual BOOL Accept(CAsyncSocket& connected, void* sockAddr = nullptr, int* sockAddrLen = nullptr);
    // Starts connecting to `host` (dotted address or name) at `port`. A non-blocking socket
    // returns FALSE with WSAEWOULDBLOCK and reports the outcome through OnConnect. FALSE with
    // WSAHOST_NOT_FOUND when the name cannot be resolved.
    virtual BOOL Connect(LPCTSTR host, UINT port);
    BOOL Connect(const CString& host, UINT port) { return Connect(static_cast<LPCTSTR>(host), port); }
    // Bytes sent (possibly fewer than `length`), or SOCKET_ERROR (WSAEWOULDBLOCK when the
    // kernel buffer is full: OnSend follows when there is room again).
    virtual int Send(const void* buffer, int length, int flags = 0);
    // Bytes received, 0 when the peer closed its side, SOCKET_ERROR (WSAEWOULDBLOCK when
    // nothing is waiting).
    virtual int Receive(void* buffer, int length, int flags = 0);
    BOOL ShutDown(int how = SD_SEND);
    // Closes the socket; harmless without one.
    virtual void Close();

    // Dotted address and port of the peer / of this end; FALSE without a connection.
    BOOL GetPeerName(CString& address, UINT& port) const;
    BOOL GetSockName(CString& address, UINT& port) const;

    static int GetLastError() { return WSAGetLastError(); }

    virtual void OnReceive(int errorCode);
    virtual void OnSend(int errorCode);
    virtual void OnOutOfBandData(int errorCode);
    virtual void OnAccept(int errorCode);
    virtual void OnConnect(int errorCode);
    virtual void OnClose(int errorCode);

protected:
    // Whether a Connect is under way (its outcome comes as the next writable event).
    bool m_connecting = false;
    bool m_listening = false;
    long m_events = 0;
    // Re-arms the send notification after a send found the buffer full.
    void WantSend();
    std::shared_ptr<tv::SocketNotifiers> m_notifiers;
    // For owners whose OnReceive reads until WSAEWOULDBLOCK: a read notification is delivered
    // without first peeking whether the peer closed. The handler's first Receive then tells:
    // when it finds the connection closed or failed it returns SOCKET_ERROR with
    // WSAEWOULDBLOCK, and OnClose follows once the handler returns, exactly as when the peek
    // finds the close. Saves a system call per received piece. Off by default.
    bool m_peekFreeReceive = false;

private:
    friend struct tv::SocketNotifiers;
    void DeliverReadWithoutPeek(const std::shared_ptr<tv::SocketNotifiers>& notifiers);
    void StopNotifying();
    void HandleReadable();
    void HandleWritable();
};

// A socket whose Connect, Send and Receive block (pumping the thread's messages meanwhile).
class CSocket : public CAsyncSocket {
public:
    CSocket() = default;
    ~CSocket() override = default;

    BOOL Create(UINT port = 0, int type = TV_SOCK_STREAM, LPCTSTR address = nullptr)
    {
        return CAsyncSocket::Create(port, type, FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE,
                                    address);
    }
    // Waits until the connection stands or fails. FALSE with the error (WSAECONNREFUSED,
    // WSAETIMEDOUT, WSAHOST_NOT_FOUND, ...).
    BOOL Connect(LPCTSTR host, UINT port) override;
    using CAsyncSocket::Connect;
    // Sends all `length` bytes, waiting for room; `length` or SOCKET_ERROR.
    int Send(const void* buffer, int length, int flags = 0) override;
    // Waits until some bytes or the peer's close arrive: bytes received, 0, or SOCKET_ERROR.
    int Receive(void* buffer, int length, int flags = 0) override;
    // Waits for a connection to accept.
    BOOL Accept(CAsyncSocket& connected, void* sockAddr = nullptr, int* sockAddrLen = nullptr) override;

    // The longest a blocking call waits, in ms (default: no bound). A call that runs out
    // fails with WSAETIMEDOUT.
    void SetBlockingTimeout(DWORD ms) { m_timeoutMs = ms; }

private:
    // Pumps messages until the socket is readable (or writable); FALSE on time-out.
    BOOL WaitFor(bool writable);
    DWORD m_timeoutMs = 0xFFFFFFFF;
};
