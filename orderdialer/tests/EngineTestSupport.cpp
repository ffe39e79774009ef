// The recording sink and the engine runner of the engine tests.
#include "EngineTestSupport.h"
#include "ProtocolTestSupport.h"

#include "orderdialer/ProtocolHandler.h"
#include "platform/mfc/WinThread.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <thread>

namespace odtest {

// Collects what the engine reports through its event sink and drives one exchange from start to
// stop. The callbacks that fill the sink's own fields and the methods that read them share one
// mutex, so a test can look for a trace line while the connection thread is still logging.
// RunEngine builds on that: it waits for the disconnection line in the sink, stops the engine and
// only then copies the log.
void RecordingSink::OnServerLog(const CString& text)
{
    {
        std::lock_guard lock(mutex);
        lines.append(text.qt());
    }
    // The lock is already released here, so Logged can find the new line while its thread sleeps.
    if (!blockOn.isEmpty() && text.qt().contains(blockOn) && QThread::currentThread() != qApp->thread())
        std::this_thread::sleep_for(std::chrono::milliseconds(blockMs));
}

void RecordingSink::OnServerBytesSent(DWORD total)
{
    std::lock_guard lock(mutex);
    bytesSent = total;
}

void RecordingSink::OnServerBytesReceived(DWORD total)
{
    std::lock_guard lock(mutex);
    bytesReceived = total;
}

void RecordingSink::OnServerStatistic(int index, DWORD value)
{
    std::lock_guard lock(mutex);
    statistics.append({index, value});
}

void RecordingSink::OnServerHistoryRecord(const CString& date, const CString& entryNumber, const CString& text)
{
    CProtocolHandler::AppendHistoryRecord(CString(historyFile), date, entryNumber, text);
}

void RecordingSink::OnServerFinished()
{
    std::lock_guard lock(mutex);
    ++finished;
}

QStringList RecordingSink::Log() const
{
    std::lock_guard lock(mutex);
    return lines;
}

bool RecordingSink::Logged(const QString& text) const
{
    std::lock_guard lock(mutex);
    for (const QString& line : lines)
        if (line.contains(text))
            return true;
    return false;
}

QByteArray TraceBytes(QStringList lines)
{
    // "[4711] text" becomes "[7] text"; a line without a leading id stays as it is.
    static const QRegularExpression threadId(QStringLiteral("^\\[\\d+\\] "));
    lines.replaceInStrings(threadId, QStringLiteral("[7] "));
    return AnsiLines(lines);
}

EngineRun RunEngine(CSocketServer& server, RecordingSink& sink, const QList<tvpeers::OrderGateScript>& sessions,
                    int timeoutMs)
{
    EngineRun run;
    tvpeers::OrderGatePeer gate(sessions);
    // The peer's own deadline lies 5 s behind the engine wait: 25000 for the default 20000.
    gate.setDeadline(timeoutMs + 5000);
    if (!gate.start()) {
        run.gateReport = gate.report();
        return run;
    }
    server.SetServerAddress(CString(tvpeers::OrderGatePeer::address()));
    server.SetPort(gate.port());
    run.started = server.Start() != FALSE;
    if (run.started) {
        const QString ended = QStringLiteral("Αποσυνδεθήκατε από την IP");
        run.ended = tv::WaitWithMessageLoop([&] { return sink.Logged(ended); }, static_cast<DWORD>(timeoutMs)) == 0;
    }
    gate.waitForFinished(timeoutMs);
    // Stop comes before the log is copied, so the lines it writes are in the run too.
    server.Stop();
    run.gatePassed = gate.passed();
    run.gateReport = gate.report();
    run.wire = gate.transcript(0);
    run.log = sink.Log();
    return run;
}

void RunRecord::Add(const QString& title, const QByteArray& bytes)
{
    m_bytes += "== " + title.toUtf8() + " ==\r\n";
    m_bytes += bytes;
    // Empty bytes also get a line end, so the next title starts on a new line.
    if (!bytes.endsWith('\n'))
        m_bytes += "\r\n";
}

} // namespace odtest
