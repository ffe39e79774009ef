// Runs the protocol handler against a scripted order server without sockets: the script's
// server lines are fed to the handler, its replies are checked against the script's
// expectations, and everything the handler hands the connection is recorded.
#pragma once

#include "orderdialer/ProtocolHandler.h"
#include "tests/peers/OrderGateExchanges.h"
#include "tests/peers/OrderGateScript.h"
#include "tests/support/TempDrives.h"

#include <gtest/gtest.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

namespace odtest {

class RecordingLink : public CProtocolLink {
public:
    BOOL SendBytes(const QByteArray& bytes) override;
    void CountSent(int bytes) override { sentCount += bytes; }
    void CloseConnection() override { closed = true; }
    void Trace(const CString& text) override;
    void AddHistoryRecord(const CString& date, const CString& entryNumber, const CString& text) override;
    void EndExchange(int exitCode) override { ends.append(exitCode); }
    int ShowAvailabilityDialog(const CString& path) override;
    int CheckForUpdate(const CString& siteUrl, const CString& publicKey) override;

    // Replies not yet taken by the script, decoded from 737.
    QStringList TakeReplies();

    QByteArray sent;          // every byte sent, as on the wire
    QStringList pending;      // replies not yet checked
    QByteArray traceFile;     // "[7] ..." lines, Windows-1253, CR LF
    QString historyFile = QStringLiteral("C:\\TV\\OrderDialer_History.txt");
    QList<int> ends;
    bool closed = false;
    bool failSends = false;
    int sentCount = 0;
    int availabilityResult = 1;
    QStringList availabilityFiles;
    int updateResult = 0;
    int updateCalls = 0;
    bool realUpdate = false; // run CAutoUpdater instead of answering updateResult
};

// The lines as a Windows-1253 text file with CR LF ends.
QByteArray AnsiLines(const QStringList& lines);
// "<stem> <n>\tΠοσότητα <3n>" for n = 1..count.
QStringList Numbered(const QString& stem, int count);
// The login of the tests ("FARM01", "secret") with the mode and choice.
tvpeers::gate::Login LoginOf(int mode, int choice);
// The standard exchanges of the tests: the order "PARAGG.TXT" sent and the answer received
// (mode 1 or 3), and mode 2's sub-commands with the file argument "ARG-17" on 14/12/2026.
tvpeers::OrderGateScript OrderScript(int mode, int choice, const QStringList& orderLines, const QStringList& answerLines);
tvpeers::OrderGateScript ModeTwoScript(int subCommand, const QStringList& orderLines, const QStringList& lines);

// What every exchange test starts from: the program "C:\TV\OrderDialer.exe", the clock at
// 14/12/2026 10:30, every message box recorded (its text, whether on the GUI thread) and
// answered IDOK, and the order file "C:\Data\Paragg.txt" holding orderLines.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    tv::test::TempDrives drives;
    QStringList boxes;
    QList<bool> boxThreads;
    const QStringList orderLines = Numbered(QStringLiteral("Είδος"), 12);
};

// Plays the script against the handler. Returns the failures (empty when every expectation
// was met and no reply was left over).
QStringList Play(const tvpeers::OrderGateScript& script, CProtocolHandler& handler, RecordingLink& link);

// Checks that every protected value ("=ENC1:...") of the Windows-1253 file opens, in order,
// to the given secrets and puts "<protected>" in its place, so the rest compares byte for byte.
QByteArray MaskProtected(const QByteArray& bytes, const QStringList& secrets);

// A file of the test data folder; "<missing golden>" when absent. With TV_UPDATE_GOLDEN set,
// WriteGolden writes the actual bytes instead of comparing.
QByteArray Golden(const QString& name);
void ExpectGolden(const QString& name, const QByteArray& actual);

} // namespace odtest
