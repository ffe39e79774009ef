// Compresses and extracts one folder of 200 MiB (text that compresses well, and random data that
// does not, in files of many sizes and a few sub-folders) with CZipFiles and with Info-ZIP's
// zip -6 / unzip, in the same run, and prints the time ratios (ours / theirs) and the sizes.
// Each runs once (its first run is its only one). The files both extracted are compared byte
// for byte with the folder that was compressed, and ours' archive is extracted by unzip and
// compared too (exit status 1 when anything differs). The folder is made in a temporary
// folder at start and removed at the end.
//
// Usage: zip_bench [--size-mib=N] [benchmark options]
#include "platform/mfc/Messages.h"
#include "platform/mfc/MsgBox.h"
#include "tvframelib/core/ZipFiles.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <sys/resource.h>

namespace {

struct Setup {
    QTemporaryDir work;
    QString source;   // the folder being compressed
    QStringList files;
};
Setup* g_setup = nullptr;
std::map<std::string, double> g_seconds;
std::map<std::string, double> g_cpuSeconds;

// User and system time of this process, or of its finished children.
double CpuSeconds(int who)
{
    struct rusage u {};
    ::getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QByteArray TextChunk(QRandomGenerator& rng, qsizetype size)
{
    static const char* const words[] = {"παραγγελία", "φάρμακο", "ποσότητα", "τιμή", "ΦΠΑ", "order", "line",
                                        "2026-12-14", "0001234", "ΑΣΠΙΡΙΝΗ", "δισκία", "500mg", ";", "\r\n"};
    QByteArray out;
    out.reserve(size);
    while (out.size() < size) {
        out += words[rng.bounded(int(sizeof words / sizeof *words))];
        out += ' ';
    }
    out.truncate(size);
    return out;
}

QByteArray RandomChunk(QRandomGenerator& rng, qsizetype size)
{
    QByteArray out(size, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint32*>(out.data());
    rng.fillRange(words, static_cast<qsizetype>(size / 4));
    return out;
}

// About `total` bytes in files of 4 KiB to 8 MiB, two thirds text, spread over sub-folders.
void MakeFolder(Setup& s, qint64 total)
{
    QRandomGenerator rng(20261214);
    qint64 written = 0;
    for (int i = 0; written < total; ++i) {
        const QString folder = s.source + QStringLiteral("/Φάκελος%1/Sub%2").arg(i % 7).arg(i % 3);
        QDir().mkpath(folder);
        const qsizetype size = std::min<qint64>(total - written, qint64(4096) << rng.bounded(12));
        const QString path = folder + QStringLiteral("/file%1.%2").arg(i).arg(i % 3 ? "txt" : "bin");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(path));
        f.write(i % 3 ? TextChunk(rng, size) : RandomChunk(rng, size));
        s.files << path;
        written += size;
    }
}

int Run(const QString& program, const QStringList& args, const QString& workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, args);
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void Remove(const QString& path)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
}

// Times one run of `work` (elapsed and CPU: this process's for ours, the children's for the
// command-line tools) after `prepare` and records it under `name`.
void Measure(benchmark::State& state, const char* name, int cpuOf, const std::function<void()>& prepare,
             const std::function<bool()>& work)
{
    for (auto _ : state) {
        prepare();
        QElapsedTimer t;
        const double cpu = CpuSeconds(cpuOf);
        t.start();
        if (!work())
            state.SkipWithError(name);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        g_seconds[name] = seconds;
        g_cpuSeconds[name] = CpuSeconds(cpuOf) - cpu;
        state.counters["cpu_s"] = g_cpuSeconds[name];
    }
}

QString Work(const char* name) { return g_setup->work.filePath(QLatin1String(name)); }

void BM_ZipFiles(benchmark::State& state)
{
    CStringList list;
    for (const QString& f : g_setup->files)
        list.AddTail(CString(f));
    Measure(state, "ours-zip", RUSAGE_SELF, [] { Remove(Work("ours.zip")); },
            [&list] { return CZipFiles().ZipFiles(list, CString(Work("ours.zip"))) != FALSE; });
    state.counters["MiB"] = double(QFileInfo(Work("ours.zip")).size()) / (1 << 20);
}

void BM_InfoZip(benchmark::State& state)
{
    Measure(state, "info-zip", RUSAGE_CHILDREN, [] { Remove(Work("theirs.zip")); },
            [] { return Run("zip", {"-q", "-r", "-6", Work("theirs.zip"), "."}, g_setup->source) == 0; });
    state.counters["MiB"] = double(QFileInfo(Work("theirs.zip")).size()) / (1 << 20);
}

// Both extract the archive of zip -6, so that the two read the same bytes.
void BM_UnzipFiles(benchmark::State& state)
{
    Measure(state, "ours-unzip", RUSAGE_SELF, [] { Remove(Work("ours-out")); },
            [] { return CZipFiles().UnzipFiles(CString(Work("theirs.zip")), CString(Work("ours-out"))) != FALSE; });
}

void BM_InfoUnzip(benchmark::State& state)
{
    Measure(state, "info-unzip", RUSAGE_CHILDREN, [] { Remove(Work("theirs-out")); },
            [] { return Run("unzip", {"-q", "-o", Work("theirs.zip"), "-d", Work("theirs-out")}, g_setup->work.path()) == 0; });
}

// Whether `folder` holds every compressed file with its bytes: by its path under the source
// (what zip -r . stores) or by its whole path (what CZipFiles stores, as the system does).
bool HoldsSource(const QString& folder, const char* what)
{
    const QDir source(g_setup->source);
    for (const QString& file : g_setup->files) {
        QFile original(file);
        const QString underSource = QDir(folder).filePath(source.relativeFilePath(file));
        QFile copy(QFileInfo::exists(underSource) ? underSource : QDir(folder).filePath(file.mid(1)));
        if (!original.open(QIODevice::ReadOnly) || !copy.open(QIODevice::ReadOnly) || original.readAll() != copy.readAll()) {
            std::printf("%s: %s differs from the source or is missing\n", what, qPrintable(source.relativeFilePath(file)));
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tv::SetMessageBoxResponder([](const tv::MessageBoxRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.toUtf8().constData());
        return IDOK;
    });
    qint64 sizeMiB = 200;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg.startsWith("--size-mib="))
            sizeMiB = arg.mid(11).toLongLong();
        else
            rest.push_back(argv[i]);
    }
    Setup setup;
    setup.source = setup.work.filePath("data");
    g_setup = &setup;
    std::fprintf(stderr, "making %lld MiB of files in %s ...\n", static_cast<long long>(sizeMiB),
                 qPrintable(setup.source));
    MakeFolder(setup, sizeMiB << 20);

    // Compression first (theirs before ours' extraction, which unpacks theirs), then extraction.
    benchmark::RegisterBenchmark("CZipFiles::ZipFiles", BM_ZipFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("zip -6", BM_InfoZip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("CZipFiles::UnzipFiles", BM_UnzipFiles)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unzip", BM_InfoUnzip)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto ratio = [](std::map<std::string, double>& times, const char* ours, const char* theirs) {
        return times.count(ours) && times.count(theirs) && times[theirs] > 0 ? times[ours] / times[theirs] : -1.0;
    };
    std::printf("ratio compress (CZipFiles / zip -6): %.2f elapsed, %.2f CPU\n",
                ratio(g_seconds, "ours-zip", "info-zip"), ratio(g_cpuSeconds, "ours-zip", "info-zip"));
    std::printf("ratio extract  (CZipFiles / unzip):  %.2f elapsed, %.2f CPU\n",
                ratio(g_seconds, "ours-unzip", "info-unzip"), ratio(g_cpuSeconds, "ours-unzip", "info-unzip"));
    std::printf("archive size   (ours / zip -6):      %.3f\n",
                double(QFileInfo(setup.work.filePath("ours.zip")).size()) /
                    double(std::max<qint64>(1, QFileInfo(setup.work.filePath("theirs.zip")).size())));
    // ours' archive as unzip reads it, and what both extracted from zip -6's
    const bool oursReadable = Run("unzip", {"-q", "-o", Work("ours.zip"), "-d", Work("ours-check")}, setup.work.path()) == 0;
    const bool same = oursReadable && HoldsSource(Work("ours-check"), "CZipFiles' archive") &&
                      HoldsSource(Work("ours-out"), "CZipFiles' extraction") && HoldsSource(Work("theirs-out"), "unzip's extraction");
    std::printf("extracted files %s the source\n", same ? "match" : "DIFFER from");
    return same ? 0 : 1;
}
