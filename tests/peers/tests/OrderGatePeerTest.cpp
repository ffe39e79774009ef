// The scripted order server against a plain socket client: lock-step and cut bursts, the bytes
// on the wire, failed expectations, and scripts read from their text form.
#include "tests/peers/OrderGatePeer.h"
#include "tests/peers/tests/LineClient.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

namespace tvpeers {
namespace {

using testing::LineClient;

TEST(OrderGatePeer, LockStepExchangeKeepsTheClientsBytes)
{
    OrderGateScript script;
    script.send(QStringLiteral("220 OrderGate"))
        .expect(QStringLiteral("APPMD 1"))
        .send(QStringLiteral("221 user?"))
        .expectPrefix(QStringLiteral("USER "))
        .send(QStringLiteral("999 bye"))
        .expectClose();
    OrderGatePeer gate(script);
    ASSERT_TRUE(gate.start()) << gate.report().toStdString();
    ASSERT_NE(gate.port(), 0);

    LineClient client;
    ASSERT_TRUE(client.connectTo(gate.port()));
    EXPECT_EQ(client.readLine(), QStringLiteral("220 OrderGate"));
    client.sendLine(QStringLiteral("APPMD 1"));
    EXPECT_EQ(client.readLine(), QStringLiteral("221 user?"));
    client.sendLine(QStringLiteral("USER FARM01"));
    EXPECT_EQ(client.readLine(), QStringLiteral("999 bye"));
    client.close();

    ASSERT_TRUE(gate.waitForFinished(5000));
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
    EXPECT_EQ(gate.transcript(), QByteArray("APPMD 1\r\nUSER FARM01\r\n"));
    EXPECT_EQ(gate.sentBytes(), QByteArray("220 OrderGate\r\n221 user?\r\n999 bye\r\n"));
    EXPECT_EQ(gate.receivedLines(), (QStringList{QStringLiteral("APPMD 1"), QStringLiteral("USER FARM01")}));
}

TEST(OrderGatePeer, GreekLinesTravelInCodePage737)
{
    // "801 Προστέθηκε" in 737, written out by hand.
    const QByteArray added = QByteArray::fromHex("38303120" "8FA8A6A9ABE29F9EA19C");
    OrderGateScript script;
    script.send(QStringLiteral("801 Προστέθηκε"))
        .expect(QStringLiteral("USER Φαρμακείο"))
        .close();
    OrderGatePeer gate(script);
    ASSERT_TRUE(gate.start());

    LineClient client;
    ASSERT_TRUE(client.connectTo(gate.port()));
    QByteArray wire;
    while (!wire.endsWith("\r\n")) {
        const QByteArray chunk = client.readChunk(3000);
        ASSERT_FALSE(chunk.isEmpty());
        wire += chunk;
    }
    EXPECT_EQ(wire.toHex(' '), (added + "\r\n").toHex(' '));
    // Φ α ρ μ α κ ε ί ο
    client.sendRaw("USER " + QByteArray::fromHex("9498A8A398A19CE5A6") + "\r\n");

    ASSERT_TRUE(gate.waitForFinished(5000));
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
}

TEST(OrderGatePeer, BurstIsWrittenInThePiecesAsked)
{
    // "220 A\r\n221 B\r\n" cut inside the code and between CR and LF.
    OrderGateScript script;
    script.setSplitPause(150)
        .burst({QStringLiteral("220 A"), QStringLiteral("221 B")}, {2, 6})
        .expect(QStringLiteral("APPMD 1"))
        .close();
    OrderGatePeer gate(script);
    ASSERT_TRUE(gate.start());

    LineClient client;
    ASSERT_TRUE(client.connectTo(gate.port()));
    QList<QByteArray> pieces;
    for (int i = 0; i < 3; ++i)
        pieces.append(client.readChunk(3000));
    EXPECT_EQ(pieces, (QList<QByteArray>{"22", "0 A\r", "\n221 B\r\n"}));
    EXPECT_EQ(client.readLine(), QStringLiteral("220 A"));
    EXPECT_EQ(client.readLine(), QStringLiteral("221 B"));
    client.sendLine(QStringLiteral("APPMD 1"));

    ASSERT_TRUE(gate.waitForFinished(5000));
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
}

struct FailureCase
{
    const char* name;
    std::function<void(LineClient&)> client;
    const char* message;
};

TEST(OrderGatePeer, FailedExpectationNamesStepExpectedAndReceived)
{
    const std::vector<FailureCase> cases = {
        {"wrong line", [](LineClient& c) { c.sendLine(QStringLiteral("USER OTHER")); },
         "session 1, step 2: expected a line exactly \"USER FARM01\", got \"USER OTHER\""},
        {"silence", [](LineClient&) {},
         "session 1, step 2: expected a line exactly \"USER FARM01\", nothing came within 300 ms"},
        {"client closes", [](LineClient& c) { c.close(); },
         "session 1, step 2: expected a line exactly \"USER FARM01\", the client closed the connection"},
    };
    for (const FailureCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        OrderGateScript script;
        script.send(QStringLiteral("221 user?")).expect(QStringLiteral("USER FARM01"), 300).send(QStringLiteral("999"));
        OrderGatePeer gate(script);
        ASSERT_TRUE(gate.start());
        LineClient client;
        ASSERT_TRUE(client.connectTo(gate.port()));
        ASSERT_EQ(client.readLine(), QStringLiteral("221 user?"));
        fc.client(client);
        ASSERT_TRUE(gate.waitForFinished(5000));
        EXPECT_FALSE(gate.passed());
        EXPECT_EQ(gate.failures(), QStringList{QString::fromUtf8(fc.message)});
        EXPECT_TRUE(client.waitForClose()); // the session ends at the failure, "999" is not sent
        EXPECT_FALSE(gate.sentBytes().contains("999"));
    }
}

TEST(OrderGatePeer, LineAfterTheScriptAndMissedDeadlineAreFailures)
{
    OrderGateScript script;
    script.send(QStringLiteral("999")).setEndGrace(2000);
    OrderGatePeer gate(script);
    ASSERT_TRUE(gate.start());
    LineClient client;
    ASSERT_TRUE(client.connectTo(gate.port()));
    ASSERT_EQ(client.readLine(), QStringLiteral("999"));
    client.sendLine(QStringLiteral("BYE"));
    client.close();
    ASSERT_TRUE(gate.waitForFinished(5000));
    EXPECT_EQ(gate.failures(),
              QStringList{QStringLiteral("session 1, after the last step: unexpected line after the end of the script: \"BYE\"")});

    OrderGatePeer lonely(OrderGateScript().send(QStringLiteral("220")));
    lonely.setDeadline(200);
    ASSERT_TRUE(lonely.start());
    ASSERT_TRUE(lonely.waitForFinished(3000));
    EXPECT_EQ(lonely.failures(),
              QStringList{QStringLiteral("session 1: no client connected (the run's deadline passed)")});
}

TEST(OrderGatePeer, TextScriptPlaysWithItsDataFiles)
{
    const QString dir = QString::fromLocal8Bit(qgetenv("TV_TEST_DATA"));
    const OrderGateScript script = OrderGateScript::fromFile(QDir(dir).filePath(QStringLiteral("order-and-answer.txt")));
    ASSERT_TRUE(script.isValid()) << script.error().toStdString();
    OrderGatePeer gate(script);
    ASSERT_TRUE(gate.start());

    LineClient client;
    ASSERT_TRUE(client.connectTo(gate.port()));
    EXPECT_EQ(client.readLine(), QStringLiteral("220 OrderGate έτοιμο."));
    client.sendLine(QStringLiteral("APPMD 1"));
    EXPECT_EQ(client.readLine(), QStringLiteral("229 Εργασία;"));
    client.sendLine(QStringLiteral("STOR ORDER.TXT"));
    // The six order lines in groups of five and one, then the closing keyword.
    EXPECT_TRUE(client.readLine().startsWith(QStringLiteral("700 ")));
    client.sendLine(QStringLiteral("ADDLN 0001;Ασπιρίνη;10\n0002;Depon;1\n0003;Ζάντακ;2\n0004;Α;1\n0005;Β;1\n"));
    EXPECT_TRUE(client.readLine().startsWith(QStringLiteral("701 ")));
    client.sendLine(QStringLiteral("ADDLN 0006;Γ;1\n"));
    EXPECT_TRUE(client.readLine().startsWith(QStringLiteral("701 ")));
    client.sendLine(QStringLiteral("MKPAR"));
    EXPECT_EQ(client.readLine(), QStringLiteral("105 Η απάντηση."));
    client.sendLine(QStringLiteral("RETR 0 APANTISI.TXT"));
    // Two data lines in one burst, then their two replies.
    EXPECT_EQ(client.readLine(), QStringLiteral("GETLN 0001;Ασπιρίνη 500;10\n"));
    EXPECT_EQ(client.readLine(), QStringLiteral("GETLN 0002;Βιταμίνη C;3\n"));
    client.sendLine(LineAddedReply());
    client.sendLine(LineAddedReply());
    EXPECT_EQ(client.readLine(), QStringLiteral("809 "));
    client.sendLine(QStringLiteral("NEWVER 20261214 09:30:00"));
    EXPECT_EQ(client.readLine(), QStringLiteral("999 Τέλος."));
    client.close();

    ASSERT_TRUE(gate.waitForFinished(5000));
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
}

TEST(OrderGatePeer, BadTextScriptsNameTheLine)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"send 220\nfrobnicate now\n", "script:2: unknown command \"frobnicate\""},
        {"send bad\\q\n", "script:1: unknown escape \"\\q\""},
        {"expect-regex (unclosed\n", "script:1: invalid regular expression /(unclosed/"},
        {"send-raw 3g\n", "script:1: send-raw needs pairs of hex digits"},
        {"send-file missing.txt\n", "script:1: cannot read the data file"},
        {"send-file x.txt lines=many\n", "script:1: bad line count \"lines=many\""},
        {"expect-repeated 0 801\n", "script:1: expect-repeated needs a count and a text"},
        {"wait soon\n", "script:1: wait needs a time in milliseconds"},
        {"send 220 \u20ac 5\n", "script:1: \"\u20ac\" (U+20ac) has no byte in code page 737 in \"220 \u20ac 5\""},
        {"expect-prefix \u00ab\n", "script:1: \"\u00ab\" (U+00ab) has no byte in code page 737"},
        {"upload order.txt closing\n", "script:1: unknown upload option \"closing\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const OrderGateScript script = OrderGateScript::parse(QString::fromUtf8(c.text), dir.path());
        EXPECT_FALSE(script.isValid());
        EXPECT_TRUE(script.error().startsWith(QString::fromUtf8(c.error))) << script.error().toStdString();
    }

    OrderGatePeer gate(OrderGateScript::parse(QStringLiteral("nonsense\n"), dir.path()));
    EXPECT_FALSE(gate.start());
    EXPECT_EQ(gate.port(), 0);
    EXPECT_EQ(gate.failures(), QStringList{QStringLiteral("session 1: invalid script: script:1: unknown command \"nonsense\"")});
}

TEST(OrderGatePeer, SessionsFollowTheConnections)
{
    // A close before "220" and then a second connection with its own script.
    OrderGatePeer gate(QList<OrderGateScript>{OrderGateScript().close(),
                                               OrderGateScript().send(QStringLiteral("220")).expect(QStringLiteral("APPMD 1"))});
    ASSERT_TRUE(gate.start());
    LineClient first;
    ASSERT_TRUE(first.connectTo(gate.port()));
    EXPECT_TRUE(first.waitForClose());
    LineClient second;
    ASSERT_TRUE(second.connectTo(gate.port()));
    EXPECT_EQ(second.readLine(), QStringLiteral("220"));
    second.sendLine(QStringLiteral("APPMD 1"));
    second.close();
    ASSERT_TRUE(gate.waitForFinished(5000));
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
    EXPECT_TRUE(gate.transcript(0).isEmpty());
    EXPECT_EQ(gate.transcript(1), QByteArray("APPMD 1\r\n"));

    // A failed session ends the run: the sessions after it are not waited for.
    OrderGatePeer failing(QList<OrderGateScript>{OrderGateScript().expect(QStringLiteral("APPMD 1"), 100),
                                                 OrderGateScript().close()});
    ASSERT_TRUE(failing.start());
    LineClient silent;
    ASSERT_TRUE(silent.connectTo(failing.port()));
    ASSERT_TRUE(failing.waitForFinished(3000));
    EXPECT_EQ(failing.failures(),
              (QStringList{QStringLiteral("session 1, step 1: expected a line exactly \"APPMD 1\", nothing came within 100 ms"),
                           QStringLiteral("session 2: not played (an earlier session failed)")}));
}

} // namespace
} // namespace tvpeers
