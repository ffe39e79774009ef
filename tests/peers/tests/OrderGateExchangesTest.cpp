// The ready-made exchanges against a client that plays the dialogue the order client must hold:
// each row is the server's code (the start of its line) and the client's reply.
#include "tests/peers/OrderGateExchanges.h"
#include "tests/peers/OrderGatePeer.h"
#include "tests/peers/tests/LineClient.h"

#include <gtest/gtest.h>

namespace tvpeers::gate {
namespace {

using testing::LineClient;

// One step of a dialogue: Play reads one line, compares its start, then replies. The rows must
// therefore name each line the server sends, in order, including those that need no reply.
struct Turn
{
    // LineClient splits at CR LF only, so a lone "\n" stays inside the line. Ending the text with
    // it, as in "GETLN Α1\n", pins the whole record: "GETLN Α10\n" would not match.
    QString server; // the start of the server's line
    QString client; // the reply; empty for none
};

// Taken from the exchanges' own helper, so these tests do not pin the wording of this reply.
const QString kAdded = LineAddedReply();

// Returns void because the ASSERT macros leave the function with a plain return. A failed step
// therefore ends this dialogue only, and the caller goes on.
void Play(const OrderGateScript& script, const QList<Turn>& dialogue)
{
    ASSERT_TRUE(script.isValid()) << script.error().toStdString();
    OrderGatePeer gate(script);
    ASSERT_TRUE(gate.start());
    LineClient client;
    ASSERT_TRUE(client.connectTo(gate.port()));
    for (const Turn& turn : dialogue) {
        // When no line comes within three seconds this is a null string, which fails the
        // comparison below and prints the gate's report.
        const QString line = client.readLine();
        ASSERT_TRUE(line.startsWith(turn.server)) << "server sent \"" << line.toStdString() << "\", expected \""
                                                  << turn.server.toStdString() << "\"\n"
                                                  << gate.report().toStdString();
        if (!turn.client.isEmpty())
            client.sendLine(turn.client);
    }
    // The client hangs up first, then the gate gets up to ten seconds to finish. The loop has
    // compared only the server's lines; the gate's own verdict is asked for last.
    client.close();
    ASSERT_TRUE(gate.waitForFinished(10000));
    EXPECT_TRUE(gate.passed()) << gate.report().toStdString();
}

// The opening of each dialogue here: mode goes into the reply to 220 and choice into the reply to
// 230, so (3, 5) gives "APPMD 3" and "MOD 5". User and password are fixed, and the cases that fill
// in a login use the same pair.
QList<Turn> LoginTurns(int mode, int choice)
{
    return {{QStringLiteral("220 "), QStringLiteral("APPMD %1").arg(mode)},
            {QStringLiteral("221 "), QStringLiteral("USER FARM01")},
            {QStringLiteral("331 "), QStringLiteral("PASS secret")},
            {QStringLiteral("230 "), QStringLiteral("MOD %1").arg(choice)}};
}

TEST(OrderGateExchanges, OrderWithAnswerAndBothChangeFiles)
{
    OrderExchange x;
    // Seven lines are more than one ADDLN carries: the dialogue sends five on 700 and two on the
    // first 701, then MKPAR on the second. arg() fills both %1, so 3 gives "3;Είδος 3;2".
    for (int i = 1; i <= 7; ++i)
        x.orderLines.append(QStringLiteral("%1;Είδος %1;2").arg(i));
    x.answerLines = {QStringLiteral("Α1")};
    x.pharmChanges = true;
    x.pharmFile = {QStringLiteral("farm.txt"), {QStringLiteral("Φ1")}};
    x.parapharmChanges = true;
    x.parapharmFile = {QStringLiteral("pf.txt"), {QStringLiteral("Π1"), QStringLiteral("Π2")}};

    QList<Turn> dialogue = LoginTurns(1, 0);
    // Each 809 closes one file and the reply opens the next: GETF for farm.txt, GETPF for pf.txt,
    // BYE after the last. RETR carries 0 for the answer and 2 and 3 for the change files. Each
    // line of a file is a GETLN turn of its own, hence two for pf.txt.
    dialogue += QList<Turn>{
        {QStringLiteral("229 "), QStringLiteral("STOR ORDERS.TXT")},
        {QStringLiteral("700 "), QStringLiteral("ADDLN 1;Είδος 1;2\n2;Είδος 2;2\n3;Είδος 3;2\n4;Είδος 4;2\n5;Είδος 5;2\n")},
        {QStringLiteral("701 "), QStringLiteral("ADDLN 6;Είδος 6;2\n7;Είδος 7;2\n")},
        {QStringLiteral("701 "), QStringLiteral("MKPAR")},
        {QStringLiteral("105 "), QStringLiteral("RETR 0 APANTISI.TXT")},
        {QStringLiteral("GETLN Α1\n"), kAdded},
        {QStringLiteral("809 "), QStringLiteral("GETF")},
        {QStringLiteral("MKFILE farm.txt"), QStringLiteral("RETR 2 farm.txt")},
        {QStringLiteral("GETLN Φ1\n"), kAdded},
        {QStringLiteral("809 "), QStringLiteral("GETPF")},
        {QStringLiteral("MKFILE pf.txt"), QStringLiteral("RETR 3 pf.txt")},
        {QStringLiteral("GETLN Π1\n"), kAdded},
        {QStringLiteral("GETLN Π2\n"), kAdded},
        {QStringLiteral("809 "), QStringLiteral("BYE")},
        {QStringLiteral("999 "), QString()},
    };
    Play(SendOrderExchange(x), dialogue);
}

TEST(OrderGateExchanges, OtherStandardExchanges)
{
    // Mode 3, choice 5, an empty order file: "ADDLN " on 700, "BATE" on the next 701.
    OrderExchange modeThree;
    // Mode and choice must agree with the LoginTurns(3, 5) call that follows.
    modeThree.login = {3, QStringLiteral("FARM01"), QStringLiteral("secret"), 5};
    QList<Turn> modeThreeTurns = LoginTurns(3, 5);
    // With no answer lines set, 809 follows RETR directly, without a GETLN.
    modeThreeTurns += QList<Turn>{{QStringLiteral("229 "), QStringLiteral("STOR ORDERS.TXT")},
                                  {QStringLiteral("700 "), QStringLiteral("ADDLN ")},
                                  {QStringLiteral("701 "), QStringLiteral("BATE")},
                                  {QStringLiteral("105 "), QStringLiteral("RETR 0 APANTISI.TXT")},
                                  {QStringLiteral("809 "), QStringLiteral("BYE")},
                                  {QStringLiteral("999 "), QString()}};

    AvailabilityExchange cancelled;
    cancelled.answerFileName = QStringLiteral("ORDERS.TXT");
    cancelled.orderLines = {QStringLiteral("1;Είδος;1")};
    cancelled.availabilityLines = {QStringLiteral("1;ΝΑΙ")};
    // This is what makes the dialogue end in DPAR where the others say BYE; the server closes with
    // 999 all the same.
    cancelled.confirmed = false;
    QList<Turn> cancelledTurns = LoginTurns(1, 4);
    cancelledTurns += QList<Turn>{{QStringLiteral("229 "), QStringLiteral("STOR ORDERS.TXT")},
                                  {QStringLiteral("700 "), QStringLiteral("ADDLN 1;Είδος;1\n")},
                                  {QStringLiteral("701 "), QStringLiteral("MKPAR")},
                                  {QStringLiteral("105 "), QStringLiteral("RETR 1 ELDIARDERS.TXT")},
                                  {QStringLiteral("GETLN 1;ΝΑΙ\n"), kAdded},
                                  {QStringLiteral("809 "), QStringLiteral("DPAR")},
                                  {QStringLiteral("999 "), QString()}};

    ModeTwoExchange answers;
    answers.subCommand = 2;
    answers.fileArgument = QStringLiteral("12345");
    // A fixed day keeps the expected name apantiseis20261214.txt independent of the clock.
    answers.today = QDate(2026, 12, 14);
    answers.lines = {QStringLiteral("x")};
    QList<Turn> answersTurns = LoginTurns(2, 0);
    // Nothing is stored in this mode: the reply to 229 is the BESP1 request, with fileArgument as
    // its last word, and the server goes straight to 105.
    answersTurns += QList<Turn>{{QStringLiteral("229 "), QStringLiteral("BESP1 apantiseis20261214.txt 12345")},
                                {QStringLiteral("105 "), QStringLiteral("RETR 5 apantiseis20261214.txt")},
                                {QStringLiteral("GETLN x\n"), kAdded},
                                {QStringLiteral("809 "), QStringLiteral("BYE")},
                                {QStringLiteral("999 "), QString()}};

    // No file is transferred here; the client answers VERDN with BYE at once.
    QList<Turn> versionTurns = LoginTurns(1, 6);
    versionTurns += QList<Turn>{{QStringLiteral("229 "), QStringLiteral("NEWVER 20261201 08:05:09")},
                                {QStringLiteral("VERDN"), QStringLiteral("BYE")},
                                {QStringLiteral("999 "), QString()}};

    const struct
    {
        const char* name;
        OrderGateScript script;
        QList<Turn> dialogue;
    } cases[] = {
        {"mode 3, empty order", SendOrderExchange(modeThree), modeThreeTurns},
        {"availability cancelled", AvailabilityCheckExchange(cancelled), cancelledTurns},
        {"mode 2, answers", ModeTwoExchangeScript(answers), answersTurns},
        {"new version", NewVersionExchange({1, QStringLiteral("FARM01"), QStringLiteral("secret"), 6}, true), versionTurns},
    };
    // Each case gets a gate and a client of its own, and the trace names the case in a failure.
    // One that fails does not keep the later ones from running.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Play(c.script, c.dialogue);
    }
}

// Pins the naming rules the dialogues above rely on. The directory is dropped and the name put in
// capitals, with Greek accents kept (ί becomes Ί). For availability, ELDIA takes the place of the
// first letter of ORDERS.TXT, while ANS.TXT stays as it is.
TEST(OrderGateExchanges, NamesAsTheClientFormsThem)
{
    EXPECT_EQ(OrderFileName(QStringLiteral("C:\\Data\\Orders.txt")), QStringLiteral("ORDERS.TXT"));
    EXPECT_EQ(OrderFileName(QStringLiteral("παραγγελία.txt")), QStringLiteral("ΠΑΡΑΓΓΕΛΊΑ.TXT"));
    EXPECT_EQ(AvailabilityFileName(QStringLiteral("Orders.txt")), QStringLiteral("ELDIARDERS.TXT"));
    EXPECT_EQ(AvailabilityFileName(QStringLiteral("Ans.txt")), QStringLiteral("ANS.TXT"));
    // Six lines split into five and one, and each line ends in "\n", the last of a group too. The
    // expected list stands in parentheses because the macro would otherwise split it at its comma.
    EXPECT_EQ(AddLineGroups({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                             QStringLiteral("e"), QStringLiteral("f")}),
              (QStringList{QStringLiteral("a\nb\nc\nd\ne\n"), QStringLiteral("f\n")}));
}

} // namespace
} // namespace tvpeers::gate
