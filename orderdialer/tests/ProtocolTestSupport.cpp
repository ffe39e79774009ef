// The script player and the recording connection of the protocol tests.
#include "ProtocolTestSupport.h"

#include "platform/dpapi/DataProtection.h"
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "platform/win32/Clock.h"
#include "platform/win32/CodePage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

namespace odtest {

// Replaces the connection and the server for the protocol tests. Play feeds a script's lines
// straight into the handler, whose replies come back through SendBytes before the call returns, so
// no step has to wait. Each send is kept twice: raw in sent for comparing the wire, and decoded
// without its line end in pending, which Play empties as it checks. ExchangeTest puts a fixed
// clock, a key file and a message box responder in place around each test and takes them out
// again.
BOOL RecordingLink::SendBytes(const QByteArray& bytes)
{
    if (failSends)
        return FALSE;
    sent += bytes;
    QByteArray rest = bytes;
    while (rest.endsWith("\r\n"))
        rest.chop(2);
    pending.append(FromOem(rest).qt());
    return TRUE;
}

void RecordingLink::Trace(const CString& text)
{
    // Kept as ANSI bytes with a constant prefix, so that a whole trace can be compared with a
    // golden file.
    traceFile += ToAnsi(CString(QStringLiteral("[7] ") + text.qt() + QStringLiteral("\r\n")));
}

void RecordingLink::AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text)
{
    // Goes through the real record writer, so the tests check the format of the history file too.
    EXPECT_TRUE(CProtocolHandler::AppendHistoryRecord(CString(historyFile), date, entryNumber, text));
}

int RecordingLink::ShowAvailabilityDialog(const CString& path)
{
    availabilityFiles.append(path.qt());
    return availabilityResult;
}

int RecordingLink::CheckForUpdate(const CString& siteUrl, const CString& publicKey)
{
    // Counted whether the real check runs or the preset result is returned.
    ++updateCalls;
    return realUpdate ? CProtocolLink::CheckForUpdate(siteUrl, publicKey) : updateResult;
}

QStringList RecordingLink::TakeReplies()
{
    // Hands the replies over and forgets them, so the next call returns only what was sent since.
    QStringList out = pending;
    pending.clear();
    return out;
}

namespace {

// Passes on the complete, non-empty lines. Bytes after the last CR LF are dropped, not kept for
// the next step: "220 a\r\n\r\n700" delivers only "220 a". A lone LF stays inside its line.
void Feed(const QByteArray& bytes, CProtocolHandler& handler)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = bytes.indexOf("\r\n", start);
        if (end < 0)
            return;
        const QByteArray line = bytes.mid(start, end - start);
        if (!line.isEmpty())
            handler.ProcessReceivedLine(line);
        start = end + 2;
    }
}

} // namespace

QStringList Play(const tvpeers::OrderGateScript& script, CProtocolHandler& handler, RecordingLink& link)
{
    using Kind = tvpeers::ScriptStep::Kind;
    QStringList failures;
    if (!script.isValid())
        return {QStringLiteral("invalid script: ") + script.error()};
    int index = 0;
    // Takes the oldest reply; false means that there is none, and as the handler has already
    // returned, none will come.
    auto next = [&](QString* line) {
        if (link.pending.isEmpty())
            return false;
        *line = link.pending.takeFirst();
        return true;
    };
    for (const tvpeers::ScriptStep& step : script.steps()) {
        ++index;
        const QString where = QStringLiteral("step %1: ").arg(index);
        switch (step.kind) {
        case Kind::Send:
            Feed(step.bytes, handler);
            break;
        case Kind::Expect:
            for (int i = 0; i < step.count; ++i) {
                QString line;
                // A missing reply ends the play, since later steps would only fail in its wake. A
                // wrong reply is noted and the play goes on.
                if (!next(&line)) {
                    failures << where + QStringLiteral("expected a line ") + step.match.describe() + QStringLiteral(", got none");
                    return failures;
                }
                if (!step.match.matches(line))
                    failures << where + QStringLiteral("expected ") + step.match.describe() + QStringLiteral(", got \"") +
                                    tvpeers::ShowLine(line) + QStringLiteral("\"");
            }
            break;
        case Kind::ExpectUntil: {
            QString line;
            for (;;) {
                if (!next(&line)) {
                    failures << where + QStringLiteral("no line ") + step.match.describe();
                    return failures;
                }
                if (step.match.matches(line))
                    break;
                // Lines before the awaited one are used up too, and are checked only if the step
                // says what each must look like.
                if (step.hasEach && !step.each.matches(line))
                    failures << where + QStringLiteral("unexpected \"") + tvpeers::ShowLine(line) + QStringLiteral("\"");
            }
            break;
        }
        case Kind::ExpectSilence:
            // Looks without taking, so an unexpected reply is still there for the following steps.
            if (!link.pending.isEmpty())
                failures << where + QStringLiteral("expected silence, got \"") + tvpeers::ShowLine(link.pending.first()) +
                                QStringLiteral("\"");
            break;
        case Kind::ExpectClose:
            if (link.ends.isEmpty())
                failures << where + QStringLiteral("expected the exchange to end");
            break;
        case Kind::Wait:
            break;
        case Kind::Close:
            // Leaves at once: steps after a close and replies still pending are not checked.
            return failures;
        }
    }
    if (!link.pending.isEmpty())
        failures << QStringLiteral("replies left over: ") + link.pending.join(QStringLiteral(" | "));
    return failures;
}

// The last line gets its CR LF as well, and an empty list gives an empty file.
QByteArray AnsiLines(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines)
        out += ToAnsi(CString(line)) + "\r\n";
    return out;
}

QStringList Numbered(const QString& stem, int count)
{
    QStringList lines;
    // Numbered("Είδος", 2) gives "Είδος 1", tab, "Ποσότητα 3" and "Είδος 2", tab, "Ποσότητα 6".
    // The stem goes in first, so it must not contain a marker such as %2.
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("%1 %2\tΠοσότητα %3").arg(stem).arg(i).arg(i * 3);
    return lines;
}

tvpeers::gate::Login LoginOf(int mode, int choice)
{
    tvpeers::gate::Login login;
    login.mode = mode;
    login.choice = choice;
    return login;
}

tvpeers::OrderGateScript OrderScript(int mode, int choice, const QStringList& orderLines, const QStringList& answerLines)
{
    tvpeers::gate::OrderExchange ex;
    ex.login = LoginOf(mode, choice);
    ex.orderFileName = QStringLiteral("PARAGG.TXT");
    ex.orderLines = orderLines;
    ex.answerLines = answerLines;
    return tvpeers::gate::SendOrderExchange(ex);
}

tvpeers::OrderGateScript ModeTwoScript(int subCommand, const QStringList& orderLines, const QStringList& lines)
{
    tvpeers::gate::ModeTwoExchange ex;
    ex.subCommand = subCommand;
    ex.fileArgument = QStringLiteral("ARG-17");
    ex.orderFileName = QStringLiteral("PARAGG.TXT");
    ex.orderLines = orderLines;
    // Must be the day of the clock set in ExchangeTest::SetUp, because it becomes part of a
    // received file's name.
    ex.today = QDate(2026, 12, 14);
    ex.lines = lines;
    return tvpeers::gate::ModeTwoExchangeScript(ex);
}

void ExchangeTest::SetUp()
{
    drives.SetProgramFile(QStringLiteral("C:\\TV\\OrderDialer.exe"));
    tv::SetSecretKeyFile(drives.Root() + QStringLiteral("/keys/secret.key"));
    tv::SetClockSource([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 30, 0)); });
    // Answers each box with OK so that no test waits for a person, and notes whether it was asked
    // for on the main thread.
    tv::SetMessageBoxResponder([this](const tv::MessageBoxRequest& box) {
        boxes << box.text.qt();
        boxThreads << (QThread::currentThread() == qApp->thread());
        return IDOK;
    });
    drives.Write(QStringLiteral("C:\\Data\\Paragg.txt"), AnsiLines(orderLines));
}

void ExchangeTest::TearDown()
{
    // The responder holds a pointer to this fixture and must be gone before the fixture is.
    tv::SetMessageBoxResponder({});
    tv::SetClockSource({});
    tv::SetSecretKeyFile(QString());
}

// Checks that every protected value of the file opens to the expected secret and puts
// "<protected>" in its place, so the rest can be compared byte for byte.
QByteArray MaskProtected(const QByteArray& bytes, const QStringList& secrets)
{
    QString text = FromAnsi(bytes);
    // The value has to fill its line up to the CR LF, which the match takes in and the replacement
    // below puts back.
    const QRegularExpression protectedValue(QStringLiteral("=(ENC1:[A-Za-z0-9+/=]+)\r\n"));
    int index = 0;
    for (auto it = protectedValue.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        CString secret;
        EXPECT_TRUE(tv::UnprotectSecret(CString(match.captured(1)), &secret));
        EXPECT_LT(index, secrets.size());
        // The failed check above does not stop the loop, so the index is tested again before it is
        // used. Secrets are matched in the order of the file.
        if (index < secrets.size()) {
            EXPECT_EQ(secret.qt(), secrets[index]);
        }
        ++index;
    }
    // Also fails when fewer protected values were found than secrets were given.
    EXPECT_EQ(index, secrets.size());
    text.replace(protectedValue, QStringLiteral("=<protected>\r\n"));
    return ToAnsi(CString(text));
}

QByteArray Golden(const QString& name)
{
    QFile file(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/") + name);
    // The marker makes a missing golden file fail visibly, even when the actual output is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing golden>");
}

void ExpectGolden(const QString& name, const QByteArray& actual)
{
    // Being set is enough, whatever the value: the golden file is then written from the actual
    // bytes and nothing is compared.
    if (qEnvironmentVariableIsSet("TV_UPDATE_GOLDEN")) {
        QFile file(qEnvironmentVariable("TV_TEST_DATA") + QStringLiteral("/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    EXPECT_EQ(actual, Golden(name)) << "golden " << name.toStdString();
}

} // namespace odtest
