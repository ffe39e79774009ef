// The connection engine against the scripted order server on loopback: whole exchanges of
// every mode and choice, the faults, lines cut across receives, statistics and the stop.
// Each run's bytes on the wire, trace, history, error file and received files are compared
// with golden records.
#include "EngineTestSupport.h"
#include "ProtocolTestSupport.h"

#include "orderdialer/SocketServer.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "tests/peers/OrderGateExchanges.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

using namespace tvpeers;
using odtest::AnsiLines;
using odtest::ExpectGolden;
using odtest::LoginOf;
using odtest::Numbered;

namespace {

// Plays whole exchanges between one engine and a scripted peer on loopback and checks the outcome
// from both ends. A test configures the engine and builds the peer's script; Run plays it from
// start to stop, and Record folds wire, trace and files into one byte record for the golden files.
// Tests that must act in the middle of an exchange start the peer through StartAgainst, wait for
// trace lines or counters, and call Stop themselves. Tests that loop over cases clear the files
// and configure again before each run.
const QString kHistory = QStringLiteral("C:\\TV\\OrderDialer_History.txt");
const QString kErrorFile = QStringLiteral("C:\\ORDERDIALER_Err.txt");

// The test framework builds a new fixture for each test, so the engine's totals and the sink's
// counts start afresh and can be compared with absolute numbers such as one connection. Within one
// test they add up over the runs.
class EngineTest : public odtest::ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        Configure(1, 0);
    }

    // The settings the main dialog hands the engine before each exchange.
    void Configure(int mode, int choice, int sub = 0)
    {
        // Each call sets all of these again, so a test's own paths, time-out or statistics
        // interval must be set after it or they are lost. The availability dialog is not among
        // them and may be set before.
        server.SetEventSink(&sink);
        server.SetUserPassword(CString("FARM01"), CString("secret"));
        server.SetPaths(CString("C:\\Data\\Paragg.txt"), CString("C:\\Data\\Apantisi.txt"),
                        CString("http://127.0.0.1:1/tvrassite/"));
        server.SetMode(mode);
        server.SetSubCommand(sub, CString("ARG-17"));
        server.SetChoice(choice);
        server.SetFileFlags(0, 0, 0);
        server.SetEntryNumber(CString("0042"));
        server.SetStatisticsMode(2);
        server.SetStatisticsInterval(5000);
        server.SetTimeout(5000);
    }

    void ClearFiles()
    {
        // The history file is appended to, so without this a record would also hold the lines of
        // earlier runs. A file that does not exist only makes remove return false, which is
        // ignored.
        for (const QString& path : {kHistory, kErrorFile})
            QFile::remove(tv::NativePath(path));
    }

    odtest::EngineRun Run(const OrderGateScript& script) { return Run(QList<OrderGateScript>{script}); }
    odtest::EngineRun Run(const QList<OrderGateScript>& sessions)
    {
        // RunEngine looks for the disconnection line anywhere in the log; one left over from an
        // earlier run would end its wait at once. The statistics, byte counts and finished count
        // are not reset here.
        sink.lines.clear();
        return odtest::RunEngine(server, sink, sessions);
    }

    // The record of one run: its wire bytes, its trace (the engine's start line first: it
    // races with the thread's first line), history, error file and the named files.
    QByteArray Record(const QString& title, const odtest::EngineRun& run, const QStringList& files = {}) const
    {
        QStringList log = run.log;
        // The index is -1 when the line is missing and 0 when it is already first; in both cases
        // nothing moves. With the thread's line at 0 and the start line at 1, the two change
        // places.
        const qsizetype started = log.indexOf(QRegularExpression(QStringLiteral("^Συνδέθηκε στην IP ")));
        if (started > 0)
            log.move(started, 0);
        // The gate listens on a port of its own each run.
        log.replaceInStrings(QRegularExpression(QStringLiteral("Πόρτα \\d+\\.$")), QStringLiteral("Πόρτα <port>."));
        odtest::RunRecord record;
        record.Add(QStringLiteral("run ") + title, {});
        record.Add(QStringLiteral("wire"), run.wire);
        record.Add(QStringLiteral("trace"), odtest::TraceBytes(log));
        // A file that was never written reads as "<missing>", so its absence is part of the golden
        // record as well.
        record.Add(QStringLiteral("history"), drives.Read(kHistory));
        record.Add(QStringLiteral("error file"), drives.Read(kErrorFile));
        for (const QString& file : files)
            record.Add(file, drives.Read(file));
        return record.Bytes();
    }

    // Starts the gate and the engine against it; false when either fails.
    bool StartAgainst(tvpeers::OrderGatePeer& gate)
    {
        if (!gate.start())
            return false;
        // The peer has its port only once it is started, and the engine must know it before Start.
        // After a true result the exchange runs on, so the caller keeps the peer alive, handles
        // messages and calls Stop.
        server.SetServerAddress(CString("127.0.0.1"));
        server.SetPort(gate.port());
        return server.Start() != FALSE;
    }
    // Handles messages until a trace line containing `text` is logged; false after 10 s.
    bool WaitForLog(const QString& text)
    {
        // The wait returns 0 when its condition came true. The whole log is searched, so a
        // matching line from before the call also counts.
        return tv::WaitWithMessageLoop([&] { return sink.Logged(text); }, 10000) == 0;
    }
    // A server that greets, takes "APPMD 1" and then waits for the client to close.
    static OrderGateScript GreetedAndWaiting()
    {
        // Neither side has anything more to send after "APPMD 1", so the exchange stays connected
        // until the test stops it.
        return OrderGateScript().send(gate::Greeting()).expect(QStringLiteral("APPMD 1")).expectClose(20000);
    }

    CSocketServer server;
    odtest::RecordingSink sink;
};

// Uses EXPECT and not ASSERT, so a loop over cases goes on after a failed run and still builds the
// complete record. The peer's report is printed when its script was not followed.
#define EXPECT_RUN_OK(run)                                                                                 \
    do {                                                                                                   \
        EXPECT_TRUE((run).started);                                                                        \
        EXPECT_TRUE((run).ended);                                                                          \
        EXPECT_TRUE((run).gatePassed) << (run).gateReport.toStdString();                                   \
    } while (0)

} // namespace

TEST_F(EngineTest, StandardExchangeMatchesTheProtocolGoldens)
{
    // SetUp has already configured mode 1 choice 0; only the file flags differ for this exchange
    // with both change files.
    server.SetFileFlags(1, 0, 1);
    gate::OrderExchange ex;
    ex.login = LoginOf(1, 0);
    ex.orderFileName = QStringLiteral("PARAGG.TXT");
    ex.orderLines = orderLines;
    ex.answerLines = Numbered(QStringLiteral("Απάντηση"), 3);
    ex.pharmChanges = true;
    ex.pharmFile = {QStringLiteral("farm.txt"), Numbered(QStringLiteral("Φάρμακο"), 2)};
    ex.parapharmChanges = true;
    ex.parapharmFile = {QStringLiteral("pf.txt"), Numbered(QStringLiteral("Π/Φ"), 2)};

    const odtest::EngineRun run = Run(gate::SendOrderExchange(ex));
    EXPECT_RUN_OK(run);
    // The same bytes and protocol trace as the handler alone; the engine adds its own lines.
    ExpectGolden(QStringLiteral("choice0.wire"), run.wire);
    // Keeps the lines that start with a thread id. The engine's start and stop lines have none and
    // drop out; the disconnection line has one, so it is excluded by its text.
    QStringList protocol;
    for (const QString& line : run.log)
        if (line.startsWith(u'[') && !line.contains(QStringLiteral("Αποσυνδεθήκατε")))
            protocol << line;
    ExpectGolden(QStringLiteral("choice0.trace"), odtest::TraceBytes(protocol));
    ExpectGolden(QStringLiteral("choice0_answer.txt"), drives.Read(QStringLiteral("C:\\Data\\APANTISI.TXT")));
    ExpectGolden(QStringLiteral("engine_choice0.golden"),
                 Record(QStringLiteral("mode 1 choice 0"), run,
                        {QStringLiteral("C:\\Data\\farm.txt"), QStringLiteral("C:\\Data\\pf.txt")}));
    EXPECT_EQ(server.TotalConnections(), 1u);
    EXPECT_EQ(server.CurrentConnections(), 0u);
    // Read after Stop, when the sent total must equal the peer's transcript byte for byte, with no
    // count still held back.
    EXPECT_EQ(server.GetSentBytes(), static_cast<DWORD>(run.wire.size()));
    EXPECT_FALSE(server.IsActive());
}

TEST_F(EngineTest, EveryModeAndChoiceThroughTheEngine)
{
    const gate::DataFile answer{QStringLiteral("APANTISI.TXT"), Numbered(QStringLiteral("Απάντηση"), 2)};
    const gate::DataFile changes{QStringLiteral("pfchg.txt"), Numbered(QStringLiteral("Μεταβολή"), 2)};
    auto order = [&](int mode, int choice) { return odtest::OrderScript(mode, choice, orderLines, answer.lines); };
    auto modeTwo = [&](int sub) { return odtest::ModeTwoScript(sub, orderLines, answer.lines); };
    // The same exchange serves both outcomes; only the flag decides whether the script goes on as
    // confirmed or as cancelled.
    auto availability = [&](bool confirmed) {
        gate::AvailabilityExchange ex;
        ex.orderFileName = QStringLiteral("PARAGG.TXT");
        ex.orderLines = orderLines;
        ex.availabilityLines = {QStringLiteral("A1\tΑσπιρίνη\t\t\tΑ\t12.6\t10\tμερικώς\t2")};
        ex.confirmed = confirmed;
        ex.answerLines = answer.lines;
        return gate::AvailabilityCheckExchange(ex);
    };
    // The name is more than a label: it becomes the title in the golden record, and its ending
    // decides what the availability dialog answers.
    struct Case {
        const char* name;
        int mode, choice, sub;
        OrderGateScript script;
        QStringList files;
    };
    const QString apantisi = QStringLiteral("C:\\Data\\APANTISI.TXT");
    const QString pfchg = QStringLiteral("C:\\Data\\pfchg.txt");
    // The records are joined in this order, so a renamed, moved or added case changes the golden
    // file. Mode 2 is told apart by its sub command with choice 0; the other modes leave the sub
    // command at 0.
    const Case cases[] = {
        {"mode 1 choice 0 without change files", 1, 0, 0, order(1, 0), {apantisi}},
        {"mode 1 choice 1", 1, 1, 0, gate::AnswerOnlyExchange(LoginOf(1, 1), answer), {apantisi}},
        {"mode 1 choice 2", 1, 2, 0, gate::ProductChangesExchange(LoginOf(1, 2), changes), {pfchg}},
        {"mode 1 choice 3", 1, 3, 0, gate::WholeProductFileExchange(LoginOf(1, 3), changes), {pfchg}},
        {"mode 1 choice 4 confirmed", 1, 4, 0, availability(true), {apantisi}},
        {"mode 1 choice 4 cancelled", 1, 4, 0, availability(false), {apantisi}},
        {"mode 1 choice 5", 1, 5, 0, order(1, 5), {apantisi}},
        {"mode 1 choice 6", 1, 6, 0, gate::NewVersionExchange(LoginOf(1, 6), false), {}},
        {"mode 2 sub 1", 2, 0, 1, modeTwo(1), {}},
        {"mode 2 sub 2", 2, 0, 2, modeTwo(2), {QStringLiteral("C:\\Data\\apantiseis20261214.txt")}},
        {"mode 2 sub 3", 2, 0, 3, modeTwo(3), {QStringLiteral("C:\\Data\\ExetaseisArxeio.txt")}},
        {"mode 3 choice 0", 3, 0, 0, order(3, 0), {apantisi}},
        {"mode 3 choice 1", 3, 1, 0, gate::AnswerOnlyExchange(LoginOf(3, 1), answer), {apantisi}},
    };
    // "NEWVER" sends the program file's time.
    QFile program(tv::NativePath(QStringLiteral("C:\\TV\\OrderDialer.exe")));
    // ReadWrite creates the file if it is missing, and the time can only be set while it is open.
    // A fixed time keeps the bytes sent for it the same in every run.
    ASSERT_TRUE(program.open(QIODevice::ReadWrite));
    ASSERT_TRUE(program.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), QFileDevice::FileModificationTime));
    program.close();
    QList<bool> dialogOnGuiThread;
    QByteArray all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearFiles();
        // "mode 1 choice 4 confirmed" gives true and the dialog returns 1; "mode 1 choice 4
        // cancelled" gives false and it returns 2. Other cases give false too, but must not open
        // the dialog.
        const bool confirm = QString::fromUtf8(c.name).endsWith(QStringLiteral("confirmed"));
        server.SetAvailabilityDialog([&, confirm](const CString&) {
            dialogOnGuiThread << (QThread::currentThread() == qApp->thread());
            return confirm ? 1 : 2;
        });
        Configure(c.mode, c.choice, c.sub);
        const odtest::EngineRun run = Run(c.script);
        EXPECT_RUN_OK(run);
        all += Record(QString::fromUtf8(c.name), run, c.files);
    }
    ExpectGolden(QStringLiteral("engine_modes.golden"), all);
    // Exactly two entries, one for each choice 4 case: the dialog came up once in both, on the GUI
    // thread, and in no other case.
    EXPECT_EQ(dialogOnGuiThread, (QList<bool>{true, true}));
}

TEST_F(EngineTest, FaultsEndTheExchangeWithTheirRecords)
{
    const gate::DataFile changes{QStringLiteral("pfchg.txt"), Numbered(QStringLiteral("Μεταβολή"), 6)};
    // Ends the exchange right after the login with the given line, before any operation is opened,
    // so the cases built with it differ only in choice and final line.
    auto ending = [](int choice, const QString& line) {
        OrderGateScript script;
        gate::GreetAndLogin(script, LoginOf(1, choice));
        return gate::Finish(script, line);
    };
    struct Case {
        QString name;
        int choice;
        OrderGateScript script;
        QStringList files;
    };
    QList<Case> cases;
    for (int code : gate::FailureCodes())
        cases.append({QStringLiteral("failure %1").arg(code), 1, ending(1, gate::Line(code)), {}});
    // Run for two choices, since the record of a partial end may depend on what was asked for. The
    // choice is part of the title, which keeps the cases apart in the golden file.
    for (int choice : {2, 0})
        for (int code : gate::PartialEndCodes())
            cases.append({QStringLiteral("partial end %1 choice %2").arg(code).arg(choice), choice,
                          ending(choice, gate::Line(code)), {}});
    cases.append({QStringLiteral("unknown code"), 1, ending(1, QStringLiteral("123 Άγνωστο")), {}});
    cases.append({QStringLiteral("close before 220"), 1, OrderGateScript().close(), {}});
    // The client has asked for the file and gets two of its six lines before the connection
    // closes. The file is part of the record, which shows what is left of it.
    OrderGateScript cut;
    gate::GreetAndLogin(cut, LoginOf(1, 2));
    gate::OpenOperation(cut, LineMatch::exact(QStringLiteral("GETPF")));
    DataLineOptions firstTwo;
    firstTwo.maxLines = 2;
    cut.send(QStringLiteral("MKFILE pfchg.txt")).expect(QStringLiteral("RETR 3 pfchg.txt")).sendLines(changes.lines, firstTwo).close();
    cases.append({QStringLiteral("close in the middle of a file"), 2, cut, {QStringLiteral("C:\\Data\\pfchg.txt")}});
    // Taken relative to C:\Data, this name would lead to C:\TV\OrderDialer.ini. The script expects
    // "BYE" where a bare name is answered with "RETR", and the record includes that path to show
    // whether anything was written there.
    OrderGateScript hostile;
    gate::GreetAndLogin(hostile, LoginOf(1, 2));
    gate::OpenOperation(hostile, LineMatch::exact(QStringLiteral("GETPF")));
    hostile.send(QStringLiteral("MKFILE ..\\TV\\OrderDialer.ini")).expect(QStringLiteral("BYE"));
    gate::Finish(hostile, gate::Line(550));
    cases.append({QStringLiteral("file name that is not a bare name"), 2, hostile, {QStringLiteral("C:\\TV\\OrderDialer.ini")}});

    QByteArray all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ClearFiles();
        // Written before each run, so the record shows whether the exchange kept, replaced or
        // removed an earlier error text.
        drives.Write(kErrorFile, "earlier failure\r\n");
        Configure(1, c.choice);
        const odtest::EngineRun run = Run(c.script);
        EXPECT_RUN_OK(run);
        all += Record(c.name, run, c.files);
    }
    ExpectGolden(QStringLiteral("engine_faults.golden"), all);
}

TEST_F(EngineTest, UnreachableServerLeavesTheNotRunningLine)
{
    // Holds the port without listening: a connection to it fails, and the port stays taken for as
    // long as this socket lives, which is the whole test.
    CAsyncSocket bound;
    const UINT closedPort = tv::test::BindWithoutListening(bound);
    ASSERT_NE(closedPort, 0u);
    server.SetUnattended(1);
    server.SetServerAddress(CString("127.0.0.1"));
    server.SetPort(closedPort);
    ASSERT_TRUE(server.Start());
    EXPECT_FALSE(server.Start()); // one exchange at a time
    ASSERT_TRUE(WaitForLog(QStringLiteral("Αποσυνδεθήκατε")));
    server.Stop();
    const QStringList log = sink.Log();
    // Exactly three lines: the start, the thread's disconnection and the engine's stop. An extra
    // line, such as one from the refused second Start, would fail here.
    ASSERT_EQ(log.size(), 3);
    EXPECT_EQ(log[0], QStringLiteral("Συνδέθηκε στην IP 127.0.0.1 και στην Πόρτα %1.").arg(closedPort));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\[\\d+\\] Αποσυνδεθήκατε από την IP 127\\.0\\.0\\.1\\.$")).match(log[1]).hasMatch())
        << log[1].toStdString();
    EXPECT_EQ(log[2], QStringLiteral("Το OrderDialer σταμάτησε."));
    EXPECT_EQ(drives.Read(kErrorFile), ToAnsi(CString("000 Η εφαρμογή OrderGate ΔΕΝ εκτελείται στη Φαρμακαποθήκη!\r\n")));
    EXPECT_EQ(server.CurrentConnections(), 0u);
    // An attempt that never connected does not count, not even in the total, though the end of the
    // run is still reported once.
    EXPECT_EQ(server.TotalConnections(), 0u);
    EXPECT_EQ(sink.finished, 1);
    // Stopped: a new exchange may start.
    EXPECT_FALSE(server.IsActive());
}

TEST_F(EngineTest, LinesCutAcrossReceivesAreHandledOnceWhole)
{
    Configure(1, 2);
    const QStringList lines = Numbered(QStringLiteral("Μεταβολή"), 40);
    // All data lines in one stream, cut inside a line, between CR and LF, and inside the
    // keyword; then empty lines, and two codes in one write.
    const QByteArray firstLine = EncodeLine(QStringLiteral("GETLN ") + lines[0] + u'\n');
    DataLineOptions burst;
    // Without lock step the peer does not wait for an answer between lines, so a receive may hold
    // several lines and a part of the next.
    burst.lockStep = false;
    burst.splitAt = {3, firstLine.size() - 1, firstLine.size() + 2, 500, 1500};
    OrderGateScript script;
    gate::GreetAndLogin(script, LoginOf(1, 2));
    gate::OpenOperation(script, LineMatch::exact(QStringLiteral("GETPF")));
    script.send(QStringLiteral("MKFILE pfchg.txt")).expect(QStringLiteral("RETR 3 pfchg.txt")).sendLines(lines, burst);
    // The cut after one byte separates the CR and LF of the first empty line. The two codes then
    // arrive together, and the client must take them one after the other.
    script.sendRaw(QByteArray("\r\n\r\n") + EncodeLine(gate::FileComplete()) + EncodeLine(gate::Success()), {1});
    script.expect(QStringLiteral("BYE")).expectClose();
    const odtest::EngineRun run = Run(script);
    EXPECT_RUN_OK(run);
    // Equality with all 40 lines shows that none was lost, doubled or joined, and that the empty
    // lines added nothing. The single history line shows that the success was handled once.
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Data\\pfchg.txt")), AnsiLines(lines));
    EXPECT_EQ(drives.Read(kHistory),
              ToAnsi(CString("20261214\t0042\tΛήψη ΜΟΝΟ Μεταβολών Αρχείου Π/Φ επιτυχής.")) + "\r\n");
}

TEST_F(EngineTest, OverlongLineEndsTheExchangeAndKeepsWhatCameBefore)
{
    Configure(1, 2);
    OrderGateScript script;
    gate::GreetAndLogin(script, LoginOf(1, 2));
    gate::OpenOperation(script, LineMatch::exact(QStringLiteral("GETPF")));
    script.send(QStringLiteral("MKFILE pfchg.txt")).expect(QStringLiteral("RETR 3 pfchg.txt"));
    script.sendLines({QStringLiteral("Γραμμή 1")});
    // No line end follows, so the limit has to act on an unfinished line. The filler alone is 10
    // bytes over it, whether or not the keyword counts.
    script.sendRaw(QByteArray("GETLN ") + QByteArray(kMaxReceivedLine + 10, 'x'));
    script.expectClose();
    const odtest::EngineRun run = Run(script);
    EXPECT_RUN_OK(run);
    // The line received in full before the overlong one is kept. No history record follows,
    // because the exchange never came to its success code.
    EXPECT_EQ(drives.Read(QStringLiteral("C:\\Data\\pfchg.txt")), AnsiLines({QStringLiteral("Γραμμή 1")}));
    EXPECT_TRUE(sink.Logged(QStringLiteral("] Received line longer than 1048576 bytes, disconnected.")));
    EXPECT_EQ(drives.Read(kHistory), QByteArray("<missing>"));
}

TEST_F(EngineTest, BoxesOfTheConnectionThreadAreShownOnTheGuiThread)
{
    Configure(1, 5);
    // The order file does not exist, yet the client still announces it: "C:\Data\Missing.txt"
    // gives "STOR MISSING.TXT". The missing file shows only when the peer asks for the order, and
    // the client then answers "BYE".
    server.SetPaths(CString("C:\\Data\\Missing.txt"), CString("C:\\Data\\Apantisi.txt"), CString());
    OrderGateScript script;
    gate::GreetAndLogin(script, LoginOf(1, 5));
    gate::OpenOperation(script, LineMatch::exact(QStringLiteral("STOR MISSING.TXT")));
    script.send(gate::SendOrder()).expect(QStringLiteral("BYE"));
    gate::Finish(script, gate::Line(601));
    const odtest::EngineRun run = Run(script);
    EXPECT_RUN_OK(run);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("MISSING.TXT"))) << boxes[0].toStdString();
    // One entry, true: the single box was shown on the GUI thread although the connection thread
    // met the failure.
    EXPECT_EQ(boxThreads, QList<bool>{true});
}

TEST_F(EngineTest, StatisticsTimerReportsConnectionsAndBytes)
{
    Configure(1, 1);
    // Set after Configure, which puts 5000 back. The short interval lets several ticks fall into
    // the 150 ms the peer waits after the login, so that the connected state is seen.
    server.SetStatisticsInterval(20);
    OrderGateScript script;
    gate::GreetAndLogin(script, LoginOf(1, 1));
    script.wait(150);
    gate::OpenOperation(script, LineMatch::exact(QStringLiteral("RETR 0 APANTISI.TXT")));
    script.sendLines(Numbered(QStringLiteral("Απάντηση"), 3)).send(gate::FileComplete()).expect(QStringLiteral("BYE"));
    gate::Finish(script, gate::Success());
    sink.lines.clear();
    tvpeers::OrderGatePeer gate(script);
    ASSERT_TRUE(StartAgainst(gate));
    ASSERT_TRUE(gate.waitForFinished(20000));
    ASSERT_TRUE(WaitForLog(QStringLiteral("Αποσυνδεθήκατε")));
    // Let the timer report the final counts, then stop.
    tv::WaitWithMessageLoop([] { return false; }, 100);
    server.Stop();
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
    // The statistics and byte counts are read directly here, so the test takes the lock itself.
    // Log and Logged lock the same mutex, which is not recursive, and must not be called from here
    // on.
    std::lock_guard lock(sink.mutex);
    // Every tick reports total then current; while connected the current count was 1.
    ASSERT_GE(sink.statistics.size(), 4);
    bool sawConnected = false;
    // Walks in pairs: index 0 carries the total and index 1 the current count. The current count
    // needs to be 1 in only one pair, since ticks may also fall before the connection or after its
    // end.
    for (qsizetype i = 0; i + 1 < sink.statistics.size(); i += 2) {
        EXPECT_EQ(sink.statistics[i].first, 0);
        EXPECT_EQ(sink.statistics[i + 1].first, 1);
        sawConnected = sawConnected || sink.statistics[i + 1].second == 1u;
    }
    EXPECT_TRUE(sawConnected);
    // The last pair is total 1 and current 0: one connection was made and it is closed.
    EXPECT_EQ(sink.statistics.last(), (QPair<int, DWORD>{1, 0u}));
    EXPECT_EQ(sink.statistics[sink.statistics.size() - 2], (QPair<int, DWORD>{0, 1u}));
    EXPECT_EQ(sink.bytesSent, static_cast<DWORD>(gate.transcript().size()));
    EXPECT_EQ(sink.bytesReceived, static_cast<DWORD>(gate.sentBytes().size()));
}

TEST_F(EngineTest, ByteCountsHeldBackReachTheTotalsDuringASilence)
{
    // The login's lines follow each other within a few ms: their counts travel together, and
    // the connection thread hands over what is left while the server says nothing.
    Configure(1, 1);
    OrderGateScript script;
    gate::GreetAndLogin(script, LoginOf(1, 1));
    // The silence must outlast the wait of 2000 below, or the totals could be brought up to date
    // by the closing lines instead.
    script.wait(2500);
    gate::Finish(script, gate::Line(530));
    tvpeers::OrderGatePeer gate(script);
    ASSERT_TRUE(StartAgainst(gate));
    // Four client lines mean the login's traffic has passed; the sizes taken next are what both
    // totals have to reach.
    ASSERT_EQ(tv::WaitWithMessageLoop([&] { return gate.receivedLines().size() >= 4; }, 10000), 0u);
    const QByteArray fromClient = gate.transcript();
    const QByteArray toClient = gate.sentBytes();
    EXPECT_EQ(tv::WaitWithMessageLoop(
                  [&] {
                      return server.GetSentBytes() == DWORD(fromClient.size()) &&
                             server.GetReceivedBytes() == DWORD(toClient.size());
                  },
                  2000),
              0u)
        << server.GetSentBytes() << " of " << fromClient.size() << " sent, " << server.GetReceivedBytes() << " of "
        << toClient.size() << " received";
    // If the peer had sent more by now, the totals could have caught up with that traffic, and the
    // check above would prove nothing.
    EXPECT_EQ(gate.sentBytes(), toClient);   // still the server's silence
    ASSERT_TRUE(gate.waitForFinished(20000));
    ASSERT_TRUE(WaitForLog(QStringLiteral("Αποσυνδεθήκατε")));
    EXPECT_EQ(server.GetSentBytes(), static_cast<DWORD>(gate.transcript().size()));
    EXPECT_EQ(server.GetReceivedBytes(), static_cast<DWORD>(gate.sentBytes().size()));
    server.Stop();
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
}

TEST_F(EngineTest, StopEndsAConnectedExchange)
{
    Configure(1, 1);
    tvpeers::OrderGatePeer gate(GreetedAndWaiting());
    ASSERT_TRUE(StartAgainst(gate));
    // Stopping only after this line makes sure the client is connected and past the greeting,
    // where it has nothing to do but wait.
    ASSERT_TRUE(WaitForLog(QStringLiteral("==> APPMD 1")));
    server.Stop();
    EXPECT_TRUE(gate.waitForFinished(10000));
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
    QStringList log = sink.Log();
    ASSERT_GE(log.size(), 4);
    // Only the end of the log is compared; the lines before it belong to the exchange and not to
    // the stop.
    log = log.mid(log.size() - 4);
    // For "[4711] Shutting down" the bracket is at index 5, so 4 characters from index 1 give
    // "4711". The next two lines must carry the same id; the engine's own last line has none.
    const QString id = log[0].mid(1, log[0].indexOf(u']') - 1);
    EXPECT_EQ(log, (QStringList{QStringLiteral("[%1] Shutting down thread...").arg(id),
                                QStringLiteral("[%1] Αποσυνδεθήκατε από την IP 127.0.0.1.").arg(id),
                                QStringLiteral("[%1] Thread successfully stopped.").arg(id),
                                QStringLiteral("Το OrderDialer σταμάτησε.")}));
    EXPECT_EQ(server.CurrentConnections(), 0u);
    EXPECT_EQ(drives.Read(kErrorFile), QByteArray("<missing>")); // "220" had come
    EXPECT_FALSE(server.IsActive());
    EXPECT_EQ(server.GetThreadCount(), 0);
}

TEST_F(EngineTest, StopWhileAProductFileStreamsEndsItWithWholeLinesKept)
{
    // The server's lines follow one another at once: a stop still reaches the connection thread
    // within the stop's wait, and the file keeps whole lines only.
    Configure(1, 2);
    // So many lines that the transfer is still running when Stop is called; the size check on the
    // kept file confirms it.
    const gate::DataFile changes{QStringLiteral("pfchg.txt"), Numbered(QStringLiteral("Μεταβολή"), 50000)};
    tvpeers::OrderGatePeer gate(gate::ProductChangesExchange(LoginOf(1, 2), changes));
    ASSERT_TRUE(StartAgainst(gate));
    // More than 20000 bytes cannot come from the login alone, so the file is being received by
    // now.
    ASSERT_EQ(tv::WaitWithMessageLoop([&] { return server.GetReceivedBytes() > 20000; }, 20000), 0u);
    server.Stop();
    EXPECT_FALSE(sink.Logged(QStringLiteral("] Problem while killing thread.")));
    EXPECT_TRUE(sink.Logged(QStringLiteral("] Thread successfully stopped.")));
    EXPECT_EQ(server.GetThreadCount(), 0);
    // The result is ignored, as the stop breaks off the peer's script before its end.
    gate.waitForFinished(10000, false);
    // What reached the file is whole lines, in order, from the first.
    const QList<QByteArray> kept = drives.Read(QStringLiteral("C:\\Data\\pfchg.txt")).split('\n');
    ASSERT_GE(kept.size(), 2);
    ASSERT_LT(kept.size(), 50000);
    EXPECT_TRUE(kept.last().isEmpty());   // the file ends with a whole line
    for (int i = 0; i + 1 < kept.size(); ++i)
        ASSERT_EQ(kept[i], ToAnsi(CString(changes.lines[i])) + "\r") << "line " << i + 1;
}

TEST_F(EngineTest, StopGivesUpOnAThreadThatDoesNotReact)
{
    Configure(1, 1);
    // The sink stores this line first and then holds the connection thread for 6500 ms. The test
    // sees the line at once and calls Stop while the thread sleeps.
    sink.blockOn = QStringLiteral("==> APPMD 1");
    sink.blockMs = 6500;
    tvpeers::OrderGatePeer gate(GreetedAndWaiting());
    ASSERT_TRUE(StartAgainst(gate));
    ASSERT_TRUE(WaitForLog(QStringLiteral("==> APPMD 1")));
    server.Stop();
    EXPECT_TRUE(sink.Logged(QStringLiteral("] Problem while killing thread.")));
    // The thread is no longer counted although it still sleeps: after giving up, the engine counts
    // as stopped.
    EXPECT_EQ(server.GetThreadCount(), 0);
    EXPECT_FALSE(server.IsActive());
    // The dropped thread ends by itself once it is free again.
    EXPECT_TRUE(gate.waitForFinished(10000));
}

TEST_F(EngineTest, SilenceLongerThanTheTimeoutNeverEndsTheExchange)
{
    // A clock that runs ten minutes per second and a time-out of 5 minutes: the server's
    // silence lasts 25 minutes of it, enough for any idle check to end the exchange.
    const QDateTime start = QDateTime::currentDateTime();
    // Started before the lambda copies it; the copy keeps the same starting point. After 2500 ms
    // the clock has moved 2500 * 600 ms, which is 25 minutes or five time-outs.
    QElapsedTimer elapsed;
    elapsed.start();
    tv::SetClockSource([start, elapsed] { return start.addMSecs(elapsed.elapsed() * 600); });
    Configure(1, 1);
    // Must follow Configure, which sets 5000; with that value the silence would stay far below the
    // time-out and the test would show nothing.
    server.SetTimeout(5);
    OrderGateScript script;
    // The silence lies in the middle of the login. The run passes only if the client is still
    // there to answer the next line with its user name.
    script.send(gate::Greeting()).expect(QStringLiteral("APPMD 1")).wait(2500);
    script.send(gate::AskUser()).expect(QStringLiteral("USER FARM01"));
    gate::Finish(script, gate::Line(530));
    const odtest::EngineRun run = Run(script);
    EXPECT_RUN_OK(run);
}
