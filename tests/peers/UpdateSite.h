// A small HTTP/1.1 site on 127.0.0.1 that serves the order client's update folder ("update.txt",
// the program package and its "<package>.sig") from a local folder, for the self-update tests.
//
// Invariants:
//  1. It listens on 127.0.0.1 only, on an ephemeral port, and answers on a thread of its own,
//     one connection at a time, one request per connection ("Connection: close").
//  2. Only files directly inside the served folder are served: a request path with "..",
//     a backslash, a NUL or a further "/" below the site's prefix is answered 404, as is a
//     missing file. GET sends the file, HEAD its headers only; other methods get 405.
//  3. Every request is recorded (method, decoded path, headers, status), also the refused ones.
//  4. Every wait is bounded: a request must arrive complete within 5 s, the site stops by itself
//     when its deadline passes (default 120 s) or on stop(); the destructor stops it.
//
// Per file, the answer can be changed to test the client's handling: a 404 or a 500 although
// the file exists, a slow answer (the body in pieces with pauses), or a truncated one (the
// full Content-Length announced, then the connection closed after some bytes).
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

namespace tvpeers {

struct HttpRequest
{
    QString method;
    QString path;       // decoded, with the site's prefix, without the query
    QByteArray target;  // the request target as received
    QList<QPair<QByteArray, QByteArray>> headers;
    int status = 0;     // the status answered (0 when the request could not be read)
    qint64 bodyBytes = 0; // body bytes actually sent
};

struct FileAnswer
{
    enum class Kind { Normal, NotFound, ServerError, Slow, Truncated };
    Kind kind = Kind::Normal;
    int pieceBytes = 512;   // Slow: size of each piece
    int pauseMs = 50;       // Slow: pause before each piece
    qint64 sendBytes = 0;   // Truncated: body bytes sent before the close
};

class UpdateSite
{
public:
    // Serves the files of folder under pathPrefix (which starts and ends with "/").
    explicit UpdateSite(const QString& folder, const QString& pathPrefix = QStringLiteral("/"));
    ~UpdateSite();
    UpdateSite(const UpdateSite&) = delete;
    UpdateSite& operator=(const UpdateSite&) = delete;

    // Before start(): the run's deadline (default 120000 ms) and a fixed port (default 0).
    void setDeadline(int ms);
    void setPort(quint16 port);
    // The answer for one file name (e.g. "OrderDialer.zip"); may be changed while running.
    void setAnswer(const QString& fileName, const FileAnswer& answer);

    // Listens and starts answering. Returns false (with error()) when it cannot listen or was
    // already started.
    bool start();
    void stop();
    quint16 port() const;
    // "http://127.0.0.1:<port><prefix>", ending with "/"; empty before start().
    QString url() const;
    QString error() const;

    QList<HttpRequest> requests() const;
    // "GET /OrderDialer.zip 200" per request, for quick checks.
    QStringList requestLog() const;
    // Waits (bounded, pumping the caller's events like OrderGatePeer) until count requests
    // have been answered. Returns false when they did not come within ms.
    bool waitForRequests(int count, int ms);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace tvpeers
