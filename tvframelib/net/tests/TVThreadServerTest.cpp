// The command server over loopback: a small echo server derived from the framework serves
// several clients at once, ends silent connections after the idle time-out, and stops with
// clients connected, each thread within its deadline, a hung one included.
#include "tvframelib/net/NetIds.h"
#include "tvframelib/net/TVThreadServer.h"
#include "tvframelib/net/TVThreadSocket.h"
#include "tvframelib/net/TextLines.h"

#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <atomic>
#include <memory>
#include <mutex>

namespace {

// Socket threads are built from a runtime class, so a test cannot hand them arguments; these
// globals carry settings in and results out. EchoThread::Initialize reads this one once for each
// connection, so it has to be set before the clients connect.
std::atomic<int> g_convert{1};
std::atomic<bool> g_releaseHang{false};
// Non-null tells the test that the HANG command is being executed; the test then owns the handle
// and closes it.
std::atomic<HANDLE> g_hungThread{nullptr};
// -1 means that no late answer has been tried yet, which keeps that state apart from a FALSE (0)
// returned by SendResponse.
std::atomic<int> g_lateReply{-1};

// Answers "OK <command>"; "EMPTY" sends an empty response, then "DONE"; "HANG" keeps the
// thread busy, deaf to its messages, until the test releases it; "GONE" closes the socket
// and then tries to answer.
class EchoSocket : public CTVThreadSocket {
public:
    void ExecuteCommand(CString command) override
    {
        if (command == CString("HANG")) {
            // The duplicate has a lifetime of its own, so the test can still wait on it after the
            // thread object and its handle are gone.
            HANDLE kept = nullptr;
            ::DuplicateHandle(GetCurrentProcess(), m_pWinThread->m_hThread, GetCurrentProcess(), &kept, 0, FALSE,
                              DUPLICATE_SAME_ACCESS);
            g_hungThread = kept;
            // 300 rounds of 50 ms bound the hang to about 15 seconds, so the thread ends even when
            // a failing test does not get as far as releasing it.
            for (int i = 0; i < 300 && !g_releaseHang; ++i)
                ::Sleep(50);
            return;
        }
        if (command == CString("GONE")) {
            Close();
            g_lateReply = SendResponse("late");
            return;
        }
        if (command == CString("EMPTY")) {
            // The client reads up to the next CR, so any bytes sent for the empty response would
            // show up in front of DONE.
            SendResponse(CString());
            SendResponse("DONE");
            return;
        }
        // The command goes in as an argument and not as part of the format, so a "%" in it, as in
        // "50%", comes back unchanged.
        SendResponse("OK %s", command);
    }
};

class EchoThread : public CTVWinThread {
    DECLARE_DYNCREATE(EchoThread)
public:
    EchoSocket socket;
    // The thread and the character conversion are set before Attach, because commands can arrive
    // as soon as the socket is attached. The result of Attach decides whether the start succeeds.
    BOOL Initialize() override
    {
        socket.SetWinThread(this);
        socket.SetConvertCharacter(g_convert);
        return socket.Attach(TakeSocket());
    }
};
IMPLEMENT_DYNCREATE(EchoThread, CTVWinThread)

class EchoServer : public CTVThreadServer {
public:
    CTVAsyncSocket listener;
    UINT port = 0;
    bool refuseStart = false;

    EchoServer() { m_pThreadClass = RUNTIME_CLASS(EchoThread); }
    // Stop has to run here, while the listener and the CloseThreads override still exist; a
    // virtual call made from the base destructor would no longer reach this class.
    ~EchoServer() override { Stop(); }

    BOOL InitialStart() override
    {
        if (refuseStart)
            return FALSE;
        listener.SetThreadServer(this);
        CString address;
        // Port 0 lets the system pick a free port, and GetSockName reads the chosen one back into
        // `port` for the clients. A failure in any step ends the chain and makes the start fail.
        return listener.Create(0, TV_SOCK_STREAM, FD_ACCEPT, u"127.0.0.1") && listener.Listen()
            && listener.GetSockName(address, port);
    }
    void CloseThreads() override
    {
        // The listener goes first, so no new connection is accepted while the existing threads are
        // being ended.
        listener.Close();
        CTVThreadServer::CloseThreads();
    }
};

// Every access to the stored values holds m_mutex and the readers return copies, so a callback may
// arrive on another thread while the test is looking at earlier results.
class Sink : public CTVThreadServerEventSink {
public:
    void OnThreadServerSentBytes(DWORD total) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The server passes a running total, so the value replaces the last one instead of being
        // added to it.
        m_sent = total;
    }
    void OnThreadServerReceivedBytes(DWORD total) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received = total;
    }
    void OnThreadServerPostTraceLine(const char* line) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines << QString::fromUtf8(line);
    }
    QStringList Lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    // Trace lines "[thread id] text" with this text.
    QStringList ThreadLines(const QString& text) const
    {
        // The text is escaped, since lines such as "Thread closed." contain pattern characters,
        // and the anchors keep longer lines that merely contain it from being counted.
        return Lines().filter(QRegularExpression("^\\[[1-9][0-9]*\\] " + QRegularExpression::escape(text) + "$"));
    }
    // The pair is sent first, then received, both from the server's side; a test that counts at
    // the client has to swap them.
    std::pair<DWORD, DWORD> Totals() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return {m_sent, m_received};
    }

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    DWORD m_sent = 0;
    DWORD m_received = 0;
};

bool WaitUntil(const std::function<bool()>& done, DWORD ms = 5000)
{
    return tv::WaitWithMessageLoop(done, ms) == 0;
}

void Pump(DWORD ms)
{
    // The condition is never met, so messages are handled for the whole time given. Tests use this
    // to show that something does not happen.
    tv::WaitWithMessageLoop([] { return false; }, ms);
}

// A client on the main thread; its blocking calls keep the server window's messages flowing.
struct Client {
    CSocket socket;

    explicit Client(UINT port)
    {
        // The limit turns an answer that does not come into a failed expectation instead of a test
        // that blocks for good.
        socket.SetBlockingTimeout(5000);
        EXPECT_TRUE(socket.Create());
        EXPECT_TRUE(socket.Connect(u"127.0.0.1", port));
    }
    void Send(const QByteArray& bytes)
    {
        // ASSERT_EQ returns from this helper only; the calling test goes on after a failed send.
        ASSERT_EQ(socket.Send(bytes.constData(), int(bytes.size())), bytes.size());
    }
    // Bytes up to and including the next CR; empty when the connection ends first.
    QByteArray Reply()
    {
        QByteArray out;
        char c = 0;
        // Reading single bytes leaves whatever follows the CR in the socket for the next Reply or
        // Closed call.
        while (socket.Receive(&c, 1) == 1) {
            out.append(c);
            if (c == '\r')
                return out;
        }
        return QByteArray();
    }
    // TRUE when the server closed the connection.
    bool Closed()
    {
        char c = 0;
        // Zero is the orderly end of the stream. An error, a time-out or a waiting byte all give
        // FALSE, and such a byte is consumed.
        return socket.Receive(&c, 1) == 0;
    }
};

struct ServerFixture {
    // Members are destroyed in reverse order, so the sink is declared first to outlive the server
    // that reports to it.
    Sink sink;
    std::unique_ptr<EchoServer> server = std::make_unique<EchoServer>();

    ServerFixture()
    {
        server->Initialize(&sink);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // start is recorded and the test continues.
        EXPECT_TRUE(server->Start());
    }
};

// Shifts the clock seen by the server while it lives.
class ClockShift {
public:
    ClockShift()
    {
        // The source captures this object, so the destructor has to remove it before m_seconds
        // goes. A test declares the shift ahead of its server for the same reason.
        tv::SetClockSource([this] { return QDateTime::currentDateTime().addSecs(m_seconds.load()); });
    }
    ~ClockShift() { tv::SetClockSource({}); }
    void Set(qint64 seconds) { m_seconds = seconds; }

private:
    std::atomic<qint64> m_seconds{0};
};

} // namespace

TEST(TVThreadServer, CommandsAreCutAtCarriageReturns)
{
    struct Case {
        QByteArray wire;
        QList<QByteArray> commands;
        QByteArray rest;
    };
    const Case cases[] = {
        {"LIST\r\n", {"LIST"}, "\n"},   // the LF starts the next command and is dropped there
        {"A\nB\r", {"AB"}, ""},
        {"\r\r\n\r", {"", "", ""}, ""},   // empty commands are cut, and skipped by the socket
        {"ONE\rTW", {"ONE"}, "TW"},
        {"partial", {}, "partial"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wire.toStdString());
        QByteArray buffer = c.wire;
        QByteArray command;
        QList<QByteArray> commands;
        // Each call takes one command off the front of the buffer until no CR is left. "ONE\rTW"
        // gives ONE on the first call; the second returns false and leaves "TW" waiting for more
        // bytes.
        while (tv::net::CutLine(buffer, "\r", true, command))
            commands << command;
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(buffer, c.rest);
    }
}

TEST(TVThreadServer, LinesArrivingByteByByteAreCutAsWhenTheyCameAtOnce)
{
    for (const QByteArray& terminator : {QByteArray("\r"), QByteArray("\r\n")}) {
        SCOPED_TRACE(terminator.size());
        // With CR LF as the terminator this wire has a lone CR and a lone LF inside a line, an
        // empty line, and half a terminator at its end, which are the places where cutting byte by
        // byte could differ.
        const QByteArray wire = "ONE" + terminator + "T\rW\nO" + terminator + terminator + "REST\r";
        QByteArray whole = wire;
        QList<QByteArray> expected;
        QByteArray line;
        while (tv::net::CutLine(whole, terminator, false, line))
            expected << line;
        QByteArray buffer;
        // The scan position belongs to this buffer: it starts at 0 with the empty buffer and is
        // carried from call to call. It must not point past the end, not even after a cut has
        // shortened the buffer.
        qsizetype scanned = 0;
        QList<QByteArray> got;
        for (char byte : wire) {
            buffer.append(byte);
            while (tv::net::CutLine(buffer, terminator, false, line, scanned))
                got << line;
            EXPECT_LE(scanned, buffer.size());
        }
        EXPECT_EQ(got, expected);
        EXPECT_EQ(buffer, whole);
    }
}

TEST(TVThreadServer, OverlongCommandEndsTheConnectionAfterTheCommandsBeforeIt)
{
    ServerFixture f;
    Client client(f.server->port);
    ASSERT_TRUE(WaitUntil([&] { return f.server->GetStartedThreads() == 1; }));
    client.Send("FIRST\r");
    // Waiting for this answer makes sure that the first command has left the buffer, so the bytes
    // that follow are counted from zero.
    EXPECT_EQ(client.Reply(), QByteArray("\nOK FIRST\r"));
    // Exactly the limit is still kept; one byte more is not.
    const QByteArray chunk(64 * 1024, 'x');
    // The limit is 1048576 bytes, so the loop sends 16 chunks of 65536 without a CR and stops
    // exactly on it.
    for (int sent = 0; sent < TVSERVER_MAX_COMMAND; sent += chunk.size())
        client.Send(chunk);
    Pump(50);
    EXPECT_EQ(f.server->GetThreadCount(), 1);
    client.Send("y");
    EXPECT_TRUE(client.Closed());
    EXPECT_TRUE(WaitUntil([&] {
        return f.sink.ThreadLines(QStringLiteral("Received command longer than 1048576 bytes, disconnected.")).size() == 1;
    }));
    EXPECT_TRUE(WaitUntil([&] { return f.server->GetThreadCount() == 0; }));
}

TEST(TVThreadServer, ServesSeveralClientsAtOnce)
{
    const QString greek = QString::fromUtf8("ΤΙΜΗ 1");
    for (int convert : {1, 0}) {
        SCOPED_TRACE(convert);
        // Set before the fixture is built, since each thread reads it when its connection starts.
        // With 1 the bytes on the wire are in the OEM code page, with 0 in the ANSI one.
        g_convert = convert;
        const tv::CodePage page = convert ? tv::CodePage::Oem : tv::CodePage::Ansi;
        ServerFixture f;
        f.server->SetStatisticsInterval(50);
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 3; ++i)
            clients.push_back(std::make_unique<Client>(f.server->port));
        ASSERT_TRUE(WaitUntil([&] { return f.server->GetStartedThreads() == 3; }));
        EXPECT_EQ(f.server->GetCreatedThreads(), 3);

        struct Exchange {
            QByteArray sent;
            QByteArray reply;
        };
        const Exchange exchanges[] = {
            {"LIST\r\n", "\nOK LIST\r"},
            {"A\nB\r", "\nOK AB\r"},
            {tv::Encode(page, greek) + "\r", "\n" + tv::Encode(page, "OK " + greek) + "\r"},
            {"50%\r", "\nOK 50%\r"},
            {"EMPTY\r", "\nDONE\r"},   // the empty response put nothing on the wire
        };
        qint64 sent = 0;
        qint64 received = 0;
        for (const Exchange& e : exchanges) {
            // All clients send before any answer is read, so the three threads have work at the
            // same time.
            for (auto& client : clients)
                client->Send(e.sent);
            for (auto& client : clients)
                EXPECT_EQ(client->Reply(), e.reply);
            // Bytes are counted as the client sees them. "LIST\r\n" adds 3 * 6 = 18 to sent, its
            // dropped LF included, and "\nOK LIST\r" adds 3 * 9 = 27 to received.
            sent += 3 * e.sent.size();
            received += 3 * e.reply.size();
        }
        EXPECT_EQ(f.sink.ThreadLines("==> LIST").size(), 3);
        EXPECT_EQ(f.sink.ThreadLines("<== OK AB").size(), 3);
        EXPECT_EQ(f.sink.ThreadLines("==> " + greek).size(), 3);
        EXPECT_EQ(f.sink.ThreadLines("<== OK 50%%").size(), 3);   // "%" doubled before "%s"
        EXPECT_EQ(f.sink.ThreadLines("Thread started.").size(), 3);

        // The statistics timer reports what the byte messages added up.
        EXPECT_TRUE(WaitUntil([&] {
            // What the clients received is what the server sent, hence the swapped order.
            return f.sink.Totals() == std::make_pair(DWORD(received), DWORD(sent));
        }));

        // The peers leave: every thread ends and is counted down.
        clients.clear();
        ASSERT_TRUE(WaitUntil([&] { return f.server->GetThreadCount() == 0 && f.server->GetStartedThreads() == 0; }));
        EXPECT_EQ(f.sink.ThreadLines("Thread closed.").size(), 3);
    }
    g_convert = 1;
}

TEST(TVThreadServer, MaximumConnectionsBelowOneCountsAsOne)
{
    const struct {
        int maximum;
        BOOL reached;
    } cases[] = {{0, TRUE}, {1, TRUE}, {2, FALSE}};
    ServerFixture f;
    Client client(f.server->port);
    ASSERT_TRUE(WaitUntil([&] { return f.server->GetThreadCount() == 1; }));
    for (const auto& c : cases) {
        f.server->SetMaxConnections(c.maximum);
        EXPECT_EQ(f.server->ExistsThreadProcess(), c.reached) << c.maximum;
    }
}

TEST(TVThreadServer, IdleTimeoutEndsOnlySilentConnections)
{
    ClockShift clock;
    for (int minutes : {0, 5}) {
        SCOPED_TRACE(minutes);
        // The previous round left the clock a day ahead, so it goes back before the next server
        // starts.
        clock.Set(0);
        ServerFixture f;
        f.server->SetTimeout(minutes);
        Client client(f.server->port);
        client.Send("PING\r");
        ASSERT_EQ(client.Reply(), "\nOK PING\r");

        // A little less than five minutes after the last answer: still served.
        clock.Set(280);
        Pump(1500);
        EXPECT_EQ(f.server->GetThreadCount(), 1);

        clock.Set(24 * 3600);
        // A time-out of 0 switches the check off: in that round the wait must run its full 2.5
        // seconds without the thread ending, although the clock is a day ahead.
        const bool ended = WaitUntil([&] { return f.server->GetThreadCount() == 0; }, 2500);
        EXPECT_EQ(ended, minutes != 0);
        if (ended) {
            EXPECT_TRUE(client.Closed());
        }
    }
}

TEST(TVThreadServer, StopEndsEveryThreadWithinItsDeadline)
{
    g_releaseHang = false;
    g_hungThread = nullptr;
    ServerFixture f;
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i)
        clients.push_back(std::make_unique<Client>(f.server->port));
    ASSERT_TRUE(WaitUntil([&] { return f.server->GetStartedThreads() == 3; }));
    clients[1]->Send("HANG\r");
    // Stop may be timed only once the thread is inside the command; before that it could still
    // answer its messages and end early.
    ASSERT_TRUE(WaitUntil([] { return g_hungThread.load() != nullptr; }));

    QElapsedTimer timer;
    timer.start();
    f.server->Stop();
    const qint64 elapsed = timer.elapsed();
    EXPECT_GE(elapsed, qint64(TVSERVER_THREAD_STOP_WAIT) - 100);   // it did wait for the hung one
    EXPECT_LT(elapsed, qint64(TVSERVER_THREAD_STOP_WAIT) + 2000);  // and for nothing else
    EXPECT_FALSE(f.server->IsActive());
    EXPECT_EQ(f.server->GetSafeHwnd(), nullptr);
    EXPECT_EQ(f.server->GetThreadCount(), 0);
    // Only the two responsive threads have reported their end; the hung one is still inside its
    // command.
    EXPECT_EQ(f.sink.ThreadLines("Thread closed.").size(), 2);
    EXPECT_TRUE(clients[0]->Closed());
    EXPECT_TRUE(clients[2]->Closed());

    // The hung thread outlives its server and ends later without touching it.
    f.server.reset();
    g_releaseHang = true;
    EXPECT_EQ(tv::WaitWithMessageLoop(g_hungThread.load(), 5000), WAIT_OBJECT_0);
    CloseHandle(g_hungThread.load());
    EXPECT_TRUE(clients[1]->Closed());
}

TEST(TVThreadServer, StartAndStopKeepTheirStates)
{
    Sink sink;
    EchoServer server;
    server.Initialize(&sink);
    server.refuseStart = true;
    EXPECT_FALSE(server.Start());
    EXPECT_FALSE(server.IsActive());
    EXPECT_EQ(server.GetSafeHwnd(), nullptr);

    // The same object must be able to start after a refused start, which shows that the failure
    // left nothing behind.
    server.refuseStart = false;
    ASSERT_TRUE(server.Start());
    EXPECT_FALSE(server.Start());   // running already
    EXPECT_NE(server.GetSafeHwnd(), nullptr);
    server.Stop();
    server.Stop();                  // stopped already: nothing
    EXPECT_EQ(server.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(sink.Lines().isEmpty());

    const struct {
        const char* given;
        const char* stored;
    } paths[] = {{"C:\\App", "C:\\App\\"}, {"C:\\App\\", "C:\\App\\"}, {"", ""}};
    // A missing backslash is added, an existing one is not doubled, and an empty path stays empty
    // instead of becoming the root.
    for (const auto& p : paths) {
        server.SetAppPath(CString(p.given));
        EXPECT_EQ(QString(server.GetAppPath()), QString(p.stored));
    }
}

TEST(TVThreadServer, FailedReplyEndsTheThread)
{
    g_lateReply = -1;
    ServerFixture f;
    Client client(f.server->port);
    client.Send("GONE\r");
    // Both conditions are needed, because the result is stored while the thread is still running.
    ASSERT_TRUE(WaitUntil([&] { return g_lateReply != -1 && f.server->GetThreadCount() == 0; }));
    EXPECT_EQ(g_lateReply.load(), FALSE);
    EXPECT_EQ(f.sink.ThreadLines("Could not send reply, disconnected.").size(), 1);
    EXPECT_TRUE(f.sink.ThreadLines("<== late").isEmpty());
    EXPECT_TRUE(client.Closed());
}

TEST(TVThreadServer, NewThreadMessageStartsAThreadWithoutConnection)
{
    ServerFixture f;
    f.server->PostMessage(WM_TVSERVER_NEWTHREAD);
    // The echo thread has no connection to take over: its start fails and it ends at once.
    ASSERT_TRUE(WaitUntil([&] { return !f.sink.ThreadLines("Thread closed.").isEmpty(); }));
    // The start line is traced even though the start fails, and the thread counts as created,
    // while both counts of living threads return to zero.
    EXPECT_EQ(f.sink.ThreadLines("Thread started.").size(), 1);
    EXPECT_EQ(f.server->GetCreatedThreads(), 1);
    EXPECT_EQ(f.server->GetThreadCount(), 0);
    EXPECT_EQ(f.server->GetStartedThreads(), 0);
}
