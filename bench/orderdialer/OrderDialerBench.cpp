// Receives one product file of 200,000 lines from the scripted order server twice in the same
// run: through the order client's connection engine (CSocketServer, its connection thread, the
// line splitter and the protocol handler writing the received file), and through a bare
// lock-step socket loop (blocking POSIX socket, lines split by hand, each line written to a file
// that stays open and then the "801" reply). "801" tells the server that the line is in the
// client's file, so both sides put every line into the file (one write, no buffering in the
// process) before they answer; only the engine opens and closes the file for each line. Both
// answer the same script; the server side costs the same for both. Each pair runs twice in a
// round: with the threads free to use every CPU, then with the whole process pinned to one CPU
// (the server, the engine's threads and the GUI thread then share it). A run ends when the server has played
// its script to the end, so the bench watches nothing of the engine's own output, and the main
// thread sleeps in its event loop meanwhile (a check every 50 ms). Prints lines
// per second of each and the ratio engine / bare, unpinned and pinned, with the process's
// context switches and CPU time per line (the server's share is the same in both). The rounds
// (default 3) run one after the other; the ratio reported is the median of the rounds' ratios,
// each round's printed beside it, with the first round's ratio. After every run the received
// file is compared with the server's product file (its lines in Windows-1253); a run that
// received anything else counts as failed and the exit status is 1.
//
// Usage: orderdialer_bench [--lines=N] [--rounds=N] [benchmark options]
#include "orderdialer/SocketServer.h"
#include "platform/mfc/MsgBox.h"
#include "platform/mfc/WinThread.h"
#include "platform/win32/CodePage.h"
#include "platform/win32/Path.h"
#include "tests/peers/OrderGateExchanges.h"
#include "tests/peers/OrderGatePeer.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <benchmark/benchmark.h>

#include <QtCore/QDirIterator>

#include <arpa/inet.h>
#include <sched.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace tvpeers;

namespace {

int g_lines = 200000;
QStringList g_productLines;
int g_rounds = 3;
// Per run name, one value per round.
std::map<std::string, std::vector<double>> g_linesPerSecond;
std::map<std::string, std::vector<double>> g_switchesPerLine;
std::map<std::string, std::vector<double>> g_cpuPerLine; // µs of the whole process (server included)
const QString kFileName = QStringLiteral("pf.txt");
QString g_dataFolder;          // C:\Data
int g_wrongFiles = 0;          // runs whose received file is not the server's

gate::Login BenchLogin() { return gate::Login{1, QStringLiteral("FARM01"), QStringLiteral("secret"), 2}; }

// Choice 2: "GETPF", the product-file changes through "MKFILE" (state 3), then "999"; built
// once, before anything is timed.
const OrderGateScript& ProductFileScript()
{
    static const OrderGateScript script =
        gate::ProductChangesExchange(BenchLogin(), gate::DataFile{kFileName, g_productLines});
    return script;
}

// Whether the server saw the whole script; prints its report when not.
bool Passed(const OrderGatePeer& gate, const char* run)
{
    if (!gate.passed())
        std::fprintf(stderr, "%s run: %s\n", run, qPrintable(gate.report().left(2000)));
    return gate.passed();
}

// The received file of a run in C:\Data (`name`, any case, as the path layer writes it).
QString ReceivedFile(const QString& name)
{
    for (const QString& entry : QDir(g_dataFolder).entryList(QDir::Files)) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(g_dataFolder).filePath(entry);
    }
    return QString();
}

// Whether the file holds the server's product lines, in order and nothing else, as 1253 text
// (line ends CR LF or LF); removes it, so that the next run starts without it.
bool HoldsServerLines(const QString& path, const char* run)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s run: no received file\n", run);
        return false;
    }
    QByteArray bytes = f.readAll();
    f.close();
    QFile::remove(path);
    bytes.replace("\r\n", "\n");
    QByteArray expected;
    expected.reserve(bytes.size());
    for (const QString& line : g_productLines)
        expected += ToAnsi(CString(line)) + '\n';
    if (bytes == expected)
        return true;
    std::fprintf(stderr, "%s run: the received file (%lld bytes) differs from the server's (%lld bytes)\n", run,
                 static_cast<long long>(bytes.size()), static_cast<long long>(expected.size()));
    return false;
}

// Pins every thread of the process to the first CPU it may use (threads made later inherit
// it), or gives them back the CPUs they had at start.
void PinToOneCpu(bool pin)
{
    static cpu_set_t original;
    static const bool saved = sched_getaffinity(0, sizeof original, &original) == 0;
    if (!saved)
        return;
    cpu_set_t wanted = original;
    if (pin) {
        CPU_ZERO(&wanted);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &original)) {
                CPU_SET(cpu, &wanted);
                break;
            }
        }
    }
    QDirIterator tasks(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext())
        sched_setaffinity(tasks.next().section(QLatin1Char('/'), -1).toInt(), sizeof wanted, &wanted);
}

// ---- the engine -----------------------------------------------------------------------------

// Runs the main thread's event loop (the engine's window lives there) until the server has
// played its script. The loop sleeps between events: the check comes from a coarse timer, so
// the watching costs the shared CPU a wake-up every 50 ms, not one per few milliseconds.
void WaitForServerEnd(const OrderGatePeer& gate)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (gate.isFinished())
            loop.quit();
    });
    check.start(50);
    QTimer::singleShot(600000, &loop, &QEventLoop::quit);
    loop.exec();
}

bool RunEngine()
{
    OrderGatePeer gate(ProductFileScript());
    gate.setDeadline(600000);
    if (!gate.start())
        return false;
    CSocketServerEventSink sink;
    CSocketServer server;
    server.SetEventSink(&sink);
    server.SetUserPassword(CString("FARM01"), CString("secret"));
    server.SetPaths(CString("C:\\Data\\Paragg.txt"), CString("C:\\Data\\Apantisi.txt"), CString());
    server.SetMode(1);
    server.SetChoice(2);
    server.SetFileFlags(1, 0, 0);
    server.SetStatisticsMode(2);
    server.SetStatisticsInterval(5000);
    server.SetTimeout(5000);
    server.SetServerAddress(CString(OrderGatePeer::address()));
    server.SetPort(gate.port());
    if (!server.Start())
        return false;
    WaitForServerEnd(gate);
    server.Stop();
    return Passed(gate, "engine");
}

// ---- the bare loop --------------------------------------------------------------------------

// Answers the script's lines one by one over a blocking socket.
class BareClient {
public:
    bool Run(quint16 port, const QString& receivePath)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return false;
        m_file.setFileName(receivePath);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
            return false;
        bool ok = Loop();
        ::close(m_fd);
        m_file.close();
        return ok;
    }

private:
    bool Loop()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0)
                return n == 0;
            m_buffer.append(chunk, n);
            qsizetype start = 0;
            for (qsizetype end; (end = m_buffer.indexOf("\r\n", start)) >= 0; start = end + 2) {
                if (!Answer(m_buffer.mid(start, end - start)))
                    return true;
            }
            m_buffer.remove(0, start);
        }
    }
    // FALSE when the exchange is over.
    bool Answer(const QByteArray& line)
    {
        if (line.startsWith("GETLN ")) {
            QByteArray data = OemToChar(line.mid(6));
            data.replace("\n", "\r\n");
            if (m_file.write(data) != data.size())
                return false;
            return Send(m_lineAdded);
        }
        const QByteArray code = line.left(line.indexOf(' '));
        if (code == "220") return Send("APPMD 1");
        if (code == "221") return Send("USER FARM01");
        if (code == "331") return Send("PASS secret");
        if (code == "230") return Send("MOD 2");
        if (code == "229") return Send("GETPF");
        if (code == "MKFILE") return Send("RETR 3 " + kFileName.toLatin1());
        if (code == "809") return Send("BYE");
        return false;
    }
    bool Send(const QByteArray& text)
    {
        const QByteArray bytes = text + "\r\n";
        return ::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }

    int m_fd = -1;
    QFile m_file;
    QByteArray m_buffer;
    const QByteArray m_lineAdded = CharToOem(ToAnsi(CString("801 Προστέθηκε 1 γραμμή στο αρχείο του Client.")));
};

bool RunBare()
{
    OrderGatePeer gate(ProductFileScript());
    gate.setDeadline(600000);
    if (!gate.start())
        return false;
    BareClient client;
    const bool ok = client.Run(gate.port(), tv::NativePath(QStringLiteral("C:\\Data\\bare-") + kFileName));
    gate.waitForFinished(10000, false);
    return Passed(gate, "bare") && ok;
}

// Context switches and CPU time (user and system, in µs) of the whole process so far, ended
// threads included (the server's and the connection's threads end within a run).
struct ProcessUsage {
    long switches = 0;
    long forcedSwitches = 0; // preemptions: the thread could have gone on
    double cpuMicroseconds = 0;
};

ProcessUsage Usage()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return {};
    const auto micros = [](const timeval& t) { return double(t.tv_sec) * 1e6 + double(t.tv_usec); };
    return {usage.ru_nvcsw + usage.ru_nivcsw, usage.ru_nivcsw, micros(usage.ru_utime) + micros(usage.ru_stime)};
}

// Times runs of `run`; after each (outside the time) its received file `received` is compared.
void Measure(benchmark::State& state, const char* name, bool (*run)(), bool pinned, const QString& received)
{
    PinToOneCpu(pinned);
    for (auto _ : state) {
        const ProcessUsage before = Usage();
        QElapsedTimer timer;
        timer.start();
        const bool ran = run();
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!ran || !HoldsServerLines(ReceivedFile(received), name)) {
            ++g_wrongFiles;
            state.SkipWithError(name);
        }
        state.SetIterationTime(seconds);
        const ProcessUsage after = Usage();
        const double linesPerSecond = g_lines / seconds;
        const double switchesPerLine = double(after.switches - before.switches) / g_lines;
        const double cpuPerLine = (after.cpuMicroseconds - before.cpuMicroseconds) / g_lines;
        g_linesPerSecond[name].push_back(linesPerSecond);
        g_switchesPerLine[name].push_back(switchesPerLine);
        g_cpuPerLine[name].push_back(cpuPerLine);
        state.counters["lines_per_s"] = linesPerSecond;
        state.counters["switches_per_line"] = switchesPerLine;
        state.counters["cpu_us_per_line"] = cpuPerLine;
        state.counters["preemptions_per_line"] = double(after.forcedSwitches - before.forcedSwitches) / g_lines;
    }
    PinToOneCpu(false);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return -1.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_Engine(benchmark::State& state) { Measure(state, "engine", RunEngine, false, kFileName); }
void BM_Bare(benchmark::State& state) { Measure(state, "bare", RunBare, false, QStringLiteral("bare-") + kFileName); }
void BM_EnginePinned(benchmark::State& state) { Measure(state, "engine pinned", RunEngine, true, kFileName); }
void BM_BarePinned(benchmark::State& state) { Measure(state, "bare pinned", RunBare, true, QStringLiteral("bare-") + kFileName); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tv::SetMessageBoxResponder([](const tv::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.toUtf8().constData());
        return IDOK;
    });
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--lines="))
            g_lines = arg.mid(8).toInt();
        else if (arg.startsWith("--rounds="))
            g_rounds = std::max(1, arg.mid(9).toInt());
        else
            rest.push_back(argv[i]);
    }
    QTemporaryDir work;
    tv::SetDriveRoot(u'C', work.filePath(QStringLiteral("C")));
    tv::SetProgramFile(QStringLiteral("C:\\TV\\OrderDialer.exe"));
    QDir().mkpath(work.filePath(QStringLiteral("C/Data")));
    g_dataFolder = work.filePath(QStringLiteral("C/Data"));
    for (int i = 1; i <= g_lines; ++i)
        g_productLines << QStringLiteral("%1;ΠΑΡΑΦΑΡΜΑΚΟ %2 ΚΡΕΜΑ 50ML;%3,40;24;2026-12-14").arg(2800000 + i).arg(i).arg(i % 97);

    ProductFileScript();
    // The pairs run interleaved, round after round, so that a change in the machine's load
    // during the run falls on both sides of a ratio alike.
    for (int round = 1; round <= g_rounds; ++round) {
        const std::string suffix = g_rounds > 1 ? " #" + std::to_string(round) : std::string();
        for (const auto& [label, function] : std::initializer_list<std::pair<const char*, void (*)(benchmark::State&)>>{
                 {"CSocketServer exchange", BM_Engine},
                 {"bare lock-step loop", BM_Bare},
                 {"CSocketServer exchange, one CPU", BM_EnginePinned},
                 {"bare lock-step loop, one CPU", BM_BarePinned}}) {
            benchmark::RegisterBenchmark((label + suffix).c_str(), function)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
        }
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    for (const char* suffix : {"", " pinned"}) {
        const std::string engineName = std::string("engine") + suffix;
        const std::string bareName = std::string("bare") + suffix;
        const std::vector<double>& engine = g_linesPerSecond[engineName];
        const std::vector<double>& bare = g_linesPerSecond[bareName];
        std::vector<double> ratios;
        for (size_t i = 0; i < std::min(engine.size(), bare.size()); ++i)
            ratios.push_back(bare[i] > 0 ? engine[i] / bare[i] : -1.0);
        QStringList each;
        for (double ratio : ratios)
            each << QString::number(ratio, 'f', 2);
        const char* where = *suffix ? "one CPU" : "all CPUs";
        std::printf("%s: lines per second (median): engine %.0f, bare loop %.0f; ratio (engine / bare loop), median of %d"
                    " rounds: %.2f, first round %.2f (goal >= 0.8) [%s]; per line: context switches engine %.2f, bare loop %.2f;"
                    " process CPU µs engine %.1f, bare loop %.1f\n",
                    where, Median(engine), Median(bare), int(ratios.size()), Median(ratios), ratios.empty() ? -1.0 : ratios.front(),
                    qPrintable(each.join(u' ')),
                    Median(g_switchesPerLine[engineName]), Median(g_switchesPerLine[bareName]),
                    Median(g_cpuPerLine[engineName]), Median(g_cpuPerLine[bareName]));
    }
    std::printf("received files %s\n", g_wrongFiles == 0 ? "match the server's" : "DIFFER from the server's (or a run failed)");
    return g_wrongFiles == 0 ? 0 : 1;
}
