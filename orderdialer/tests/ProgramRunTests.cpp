// The program itself, run as a calling application or a scheduled job runs it on a machine
// without a screen: QT_QPA_PLATFORM=offscreen, no TV_TEST_ANSWERS, the "~" command line as
// the caller gives it, against the scripted order server. Checked: the wire, the received
// file, the history, the error file, the settings file written back with both passwords
// protected, and what the program says on stderr when it cannot run or waits for a person.
#include "ProtocolTestSupport.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/win32/CodePage.h"
#include "tests/peers/OrderGatePeer.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

using namespace tvpeers;

namespace {

// The folder of one run: the program's copy with its settings file, drive C, the user's
// configuration folder (the key of the protected passwords).
class ProgramRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QDir().mkpath(Path("prog"));
        QDir().mkpath(Path("C/Orders"));
        // The program is built beside the tests.
        const QString built = QCoreApplication::applicationDirPath() + QStringLiteral("/OrderDialer");
        ASSERT_TRUE(QFile::copy(built, Program())) << built.toStdString();
        QFile::setPermissions(Program(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Write("C/Orders/PARAGG.TXT", odtest::AnsiLines(orderLines));
        tv::SetSecretKeyFile(Path("config") + QStringLiteral("/tvsuite/secret.key"));
    }
    void TearDown() override { tv::SetSecretKeyFile(QString()); }

    QString Path(const char* relative) const { return folder.path() + u'/' + QString::fromUtf8(relative); }
    QString Program() const { return Path("prog/OrderDialer"); }
    void Write(const char* relative, const QByteArray& bytes)
    {
        QFile file(Path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    QByteArray Read(const char* relative) const
    {
        QFile file(Path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    // An installer's settings file: the passwords in clear, most keys missing.
    void WriteSettings(int port)
    {
        Write("prog/OrderDialer.ini",
              ToAnsi(CString(QStringLiteral("[ORDER_DIALER]\r\nCONNECT_ADSL=1\r\nSERVERIPADDRESS=127.0.0.1\r\n"
                                            "SERVERPORT=%1\r\nUSERNAME=FARM01\r\nPWD=secret\r\nDUPPWD=dial pass\r\n"
                                            "PATHPARAGGEL=C:\\Orders\\PARAGG.TXT\r\nPATHAPANTISI=C:\\Orders\\APANTISI.TXT\r\n"
                                            "ENERG_BTN1=1\r\n\r\n")
                                 .arg(port))));
    }

    // The program's environment: no screen, no answers, drive C and the configuration here.
    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TV_TEST_ANSWERS"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TV_DRIVE_C"), Path("C"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        return env;
    }

    struct Ended {
        bool finished = false;
        int exitCode = -1;
        QString errors; // stderr
    };
    // Runs the program with the arguments; a run that has not ended after the limit is killed.
    Ended Run(const QStringList& arguments, const QProcessEnvironment& env, int limitMs = 60000)
    {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(Program(), arguments);
        Ended ended;
        ended.finished = program.waitForFinished(limitMs);
        if (!ended.finished) {
            program.kill();
            program.waitForFinished(5000);
        }
        ended.exitCode = program.exitCode();
        ended.errors = QString::fromUtf8(program.readAllStandardError());
        return ended;
    }

    // Plays the mode-2 exchange of the sub-command against the program started with the one
    // argument, and checks what every unattended run leaves.
    void RunUnattended(const QString& argument, int subCommand, const QString& fileArgument)
    {
        gate::ModeTwoExchange exchange;
        exchange.login.choice = subCommand == 1 ? 0 : subCommand - 1;
        exchange.subCommand = subCommand;
        exchange.fileArgument = fileArgument;
        exchange.orderFileName = QStringLiteral("PARAGG.TXT");
        exchange.orderLines = orderLines;
        exchange.lines = receivedLines;
        OrderGatePeer gate(gate::ModeTwoExchangeScript(exchange));
        gate.setDeadline(60000);
        ASSERT_TRUE(gate.start()) << gate.report().toStdString();
        WriteSettings(gate.port());

        const Ended ended = Run({argument}, Environment());
        ASSERT_TRUE(ended.finished) << "the unattended run did not close by itself: " << ended.errors.toStdString();
        EXPECT_EQ(ended.exitCode, 0) << ended.errors.toStdString();
        EXPECT_FALSE(ended.errors.contains(QStringLiteral("waits"))) << ended.errors.toStdString();
        ASSERT_TRUE(gate.waitForFinished(10000, false));
        EXPECT_TRUE(gate.passed()) << gate.report().toStdString();

        EXPECT_EQ(Read("C/ORDERDIALER_Err.txt"), QByteArray("<missing>"));
        const QString history = FromAnsi(Read("prog/OrderDialer_History.txt")).qt();
        EXPECT_TRUE(history.startsWith(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("\t\t")))
            << history.toStdString();
        EXPECT_EQ(history.count(QStringLiteral("\r\n")), 1) << history.toStdString();
        ExpectSettingsWrittenBack();
    }

    // The settings file after the run: the fifteen keys, both passwords protected and opening
    // to what the installer wrote.
    void ExpectSettingsWrittenBack()
    {
        const QString ini = FromAnsi(Read("prog/OrderDialer.ini")).qt();
        for (const char* key : {"CONNECT_ADSL", "DUPUSERNAME", "DUPPWD", "CONNECTION", "CONNECTIONID", "USERNAME", "PWD",
                                "SERVERIPADDRESS", "SERVERPORT", "PATHPARAGGEL", "PATHAPANTISI", "PATHSITE", "ENERG_BTN1",
                                "ENERG_BTN2", "ENERG_BTN3"})
            EXPECT_TRUE(ini.contains(QStringLiteral("\r\n%1=").arg(QString::fromLatin1(key)))) << key;
        EXPECT_FALSE(ini.contains(QStringLiteral("secret")));
        EXPECT_FALSE(ini.contains(QStringLiteral("dial pass")));
        // The installer's file holds "PWD" before "DUPPWD"; both keep their places.
        odtest::MaskProtected(ToAnsi(CString(ini)), {QStringLiteral("secret"), QStringLiteral("dial pass")});
    }

    // The lines of a file received into the answer file's folder (its name in any case).
    QStringList ReceivedLines(const QString& name) const
    {
        const QDir orders(Path("C/Orders"));
        for (const QString& entry : orders.entryList(QDir::Files)) {
            if (entry.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            QFile file(orders.filePath(entry));
            if (!file.open(QIODevice::ReadOnly))
                break;
            return FromAnsi(file.readAll()).qt().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        }
        return {QStringLiteral("<no file ") + name + u'>'};
    }

    QTemporaryDir folder;
    const QStringList orderLines = odtest::Numbered(QStringLiteral("Είδος"), 7);
    const QStringList receivedLines = odtest::Numbered(QStringLiteral("Απάντηση"), 3);
};

TEST_F(ProgramRunTest, FiveTokensSendTheOrderAndCloseByThemselves)
{
    RunUnattended(QStringLiteral("2~ERP~x~y~1"), 1, QString());
}

TEST_F(ProgramRunTest, APathBetweenHashesWithABlankReachesTheServerUnquoted)
{
    RunUnattended(QStringLiteral("2~ERP~x~y~3~#C:\\Exams\\req 01.txt#"), 3, QStringLiteral("C:\\Exams\\req 01.txt"));
    EXPECT_EQ(ReceivedLines(QStringLiteral("ExetaseisArxeio.txt")), receivedLines);
}

TEST_F(ProgramRunTest, AQuotedGreekPathWithABlankReachesTheServerUnquoted)
{
    RunUnattended(QStringLiteral("2~ERP~x~y~2~\"C:\\Αιτήσεις\\λίστα 1.txt\""), 2,
                  QStringLiteral("C:\\Αιτήσεις\\λίστα 1.txt"));
    const QString name = QStringLiteral("apantiseis%1.txt").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(ReceivedLines(name), receivedLines);
}

TEST_F(ProgramRunTest, ARunThatWouldWaitForAPersonSaysWhichWindowWaits)
{
    // Mode 1 opens the mode menu, which nobody answers without a screen.
    WriteSettings(1);
    QProcess program;
    program.setProcessEnvironment(Environment());
    program.start(Program(), {QStringLiteral("1~~0042")});
    QString errors;
    const QDeadlineTimer limit(30000);
    while (!limit.hasExpired() && !errors.contains(QStringLiteral("modal dialog 133"))) {
        program.waitForReadyRead(200);
        errors += QString::fromUtf8(program.readAllStandardError());
    }
    EXPECT_EQ(program.state(), QProcess::Running) << "the menu stays open as on a desktop";
    program.kill();
    program.waitForFinished(5000);
    EXPECT_TRUE(errors.contains(QStringLiteral("modal dialog 133 \"OrderDialer - Επιλογή Κατάστασης Λειτουργίας\" waits")))
        << errors.toStdString();
    EXPECT_FALSE(errors.contains(QStringLiteral("modal dialog 103"))) << "the main dialog of an unattended run ends by itself";
}

TEST_F(ProgramRunTest, AStartThatFailsBeforeAnyWindowSaysWhyOnStderr)
{
    // No settings file.
    const Ended noSettings = Run({QStringLiteral("2~ERP~x~y~1")}, Environment());
    ASSERT_TRUE(noSettings.finished);
    const QString ini = QDir::toNativeSeparators(Path("prog/OrderDialer.ini"));
    EXPECT_TRUE(noSettings.errors.contains(QStringLiteral("OrderDialer: ΔΕΝ βρέθηκε το αρχείο εκκίνησης (")))
        << noSettings.errors.toStdString();
    EXPECT_EQ(Read("prog/OrderDialer.ini"), QByteArray("<missing>")) << "nothing is written";

    // No display: neither a screen nor the offscreen platform.
    QProcessEnvironment env = Environment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    const Ended noDisplay = Run({QStringLiteral("2~ERP~x~y~1")}, env);
    ASSERT_TRUE(noDisplay.finished);
    EXPECT_NE(noDisplay.exitCode, 0);
    EXPECT_TRUE(noDisplay.errors.startsWith(QStringLiteral("OrderDialer: no display: ")))
        << noDisplay.errors.toStdString();
}

} // namespace
