// Reads an INI file of 1,000, 10,000 and 100,000 entries and looks up every entry, with CIniFile
// and with QSettings (INI format) over the same file, in the same run, and prints the time
// ratios (ours / QSettings) per size and how our time grows with the size.
//
// Usage: ini_bench [benchmark options]
#include "tvframelib/core/IniFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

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
    benchmark::Initialize(&argc, argv);
    Collector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\nentries   ours/QSettings   ours per entry (relative to 1k)\n");
    const double base = g_seconds[{"ours", 1000}] / 1000;
    for (int size : {1000, 10000, 100000}) {
        const double ours = g_seconds[{"ours", size}];
        const double theirs = g_seconds[{"qsettings", size}];
        if (ours <= 0 || theirs <= 0)
            continue;
        std::printf("%7d   %14.2f   %10.2f\n", size, ours / theirs, base > 0 ? ours / size / base : 0.0);
    }
    return 0;
}
