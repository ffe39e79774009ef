// Reads an INI file of 1,000, 10,000 and 100,000 entries and looks up every entry, with CIniFile
// and with QSettings (INI format) over the same file, in the same run, and prints the time
// ratios (ours / QSettings) per size and how our time grows with the size. Before the benchmark
// runs, a first run of each side per size is timed alone and the values the two looked up are
// compared (exit status 1 when any differs); its ratio is printed beside the benchmark's.
//
// Usage: ini_bench [benchmark options]
#include "tvframelib/core/IniFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int kValuesPerSection = 50;
QTemporaryDir* g_dir = nullptr;
std::map<std::pair<std::string, int>, double> g_seconds;

QString FileFor(int entries)
{
    const QString path = g_dir->filePath(QStringLiteral("bench%1.ini").arg(entries));
    if (QFile::exists(path))
        return path;
    QByteArray bytes;
    for (int i = 0; i < entries; ++i) {
        if (i % kValuesPerSection == 0)
            bytes += "[Section" + QByteArray::number(i / kValuesPerSection) + "]\r\n";
        bytes += "Name" + QByteArray::number(i) + "=Value " + QByteArray::number(i * 7) + "\r\n";
    }
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void BM_CIniFile(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const QString path = FileFor(entries);
    for (auto _ : state) {
        CIniFile ini{CString(path)};
        if (!ini.ReadFile())
            state.SkipWithError("read failed");
        qsizetype total = 0;
        for (int i = 0; i < entries; ++i) {
            const CString section = CString(QStringLiteral("Section%1").arg(i / kValuesPerSection));
            total += ini.GetValue(section, CString(QStringLiteral("Name%1").arg(i))).GetLength();
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_QSettings(benchmark::State& state)
{
    const int entries = int(state.range(0));
    const QString path = FileFor(entries);
    for (auto _ : state) {
        QSettings settings(path, QSettings::IniFormat);
        qsizetype total = 0;
        for (int i = 0; i < entries; ++i) {
            const QString key = QStringLiteral("Section%1/Name%2").arg(i / kValuesPerSection).arg(i);
            total += settings.value(key).toString().size();
        }
        benchmark::DoNotOptimize(total);
    }
}

// Every value of the file as each side looks it up, in the order of the entries.
std::vector<QString> LookUpOurs(const QString& path, int entries)
{
    std::vector<QString> values;
    CIniFile ini{CString(path)};
    if (!ini.ReadFile())
        return values;
    for (int i = 0; i < entries; ++i) {
        const CString section = CString(QStringLiteral("Section%1").arg(i / kValuesPerSection));
        values.push_back(ini.GetValue(section, CString(QStringLiteral("Name%1").arg(i))).qt());
    }
    return values;
}

std::vector<QString> LookUpTheirs(const QString& path, int entries)
{
    std::vector<QString> values;
    QSettings settings(path, QSettings::IniFormat);
    for (int i = 0; i < entries; ++i)
        values.push_back(settings.value(QStringLiteral("Section%1/Name%2").arg(i / kValuesPerSection).arg(i)).toString());
    return values;
}

struct FirstRun {
    double ours = 0;
    double theirs = 0;
    bool same = false;
};

FirstRun TimeFirstRun(int entries)
{
    const QString path = FileFor(entries);
    FirstRun r;
    QElapsedTimer t;
    t.start();
    const std::vector<QString> ours = LookUpOurs(path, entries);
    r.ours = static_cast<double>(t.nsecsElapsed()) / 1e9;
    t.restart();
    const std::vector<QString> theirs = LookUpTheirs(path, entries);
    r.theirs = static_cast<double>(t.nsecsElapsed()) / 1e9;
    r.same = ours.size() == static_cast<size_t>(entries) && ours == theirs;
    return r;
}

BENCHMARK(BM_CIniFile)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QSettings)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Keeps each run's real time per iteration, so the ratios can be printed at the end.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const auto& run : runs) {
            const std::string name = run.benchmark_name();
            const int size = std::stoi(name.substr(name.find('/') + 1));
            const std::string side = name.rfind("BM_CIniFile", 0) == 0 ? "ours" : "qsettings";
            g_seconds[{side, size}] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    std::map<int, FirstRun> first;
    for (int size : {1000, 10000, 100000})
        first[size] = TimeFirstRun(size);
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nentries   ours/QSettings: first run, benchmark   ours per entry (relative to 1k)   values\n");
    const double base = g_seconds[{"ours", 1000}] / 1000;
    bool same = true;
    for (int size : {1000, 10000, 100000}) {
        const double ours = g_seconds[{"ours", size}];
        const double theirs = g_seconds[{"qsettings", size}];
        const FirstRun& f = first[size];
        same = same && f.same;
        std::printf("%7d   %25.2f %10.2f   %31.2f   %s\n", size, f.theirs > 0 ? f.ours / f.theirs : 0.0, theirs > 0 ? ours / theirs : 0.0,
                    base > 0 ? ours / size / base : 0.0, f.same ? "match" : "DIFFER");
    }
    return same ? 0 : 1;
}
