// Ready-made scripts for the standard exchanges of the order line, so that a test of the order
// client composes them instead of writing every line. The server's own texts after each code
// are this stand-in's (the client reads only the codes); the client's lines are those it must
// send: "APPMD %d", "USER %s", "PASS %s", "MOD %d", "STOR %s", "ADDLN %s", "MKPAR"/"MKENT"/
// "BATE", "RETR %d %s", the "801 ..." reply per data line, "GETF", "GETPF", "GETPF2",
// "NEWVER %s", "BESP1 %s %s", "BESP2 %s", "DPAR" and "BYE".
//
// Data lines ("GETLN") go lock-step, each as "GETLN <line>\n": the client appends the argument
// as it comes, so the received file holds the lines with CR LF ends.
//
// The pieces append to a script and return it; the whole exchanges return a new script that
// ends with the final code and the client's close.
//
// Faults, composed from the pieces:
//   a failure code after the login:  GreetAndLogin(s, login); Finish(s, Line(530));
//   a partial end (902/903), an unknown code ("123 ..."): the same with that line;
//   a code answered "BYE":           s.send(Line(106)).expect("BYE"); Finish(s, Success());
//   a close before "220":            OrderGateScript().close()
//   a close in the middle of a file: s.send(FileReady()).expect(...);
//                                    DataLineOptions o; o.maxLines = 2; s.sendLines(lines, o).close();
//   the lines cut across receives:   DataLineOptions o; o.lockStep = false; o.splitAt = {3, 17};
#pragma once

#include "tests/peers/OrderGateScript.h"

#include <QtCore/QDate>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tvpeers::gate {

// The lines the stand-in server sends with each code.
QString Greeting();          // "220 ..."
QString AskUser();           // "221 ..."
QString AskPassword();       // "331 ..."
QString LoggedIn();          // "230 ..."
QString AskOperation();      // "229 ..."
QString SendOrder();         // "700 ..."
QString SendMore();          // "701 ..."
QString FileReady();         // "105 ..."
QString FileComplete();      // "809 ..."
QString Success();           // "999 ..."
QString NewVersionReady();   // "VERDN ..."
QString NoNewVersion();      // "106 ..."
// A line of the given code with a short text of this server (e.g. Line(530) "530 ...").
QString Line(int code);

// The codes the client treats alike.
QList<int> FailureCodes();   // 101 102 103 104 107 503 504 530 550 601 602 750
QList<int> PartialEndCodes(); // 902 903
QList<int> ByeCodes();       // 106 650 651 900 901
QList<int> ParapharmCodes(); // 904 905 906 907

// Names as the client forms them: the file-name part of a Windows path (after the last
// backslash) in capitals; the availability file is the answer file's name in capitals with
// every "O" replaced by "ELDIA".
QString OrderFileName(const QString& windowsPath);
QString AvailabilityFileName(const QString& answerFileName);
// The closing keyword of the order upload in a mode (1 "MKPAR", 2 "MKENT", 3 "BATE").
QString UploadClosing(int mode);
// The groups the client sends for an order file's lines: up to 5 lines, each ending "\n".
QStringList AddLineGroups(const QStringList& orderLines);

struct Login
{
    int mode = 1;
    QString user = QStringLiteral("FARM01");
    QString password = QStringLiteral("secret");
    int choice = 0;
};

// A file the server hands over after "MKFILE": its name and its lines.
struct DataFile
{
    QString name;
    QStringList lines;
};

// --- pieces ----------------------------------------------------------------------------------

// 220 -> APPMD, 221 -> USER, 331 -> PASS, 230 -> MOD.
OrderGateScript& GreetAndLogin(OrderGateScript& script, const Login& login);
// 229 -> the expected opening request.
OrderGateScript& OpenOperation(OrderGateScript& script, const LineMatch& expectedRequest);
// 700 -> ADDLN group, each 701 -> the next group, the last 701 -> the closing keyword.
OrderGateScript& UploadOrder(OrderGateScript& script, const QStringList& orderLines,
                             const QString& closing);
// requestLine ("105 ..." or "MKFILE name") -> expectedRetr; the data lines lock-step; "809".
OrderGateScript& DeliverFile(OrderGateScript& script, const QString& requestLine,
                             const LineMatch& expectedRetr, const QStringList& lines);
// "MKFILE <name>" -> "RETR <state> <name>"; the data lines; "809".
OrderGateScript& DeliverMadeFile(OrderGateScript& script, int state, const DataFile& file);
// endLine (e.g. "999 ...") and the client's close.
OrderGateScript& Finish(OrderGateScript& script, const QString& endLine);

// --- whole exchanges -------------------------------------------------------------------------

// Mode 1 choice 0 or 5, or mode 3 choice 0 or 5: the order sent, the answer received and, for
// mode 1 choice 0, the changes of the pharmaceuticals file ("GETF", when pharmChanges) and the
// product-file changes ("GETPF", when parapharmChanges). Where the client sends nothing more
// (both flags clear, or "GETF" without the product-file flag) the server waits silenceMs and
// ends.
struct OrderExchange
{
    Login login;
    QString orderFileName = QStringLiteral("ORDERS.TXT");
    QStringList orderLines;
    QString answerFileName = QStringLiteral("APANTISI.TXT");
    QStringList answerLines;
    bool pharmChanges = false;     // "ENERG_BTN3"
    DataFile pharmFile;
    bool parapharmChanges = false; // "ENERG_BTN1"
    DataFile parapharmFile;
    int silenceMs = 300;
    QString endLine = Success();
};
OrderGateScript SendOrderExchange(const OrderExchange& exchange);

// Choice 1 (mode 1 or 3): "RETR 0 <answer>" and the answer only.
OrderGateScript AnswerOnlyExchange(const Login& login, const DataFile& answer,
                                   const QString& endLine = Success());
// Choice 2: "GETPF", the product-file changes through "MKFILE" (state 3).
OrderGateScript ProductChangesExchange(const Login& login, const DataFile& changes,
                                       const QString& endLine = Success());
// Choice 3: "GETPF2", the whole product file through "MKFILE" (state 4).
OrderGateScript WholeProductFileExchange(const Login& login, const DataFile& productFile,
                                         const QString& endLine = Success());

// Choice 4: the order sent, the availability file received ("105" -> "RETR 1 <ELDIA name>"),
// then, when the user confirms the dialog, the answer file ("RETR 0 <answer>"), else "DPAR".
struct AvailabilityExchange
{
    Login login{1, QStringLiteral("FARM01"), QStringLiteral("secret"), 4};
    QString orderFileName = QStringLiteral("ORDERS.TXT");
    QStringList orderLines;
    QString answerFileName = QStringLiteral("APANTISI.TXT");
    QStringList availabilityLines;
    bool confirmed = true;
    QStringList answerLines;
    int dialogTimeoutMs = 30000; // the user's time with the availability dialog
    QString endLine = Success();
};
OrderGateScript AvailabilityCheckExchange(const AvailabilityExchange& exchange);

// Choice 6: "NEWVER yyyymmdd hh:mm:ss" (or exactly programTime when given); then "VERDN" and,
// after the client's update run (updateTimeoutMs), its "BYE"; or "106" and its "BYE".
OrderGateScript NewVersionExchange(const Login& login, bool newVersionReady,
                                   const QString& programTime = QString(),
                                   int updateTimeoutMs = 30000, const QString& endLine = Success());

// Mode 2. Sub-command 1: "STOR <order>", the upload closed with "MKENT". Sub-command 2:
// "BESP1 apantiseis<yyyymmdd>.txt <argument>", "105" -> "RETR 5 <same name>". Sub-command 3:
// "BESP2 <argument>", "105" -> "RETR 6 ExetaseisArxeio.txt". The files end with "809" -> "BYE".
// A null today accepts any eight digits as the date.
struct ModeTwoExchange
{
    Login login{2, QStringLiteral("FARM01"), QStringLiteral("secret"), 0};
    int subCommand = 1;
    QString fileArgument;
    QString orderFileName = QStringLiteral("ORDERS.TXT");
    QStringList orderLines;
    QDate today;
    QStringList lines;
    QString endLine = Success();
};
OrderGateScript ModeTwoExchangeScript(const ModeTwoExchange& exchange);

} // namespace tvpeers::gate
