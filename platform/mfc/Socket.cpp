// Sockets over the kernel's descriptors with Qt socket notifiers on the owning thread.
#include "platform/mfc/Socket.h"

#include "platform/mfc/ThreadEventDispatcher.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Error.h"

#include <QtCore/QMetaObject>
#include <QtCore/QSocketNotifier>
#include <QtCore/QThread>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QHostInfo>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>

BOOL AfxSocketInit(void*)
{
    // Sends never raise SIGPIPE (MSG_NOSIGNAL); what is left is whether TCP sockets exist.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    if (probe < 0)
        return FALSE;
    ::close(probe);
    return TRUE;
}

int WSAGetLastError() { return static_cast<int>(GetLastError()); }
void WSASetLastError(int error) { SetLastError(static_cast<DWORD>(error)); }

namespace tv {

int WsaErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

// A notifier of one direction of a socket: the thread's own dispatcher calls its socket
// straight, any other gets the same call through `activated`. Retiring it cuts both.
class SocketDirectionNotifier : public DirectSocketNotifier {
public:
    SocketDirectionNotifier(int fd, Type type, CAsyncSocket* owner, void (CAsyncSocket::*handler)())
        : DirectSocketNotifier(fd, type), m_owner(owner), m_handler(handler)
    {
        setEnabled(false);
        QObject::connect(this, &QSocketNotifier::activated, this, [this] { Activate(); });
    }
    ~SocketDirectionNotifier() override { t_retired.erase(this); }
    // Retires it on its own thread: switched off, cut, and deleted by the loop (or by the
    // thread's end, whichever comes first).
    void RetireHere()
    {
        Cut();
        setEnabled(false);
        t_retired.insert(this);
        deleteLater();
    }
    static void DeleteRetired()
    {
        while (!t_retired.empty())
            delete *t_retired.begin();   // its destructor takes it out
    }
    void Activate() override
    {
        if (CAsyncSocket* owner = m_owner.load(std::memory_order_acquire))
            (owner->*m_handler)();
    }
    // Whether the caller runs on the thread the notifier belongs to (it is never moved).
    bool OnHomeThread() const { return std::this_thread::get_id() == m_home; }
    void Cut()
    {
        m_owner.store(nullptr, std::memory_order_release);
        QObject::disconnect(this, nullptr, nullptr, nullptr);
    }

private:
    static thread_local std::unordered_set<SocketDirectionNotifier*> t_retired;
    const std::thread::id m_home = std::this_thread::get_id();
    std::atomic<CAsyncSocket*> m_owner;
    void (CAsyncSocket::*m_handler)();
};

// The two notifiers of one socket, living on the thread that selected its events.
//
// Winsock's rule (one read notification until the owner reads) is kept in `wantRead`; the read
// notifier itself is switched only when the owner's handler returns without reading. A handler
// that reads (the usual case) leaves it on, so a stream of receives costs no notifier changes.
thread_local std::unordered_set<SocketDirectionNotifier*> SocketDirectionNotifier::t_retired;

void DeleteRetiredSocketNotifiers()
{
    SocketDirectionNotifier::DeleteRetired();
}

struct SocketNotifiers {
    SocketDirectionNotifier* read = nullptr;
    SocketDirectionNotifier* write = nullptr;
    bool wantRead = false;
    bool wantWrite = false;
    bool retired = false;   // the owner let go (closed, detached, reselected or gone)
    // The read notification being delivered without a peek (innermost first; null outside
    // one): the first Receive of the handler tells data from a close.
    struct ReadDispatch {
        bool tried = false;    // the handler has called Receive
        bool closed = false;   // that first Receive found the connection closed or failed
        int error = 0;         // the close's Winsock error (0: closed by the peer)
    };
    ReadDispatch* dispatch = nullptr;

    SocketNotifiers(CAsyncSocket* owner, int fd)
    {
        read = new SocketDirectionNotifier(fd, QSocketNotifier::Read, owner, &CAsyncSocket::HandleReadable);
        write = new SocketDirectionNotifier(fd, QSocketNotifier::Write, owner, &CAsyncSocket::HandleWritable);
    }
    ~SocketNotifiers() { Retire(); }
    // Stops both notifiers for good; a handler still holding this object sees `retired`.
    void Retire()
    {
        if (retired)
            return;
        retired = true;
        Retire(read);
        Retire(write);
    }
    static void Retire(SocketDirectionNotifier* n)
    {
        n->Cut();
        if (n->OnHomeThread()) {
            n->RetireHere();
            return;
        }
        QMetaObject::invokeMethod(n, [n] { n->RetireHere(); }, Qt::QueuedConnection);
    }
    static void Enable(SocketDirectionNotifier* n, bool on)
    {
        if (n->OnHomeThread()) {
            if (n->isEnabled() != on)
                n->setEnabled(on);
            return;
        }
        QMetaObject::invokeMethod(n, [n, on] { n->setEnabled(on); }, Qt::QueuedConnection);
    }
    void Apply(bool pause)
    {
        if (retired)
            return;
        Enable(read, wantRead && !pause);
        Enable(write, wantWrite && !pause);
    }
};

} // namespace tv

namespace {

int Fd(SOCKET s) { return static_cast<int>(s); }

int FailErrno()
{
    WSASetLastError(tv::WsaErrorFromErrno(errno));
    return SOCKET_ERROR;
}

// Resolves `host` (dotted address or name; null or empty: any) to an IPv4 address.
bool ResolveIPv4(LPCTSTR host, bool emptyIsAny, in_addr* out)
{
    QString name = host ? QString::fromUtf16(host) : QString();
    if (name.isEmpty()) {
        out->s_addr = htonl(emptyIsAny ? INADDR_ANY : INADDR_LOOPBACK);
        return true;
    }
    QHostAddress direct;
    if (direct.setAddress(name) && direct.protocol() == QAbstractSocket::IPv4Protocol) {
        out->s_addr = htonl(direct.toIPv4Address());
        return true;
    }
    const QHostInfo info = QHostInfo::fromName(name);
    for (const QHostAddress& a : info.addresses()) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol) {
            out->s_addr = htonl(a.toIPv4Address());
            return true;
        }
    }
    return false;
}

bool IsConnected(int fd)
{
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0;
}

bool IsListening(int fd)
{
    int value = 0;
    socklen_t len = sizeof value;
    return ::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &value, &len) == 0 && value != 0;
}

BOOL NameOf(int fd, bool peer, CString& address, UINT& port)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int rc = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len)
                  : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    if (rc != 0)
        return FailErrno() == 0;
    address = CString(QHostAddress(ntohl(a.sin_addr.s_addr)).toString());
    port = ntohs(a.sin_port);
    return TRUE;
}

} // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket()
{
    // A derived Close cannot run from here; the base one releases the descriptor.
    CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, LPCTSTR address)
{
    if (m_hSocket != INVALID_SOCKET || type != TV_SOCK_STREAM) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return FailErrno() == 0;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    if (!ResolveIPv4(address, true, &local.sin_addr)) {
        ::close(fd);
        WSASetLastError(WSAEADDRNOTAVAIL);
        return FALSE;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        FailErrno();
        ::close(fd);
        return FALSE;
    }
    m_hSocket = static_cast<SOCKET>(fd);
    m_connecting = m_listening = false;
    return AsyncSelect(events);
}

BOOL CAsyncSocket::Attach(SOCKET socket, long events)
{
    if (m_hSocket != INVALID_SOCKET || socket == INVALID_SOCKET) {
        WSASetLastError(WSAEINVAL);
        return FALSE;
    }
    int fd = Fd(socket);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_hSocket = socket;
    m_connecting = false;
    m_listening = IsListening(fd);
    return AsyncSelect(events);
}

SOCKET CAsyncSocket::Detach()
{
    StopNotifying();
    SOCKET s = m_hSocket;
    m_hSocket = INVALID_SOCKET;
    m_connecting = m_listening = false;
    return s;
}

void CAsyncSocket::StopNotifying()
{
    if (m_notifiers)
        m_notifiers->Retire();
    m_notifiers.reset();
    m_events = 0;
}

BOOL CAsyncSocket::AsyncSelect(long events)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    StopNotifying();
    m_events = events;
    if (events == 0)
        return TRUE;
    m_notifiers = std::make_shared<tv::SocketNotifiers>(this, Fd(m_hSocket));
    const bool connected = IsConnected(Fd(m_hSocket));
    m_notifiers->wantRead = m_listening || connected;
    // A connected socket announces once that it can send.
    m_notifiers->wantWrite = m_connecting || (connected && (events & FD_WRITE));
    m_notifiers->Apply(false);
    return TRUE;
}

BOOL CAsyncSocket::Listen(int backlog)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    if (::listen(Fd(m_hSocket), backlog) != 0)
        return FailErrno() == 0;
    m_listening = true;
    if (m_notifiers) {
        m_notifiers->wantRead = true;
        m_notifiers->Apply(false);
    }
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& connected, void* sockAddr, int* sockAddrLen)
{
    if (m_hSocket == INVALID_SOCKET || connected.m_hSocket != INVALID_SOCKET) {
        WSASetLastError(m_hSocket == INVALID_SOCKET ? WSAENOTSOCK : WSAEINVAL);
        return FALSE;
    }
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(Fd(m_hSocket), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (m_notifiers) {
        m_notifiers->wantRead = true;   // the next waiting connection notifies again
        m_notifiers->Apply(false);
    }
    if (fd < 0)
        return FailErrno() == 0;
    if (sockAddr && sockAddrLen) {
        const int n = std::min<int>(*sockAddrLen, static_cast<int>(len));
        std::memcpy(sockAddr, &peer, static_cast<size_t>(n));
        *sockAddrLen = n;
    }
    connected.m_hSocket = static_cast<SOCKET>(fd);
    connected.AsyncSelect(m_events ? m_events : FD_ALL_EVENTS);
    return TRUE;
}

BOOL CAsyncSocket::Connect(LPCTSTR host, UINT port)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    if (!ResolveIPv4(host, false, &remote.sin_addr)) {
        WSASetLastError(WSAHOST_NOT_FOUND);
        return FALSE;
    }
    if (::connect(Fd(m_hSocket), reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0) {
        AsyncSelect(m_events);
        return TRUE;
    }
    if (errno != EINPROGRESS)
        return FailErrno() == 0;
    m_connecting = true;
    if (m_notifiers) {
        m_notifiers->wantWrite = true;
        m_notifiers->Apply(false);
    }
    WSASetLastError(WSAEWOULDBLOCK);
    return FALSE;
}

int CAsyncSocket::Send(const void* buffer, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    if (length < 0 || (!buffer && length > 0)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    ssize_t n = ::send(Fd(m_hSocket), buffer, static_cast<size_t>(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0)
        return static_cast<int>(n);
    const int err = errno;
    if (err == EAGAIN)
        WantSend();
    errno = err;
    return FailErrno();
}

void CAsyncSocket::WantSend()
{
    if (!m_notifiers || !(m_events & FD_WRITE))
        return;
    m_notifiers->wantWrite = true;
    m_notifiers->Apply(false);
}

int CAsyncSocket::Receive(void* buffer, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return SOCKET_ERROR;
    }
    if (length < 0 || (!buffer && length > 0)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    ssize_t n = ::recv(Fd(m_hSocket), buffer, static_cast<size_t>(length), flags | MSG_DONTWAIT);
    const int err = errno;
    if (m_notifiers && m_notifiers->dispatch && !m_notifiers->dispatch->tried) {
        // The first read of a notification delivered without a peek: a close or a failure
        // found here is reported through OnClose once the handler returns, as if the peek
        // had found it; the handler sees nothing to read.
        auto* d = m_notifiers->dispatch;
        d->tried = true;
        if (n == 0 || (n < 0 && err != EAGAIN && err != EINTR)) {
            d->closed = true;
            d->error = n == 0 ? 0 : tv::WsaErrorFromErrno(err);
            WSASetLastError(WSAEWOULDBLOCK);
            return SOCKET_ERROR;
        }
    }
    if (m_notifiers) {   // reading re-arms the receive notification
        m_notifiers->wantRead = true;
        m_notifiers->Apply(false);
    }
    if (n >= 0)
        return static_cast<int>(n);
    errno = err;
    return FailErrno();
}

BOOL CAsyncSocket::ShutDown(int how)
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    const int mode = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(Fd(m_hSocket), mode) != 0)
        return FailErrno() == 0;
    return TRUE;
}

void CAsyncSocket::Close()
{
    if (m_hSocket == INVALID_SOCKET)
        return;
    StopNotifying();
    ::close(Fd(m_hSocket));
    m_hSocket = INVALID_SOCKET;
    m_connecting = m_listening = false;
}

BOOL CAsyncSocket::GetPeerName(CString& address, UINT& port) const
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    return NameOf(Fd(m_hSocket), true, address, port);
}

BOOL CAsyncSocket::GetSockName(CString& address, UINT& port) const
{
    if (m_hSocket == INVALID_SOCKET) {
        WSASetLastError(WSAENOTSOCK);
        return FALSE;
    }
    return NameOf(Fd(m_hSocket), false, address, port);
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}

// A notification may close or delete the object: after it these handlers touch only the
// notifiers they hold (retired by then, when the object let go of them).
void CAsyncSocket::HandleReadable()
{
    if (!m_notifiers || m_hSocket == INVALID_SOCKET)
        return;
    const auto notifiers = m_notifiers;   // outlives a handler that closes or deletes this object
    if (!notifiers->wantRead) {
        // A notification is out and its handler has not read yet (it runs a nested loop): no
        // second one until it reads, as Winsock re-enables it.
        notifiers->Apply(false);
        return;
    }
    notifiers->wantRead = false;
    if (m_listening) {
        if (m_events & FD_ACCEPT)
            OnAccept(0);
        notifiers->Apply(false);   // off unless the handler accepted
        return;
    }
    if (m_peekFreeReceive && (m_events & FD_READ)) {
        DeliverReadWithoutPeek(notifiers);
        return;
    }
    char probe = 0;
    ssize_t n = ::recv(Fd(m_hSocket), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        if (m_events & FD_READ)
            OnReceive(0);
        notifiers->Apply(false);   // off unless the handler read
        return;
    }
    if (n < 0 && errno == EAGAIN) {
        notifiers->wantRead = true;
        return;
    }
    const int error = n == 0 ? 0 : tv::WsaErrorFromErrno(errno);
    notifiers->Apply(false);
    if (m_events & FD_CLOSE)
        OnClose(error);
}

void CAsyncSocket::DeliverReadWithoutPeek(const std::shared_ptr<tv::SocketNotifiers>& notifiers)
{
    tv::SocketNotifiers::ReadDispatch dispatch;
    auto* const outer = notifiers->dispatch;
    notifiers->dispatch = &dispatch;
    OnReceive(0);
    notifiers->dispatch = outer;
    if (notifiers->retired)
        return;   // the handler closed, detached, reselected or deleted the socket
    if (!dispatch.closed) {
        notifiers->Apply(false);   // off unless the handler read
        return;
    }
    notifiers->wantRead = false;
    notifiers->Apply(false);
    if (m_events & FD_CLOSE)
        OnClose(dispatch.error);
}

void CAsyncSocket::HandleWritable()
{
    if (!m_notifiers || m_hSocket == INVALID_SOCKET)
        return;
    if (m_connecting) {
        m_connecting = false;
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(Fd(m_hSocket), SOL_SOCKET, SO_ERROR, &error, &len);
        // Winsock follows a successful connect with one send notification.
        m_notifiers->wantWrite = error == 0 && (m_events & FD_WRITE);
        m_notifiers->wantRead = error == 0;
        m_notifiers->Apply(false);
        if (m_events & FD_CONNECT)
            OnConnect(tv::WsaErrorFromErrno(error));
        return;
    }
    m_notifiers->wantWrite = false;
    m_notifiers->Apply(false);
    if (m_events & FD_WRITE)
        OnSend(0);
}

// ---- CSocket ----

BOOL CSocket::WaitFor(bool writable)
{
    const int fd = Fd(m_hSocket);
    // Own notifications would re-enter this call; they pause while it blocks.
    auto notifiers = m_notifiers;
    if (notifiers)
        notifiers->Apply(true);
    const DWORD rc = tv::WaitWithMessageLoop(
        [fd, writable] {
            pollfd p{fd, static_cast<short>(writable ? POLLOUT : POLLIN), 0};
            return ::poll(&p, 1, 0) != 0;
        },
        m_timeoutMs);
    if (notifiers && m_notifiers == notifiers)
        notifiers->Apply(false);
    if (rc != 0) {
        WSASetLastError(WSAETIMEDOUT);
        return FALSE;
    }
    return TRUE;
}

BOOL CSocket::Connect(LPCTSTR host, UINT port)
{
    if (CAsyncSocket::Connect(host, port))
        return TRUE;
    if (WSAGetLastError() != WSAEWOULDBLOCK)
        return FALSE;
    if (!WaitFor(true))
        return FALSE;
    m_connecting = false;
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(Fd(m_hSocket), SOL_SOCKET, SO_ERROR, &error, &len);
    if (error != 0) {
        WSASetLastError(tv::WsaErrorFromErrno(error));
        return FALSE;
    }
    AsyncSelect(m_events);
    return TRUE;
}

int CSocket::Send(const void* buffer, int length, int flags)
{
    if (length < 0 || (!buffer && length > 0)) {
        WSASetLastError(WSAEFAULT);
        return SOCKET_ERROR;
    }
    const char* bytes = static_cast<const char*>(buffer);
    int sent = 0;
    while (sent < length) {
        int n = CAsyncSocket::Send(bytes + sent, length - sent, flags);
        if (n >= 0) {
            sent += n;
            continue;
        }
        if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(true))
            return SOCKET_ERROR;
    }
    return sent;
}

int CSocket::Receive(void* buffer, int length, int flags)
{
    for (;;) {
        int n = CAsyncSocket::Receive(buffer, length, flags);
        if (n >= 0 || WSAGetLastError() != WSAEWOULDBLOCK)
            return n;
        if (!WaitFor(false))
            return SOCKET_ERROR;
    }
}

BOOL CSocket::Accept(CAsyncSocket& connected, void* sockAddr, int* sockAddrLen)
{
    for (;;) {
        if (CAsyncSocket::Accept(connected, sockAddr, sockAddrLen))
            return TRUE;
        if (WSAGetLastError() != WSAEWOULDBLOCK || !WaitFor(false))
            return FALSE;
    }
}
