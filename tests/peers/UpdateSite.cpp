// The update site's thread: accepting, reading one request, answering, recording.
#include "tests/peers/UpdateSite.h"

#include "tests/peers/PeerRun.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <thread>

namespace tvpeers {

// Everything the serving thread and the public object share. Both hold it through a shared_ptr, so
// it outlives whichever ends first. answers and requests change while the thread runs and are
// touched under the mutex; folder and prefix are set in the constructor, before the thread exists,
// and are read without it.
struct UpdateSite::State : PeerRun
{
    QString folder;
    QString prefix;
    QHash<QString, FileAnswer> answers;
    QList<HttpRequest> requests;
};

namespace {

// The longest single wait while accepting, reading or pausing. Between slices the code asks
// stopped(), so this sets how soon a stop or the deadline is noticed there.
constexpr int kSliceMs = kPeerSliceMs;
constexpr int kRequestWaitMs = 5000;
constexpr int kMaxRequestBytes = 64 * 1024;
// Bounds each wait for progress, not the whole body: a large file may take longer as long as bytes
// keep leaving.
constexpr int kWriteWaitMs = 5000;

// Answers one connection.
class Exchange
{
public:
    Exchange(UpdateSite::State& state, QTcpSocket& socket, const QDeadlineTimer& deadline)
        : m_state(state), m_socket(socket), m_deadline(deadline)
    {
    }
    void run();

private:
    bool readRequest();
    void answer();
    QString fileNameOf(const QString& path) const;
    bool write(const QByteArray& bytes);
    void sendStatus(int status, const QByteArray& reason);
    void sendFile(const QByteArray& body, const FileAnswer& how, bool withBody);
    QByteArray header(int status, const QByteArray& reason, qint64 length, const QByteArray& type) const;

    UpdateSite::State& m_state;
    QTcpSocket& m_socket;
    // A copy of the run's deadline, which Serve builds once, so every connection counts towards
    // the same end time.
    const QDeadlineTimer m_deadline;
    // Filled in stages: readRequest sets the method, paths and headers, the send methods set
    // status and bodyBytes, and run() files the result.
    HttpRequest m_request;
};

// Collects bytes up to the blank line and parses the request line and headers; a request body is
// not interpreted. On false the status keeps its 0, which is how an unreadable request appears in
// the record.
bool Exchange::readRequest()
{
    QByteArray head;
    const QDeadlineTimer until(kRequestWaitMs);
    while (!head.contains("\r\n\r\n")) {
        if (until.hasExpired() || m_state.stopped(m_deadline) || head.size() > kMaxRequestBytes)
            return false;
        // A wait that merely times out is no error, as the client may be slow. Reading ends here
        // when nothing is buffered and the connection is gone as well.
        if (m_socket.bytesAvailable() == 0 && !m_socket.waitForReadyRead(kSliceMs)
            && m_socket.state() != QAbstractSocket::ConnectedState)
            return false;
        head += m_socket.readAll();
    }
    head.truncate(head.indexOf("\r\n\r\n"));
    // Splitting at LF leaves a CR at the end of the lines, which the trimmed() calls below remove.
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> parts = lines.first().trimmed().split(' ');
    // Exactly three parts are required: "GET /update.txt HTTP/1.1" passes, while a doubled space
    // would give a fourth, empty part and is refused.
    if (parts.size() != 3 || !parts.at(2).startsWith("HTTP/1."))
        return false;
    m_request.method = QString::fromLatin1(parts.at(0));
    m_request.target = parts.at(1);
    QByteArray rawPath = m_request.target;
    // The query is cut before percent-decoding, so an encoded question mark stays in the path:
    // "/a%3Fb?x=1" becomes "/a%3Fb" and then "/a?b".
    const qsizetype query = rawPath.indexOf('?');
    if (query >= 0)
        rawPath.truncate(query);
    m_request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    for (const QByteArray& line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0)
            m_request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return true;
}

// Returns the bare file name below the prefix, or an empty string for whatever must not be served.
// With prefix "/u/", "/u/update.txt" gives "update.txt". The path is already decoded, so
// "/u/a%2Fb" is seen as "a/b" and refused.
QString Exchange::fileNameOf(const QString& path) const
{
    if (!path.startsWith(m_state.prefix))
        return {};
    const QString name = path.mid(m_state.prefix.size());
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name.contains(QChar(0))
        || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return {};
    return name;
}

// Queues the bytes and blocks until the socket's buffer is empty, so callers count a piece as sent
// after it has left the buffer.
bool Exchange::write(const QByteArray& bytes)
{
    if (m_socket.write(bytes) != bytes.size())
        return false;
    while (m_socket.bytesToWrite() > 0)
        if (!m_socket.waitForBytesWritten(kWriteWaitMs))
            return false;
    return true;
}

// The length is the caller's claim and is not tied to what follows; a truncated answer and a HEAD
// answer both depend on that.
QByteArray Exchange::header(int status, const QByteArray& reason, qint64 length, const QByteArray& type) const
{
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: " + type
           + "\r\nContent-Length: " + QByteArray::number(length) + "\r\nConnection: close\r\n\r\n";
}

void Exchange::sendStatus(int status, const QByteArray& reason)
{
    // Set before writing, so the record shows the chosen status even if the client has already
    // gone.
    m_request.status = status;
    const QByteArray body = reason + "\n";
    if (write(header(status, reason, body.size(), "text/plain")) && m_request.method != QLatin1String("HEAD")
        && write(body))
        m_request.bodyBytes = body.size();
}

void Exchange::sendFile(const QByteArray& body, const FileAnswer& how, bool withBody)
{
    m_request.status = 200;
    const QByteArray type = m_request.path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
                                ? QByteArray("text/plain")
                                : QByteArray("application/octet-stream");
    if (!write(header(200, "OK", body.size(), type)) || !withBody)
        return;
    qsizetype end = body.size();
    // Clamped to the body, so a negative sendBytes sends nothing and one beyond the file's size
    // sends all of it.
    if (how.kind == FileAnswer::Kind::Truncated)
        end = qBound<qsizetype>(0, how.sendBytes, body.size());
    // Slow answers go out in pieces of at least one byte, since a step of 0 would never end the
    // loop. With 512, a 1200-byte body goes as 512, 512 and 176. Other kinds use one piece; when
    // end is 0 the loop body does not run.
    const qsizetype piece = how.kind == FileAnswer::Kind::Slow ? std::max(how.pieceBytes, 1) : end;
    for (qsizetype from = 0; from < end; from += piece) {
        if (how.kind == FileAnswer::Kind::Slow) {
            // The pause comes before each piece, the first included, and is slept in slices so
            // that stop() cuts it short.
            const QDeadlineTimer pause(how.pauseMs);
            while (!pause.hasExpired() && !m_state.stopped(m_deadline))
                std::this_thread::sleep_for(std::chrono::milliseconds(std::min<qint64>(pause.remainingTime(), kSliceMs)));
            if (m_state.stopped(m_deadline))
                return;
        }
        const QByteArray part = body.mid(from, std::min(piece, end - from));
        if (!write(part))
            return;
        m_request.bodyBytes += part.size();
    }
}

void Exchange::answer()
{
    const bool isGet = m_request.method == QLatin1String("GET");
    if (!isGet && m_request.method != QLatin1String("HEAD")) {
        sendStatus(405, "Method Not Allowed");
        return;
    }
    const QString name = fileNameOf(m_request.path);
    FileAnswer how;
    {
        // Copied under the lock, because setAnswer may change the entry while this answer is being
        // sent.
        std::lock_guard lock(m_state.mutex);
        how = m_state.answers.value(name);
    }
    const QFileInfo info(QDir(m_state.folder).filePath(name));
    // This test precedes ServerError, so a file set to ServerError but absent from the folder
    // gives 404, not 500.
    if (name.isEmpty() || how.kind == FileAnswer::Kind::NotFound || !info.isFile()) {
        sendStatus(404, "Not Found");
        return;
    }
    if (how.kind == FileAnswer::Kind::ServerError) {
        sendStatus(500, "Internal Server Error");
        return;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        sendStatus(500, "Internal Server Error");
        return;
    }
    // Reading the whole file first makes the announced length and the bytes sent come from the
    // same content.
    sendFile(file.readAll(), how, isGet);
}

void Exchange::run()
{
    if (readRequest())
        answer();
    m_socket.disconnectFromHost();
    // Gives the closing handshake up to a second, then drops the connection so that one client
    // cannot hold up the next.
    if (m_socket.state() != QAbstractSocket::UnconnectedState && !m_socket.waitForDisconnected(1000))
        m_socket.abort();
    {
        std::lock_guard lock(m_state.mutex);
        // Filed after the connection is closed. A client can therefore hold its full answer before
        // the request appears here, which is why tests wait with waitForRequests.
        m_state.requests.append(m_request);
    }
    m_state.changed.notify_all();
}

// The thread's body. The server and its sockets are created here because Qt socket objects belong
// to the thread that makes them.
void Serve(const std::shared_ptr<UpdateSite::State>& state)
{
    const QDeadlineTimer deadline(state->deadlineMs);
    QTcpServer server;
    if (!state->listen(server))
        return;
    while (!state->stopped(deadline)) {
        if (!server.hasPendingConnections() && !server.waitForNewConnection(kSliceMs))
            continue;
        // Owned by this iteration: the socket is deleted before the next connection is taken.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (socket)
            Exchange(*state, *socket, deadline).run();
    }
    server.close();
    state->finish();
}

} // namespace

UpdateSite::UpdateSite(const QString& folder, const QString& pathPrefix)
    : m_state(std::make_shared<State>())
{
    m_state->folder = folder;
    // Brings the prefix to the form that fileNameOf and url() need: "updates" becomes "/updates/",
    // and an empty one becomes "/".
    QString prefix = pathPrefix;
    if (!prefix.startsWith(u'/'))
        prefix.prepend(u'/');
    if (!prefix.endsWith(u'/'))
        prefix.append(u'/');
    m_state->prefix = prefix;
    m_state->deadlineMs = 120000;
}

UpdateSite::~UpdateSite()
{
    stop();
}

void UpdateSite::setDeadline(int ms)
{
    // Serve turns this into its timer as it begins, so a later change does not reach a running
    // site. Negative values count as 0, a deadline that has already passed.
    m_state->deadlineMs = std::max(ms, 0);
}

void UpdateSite::setPort(quint16 port)
{
    m_state->fixedPort = port;
}

void UpdateSite::setAnswer(const QString& fileName, const FileAnswer& answer)
{
    std::lock_guard lock(m_state->mutex);
    // Replaces an earlier answer for the same name. The key is compared with the decoded file name
    // exactly, including case.
    m_state->answers.insert(fileName, answer);
}

bool UpdateSite::start()
{
    // The thread's function holds its own reference to the state instead of a pointer to this
    // object.
    std::shared_ptr<State> state = m_state;
    return m_state->start([state] { Serve(state); });
}

void UpdateSite::stop()
{
    m_state->stop();
}

quint16 UpdateSite::port() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->port;
}

QString UpdateSite::url() const
{
    std::lock_guard lock(m_state->mutex);
    if (m_state->port == 0)
        return {};
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_state->port).arg(m_state->prefix);
}

QString UpdateSite::error() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->listenError;
}

QList<HttpRequest> UpdateSite::requests() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->requests;
}

QStringList UpdateSite::requestLog() const
{
    QStringList log;
    // Works on the copy that requests() returns, so the lock is not held while the text is built.
    for (const HttpRequest& r : requests())
        log.append(QStringLiteral("%1 %2 %3").arg(r.method, r.path).arg(r.status));
    return log;
}

bool UpdateSite::waitForRequests(int count, int ms)
{
    // The count covers all requests recorded since the site was created, unreadable ones too; to
    // wait for one more, pass the present number plus 1.
    return m_state->waitUntil(ms, true, [this, count] { return m_state->requests.size() >= count; });
}

} // namespace tvpeers
