// MD5 throughput: our CMD5 against OpenSSL's MD5 on the same 64 MiB, in one run. Prints the
// ratio of our throughput to OpenSSL's (1.0 = as fast), of the first run of each and of the
// benchmark's runs, and whether the two digests are the same (exit status 1 when not).
#include "tvframelib/core/MD5.h"

#include <QtCore/QElapsedTimer>
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64 * 1024 * 1024;

const std::vector<char>& Data()
{
    static const std::vector<char> data = [] {
        std::vector<char> d(kSize);
        std::mt19937 random(1321);
        for (char& c : d)
            c = static_cast<char>(random());
        return d;
    }();
    return data;
}

void BM_OurMd5(benchmark::State& state)
{
    const std::vector<char>& data = Data();
    BYTE digest[16];
    for (auto _ : state) {
        CMD5 md5;
        md5.Calculate(data.data(), kSize);
        md5.GetDigest(digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

void BM_OpenSslMd5(benchmark::State& state)
{
    const std::vector<char>& data = Data();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(data.data(), kSize, digest, &length, EVP_md5(), nullptr);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

BENCHMARK(BM_OurMd5)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OpenSslMd5)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Prints as the console does and keeps each benchmark's seconds per iteration.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.iterations > 0 && run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] = run.real_accumulated_time / run.iterations;
        }
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv)
{
    Data();
    // The first run of each, timed alone, and the digests compared.
    BYTE ours[16];
    unsigned char theirs[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    QElapsedTimer t;
    t.start();
    {
        CMD5 md5;
        md5.Calculate(Data().data(), kSize);
        md5.GetDigest(ours);
    }
    const double oursFirst = static_cast<double>(t.nsecsElapsed()) / 1e9;
    t.restart();
    EVP_Digest(Data().data(), kSize, theirs, &length, EVP_md5(), nullptr);
    const double theirsFirst = static_cast<double>(t.nsecsElapsed()) / 1e9;
    const bool same = length == sizeof ours && std::memcmp(ours, theirs, sizeof ours) == 0;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto oursTime = reporter.seconds.find("BM_OurMd5");
    const auto openssl = reporter.seconds.find("BM_OpenSslMd5");
    const double mib = kSize / (1024.0 * 1024.0);
    std::printf("\nfirst run: CMD5 %.1f MiB/s, OpenSSL %.1f MiB/s, ratio (CMD5 / OpenSSL) %.3f\n", mib / oursFirst, mib / theirsFirst,
                theirsFirst / oursFirst);
    if (oursTime != reporter.seconds.end() && openssl != reporter.seconds.end()) {
        std::printf("the benchmark's runs (mean): CMD5 %.1f MiB/s, OpenSSL %.1f MiB/s, ratio (CMD5 / OpenSSL) %.3f\n", mib / oursTime->second,
                    mib / openssl->second, openssl->second / oursTime->second);
    }
    std::printf("digests %s\n", same ? "match" : "DIFFER");
    benchmark::Shutdown();
    return same ? 0 : 1;
}
