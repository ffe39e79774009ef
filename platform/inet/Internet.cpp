// WinINet download calls over QNetworkAccessManager, each wait in a local event loop.
#include "platform/inet/Internet.h"

#include "platform/win32/Error.h"

#include <QtCore/QEventLoop>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <atomic>
#include <cstring>
#include <memory>

namespace {

// Provides blocking download calls on top of Qt's asynchronous network classes. InternetOpen makes
// a session that carries the agent text, InternetOpenUrl starts a request and waits for its
// status, InternetReadFile pulls the body, and InternetCloseHandle frees either kind of handle.
// Handles are plain pointers checked against g_handles before use. Waiting runs a local event
// loop, so other events of the calling thread are handled meanwhile.
std::atomic<bool> g_connected{true};
std::atomic<int> g_timeoutMs{30000};

// A Session uses only agent; a Url handle uses manager and reply. The manager owns the reply, and
// the QPointer turns null if the reply is destroyed first.
struct InternetHandle {
    enum class Kind { Session, Url };
    Kind kind = Kind::Session;
    QString agent;
    std::unique_ptr<QNetworkAccessManager> manager; // Url: owned per address, on its thread
    QPointer<QNetworkReply> reply;
};

QMutex g_handlesMutex;
QSet<InternetHandle*> g_handles;

InternetHandle* Lookup(HINTERNET handle)
{
    QMutexLocker lock(&g_handlesMutex);
    auto* h = static_cast<InternetHandle*>(handle);
    // The pointer is compared by address and not dereferenced, so a closed or foreign handle gives
    // null instead of touching freed memory.
    return g_handles.contains(h) ? h : nullptr;
}

HINTERNET Register(InternetHandle* h)
{
    QMutexLocker lock(&g_handlesMutex);
    g_handles.insert(h);
    return h;
}

// Waits until the reply has news (more bytes, its end, its headers) or the time-out passes.
// Returns false on time-out.
bool WaitForReply(QNetworkReply* reply, bool untilHeaders)
{
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (untilHeaders)
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, &QEventLoop::quit);
    // readyRead ends the wait in both modes, so a true result does not mean that headers or the
    // end have arrived. Callers loop and test the reply again.
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, &QEventLoop::quit);
    timer.start(g_timeoutMs.load());
    loop.exec();
    // A single-shot timer is inactive once it has fired, so an active one means that a reply
    // signal ended the loop. The limit applies to each wait, not the whole download: with 30000
    // ms, a body that sends something every 20 seconds does not time out.
    return timer.isActive();
}

DWORD ErrorOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::HostNotFoundError:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case QNetworkReply::ConnectionRefusedError:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case QNetworkReply::TimeoutError:
    // abort() leaves this code on the reply, so reading again after a timed-out read reports a
    // time-out once more.
    case QNetworkReply::OperationCanceledError:
        return ERROR_INTERNET_TIMEOUT;
    case QNetworkReply::ProtocolUnknownError:
        return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    default:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    }
}

} // namespace

namespace tv {
void SetInternetConnectedState(bool connected) { g_connected = connected; }
// Zero or a negative value restores the 30-second default.
void SetInternetTimeout(int ms) { g_timeoutMs = ms > 0 ? ms : 30000; }
} // namespace tv

HINTERNET InternetOpen(LPCTSTR agent, DWORD, LPCTSTR, LPCTSTR, DWORD)
{
    auto* h = new InternetHandle;
    h->kind = InternetHandle::Kind::Session;
    h->agent = agent ? QString::fromUtf16(agent) : QString();
    return Register(h);
}

BOOL InternetGetConnectedState(LPDWORD flags, DWORD)
{
    if (flags)
        *flags = g_connected ? INTERNET_CONNECTION_LAN : 0;
    return g_connected ? TRUE : FALSE;
}

BOOL InternetCanonicalizeUrl(LPCTSTR url, LPTSTR buffer, LPDWORD size, DWORD)
{
    if (!url || !size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const QUrl parsed(QString::fromUtf16(url), QUrl::TolerantMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty() || parsed.host().isEmpty()) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return FALSE;
    }
    const QString text = QString::fromLatin1(parsed.toEncoded());
    const DWORD needed = static_cast<DWORD>(text.size()) + 1;
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, text.utf16(), sizeof(TCHAR) * static_cast<size_t>(text.size()));
    buffer[text.size()] = 0;
    *size = needed - 1;
    return TRUE;
}

HINTERNET InternetOpenUrl(HINTERNET session, LPCTSTR url, LPCTSTR, DWORD, DWORD flags, DWORD_PTR)
{
    InternetHandle* s = Lookup(session);
    if (!s || s->kind != InternetHandle::Kind::Session || !url) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Strict parsing rejects what InternetCanonicalizeUrl would repair, such as a space in the
    // path, so raw text should go through that call first.
    const QUrl address(QString::fromUtf16(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty()) {
        SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return nullptr;
    }
    // Stays in the unique_ptr and out of g_handles until the status is accepted, so each early
    // return below frees the manager and its reply.
    auto h = std::make_unique<InternetHandle>();
    h->kind = InternetHandle::Kind::Url;
    // The manager and reply belong to the calling thread, so reading and closing the handle must
    // happen on that same thread. The session is not referenced afterwards and may be closed
    // first.
    h->manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(address);
    if (!s->agent.isEmpty())
        request.setHeader(QNetworkRequest::UserAgentHeader, s->agent);
    if (flags & INTERNET_FLAG_RELOAD)
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    h->reply = h->manager->get(request);
    QNetworkReply* reply = h->reply;
    // Only the status is awaited, not the body, so a large download returns here early and
    // InternetReadFile fetches the rest.
    while (!reply->isFinished() && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        if (!WaitForReply(reply, true)) {
            reply->abort();
            SetLastError(ERROR_INTERNET_TIMEOUT);
            return nullptr;
        }
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Finished without any HTTP status means that the transfer itself failed, so the network error
    // is mapped instead.
    if (!status.isValid()) {
        SetLastError(ErrorOf(reply->error()));
        return nullptr;
    }
    const int code = status.toInt();
    // 204 is accepted, while 404 and 500 both become ERROR_INTERNET_ITEM_NOT_FOUND.
    if (code < 200 || code > 299) {
        SetLastError(ERROR_INTERNET_ITEM_NOT_FOUND);
        return nullptr;
    }
    return Register(h.release());
}

BOOL InternetReadFile(HINTERNET file, LPVOID buffer, DWORD size, LPDWORD read)
{
    InternetHandle* h = Lookup(file);
    if (!h || h->kind != InternetHandle::Kind::Url || !h->reply || !read || (!buffer && size > 0)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *read = 0;
    // As WinINet's synchronous read: the buffer is filled unless the body ends first.
    QNetworkReply* reply = h->reply;
    auto* out = static_cast<char*>(buffer);
    DWORD total = 0;
    // For a 10-byte body read with size 8, successive calls deliver 8, 2 and then 0 bytes. TRUE
    // with a zero count marks the end.
    while (total < size) {
        // Buffered bytes are taken before the finished test, since a finished reply can still hold
        // unread data.
        if (reply->bytesAvailable() > 0) {
            total += static_cast<DWORD>(reply->read(out + total, size - total));
            continue;
        }
        if (reply->isFinished())
            break;
        if (!WaitForReply(reply, false)) {
            reply->abort();
            SetLastError(ERROR_INTERNET_TIMEOUT);
            return FALSE;
        }
    }
    // An error counts only when the buffer could not be filled; a full buffer is delivered first
    // and the next call reports the failure.
    if (total < size && reply->error() != QNetworkReply::NoError) {
        SetLastError(ErrorOf(reply->error()));
        return FALSE;
    }
    *read = total;
    return TRUE;
}

BOOL InternetCloseHandle(HINTERNET handle)
{
    InternetHandle* h = nullptr;
    {
        QMutexLocker lock(&g_handlesMutex);
        h = static_cast<InternetHandle*>(handle);
        // Removal under the lock lets just one of two closes of the same handle succeed; the other
        // gets ERROR_INVALID_HANDLE and no second delete.
        if (!h || !g_handles.remove(h)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // Runs after the lock is released, because abort() emits signals and a connected slot may call
    // back into these functions.
    if (h->reply)
        h->reply->abort();
    delete h; // the manager takes its reply with it
    return TRUE;
}
