// Compresses and extracts one folder of 200 MiB (text that compresses well, and random data that
// does not, in files of many sizes and a few sub-folders) with CZipFiles and with Info-ZIP's
// zip -6 / unzip, in the same run, and prints the time ratios (ours / theirs) and the sizes.
// The folder is made in a temporary folder at start and removed at the end.
//
// Usage: zip_bench [--size-mib=N] [benchmark options]
#include "tvframelib/core/FileLayerBridge.h"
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

void Record(benchmark::State& state, const char* name, double seconds, double cpuSeconds)
{
    state.SetIterationTime(seconds);
    g_seconds[name] = seconds;
    g_cpuSeconds[name] = cpuSeconds;
    state.counters["cpu_s"] = cpuSeconds;
}

void BM_ZipFiles(benchmark::State& state)
{
    const QString archive = g_setup->work.filePath("ours.zip");
    for (auto _ : state) {
        Remove(archive);
        CStringList list;
        for (const QString& f : g_setup->files)
            list.AddTail(CString(f));
        QElapsedTimer t;
        const double cpu = CpuSeconds(RUSAGE_SELF);
        t.start();
        CZipFiles zip;
        if (!zip.ZipFiles(list, CString(archive)))
            state.SkipWithError("ZipFiles failed");
        Record(state, "ours-zip", double(t.nsecsElapsed()) / 1e9, CpuSeconds(RUSAGE_SELF) - cpu);
    }
    state.counters["MiB"] = double(QFileInfo(archive).size()) / (1 << 20);
}

void BM_InfoZip(benchmark::State& state)
{
    const QString archive = g_setup->work.filePath("theirs.zip");
    for (auto _ : state) {
        Remove(archive);
        QElapsedTimer t;
        const double cpu = CpuSeconds(RUSAGE_CHILDREN);
        t.start();
        if (Run("zip", {"-q", "-r", "-6", archive, "."}, g_setup->source) != 0)
            state.SkipWithError("zip failed");
        Record(state, "info-zip", double(t.nsecsElapsed()) / 1e9, CpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
    state.counters["MiB"] = double(QFileInfo(archive).size()) / (1 << 20);
}

void BM_UnzipFiles(benchmark::State& state)
{
    const QString target = g_setup->work.filePath("ours-out");
    for (auto _ : state) {
        Remove(target);
        QElapsedTimer t;
        const double cpu = CpuSeconds(RUSAGE_SELF);
        t.start();
        CZipFiles zip;
        if (!zip.UnzipFiles(CString(g_setup->work.filePath("theirs.zip")), CString(target)))
            state.SkipWithError("UnzipFiles failed");
        Record(state, "ours-unzip", double(t.nsecsElapsed()) / 1e9, CpuSeconds(RUSAGE_SELF) - cpu);
    }
}

void BM_InfoUnzip(benchmark::State& state)
{
    const QString target = g_setup->work.filePath("theirs-out");
    for (auto _ : state) {
        Remove(target);
        QElapsedTimer t;
        const double cpu = CpuSeconds(RUSAGE_CHILDREN);
        t.start();
        if (Run("unzip", {"-q", "-o", g_setup->work.filePath("theirs.zip"), "-d", target}, g_setup->work.path()) != 0)
            state.SkipWithError("unzip failed");
        Record(state, "info-unzip", double(t.nsecsElapsed()) / 1e9, CpuSeconds(RUSAGE_CHILDREN) - cpu);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tv::corefs::SetBoxResponder([](const CString& text, const CString&, UINT) {
        std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
        return tv::corefs::kIdOk;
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
    return 0;
}
