// The scripted order server's thread: accepting, playing the steps, recording.
#include "tests/peers/OrderGatePeer.h"

#include "tests/peers/PeerRun.h"

#include "platform/win32/CodePage.h"

#include <QtCore/QDeadlineTimer>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <thread>

namespace tvpeers {

// Plays prepared scripts against TCP clients on a background thread and records the traffic for
// the test to read. start() checks the scripts and launches Run(), which accepts one connection
// per script and hands it to a SessionPlayer; the player cuts the received bytes into lines and
// checks them step by step. Both threads share one State: the server thread adds failures,
// conversation, bytes and lines under its mutex, and the accessors copy them out under the same
// mutex. Scripts, deadline and port have to be set before start().
struct OrderGatePeer::State : PeerRun
{
    QList<OrderGateScript> sessions;
    QStringList failures;
    QStringList conversation;
    // Indexed by session, like sent and lines below. The constructor sizes all three to the number
    // of sessions, so a player can write at its own index without a bounds check.
    QList<QByteArray> received;
    QList<QByteArray> sent;
    QList<QStringList> lines;

    // Takes the mutex itself, as log() does, so the callers in this file call both with the mutex
    // released.
    void fail(const QString& message)
    {
        std::lock_guard lock(mutex);
        failures.append(message);
    }
    void log(const QString& entry)
    {
        std::lock_guard lock(mutex);
        conversation.append(entry);
    }
};

namespace {

constexpr int kSliceMs = kPeerSliceMs;
constexpr int kWriteWaitMs = 5000; // a write to a loopback client that takes longer has failed

// Plays one script on one accepted connection.
class SessionPlayer
{
public:
    SessionPlayer(OrderGatePeer::State& state, int index, QTcpSocket& socket,
                  const OrderGateScript& script, const QDeadlineTimer& runDeadline)
        : m_state(state), m_index(index), m_socket(socket), m_script(script), m_runDeadline(runDeadline)
    {
    }

    void play();

private:
    // How a wait for a line ended. Stopped covers both a stop request and the run's deadline;
    // describe() tells the two apart.
    enum class Got { Line, Timeout, Closed, Stopped };

    bool runStep(const ScriptStep& step);
    bool send(const ScriptStep& step);
    bool expect(const ScriptStep& step);
    bool expectUntil(const ScriptStep& step);
    bool expectSilence(const ScriptStep& step);
    bool expectClose(const ScriptStep& step);
    void waitFor(int ms);
    void closeConnection(const QString& why);
    void endGrace();

    Got nextLine(const QDeadlineTimer& until, QString* line);
    bool takeLine(QString* line);
    void pump(int ms);
    bool stopped() const { return m_state.stopped(m_runDeadline); }
    // A negative step time-out means the script's own default, looked up when the step is played.
    int timeoutOf(const ScriptStep& step) const
    {
        return step.timeoutMs >= 0 ? step.timeoutMs : m_script.expectTimeout();
    }
    QString where() const;
    void fail(const QString& what);
    QString describe(Got got, const QString& line, int timeoutMs) const;

    OrderGatePeer::State& m_state;
    const int m_index;
    QTcpSocket& m_socket;
    const OrderGateScript& m_script;
    // A copy, unlike the references above, but it still marks the same end of the run for all
    // sessions.
    const QDeadlineTimer m_runDeadline;
    // Bytes received but not yet cut into lines. Lines that arrive ahead of their step wait here,
    // so a client that sends early is not failed for it.
    QByteArray m_buffer;
    qsizetype m_stepIndex = -1;
    // Set once by pump() and not reset; from then on pump() leaves the socket alone. Complete
    // lines still in m_buffer can be taken even so.
    bool m_clientClosed = false;
    bool m_serverClosed = false;
};

QString SessionPlayer::where() const
{
    // Sessions and steps are counted from 1 in messages: index 1, step index 2 and origin
    // "a.txt:7" give "session 2, step 3 (a.txt:7)". A step index past the end, as endGrace() sets
    // it, gives "after the last step".
    QString text = QStringLiteral("session %1").arg(m_index + 1);
    if (m_stepIndex < 0 || m_stepIndex >= m_script.steps().size())
        return text + QStringLiteral(", after the last step");
    text += QStringLiteral(", step %1").arg(m_stepIndex + 1);
    const QString& origin = m_script.steps().at(m_stepIndex).origin;
    if (!origin.isEmpty())
        text += QStringLiteral(" (%1)").arg(origin);
    return text;
}

void SessionPlayer::fail(const QString& what)
{
    m_state.fail(where() + QStringLiteral(": ") + what);
}

QString SessionPlayer::describe(Got got, const QString& line, int timeoutMs) const
{
    switch (got) {
    case Got::Line:
        return QStringLiteral("got \"%1\"").arg(ShowLine(line));
    case Got::Timeout:
        return QStringLiteral("nothing came within %1 ms").arg(timeoutMs);
    case Got::Closed:
        return QStringLiteral("the client closed the connection");
    case Got::Stopped:
        return m_state.stopRequested.load() ? QStringLiteral("the server was stopped")
                                            : QStringLiteral("the run's deadline passed");
    }
    return {};
}

void SessionPlayer::pump(int ms)
{
    // Receives for at most ms and is the one place that reads the socket. No event loop runs on
    // this thread, so incoming data and a close by the client are noticed only through calls like
    // these.
    if (m_clientClosed)
        return;
    // Waits only when nothing is there to read yet; pump(0) therefore just collects what has
    // already arrived.
    if (m_socket.bytesAvailable() == 0 && m_socket.state() == QAbstractSocket::ConnectedState)
        m_socket.waitForReadyRead(std::max(ms, 0));
    const QByteArray bytes = m_socket.readAll();
    if (!bytes.isEmpty()) {
        m_buffer += bytes;
        std::lock_guard lock(m_state.mutex);
        m_state.received[m_index] += bytes;
    }
    // Checked after the read, so the client's last bytes are recorded before its close is.
    if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0) {
        m_clientClosed = true;
        if (!m_serverClosed)
            m_state.log(QStringLiteral("C: <closes the connection>"));
    }
}

bool SessionPlayer::takeLine(QString* line)
{
    // Cuts at CR LF before decoding. "AB\r\nC" yields "AB", drops four bytes and keeps "C" for
    // later. A tail without CR LF stays in the buffer: it is in received, but does not become a
    // line.
    const qsizetype end = m_buffer.indexOf("\r\n");
    if (end < 0)
        return false;
    *line = tv::Decode(tv::CodePage::Oem, m_buffer.left(end));
    m_buffer.remove(0, end + 2);
    std::lock_guard lock(m_state.mutex);
    m_state.lines[m_index].append(*line);
    m_state.conversation.append(QStringLiteral("C: ") + ShowLine(*line));
    return true;
}

SessionPlayer::Got SessionPlayer::nextLine(const QDeadlineTimer& until, QString* line)
{
    // The order of the tests matters. Buffered lines come first, so a client that sends its last
    // line and closes at once still has that line matched. The stop is tested before the time-out,
    // so an ended run is not reported as a slow client.
    for (;;) {
        if (takeLine(line))
            return Got::Line;
        if (m_clientClosed)
            return Got::Closed;
        if (stopped())
            return Got::Stopped;
        if (until.hasExpired())
            return Got::Timeout;
        // Waits one slice at a time, so that a stop request is noticed within about kSliceMs even
        // when the time-out is long.
        pump(int(std::min<qint64>(until.remainingTime(), kSliceMs)));
    }
}

void SessionPlayer::waitFor(int ms)
{
    const QDeadlineTimer until(ms);
    // Keeps receiving during the pause, so the transcript stays complete. Lines that come in
    // meanwhile remain in m_buffer for the next expectation.
    while (!until.hasExpired() && !stopped()) {
        if (m_clientClosed) {
            // pump() returns at once after the client has closed, so without this sleep the loop
            // would spin until the time is up.
            std::this_thread::sleep_for(std::chrono::milliseconds(
                std::min<qint64>(until.remainingTime(), kSliceMs)));
            continue;
        }
        pump(int(std::min<qint64>(until.remainingTime(), kSliceMs)));
    }
}

bool SessionPlayer::send(const ScriptStep& step)
{
    // Brings m_clientClosed up to date, so a client that has already gone gives a clear message
    // instead of a socket error.
    pump(0);
    if (m_clientClosed) {
        fail(QStringLiteral("cannot send, the client has closed the connection"));
        return false;
    }
    {
        const QString text = tv::Decode(tv::CodePage::Oem, step.bytes);
        // For the log only: "A\r\nB\r\n" splits into "A", "B" and an empty rest, which is dropped.
        // The lines are logged before the write, so a failed send still shows what was meant to go
        // out.
        QStringList shown = text.split(QStringLiteral("\r\n"));
        if (!shown.isEmpty() && shown.last().isEmpty())
            shown.removeLast();
        for (const QString& line : shown)
            m_state.log(QStringLiteral("S: ") + ShowLine(line));
    }
    // Turns the split offsets into sorted end positions. For 10 bytes and offsets 7, 3, 3, 0, 12
    // the duplicate 3, the 0 and the 12 are left out, giving the ends 3, 7, 10 and pieces of 3, 4
    // and 3 bytes.
    QList<qsizetype> cuts;
    for (qsizetype offset : step.splitAt)
        if (offset > 0 && offset < step.bytes.size() && !cuts.contains(offset))
            cuts.append(offset);
    std::sort(cuts.begin(), cuts.end());
    cuts.append(step.bytes.size());

    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        const QByteArray piece = step.bytes.mid(from, cut - from);
        from = cut;
        if (m_socket.write(piece) != piece.size()) {
            fail(QStringLiteral("cannot send: %1").arg(m_socket.errorString()));
            return false;
        }
        // Drains the socket's write buffer before going on, or the next piece could be joined to
        // this one and the split would be lost. The limit applies to one wait, not to the whole
        // piece.
        while (m_socket.bytesToWrite() > 0) {
            if (!m_socket.waitForBytesWritten(kWriteWaitMs)) {
                fail(QStringLiteral("cannot send: %1").arg(m_socket.errorString()));
                return false;
            }
        }
        {
            // Recorded only after the piece has left the write buffer, so sent does not contain a
            // piece whose write failed.
            std::lock_guard lock(m_state.mutex);
            m_state.sent[m_index] += piece;
        }
        // The pause goes between pieces; there is none after the last one.
        if (cut != step.bytes.size())
            waitFor(m_script.splitPause());
    }
    return true;
}

bool SessionPlayer::expect(const ScriptStep& step)
{
    const int timeoutMs = timeoutOf(step);
    // A new deadline starts for each line: three lines with a time-out of 2000 ms may take up to
    // 6000 ms together. The first line that differs ends the step.
    for (int n = 0; n < step.count; ++n) {
        QString line;
        const Got got = nextLine(QDeadlineTimer(timeoutMs), &line);
        if (got == Got::Line && step.match.matches(line))
            continue;
        QString expected = QStringLiteral("expected a line %1").arg(step.match.describe());
        if (step.count > 1)
            expected += QStringLiteral(" (line %1 of %2)").arg(n + 1).arg(step.count);
        fail(expected + QStringLiteral(", ") + describe(got, line, timeoutMs));
        return false;
    }
    return true;
}

bool SessionPlayer::expectUntil(const ScriptStep& step)
{
    const int timeoutMs = timeoutOf(step);
    // One deadline covers the whole group of lines, unlike expect(), where it restarts with each
    // line.
    const QDeadlineTimer until(timeoutMs);
    for (;;) {
        QString line;
        const Got got = nextLine(until, &line);
        if (got != Got::Line) {
            fail(QStringLiteral("expected lines up to one %1, %2")
                     .arg(step.match.describe(), describe(got, line, timeoutMs)));
            return false;
        }
        // The terminator is tested first, so it does not have to satisfy the pattern for the lines
        // before it.
        if (step.match.matches(line))
            return true;
        if (step.hasEach && !step.each.matches(line)) {
            fail(QStringLiteral("expected lines %1 up to one %2, got \"%3\"")
                     .arg(step.each.describe(), step.match.describe(), ShowLine(line)));
            return false;
        }
    }
}

bool SessionPlayer::expectSilence(const ScriptStep& step)
{
    QString line;
    // A close by the client counts as silence and ends the step early. So does an unfinished line,
    // since only complete lines are returned here.
    const Got got = nextLine(QDeadlineTimer(step.ms), &line);
    if (got == Got::Line) {
        fail(QStringLiteral("expected no line within %1 ms, got \"%2\"").arg(step.ms).arg(ShowLine(line)));
        return false;
    }
    if (got == Got::Stopped) {
        fail(QStringLiteral("expected no line within %1 ms, %2").arg(step.ms).arg(describe(got, line, 0)));
        return false;
    }
    return true;
}

bool SessionPlayer::expectClose(const ScriptStep& step)
{
    const int timeoutMs = timeoutOf(step);
    QString line;
    const Got got = nextLine(QDeadlineTimer(timeoutMs), &line);
    // A complete line that comes before the close fails the step, even when the close follows
    // directly.
    if (got == Got::Closed)
        return true;
    fail(QStringLiteral("expected the client to close the connection, %1").arg(describe(got, line, timeoutMs)));
    return false;
}

void SessionPlayer::closeConnection(const QString& why)
{
    // play() calls this at its end even when a Close step has already done the work, so a second
    // call has to do nothing.
    if (m_serverClosed)
        return;
    pump(0); // keep whatever already arrived in the transcript
    m_serverClosed = true;
    if (!m_clientClosed)
        m_state.log(QStringLiteral("S: <closes the connection%1>").arg(why));
    m_socket.disconnectFromHost();
    // The state is tested first because the disconnect may already be complete, leaving nothing to
    // wait for. A client that does not finish within a second is cut off, which keeps the
    // session's end bounded.
    if (m_socket.state() != QAbstractSocket::UnconnectedState && !m_socket.waitForDisconnected(1000))
        m_socket.abort();
}

void SessionPlayer::endGrace()
{
    // Makes where() report "after the last step" for the failures below.
    m_stepIndex = m_script.steps().size();
    const QDeadlineTimer until(m_script.endGrace());
    for (;;) {
        QString line;
        const Got got = nextLine(until, &line);
        // A close, the end of the grace time and a stop all end the session here without a
        // failure. Stray lines do not end it: each one is recorded as a failure of its own.
        if (got != Got::Line)
            return;
        fail(QStringLiteral("unexpected line after the end of the script: \"%1\"").arg(ShowLine(line)));
    }
}

bool SessionPlayer::runStep(const ScriptStep& step)
{
    switch (step.kind) {
    case ScriptStep::Kind::Send:
        return send(step);
    case ScriptStep::Kind::Expect:
        return expect(step);
    case ScriptStep::Kind::ExpectUntil:
        return expectUntil(step);
    case ScriptStep::Kind::ExpectSilence:
        return expectSilence(step);
    case ScriptStep::Kind::ExpectClose:
        return expectClose(step);
    case ScriptStep::Kind::Wait:
        waitFor(step.ms);
        // waitFor() also returns early when the run is stopped, so a pause that was cut short has
        // to be told from one that ran its full time.
        if (stopped()) {
            fail(describe(Got::Stopped, {}, 0));
            return false;
        }
        return true;
    case ScriptStep::Kind::Close:
        closeConnection(QString());
        return true;
    }
    return false;
}

void SessionPlayer::play()
{
    // Switches off the delay that collects small writes, which could otherwise merge the pieces of
    // a split send.
    m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QList<ScriptStep>& steps = m_script.steps();
    // A Close step sets m_serverClosed and so ends the loop; steps after it are not played.
    for (m_stepIndex = 0; m_stepIndex < steps.size() && !m_serverClosed; ++m_stepIndex) {
        // A failed step closes the connection directly, without the end grace.
        if (!runStep(steps.at(m_stepIndex))) {
            closeConnection(QStringLiteral(" after a failure"));
            return;
        }
    }
    if (!m_serverClosed)
        endGrace();
    closeConnection(QString());
}

bool HasFailed(OrderGatePeer::State& state)
{
    std::lock_guard lock(state.mutex);
    return !state.failures.isEmpty();
}

// Waits for the next connection within the run's deadline; null when none came.
QTcpSocket* AcceptNext(OrderGatePeer::State& state, QTcpServer& server, const QDeadlineTimer& runDeadline)
{
    // A connection that is already queued, perhaps since an earlier session, is taken without
    // waiting. Otherwise the wait is sliced so that a stop is noticed.
    while (!state.stopped(runDeadline)) {
        if (server.hasPendingConnections() || server.waitForNewConnection(kSliceMs))
            return server.nextPendingConnection();
    }
    return nullptr;
}

// Runs on the server's thread. It holds the State through its own shared pointer and does not
// touch the OrderGatePeer itself.
void Run(const std::shared_ptr<OrderGatePeer::State>& state)
{
    const QDeadlineTimer runDeadline(state->deadlineMs);
    QTcpServer server;
    server.setMaxPendingConnections(4);
    if (!state->listen(server))
        return;

    for (int i = 0; i < state->sessions.size(); ++i) {
        // One failure ends the whole run: if the first of three sessions fails, the second and
        // third are recorded as not played. A session without a client counts as failed too.
        if (HasFailed(*state)) {
            state->fail(QStringLiteral("session %1: not played (an earlier session failed)").arg(i + 1));
            continue;
        }
        if (state->sessions.size() > 1)
            state->log(QStringLiteral("--- session %1 ---").arg(i + 1));
        // The server is the parent of its sockets and would keep them until it is destroyed;
        // owning the socket here frees it at the end of its session.
        std::unique_ptr<QTcpSocket> socket(AcceptNext(*state, server, runDeadline));
        if (!socket) {
            state->fail(QStringLiteral("session %1: no client connected (%2)")
                            .arg(i + 1)
                            .arg(state->stopRequested.load() ? QStringLiteral("the server was stopped")
                                                             : QStringLiteral("the run's deadline passed")));
            continue;
        }
        state->log(QStringLiteral("C: <connects>"));
        SessionPlayer(*state, i, *socket, state->sessions.at(i), runDeadline).play();
    }
    // The listening socket is closed before the run is reported as finished.
    server.close();
    state->finish();
}

} // namespace

OrderGatePeer::OrderGatePeer(const OrderGateScript& script)
    : OrderGatePeer(QList<OrderGateScript>{script})
{
}

OrderGatePeer::OrderGatePeer(const QList<OrderGateScript>& sessions)
    : m_state(std::make_shared<State>())
{
    m_state->sessions = sessions;
    m_state->received.resize(sessions.size());
    m_state->sent.resize(sessions.size());
    m_state->lines.resize(sessions.size());
}

OrderGatePeer::~OrderGatePeer()
{
    stop();
}

void OrderGatePeer::setDeadline(int ms)
{
    // Run() reads the value once, when it starts, so a later call does not move the deadline of a
    // running server. Clamped because -1 would make a deadline that does not expire.
    m_state->deadlineMs = std::max(ms, 0);
}

void OrderGatePeer::setPort(quint16 port)
{
    m_state->fixedPort = port;
}

bool OrderGatePeer::start()
{
    // All scripts are checked before anything listens, so a faulty second script is reported
    // before a client can connect to the first.
    for (int i = 0; i < m_state->sessions.size(); ++i) {
        if (m_state->sessions.at(i).isValid())
            continue;
        std::lock_guard lock(m_state->mutex);
        m_state->failures.append(
            QStringLiteral("session %1: invalid script: %2").arg(i + 1).arg(m_state->sessions.at(i).error()));
        // Marks the run as ended although no thread was started, so that waitForFinished() has
        // nothing left to wait for.
        m_state->finished = true;
        return false;
    }
    // The thread captures the shared State rather than this, so the State stays alive as long as
    // the thread uses it.
    std::shared_ptr<State> state = m_state;
    if (m_state->start([state] { Run(state); }))
        return true;
    m_state->fail(m_state->listenError);
    return false;
}

quint16 OrderGatePeer::port() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->port;
}

bool OrderGatePeer::waitForFinished(int ms, bool pumpEvents)
{
    // Only the end of the run is tested, so a failed run meets the condition as well; passed()
    // tells them apart.
    return m_state->waitUntil(ms, pumpEvents, [this] { return m_state->finished; });
}

void OrderGatePeer::stop()
{
    m_state->stop();
}

bool OrderGatePeer::isFinished() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->finished;
}

bool OrderGatePeer::passed() const
{
    std::lock_guard lock(m_state->mutex);
    // No failures alone is not enough: a peer that was not started, or is still playing, has none
    // either.
    return m_state->started && m_state->finished && m_state->port != 0 && m_state->failures.isEmpty();
}

QStringList OrderGatePeer::failures() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->failures;
}

QByteArray OrderGatePeer::transcript(int session) const
{
    std::lock_guard lock(m_state->mutex);
    // value() returns an empty array for a session that does not exist, so a wrong index is
    // harmless here and in the two accessors below.
    return m_state->received.value(session);
}

QByteArray OrderGatePeer::sentBytes(int session) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->sent.value(session);
}

QStringList OrderGatePeer::receivedLines(int session) const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->lines.value(session);
}

QStringList OrderGatePeer::conversation() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->conversation;
}

QString OrderGatePeer::report() const
{
    // Reads both lists under one lock, so the failures and the conversation come from the same
    // moment.
    std::lock_guard lock(m_state->mutex);
    QString text;
    if (!m_state->finished)
        text += QStringLiteral("the run has not ended\n");
    text += m_state->failures.isEmpty() ? QStringLiteral("no failures\n")
                                        : QStringLiteral("failures:\n  ") + m_state->failures.join(QStringLiteral("\n  ")) + u'\n';
    text += QStringLiteral("conversation:\n  ") + m_state->conversation.join(QStringLiteral("\n  "));
    return text;
}

} // namespace tvpeers
