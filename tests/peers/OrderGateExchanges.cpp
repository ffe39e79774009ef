// Ready-made order-line exchanges.
#include "tests/peers/OrderGateExchanges.h"

#include <QtCore/QRegularExpression>

namespace tvpeers::gate {

QString Greeting() { return QStringLiteral("220 OrderGate: Καλώς ήρθατε."); }
QString AskUser() { return QStringLiteral("221 Δώστε όνομα χρήστη."); }
QString AskPassword() { return QStringLiteral("331 Δώστε κωδικό."); }
QString LoggedIn() { return QStringLiteral("230 Συνδεθήκατε."); }
QString AskOperation() { return QStringLiteral("229 Ποια εργασία;"); }
QString SendOrder() { return QStringLiteral("700 Στείλτε την παραγγελία."); }
QString SendMore() { return QStringLiteral("701 Συνεχίστε."); }
QString FileReady() { return QStringLiteral("105 Το αρχείο είναι έτοιμο."); }
QString FileComplete() { return QStringLiteral("809 Τέλος αρχείου."); }
QString Success() { return QStringLiteral("999 Η επικοινωνία ολοκληρώθηκε."); }
QString NewVersionReady() { return QStringLiteral("VERDN Υπάρχει νέα έκδοση."); }
QString NoNewVersion() { return QStringLiteral("106 Δεν υπάρχει νέα έκδοση."); }

QString Line(int code)
{
    return QStringLiteral("%1 Μήνυμα %1 του OrderGate.").arg(code);
}

QList<int> FailureCodes() { return {101, 102, 103, 104, 107, 503, 504, 530, 550, 601, 602, 750}; }
QList<int> PartialEndCodes() { return {902, 903}; }
QList<int> ByeCodes() { return {106, 650, 651, 900, 901}; }
QList<int> ParapharmCodes() { return {904, 905, 906, 907}; }

QString OrderFileName(const QString& windowsPath)
{
    return windowsPath.mid(windowsPath.lastIndexOf(u'\\') + 1).toUpper();
}

QString AvailabilityFileName(const QString& answerFileName)
{
    return answerFileName.toUpper().replace(u'O', QStringLiteral("ELDIA"));
}

QString UploadClosing(int mode)
{
    switch (mode) {
    case 1: return QStringLiteral("MKPAR");
    case 2: return QStringLiteral("MKENT");
    case 3: return QStringLiteral("BATE");
    default: return QString();
    }
}

QStringList AddLineGroups(const QStringList& orderLines)
{
    QStringList groups;
    for (qsizetype i = 0; i < orderLines.size(); i += 5) {
        QString group;
        for (const QString& line : orderLines.mid(i, 5))
            group += line + u'\n';
        groups.append(group);
    }
    return groups;
}

// --- pieces ----------------------------------------------------------------------------------

OrderGateScript& GreetAndLogin(OrderGateScript& script, const Login& login)
{
    return script.send(Greeting())
        .expect(QStringLiteral("APPMD %1").arg(login.mode))
        .send(AskUser())
        .expect(QStringLiteral("USER ") + login.user)
        .send(AskPassword())
        .expect(QStringLiteral("PASS ") + login.password)
        .send(LoggedIn())
        .expect(QStringLiteral("MOD %1").arg(login.choice));
}

OrderGateScript& OpenOperation(OrderGateScript& script, const LineMatch& expectedRequest)
{
    return script.send(AskOperation()).expect(expectedRequest);
}

OrderGateScript& UploadOrder(OrderGateScript& script, const QStringList& orderLines,
                             const QString& closing)
{
    QStringList groups = AddLineGroups(orderLines);
    if (groups.isEmpty())
        groups.append(QString()); // "700" is answered even for an empty file
    script.send(SendOrder());
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (i > 0)
            script.send(SendMore());
        script.expect(QStringLiteral("ADDLN ") + groups.at(i));
    }
    return script.send(SendMore()).expect(closing);
}

OrderGateScript& DeliverFile(OrderGateScript& script, const QString& requestLine,
                             const LineMatch& expectedRetr, const QStringList& lines)
{
    return script.send(requestLine).expect(expectedRetr).sendLines(lines).send(FileComplete());
}

OrderGateScript& DeliverMadeFile(OrderGateScript& script, int state, const DataFile& file)
{
    return DeliverFile(script, QStringLiteral("MKFILE ") + file.name,
                       LineMatch::exact(QStringLiteral("RETR %1 %2").arg(state).arg(file.name)), file.lines);
}

OrderGateScript& Finish(OrderGateScript& script, const QString& endLine)
{
    return script.send(endLine).expectClose();
}

// --- whole exchanges -------------------------------------------------------------------------

namespace {

LineMatch Retr(int state, const QString& name)
{
    return LineMatch::exact(QStringLiteral("RETR %1 %2").arg(state).arg(name));
}

// After the answer file's "809" in mode 1, choice 0.
void AfterAnswerChoiceZero(OrderGateScript& script, const OrderExchange& x)
{
    if (x.pharmChanges) {
        script.expect(QStringLiteral("GETF"));
        DeliverMadeFile(script, 2, x.pharmFile);
    }
    if (!x.parapharmChanges) {
        script.expectSilence(x.silenceMs);
        return;
    }
    script.expect(QStringLiteral("GETPF"));
    DeliverMadeFile(script, 3, x.parapharmFile);
    script.expect(QStringLiteral("BYE"));
}

} // namespace

OrderGateScript SendOrderExchange(const OrderExchange& x)
{
    OrderGateScript script;
    GreetAndLogin(script, x.login);
    OpenOperation(script, LineMatch::exact(QStringLiteral("STOR ") + x.orderFileName));
    UploadOrder(script, x.orderLines, UploadClosing(x.login.mode));
    DeliverFile(script, FileReady(), Retr(0, x.answerFileName), x.answerLines);
    if (x.login.mode == 1 && x.login.choice == 0)
        AfterAnswerChoiceZero(script, x);
    else
        script.expect(QStringLiteral("BYE"));
    return Finish(script, x.endLine);
}

OrderGateScript AnswerOnlyExchange(const Login& login, const DataFile& answer, const QString& endLine)
{
    OrderGateScript script;
    GreetAndLogin(script, login);
    OpenOperation(script, Retr(0, answer.name));
    script.sendLines(answer.lines).send(FileComplete()).expect(QStringLiteral("BYE"));
    return Finish(script, endLine);
}

OrderGateScript ProductChangesExchange(const Login& login, const DataFile& changes, const QString& endLine)
{
    OrderGateScript script;
    GreetAndLogin(script, login);
    OpenOperation(script, LineMatch::exact(QStringLiteral("GETPF")));
    DeliverMadeFile(script, 3, changes).expect(QStringLiteral("BYE"));
    return Finish(script, endLine);
}

OrderGateScript WholeProductFileExchange(const Login& login, const DataFile& productFile,
                                         const QString& endLine)
{
    OrderGateScript script;
    GreetAndLogin(script, login);
    OpenOperation(script, LineMatch::exact(QStringLiteral("GETPF2")));
    DeliverMadeFile(script, 4, productFile).expect(QStringLiteral("BYE"));
    return Finish(script, endLine);
}

OrderGateScript AvailabilityCheckExchange(const AvailabilityExchange& x)
{
    OrderGateScript script;
    GreetAndLogin(script, x.login);
    OpenOperation(script, LineMatch::exact(QStringLiteral("STOR ") + x.orderFileName));
    UploadOrder(script, x.orderLines, UploadClosing(x.login.mode));
    DeliverFile(script, FileReady(), Retr(1, AvailabilityFileName(x.answerFileName)), x.availabilityLines);
    if (!x.confirmed) {
        script.expect(QStringLiteral("DPAR"), x.dialogTimeoutMs);
        return Finish(script, x.endLine);
    }
    script.expect(Retr(0, x.answerFileName), x.dialogTimeoutMs)
        .sendLines(x.answerLines)
        .send(FileComplete())
        .expect(QStringLiteral("BYE"));
    return Finish(script, x.endLine);
}

OrderGateScript NewVersionExchange(const Login& login, bool newVersionReady, const QString& programTime,
                                   int updateTimeoutMs, const QString& endLine)
{
    OrderGateScript script;
    GreetAndLogin(script, login);
    OpenOperation(script, programTime.isEmpty()
                              ? LineMatch::regex(QStringLiteral("NEWVER \\d{8} \\d{2}:\\d{2}:\\d{2}"))
                              : LineMatch::exact(QStringLiteral("NEWVER ") + programTime));
    if (newVersionReady)
        script.send(NewVersionReady()).expect(QStringLiteral("BYE"), updateTimeoutMs);
    else
        script.send(NoNewVersion()).expect(QStringLiteral("BYE"));
    return Finish(script, endLine);
}

OrderGateScript ModeTwoExchangeScript(const ModeTwoExchange& x)
{
    OrderGateScript script;
    GreetAndLogin(script, x.login);
    if (x.subCommand == 2) {
        const QString date = x.today.isValid() ? x.today.toString(QStringLiteral("yyyyMMdd"))
                                               : QStringLiteral("\\d{8}");
        const QString name = QStringLiteral("apantiseis") + date + QStringLiteral("\\.txt");
        OpenOperation(script, LineMatch::regex(QStringLiteral("BESP1 ") + name + u' '
                                               + QRegularExpression::escape(x.fileArgument)));
        DeliverFile(script, FileReady(), LineMatch::regex(QStringLiteral("RETR 5 ") + name), x.lines);
    } else if (x.subCommand == 3) {
        OpenOperation(script, LineMatch::exact(QStringLiteral("BESP2 ") + x.fileArgument));
        DeliverFile(script, FileReady(), Retr(6, QStringLiteral("ExetaseisArxeio.txt")), x.lines);
    } else {
        OpenOperation(script, LineMatch::exact(QStringLiteral("STOR ") + x.orderFileName));
        UploadOrder(script, x.orderLines, UploadClosing(2));
        return Finish(script, x.endLine);
    }
    script.expect(QStringLiteral("BYE"));
    return Finish(script, x.endLine);
}

} // namespace tvpeers::gate
