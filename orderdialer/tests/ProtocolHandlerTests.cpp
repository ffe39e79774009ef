// The order line protocol: whole exchanges played from the order server's standard scripts,
// the received files, history, trace and error file, and the faults.
#include "ProtocolTestSupport.h"

#include "orderdialer/ProtocolHandler.h"
#include "platform/mfc/Messages.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "tests/peers/OrderGateExchanges.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

using namespace tvpeers;
using odtest::AnsiLines;
using odtest::ExpectGolden;
using odtest::LoginOf;
using odtest::Numbered;

namespace {

// Plays scripted server exchanges against a CProtocolHandler in the same process and checks the
// replies, files, history, trace and message boxes it leaves. A test fills in the exchange
// settings and builds a script that describes the same run from the server's side; Run gives both
// to a new handler and returns the steps that did not hold. The handler works on the exchange and
// link members themselves, so state, flags and recorded replies outlive a run. A test that plays
// several scripts therefore replaces the link between them and may have to reset fields of the
// exchange.
class ProtocolTest : public odtest::ExchangeTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: it sets up the drives and the fixed clock, and writes the
        // order file that m_strOrderFile names below.
        ExchangeTest::SetUp();
        exchange.m_strUserName = CString("FARM01");
        exchange.m_strPassword = CString("secret");
        exchange.m_strOrderFile = CString("C:\\Data\\Paragg.txt");
        exchange.m_strAnswerFile = CString("C:\\Data\\Apantisi.txt");
        exchange.m_strSiteUrl = CString("http://127.0.0.1:1/tvrassite/");
        exchange.m_strEntryNumber = CString("0042");
    }

    // Plays the script with the exchange's settings; the failures of the run.
    QStringList Run(const OrderGateScript& script)
    {
        // The handler lives for one script only. What has to be checked afterwards is read from
        // the exchange, the link and the drives.
        CProtocolHandler handler(exchange, link);
        return odtest::Play(script, handler, link);
    }
    QByteArray File(const QString& path) const { return drives.Read(path); }
    QByteArray History() const { return drives.Read(link.historyFile); }
    // Builds the whole expected history file, not just a line of it: the fixed clock's date, the
    // entry number from SetUp and the text, parted by tabs. It matches only while the file holds a
    // single record, so a test that runs several exchanges removes the file before each.
    QByteArray HistoryLine(const QString& text) const
    {
        return ToAnsi(CString(QStringLiteral("20261214\t0042\t") + text)) + "\r\n";
    }

    CExchangeSettings exchange;
    odtest::RecordingLink link;
};

} // namespace

// The settings describe the run for the handler and ex describes it for the server. The two must
// agree: a change file flag set on one side only would make the script expect another conversation
// than the one the handler holds.
TEST_F(ProtocolTest, SendOrderWithBothChangeFilesFollowsTheStandardExchange)
{
    exchange.m_nMode = 1;
    exchange.m_nChoice = 0;
    exchange.m_bPharmChanges = 1;
    exchange.m_bParapharmChanges = 1;
    gate::OrderExchange ex;
    ex.login.choice = 0;
    ex.orderFileName = QStringLiteral("PARAGG.TXT");
    ex.orderLines = orderLines;
    ex.answerLines = Numbered(QStringLiteral("Απάντηση"), 3);
    ex.pharmChanges = true;
    ex.pharmFile = {QStringLiteral("farm.txt"), Numbered(QStringLiteral("Φάρμακο"), 2)};
    ex.parapharmChanges = true;
    ex.parapharmFile = {QStringLiteral("pf.txt"), Numbered(QStringLiteral("Π/Φ"), 2)};

    const QStringList failures = Run(gate::SendOrderExchange(ex));
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    // Exactly one entry, so the exchange ended once and with result 1; a second end would also
    // fail here.
    EXPECT_EQ(link.ends, QList<int>{1});
    EXPECT_EQ(exchange.m_nState, 3);
    EXPECT_EQ(exchange.m_bGreeted, 1);
    // SendBytes of the recording link does not touch sentCount, so this compares a count kept
    // elsewhere with the bytes really captured.
    EXPECT_EQ(link.sentCount, link.sent.size());
    ExpectGolden(QStringLiteral("choice0.wire"), link.sent);
    ExpectGolden(QStringLiteral("choice0.trace"), link.traceFile);
    ExpectGolden(QStringLiteral("choice0_answer.txt"), File(QStringLiteral("C:\\Data\\APANTISI.TXT")));
    EXPECT_EQ(File(QStringLiteral("C:\\Data\\farm.txt")), AnsiLines(ex.pharmFile.lines));
    EXPECT_EQ(File(QStringLiteral("C:\\Data\\pf.txt")), AnsiLines(ex.parapharmFile.lines));
    EXPECT_EQ(History(), HistoryLine(QStringLiteral("Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ επιτυχής.")));
    // Neither the password nor the searched order word may show up in the trace. The trace holds
    // ANSI bytes, so the Greek word is converted first; its UTF-8 bytes could not match and the
    // check would prove nothing.
    EXPECT_FALSE(link.traceFile.contains("secret"));
    EXPECT_FALSE(link.traceFile.contains(ToAnsi(CString("Είδος"))));
}

TEST_F(ProtocolTest, EveryModeAndChoiceRunsItsStandardExchange)
{
    const gate::DataFile answer{QStringLiteral("APANTISI.TXT"), Numbered(QStringLiteral("Απάντηση"), 2)};
    const gate::DataFile changes{QStringLiteral("pfchg.txt"), Numbered(QStringLiteral("Μεταβολή"), 2)};
    // A null receivedFile means that no received file is compared. An empty history text still
    // expects a record, namely the date, the entry number and nothing after the second tab.
    struct Case {
        const char* name;
        int mode, choice, sub;
        OrderGateScript script;
        const char* history;
        const char* receivedFile;
        QByteArray receivedBytes;
    };
    auto order = [&](int mode, int choice) { return odtest::OrderScript(mode, choice, orderLines, answer.lines); };
    auto modeTwo = [&](int sub) { return odtest::ModeTwoScript(sub, orderLines, answer.lines); };
    // The file name of sub-command 2 carries the fixed clock's day, 20261214, which is also the
    // day ModeTwoScript gives the server.
    const Case cases[] = {
        {"mode 1 choice 5", 1, 5, 0, order(1, 5), "Αποστολή/Λήψη Απάντησης επιτυχής.", "C:\\Data\\APANTISI.TXT", AnsiLines(answer.lines)},
        {"mode 1 choice 1", 1, 1, 0, gate::AnswerOnlyExchange(LoginOf(1, 1), answer), "Λήψη ΜΟΝΟ Απάντησης επιτυχής.", "C:\\Data\\APANTISI.TXT", AnsiLines(answer.lines)},
        {"mode 1 choice 2", 1, 2, 0, gate::ProductChangesExchange(LoginOf(1, 2), changes), "Λήψη ΜΟΝΟ Μεταβολών Αρχείου Π/Φ επιτυχής.", "C:\\Data\\pfchg.txt", AnsiLines(changes.lines)},
        {"mode 1 choice 3", 1, 3, 0, gate::WholeProductFileExchange(LoginOf(1, 3), changes), "Λήψη ΜΟΝΟ Ολόκληρου του Αρχείου Π/Φ επιτυχής.", "C:\\Data\\pfchg.txt", AnsiLines(changes.lines)},
        {"mode 1 choice 6", 1, 6, 0, gate::NewVersionExchange(LoginOf(1, 6), false), "", nullptr, {}},
        {"mode 3 choice 0", 3, 0, 0, order(3, 0), "Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ επιτυχής.", "C:\\Data\\APANTISI.TXT", AnsiLines(answer.lines)},
        {"mode 3 choice 1", 3, 1, 0, gate::AnswerOnlyExchange(LoginOf(3, 1), answer), "Λήψη ΜΟΝΟ Απάντησης επιτυχής.", "C:\\Data\\APANTISI.TXT", AnsiLines(answer.lines)},
        {"mode 2 sub 1", 2, 0, 1, modeTwo(1), "Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ επιτυχής.", nullptr, {}},
        {"mode 2 sub 2", 2, 0, 2, modeTwo(2), "Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ επιτυχής.", "C:\\Data\\apantiseis20261214.txt", AnsiLines(answer.lines)},
        {"mode 2 sub 3", 2, 0, 3, modeTwo(3), "Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ επιτυχής.", "C:\\Data\\ExetaseisArxeio.txt", AnsiLines(answer.lines)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are appended, and History() is compared as a whole, so the record of the
        // previous case has to go first.
        QFile::remove(tv::NativePath(QStringLiteral("C:\\TV\\OrderDialer_History.txt")));
        link = odtest::RecordingLink();
        exchange.m_nMode = c.mode;
        exchange.m_nChoice = c.choice;
        exchange.m_nSubCommand = c.sub;
        // Must equal the file argument that ModeTwoScript puts into the server's script.
        exchange.m_strFileArgument = CString("ARG-17");
        // The handler leaves its last state in the exchange, for example 3 after a full order
        // exchange. Each case has to begin from the start value again.
        exchange.m_nState = -1;
        const QStringList failures = Run(c.script);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(link.ends, QList<int>{1});
        EXPECT_EQ(History(), HistoryLine(QString::fromUtf8(c.history)));
        if (c.receivedFile) {
            EXPECT_EQ(File(QString::fromUtf8(c.receivedFile)), c.receivedBytes);
        }
    }
}

// Runs the same check twice, with the dialog answering 1 (confirmed) and 9 (cancelled). Both runs
// must store the availability file and show it; the flag in the exchange tells which way the
// handler went on.
TEST_F(ProtocolTest, AvailabilityCheckShowsTheDialogAndFollowsItsDecision)
{
    exchange.m_strAnswerFile = CString("C:\\Data\\Orders.txt");
    for (const bool confirmed : {true, false}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "cancelled");
        link = odtest::RecordingLink();
        link.availabilityResult = confirmed ? 1 : 9;
        exchange.m_nMode = 1;
        exchange.m_nChoice = 4;
        exchange.m_nState = -1;
        // Without this reset the cancelled run would start with the 1 left by the confirmed run.
        exchange.m_bAvailabilityConfirmed = 0;
        gate::AvailabilityExchange ex;
        ex.orderFileName = QStringLiteral("PARAGG.TXT");
        ex.orderLines = orderLines;
        ex.answerFileName = QStringLiteral("ORDERS.TXT");
        // Both lines have nine tab-separated fields. The empty ones, such as the fifth and eighth
        // of the second line, must keep their places in the stored file.
        ex.availabilityLines = {QStringLiteral("A1\tΑσπιρίνη\t\t\tΑ\t12.6\t10\tμερικώς\t2"),
                                QStringLiteral("B2\tDepon\t\t\t\t3\t0\t\t3")};
        ex.confirmed = confirmed;
        ex.answerLines = {QStringLiteral("Απάντηση")};
        const QStringList failures = Run(gate::AvailabilityCheckExchange(ex));
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        // The path is derived from the answer file: it is put in upper case and the first letter
        // of the name gives way to ELDIA, so Orders.txt becomes ELDIARDERS.TXT. The dialog must be
        // asked exactly once.
        EXPECT_EQ(link.availabilityFiles, QStringList{QStringLiteral("C:\\DATA\\ELDIARDERS.TXT")});
        ExpectGolden(QStringLiteral("availability.txt"), File(QStringLiteral("C:\\Data\\ELDIARDERS.TXT")));
        EXPECT_EQ(exchange.m_bAvailabilityConfirmed, confirmed ? 1 : 0);
        if (confirmed) {
            EXPECT_EQ(File(QStringLiteral("C:\\Data\\ORDERS.TXT")), AnsiLines(ex.answerLines));
        }
    }
}

// Logs in and then lets the server finish with one code per case. The 903 row is the exception in
// the table: its history keeps the success wording and no error file is written.
TEST_F(ProtocolTest, FailureCodesWriteTheErrorFileAndTheFailureHistory)
{
    struct Case {
        int choice;
        QString line;
        const char* history; // the history text before " <line>"
        bool errorFile;
    };
    const Case cases[] = {
        {0, gate::Line(530), "Αποστολή/Λήψη Απάντησης/Αρχείου Μεταβολών Π/Φ ανεπιτυχής.", true},
        {4, QStringLiteral("101"), "Έλεγχος Διαθεσιμότητας ανεπιτυχής.", true},
        {6, gate::Line(750), "", true},
        {2, gate::Line(902), "Λήψη ΜΟΝΟ Μεταβολών Αρχείου Π/Φ ανεπιτυχής.", true},
        {1, gate::Line(903), "Λήψη ΜΟΝΟ Απάντησης επιτυχής.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        QFile::remove(tv::NativePath(QStringLiteral("C:\\TV\\OrderDialer_History.txt")));
        // The last case expects no error file, so the one written by the case before it must not
        // be left on the drive.
        QFile::remove(tv::NativePath(QStringLiteral("C:\\ORDERDIALER_Err.txt")));
        link = odtest::RecordingLink();
        exchange.m_nChoice = c.choice;
        OrderGateScript script;
        gate::GreetAndLogin(script, LoginOf(1, c.choice));
        gate::Finish(script, c.line);
        const QStringList failures = Run(script);
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        // Splits the server's line at its first blank. A line without one, "101", gives the code
        // 101 and an empty argument, and both files still keep the blank between them: the error
        // file then holds "101 " and CR LF.
        const int blank = c.line.indexOf(QLatin1Char(' '));
        const QString code = blank < 0 ? c.line : c.line.left(blank);
        const QString argument = blank < 0 ? QString() : c.line.mid(blank + 1);
        EXPECT_EQ(History(), HistoryLine(QString::fromUtf8(c.history) + QStringLiteral(" ") + code + QStringLiteral(" ") + argument));
        EXPECT_EQ(File(QStringLiteral("C:\\ORDERDIALER_Err.txt")),
                  c.errorFile ? ToAnsi(CString(code + QStringLiteral(" ") + argument)) + "\r\n" : QByteArray("<missing>"));
        EXPECT_EQ(link.ends.last(), 1);
    }
}

// One handler gets all these lines in a row, which also shows that answering "BYE" does not stop
// it from taking the next line.
TEST_F(ProtocolTest, CodesAnsweredByeOrEndingTheExchangeAtOnce)
{
    exchange.m_nChoice = 1;
    exchange.m_bParapharmChanges = 1;
    OrderGateScript script;
    for (int code : gate::ByeCodes())
        script.send(gate::Line(code)).expect(QStringLiteral("BYE"));
    script.send(gate::Line(904)).expect(QStringLiteral("GETPF"));
    script.send(gate::Line(905)).expect(QStringLiteral("BYE"));
    script.send(QStringLiteral("getln")).expect(QStringLiteral("BYE")); // no receive file yet
    script.send(QStringLiteral("700 order")).expectSilence(0); // choice 1 uploads nothing
    EXPECT_TRUE(Run(script).isEmpty());
    // None of the codes above may end the exchange; the unknown code 123 below must, and without
    // sending a reply.
    EXPECT_TRUE(link.ends.isEmpty());

    link = odtest::RecordingLink();
    EXPECT_TRUE(Run(OrderGateScript().send(QStringLiteral("123 άγνωστο")).expectSilence(0).expectClose()).isEmpty());
    // Covers both runs: neither the "BYE" answers nor the unknown code leave a history record.
    EXPECT_EQ(History(), QByteArray("<missing>"));
}

TEST_F(ProtocolTest, OrderFileGroupsOfFiveAndTheClosingKeywordOfEachMode)
{
    for (int mode : {1, 2, 3}) {
        for (int lines : {0, 12}) {
            // One number names the round in a failure message: 112 is mode 1 with twelve lines,
            // 300 is mode 3 with an empty order.
            SCOPED_TRACE(mode * 100 + lines);
            link = odtest::RecordingLink();
            exchange.m_nMode = mode;
            exchange.m_nChoice = 5;
            const QStringList order = Numbered(QStringLiteral("Γραμμή"), lines);
            // The order file is replaced in each round, so the upload must read the lines the
            // script was built from.
            drives.Write(QStringLiteral("C:\\Data\\Paragg.txt"), AnsiLines(order));
            OrderGateScript script;
            gate::UploadOrder(script, order, gate::UploadClosing(mode));
            // A "701" after the upload was closed is an order file error.
            script.send(gate::SendMore()).expect(QStringLiteral("BYE"));
            const QStringList failures = Run(script);
            EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        }
    }
    // One box per round, three modes times two line counts. The boxes belong to the fixture, so
    // replacing the link does not empty them; they are cleared by hand before the next count.
    EXPECT_EQ(boxes.size(), 6);
    boxes.clear();
    // A missing order file: the file error's box, then "BYE".
    link = odtest::RecordingLink();
    exchange.m_strOrderFile = CString("C:\\Data\\Missing.txt");
    EXPECT_TRUE(Run(OrderGateScript().send(gate::SendOrder()).expect(QStringLiteral("BYE"))).isEmpty());
    // Stops the test here if there is no box, because the next line reads the first element.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("MISSING.TXT"))) << boxes[0].toStdString();
}

TEST_F(ProtocolTest, MadeFileNamesMustBeBareNames)
{
    exchange.m_nChoice = 2;
    // Puts the exchange into state 3 by hand, so that the script can open with "MKFILE" and needs
    // no greeting or login.
    exchange.m_nState = 3;
    // Names that climb or descend with either slash, name a drive, are the parent folder itself or
    // hold a control character. The escape \x01 ends at the dot, since a dot is not a hexadecimal
    // digit.
    const QStringList hostile = {QStringLiteral("..\\..\\TV\\OrderDialer.ini"), QStringLiteral("../x.txt"),
                                 QStringLiteral("sub\\x.txt"), QStringLiteral("C:x.txt"), QStringLiteral(".."),
                                 QStringLiteral("a\x01.txt"), QStringLiteral("")};
    for (const QString& name : hostile) {
        SCOPED_TRACE(name.toStdString());
        link = odtest::RecordingLink();
        OrderGateScript script;
        script.sendRaw(QByteArray("MKFILE ") + ToOem(CString(name)) + "\r\n").expect(QStringLiteral("BYE"));
        // After the refused name no receive file is open, so a data line is answered "BYE" as
        // well.
        script.send(QStringLiteral("GETLN κακό\n")).expect(QStringLiteral("BYE"));
        EXPECT_TRUE(Run(script).isEmpty());
    }
    // Taken from C:\Data, the first name in the list would lead to exactly this file.
    EXPECT_EQ(File(QStringLiteral("C:\\TV\\OrderDialer.ini")), QByteArray("<missing>"));

    link = odtest::RecordingLink();
    EXPECT_TRUE(Run(OrderGateScript().send(QStringLiteral("MKFILE pf.txt")).expect(QStringLiteral("RETR 3 pf.txt"))).isEmpty());
    // An empty result differs from "<missing>": the bare name did create the file, and nothing has
    // been written to it yet.
    EXPECT_EQ(File(QStringLiteral("C:\\Data\\pf.txt")), QByteArray());
}

TEST_F(ProtocolTest, DataLinesOfEveryByteAndCaseReachTheFileAsText)
{
    // Every OEM byte but CR (a lone LF inside the argument becomes CR LF), through each spelling
    // of the keyword; the file must hold what the received text, written back in the ANSI page,
    // gives, and each line is answered and traced alike.
    QByteArray everyByte;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
    // With 0 and CR left out, 254 bytes remain.
    for (int b = 1; b < 256; ++b)
        if (b != '\r')
            everyByte.append(static_cast<char>(b));
    // The expected bytes are computed by the same page conversions instead of being listed, so a
    // character without an exact ANSI counterpart is expected as whatever the conversion makes of
    // it.
    const QByteArray expectedLine = [&] {
        QByteArray bytes = ToAnsi(FromAnsi(OemToChar(everyByte)));
        return bytes.replace("\n", "\r\n");
    }();
    exchange.m_nChoice = 2;
    exchange.m_nState = 3;
    CProtocolHandler handler(exchange, link);
    handler.ProcessLine(CString("MKFILE pf.txt"));
    // The first blank closes the keyword and everything after it is data, so the second blank of
    // the last spelling must turn up in the file.
    const QList<QByteArray> keywords = {"GETLN ", "getln ", "GetLn ", "GETLN  "};
    for (const QByteArray& keyword : keywords)
        handler.ProcessReceivedLine(keyword + everyByte);
    const QByteArray secondBlank = ToAnsi(CString(" ")); // the fourth keyword's extra blank
    // The four arguments stand directly behind each other: no line end is added per line, and only
    // the LF within the data becomes CR LF.
    EXPECT_EQ(File(QStringLiteral("C:\\Data\\pf.txt")),
              expectedLine + expectedLine + expectedLine + secondBlank + expectedLine);
    const QStringList replies = link.TakeReplies();
    EXPECT_EQ(replies, QStringList({QStringLiteral("RETR 3 pf.txt")}) + QStringList(4, CProtocolHandler::kLineAdded.qt()));
    // The trace shows a fixed text in place of the data and the keyword in capitals, however it
    // was spelled.
    EXPECT_EQ(link.traceFile.count(ToAnsi(CString("<== GETLN ***** Data Γραμμής *****\r\n"))), 4);
    EXPECT_EQ(link.traceFile.count(ToAnsi(CString("==> ") + CProtocolHandler::kLineAdded + CString("\r\n"))), 4);

    // Not a data line: without its blank, or with another keyword of the same start.
    handler.ProcessReceivedLine("GETLNX abc");
    // The single entry also proves that the four data lines before it did not end the exchange.
    EXPECT_EQ(link.ends, QList<int>{1});
}

TEST_F(ProtocolTest, FailedSendClosesTheConnectionAndEndsTheExchange)
{
    // SendBytes now refuses everything, so the reply to the greeting below is the send that fails.
    link.failSends = true;
    CProtocolHandler handler(exchange, link);
    handler.ProcessLine(CString("220 OrderGate"));
    EXPECT_TRUE(link.closed);
    EXPECT_EQ(link.ends, QList<int>{1});
    // This must be the last line of the trace; the "[7] " in front is added by the recording link.
    EXPECT_TRUE(link.traceFile.endsWith("[7] Could not send reply, disconnected.\r\n"));
}

TEST_F(ProtocolTest, NewVersionRequestAndUpdateOutcome)
{
    exchange.m_nChoice = 6;
    const QString native = tv::NativePath(QStringLiteral("C:\\TV\\OrderDialer.exe"));
    QFile program(native);
    // ReadWrite creates the file if it is missing, and setFileTime needs an open file. Nothing is
    // written after the time is set, so the stamp stays.
    ASSERT_TRUE(program.open(QIODevice::ReadWrite));
    ASSERT_TRUE(program.setFileTime(QDateTime(QDate(2026, 3, 5), QTime(7, 8, 9)), QFileDevice::FileModificationTime));
    program.close();
    OrderGateScript script;
    // The handler reports the program file's own time, with leading zeros: 5 March 2026, 7:08:09
    // becomes "20260305 07:08:09".
    script.send(gate::AskOperation()).expect(QStringLiteral("NEWVER 20260305 07:08:09"));
    script.send(gate::NewVersionReady()).expect(QStringLiteral("BYE"));
    // The recording link returns this number instead of looking for an update, as long as
    // realUpdate is off.
    link.updateResult = 3;
    const QStringList failures = Run(script);
    EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exchange.m_nState, 7);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Η νέα έκδοση δεν ενημερώθηκε από την Φαρμακαποθήκη.")});
}
