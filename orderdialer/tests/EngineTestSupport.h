// Runs the connection engine against the scripted order server on loopback and records
// everything an exchange leaves: the client's bytes, the trace, the history file, the error
// file and the received files, as one byte record for golden comparison.
#pragma once

#include "orderdialer/SocketServer.h"
#include "tests/peers/OrderGatePeer.h"
#include "tests/support/TempDrives.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QStringList>

#include <mutex>

namespace odtest {

// The main dialog's part as far as the engine sees it: trace lines, statistics, history
// records (appended to the history file as the main dialog does) and the end of a run.
class RecordingSink : public CSocketServerEventSink {
public:
    void OnServerLog(const CString& text) override;
    void OnServerBytesSent(DWORD total) override;
    void OnServerBytesReceived(DWORD total) override;
    void OnServerStatistic(int index, DWORD value) override;
    void OnServerHistoryRecord(const CString& date, const CString& entryNumber, const CString& text) override;
    void OnServerFinished() override;

    QStringList Log() const;
    // True once a line containing `text` was logged.
    bool Logged(const QString& text) const;

    QString historyFile = QStringLiteral("C:\\TV\\OrderDialer_History.txt");
    // While set, a trace line from another thread than the GUI thread that contains this
    // text holds that thread for blockMs (a thread that does not react).
    QString blockOn;
    int blockMs = 0;

    mutable std::mutex mutex;
    QStringList lines;
    QList<QPair<int, DWORD>> statistics;
    DWORD bytesSent = 0;
    DWORD bytesReceived = 0;
    int finished = 0;
};

// Trace lines with the connection thread's id replaced by 7, as "[7] ..." lines in
// Windows-1253 with CR LF (the trace file's form).
QByteArray TraceBytes(QStringList lines);

// One exchange through a CSocketServer whose settings the test has set.
struct EngineRun {
    bool started = false;      // Start() returned TRUE
    bool ended = false;        // the thread's end was reported (message 1226) in time
    bool gatePassed = false;
    QString gateReport;
    QByteArray wire;           // what the client sent
    QStringList log;           // the sink's trace lines, in order
};

// Starts the gate with `sessions`, points the server at it (unless address/port are given:
// then at those), runs Start, waits for the disconnection and the gate's end, then Stop.
EngineRun RunEngine(CSocketServer& server, RecordingSink& sink, const QList<tvpeers::OrderGateScript>& sessions,
                    int timeoutMs = 20000);

// One record: "== <title> ==" CR LF followed by the bytes, for every part.
class RunRecord {
public:
    void Add(const QString& title, const QByteArray& bytes);
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

} // namespace odtest
