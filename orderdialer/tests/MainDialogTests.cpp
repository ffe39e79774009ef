// The main dialog driven offscreen through its modes and choices against the scripted order
// server, as the program runs them unattended: mode menu answered through TV_TEST_ANSWERS'
// responder, the line over ADSL or the scripted dial-up, the exchange, and what it leaves
// (wire, daily trace file, history, error file, received files) compared with a golden record.
#include "EngineTestSupport.h"
#include "ProtocolTestSupport.h"

#include "orderdialer/DialUp.h"
#include "orderdialer/OrderDialerApp.h"
#include "orderdialer/OrderDialerDlg.h"
#include "orderdialer/OrderDialerIds.h"
#include "platform/kits/SystemTray.h"
#include "tvframelib/net/TVSocket.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/TestAnswers.h"
#include "platform/mfc/WinThread.h"
#include "platform/ras/Ras.h"
#include "platform/win32/Path.h"
#include "tests/peers/OrderGateExchanges.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

using namespace tvpeers;
using odtest::ExpectGolden;
using odtest::LoginOf;
using odtest::Numbered;

namespace {

const QString kHistory = QStringLiteral("C:\\TV\\OrderDialer_History.txt");
const QString kTrace = QStringLiteral("C:\\TV\\ORDERDIALER20261214.txt");
const QString kErrorFile = QStringLiteral("C:\\ORDERDIALER_Err.txt");
const QString kIni = QStringLiteral("C:\\TV\\OrderDialer.ini");

// The trace file made comparable: thread ids, the gate's port and this machine's address.
QByteArray Comparable(QByteArray trace)
{
    QString text = QString::fromLatin1(trace);
    text.replace(QRegularExpression(QStringLiteral("\\[\\d+\\]")), QStringLiteral("[7]"));
    text.replace(QRegularExpression(QStringLiteral("Local IP :\\S*")), QStringLiteral("Local IP :<local>"));
    text.replace(QRegularExpression(QStringLiteral("(IP \\S+ \\S+ \\S+ \\S+) \\d+\\.")), QStringLiteral("\\1 <port>."));
    QStringList lines = text.split(QStringLiteral("\r\n"));
    // The engine's start line races with the connection thread's first line.
    const qsizetype started = lines.indexOf(QRegularExpression(QStringLiteral("^\\S+ Συνδέθηκε στην IP .*")));
    if (started >= 0) {
        const QString line = lines.takeAt(started);
        const qsizetype local = lines.indexOf(QRegularExpression(QStringLiteral("^\\S+ Local IP :.*")));
        lines.insert(local + 1, line);
    }
    return lines.join(QStringLiteral("\r\n")).toLatin1();
}

class MainDialogTest : public odtest::ExchangeTest {
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        settings.m_nConnectAdsl = 1;
        settings.m_strServerIpAddress = CString("127.0.0.1");
        settings.m_strUserName = CString("FARM01");
        settings.m_strPassword = CString("secret");
        settings.m_strPathParaggel = CString("C:\\Data\\Paragg.txt");
        settings.m_strPathApantisi = CString("C:\\Data\\Apantisi.txt");
        settings.m_strPathSite = CString("http://127.0.0.1:1/tvrassite/");
        settings.m_strConnection = CString("SUPPLIER");
        tv::ras::SetScript({}, true);
        qputenv("TV_RAS_PEERS", drives.Root().toUtf8() + "/peers");
    }
    void TearDown() override
    {
        tv::RemoveTestAnswers();
        tv::ras::SetScript({}, false);
        qunsetenv("TV_RAS_ACTIVE");
        qunsetenv("TV_RAS_PEERS");
        ExchangeTest::TearDown();
    }

    // Runs the main dialog unattended with the command line's start values and the answers;
    // the gate plays the sessions (none: nothing listens on the port). Returns the record.
    QByteArray Run(const QString& title, COrderDialerCommandLine line, const QString& answers,
                   const QList<OrderGateScript>& sessions, const QStringList& files = {})
    {
        for (const QString& path : {kHistory, kTrace, kErrorFile})
            QFile::remove(tv::NativePath(path));
        OrderGatePeer gate(sessions);
        gate.setDeadline(30000);
        CAsyncSocket refusing; // bound, not listening: a connect is refused
        int port = 0;
        if (!sessions.isEmpty()) {
            EXPECT_TRUE(gate.start()) << gate.report().toStdString();
            port = gate.port();
        } else {
            port = static_cast<int>(tv::test::BindWithoutListening(refusing));
        }
        COrderDialerStart start;
        start.m_strIniPath = CString(kIni);
        start.m_settings = settings;
        start.m_settings.m_strServerPort = CString(QString::number(port));
        start.m_commandLine = line;
        EXPECT_TRUE(tv::InstallTestAnswers(answers));
        COrderDialerDlg dialog;
        dialog.SetStart(start);
        dialog.m_dwDialLimitMs = dialLimitMs;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&dialog] { dialog.PostMessage(WM_COMMAND, IDCANCEL, 0); });
        watchdog.start(30000);
        dialog.DoModal();
        watchdog.stop();
        if (!sessions.isEmpty())
            gate.waitForFinished(10000);
        lastChoice = dialog.Choice();
        pending = tv::PendingTestAnswers();
        odtest::RunRecord record;
        record.Add(QStringLiteral("run ") + title, {});
        if (!sessions.isEmpty()) {
            EXPECT_TRUE(gate.passed()) << title.toStdString() << ": " << gate.report().toStdString();
            record.Add(QStringLiteral("wire"), gate.transcript(0));
        }
        record.Add(QStringLiteral("trace"), Comparable(drives.Read(kTrace)));
        record.Add(QStringLiteral("history"), drives.Read(kHistory));
        record.Add(QStringLiteral("error file"), drives.Read(kErrorFile));
        for (const QString& file : files)
            record.Add(file, drives.Read(file));
        return record.Bytes();
    }

    static COrderDialerCommandLine Unattended(int mode, int sub = 0)
    {
        COrderDialerCommandLine line;
        line.m_nMode = mode;
        line.m_bUnattended = TRUE;
        line.m_strEntryNumber = CString("0042");
        line.m_nSubCommand = sub;
        line.m_strFileArgument = CString("ARG-17");
        return line;
    }

    COrderDialerSettings settings;
    DWORD dialLimitMs = COrderDialerDlg::kDialLimitMs;
    int lastChoice = -2;
    QStringList pending;
    const QStringList answerLines = Numbered(QStringLiteral("Απάντηση"), 2);
};

TEST_F(MainDialogTest, EveryModeAndChoiceRunsUnattendedAndClosesByItself)
{
    const gate::DataFile answer{QStringLiteral("APANTISI.TXT"), answerLines};
    const gate::DataFile changes{QStringLiteral("pfchg.txt"), Numbered(QStringLiteral("Μεταβολή"), 2)};
    auto availability = [&](bool confirmed) {
        gate::AvailabilityExchange ex;
        ex.orderFileName = QStringLiteral("PARAGG.TXT");
        ex.orderLines = orderLines;
        ex.availabilityLines = {QStringLiteral("A1\tΑσπιρίνη\t\t\tΑ\t12.6\t10\tμερικώς\t2"),
                                QStringLiteral("B2\tΧωρίς πεδία")};
        ex.confirmed = confirmed;
        ex.answerLines = answerLines;
        return gate::AvailabilityCheckExchange(ex);
    };
    gate::OrderExchange withChanges;
    withChanges.login = LoginOf(1, 0);
    withChanges.orderFileName = QStringLiteral("PARAGG.TXT");
    withChanges.orderLines = orderLines;
    withChanges.answerLines = answerLines;
    withChanges.parapharmChanges = true;
    withChanges.parapharmFile = changes;

    // Mode 2, sub-command 2: the menu presses its second button itself, choice 1.
    gate::ModeTwoExchange modeTwo;
    modeTwo.login.choice = 1;
    modeTwo.subCommand = 2;
    modeTwo.fileArgument = QStringLiteral("ARG-17");
    modeTwo.orderFileName = QStringLiteral("PARAGG.TXT");
    modeTwo.orderLines = orderLines;
    modeTwo.today = QDate(2026, 12, 14);
    modeTwo.lines = answerLines;
    const OrderGateScript answers = gate::ModeTwoExchangeScript(modeTwo);
    struct Case {
        const char* name;
        int mode, sub, energBtn1;
        const char* answers;
        OrderGateScript script;
        QStringList files;
        int choice;
    };
    const QString apantisi = QStringLiteral("C:\\Data\\APANTISI.TXT");
    const QString pfchg = QStringLiteral("C:\\Data\\pfchg.txt");
    const Case cases[] = {
        {"mode 1 choice 0", 1, 0, 1, "dialog:133:1000", gate::SendOrderExchange(withChanges), {apantisi, pfchg}, 0},
        {"mode 1 choice 1", 1, 0, 0, "dialog:133:1001", gate::AnswerOnlyExchange(LoginOf(1, 1), answer), {apantisi}, 1},
        {"mode 1 choice 2", 1, 0, 1, "dialog:133:1002", gate::ProductChangesExchange(LoginOf(1, 2), changes), {pfchg}, 2},
        {"mode 1 choice 4 executed", 1, 0, 0, "dialog:133:1005,dialog:141:1009", availability(true), {apantisi}, 4},
        {"mode 1 choice 4 cancelled", 1, 0, 0, "dialog:133:1005,dialog:141:1004", availability(false), {}, 4},
        {"mode 1 choice 5", 1, 0, 0, "dialog:133:1000", odtest::OrderScript(1, 5, orderLines, answerLines), {apantisi}, 5},
        {"mode 2 sub 2 chosen by the command line", 2, 2, 0, "", answers, {QStringLiteral("C:\\Data\\apantiseis20261214.txt")}, 1},
        {"mode 3 choice 1", 3, 0, 0, "dialog:133:1001", gate::AnswerOnlyExchange(LoginOf(3, 1), answer), {apantisi}, 1},
    };
    QByteArray all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings.m_nEnergBtn1 = c.energBtn1;
        all += Run(QString::fromUtf8(c.name), Unattended(c.mode, c.sub), QString::fromUtf8(c.answers), {c.script}, c.files);
        EXPECT_EQ(lastChoice, c.choice);
        EXPECT_TRUE(pending.isEmpty()) << pending.join(u',').toStdString();
    }
    ExpectGolden(QStringLiteral("main_modes.golden"), all);
}

TEST_F(MainDialogTest, RunsThatCannotExchangeWriteTheErrorFileAndClose)
{
    QByteArray all;
    // Nothing listens: the engine's "000" line; the unattended run still closes.
    all += Run(QStringLiteral("server not running"), Unattended(1), QStringLiteral("dialog:133:1001"), {});
    // "&7. Άκυρο" on the first menu ends the program before anything is written.
    all += Run(QStringLiteral("menu cancelled"), Unattended(1), QStringLiteral("dialog:133:1004"), {});
    EXPECT_EQ(lastChoice, -1);
    // Dial-up that fails: the error line in the trace, the entry hung up, the error file, and
    // the unattended run closes instead of waiting for a user who is not there.
    settings.m_nConnectAdsl = 0;
    for (const char* outcome : {"busy", "noanswer", "drop"}) {
        tv::ras::SetScript({QString::fromLatin1(outcome)});
        all += Run(QStringLiteral("dial-up ") + QString::fromLatin1(outcome), Unattended(1),
                   QStringLiteral("dialog:133:1001"), {});
    }
    ExpectGolden(QStringLiteral("main_failures.golden"), all);
}

TEST_F(MainDialogTest, ADialThatNeverEndsFailsAtTheLimitWhileTheWindowStaysAlive)
{
    settings.m_nConnectAdsl = 0;
    dialLimitMs = 600;
    tv::ras::SetScript({QStringLiteral("hang")});
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer clock;
    clock.start();
    const QByteArray record = Run(QStringLiteral("dial-up hang"), Unattended(1), QStringLiteral("dialog:133:1001"), {});
    ticker.stop();
    EXPECT_GE(clock.elapsed(), 600);
    EXPECT_LT(clock.elapsed(), 20000);
    // The window's own events ran while the dial was waited for.
    EXPECT_GE(ticks, 6);
    // The hanging dial was hung up.
    EXPECT_FALSE(CRasDialUp().FindConnection(CString("SUPPLIER"), nullptr));
    ExpectGolden(QStringLiteral("main_dial_limit.golden"), record);
}

TEST_F(MainDialogTest, DialUpReachesTheServerAtTheFarEndOfTheLink)
{
    const gate::DataFile answer{QStringLiteral("APANTISI.TXT"), answerLines};
    settings.m_nConnectAdsl = 0;
    settings.m_strServerIpAddress = CString("10.9.9.9"); // not used with dial-up
    QByteArray all;
    tv::ras::SetScript({QStringLiteral("connect:10.0.0.2:127.0.0.1")});
    all += Run(QStringLiteral("dialled"), Unattended(1), QStringLiteral("dialog:133:1001"),
               {gate::AnswerOnlyExchange(LoginOf(1, 1), answer)});
    // An entry that is already up (compared without regard to case) is used without dialling.
    qputenv("TV_RAS_ACTIVE", "supplier");
    tv::ras::SetScript({QStringLiteral("busy")});
    all += Run(QStringLiteral("already connected"), Unattended(1), QStringLiteral("dialog:133:1001"),
               {gate::AnswerOnlyExchange(LoginOf(1, 1), answer)});
    ExpectGolden(QStringLiteral("main_dialup.golden"), all);
}

TEST_F(MainDialogTest, InteractiveCloseAsksOnceAndNoKeepsTheWindow)
{
    COrderDialerStart start;
    start.m_strIniPath = CString(kIni);
    start.m_settings = settings;
    // The menu's second choice, then Exit twice: No keeps the window, Yes closes it.
    COrderDialerDlg dialog;
    dialog.SetStart(start);
    tv::SetModalHook([&dialog](CDialog* d) {
        if (d->m_nTemplateId == IDD_MODE_MENU)
            d->PostMessage(WM_COMMAND, IDC_MODE_BUTTON2, 0);
        if (d == &dialog) {
            d->PostMessage(WM_COMMAND, ID_APP_EXIT_DIALOG, 0);
            d->PostMessage(WM_COMMAND, ID_APP_EXIT_DIALOG, 0);
        }
    });
    std::vector<CString> asked;
    tv::SetMessageBoxResponder([&asked](const tv::MessageBoxRequest& box) {
        asked.push_back(box.text);
        return asked.size() == 1 ? IDNO : IDYES;
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0], CString("Είστε βέβαιος για την έξοδο από την εφαρμογή;"));
    EXPECT_EQ(dialog.Choice(), 1);
    EXPECT_EQ(dialog.ChoiceText(), CString(" Λήψη ΜΟΝΟ Απάντησης")); // the button text without "&2."
    tv::SetModalHook({});
}

TEST_F(MainDialogTest, MinimisingHidesTheWindowBehindTheIconWhoseRestoreBringsItBack)
{
    COrderDialerStart start;
    start.m_strIniPath = CString(kIni);
    start.m_settings = settings;
    COrderDialerApp app;
    CSystemTray::SetAvailableForTests(TRUE);
    COrderDialerDlg dialog;
    dialog.SetStart(start);
    app.m_pMainWnd = &dialog;
    struct {
        bool hidden = false;
        bool iconShown = false;
        CString tip;
        UINT doubleClick = 0;
        bool shownAgain = false;
        bool iconGone = false;
    } seen;
    tv::SetModalHook([&](CDialog* d) {
        if (d->m_nTemplateId == IDD_MODE_MENU)
            d->PostMessage(WM_COMMAND, IDC_MODE_BUTTON2, 0);
        if (d != &dialog)
            return;
        // Once the mode menu has gone: minimise, then the icon's double click.
        QTimer::singleShot(300, [&] {
            dialog.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
            seen.hidden = !dialog.IsWindowVisible();
            seen.iconShown = dialog.m_tray.Visible();
            seen.tip = dialog.m_tray.Tooltip();
            seen.doubleClick = dialog.m_tray.RunMenuItem(0);
            seen.shownAgain = dialog.IsWindowVisible();
            seen.iconGone = !dialog.m_tray.Visible();
            dialog.PostMessage(WM_COMMAND, ID_APP_EXIT_DIALOG, 0);
        });
    });
    tv::SetMessageBoxResponder([](const tv::MessageBoxRequest&) { return IDYES; });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    tv::SetModalHook({});
    tv::SetMessageBoxResponder({});
    CSystemTray::SetAvailableForTests(FALSE);
    app.m_pMainWnd = nullptr;
    EXPECT_TRUE(seen.hidden);
    EXPECT_TRUE(seen.iconShown);
    EXPECT_EQ(seen.tip, CString("OrderDialer\n") + CTVSocket::GetComputerNameA() + CString("\n") + CTVSocket::GetCurrentIP());
    EXPECT_EQ(seen.doubleClick, ID_APP_RESTORE);   // "Επαναφορά...", the menu's first item
    EXPECT_TRUE(seen.shownAgain);
    EXPECT_TRUE(seen.iconGone);
}

TEST(MainDialogRules, ByteCountsAreShownInBytesUpTo1024AndInWholeKilobytesAbove)
{
    const std::pair<DWORD, const char*> cases[] = {
        {0, "0 Bytes"},          {999, "999 Bytes"},       {1024, "1,024 Bytes"},
        {1025, "2 KB"},          {2048, "2 KB"},           {2500000, "2,442 KB"},
        {4294967295u, "4,194,304 KB"},
    };
    for (const auto& [value, shown] : cases)
        EXPECT_EQ(COrderDialerDlg::FormatBytes(value), CString(shown)) << value;
}

} // namespace
