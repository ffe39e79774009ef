// Caps the address space of a bench, so that a bench that runs away fails on its own (an
// allocation fails, the program ends) instead of taking the memory of every other job on the
// machine. TV_BENCH_MEMORY_MB, where set, replaces the bench's own figure; a lower limit that is
// already in force (ulimit -v) is kept.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace tv::bench {

inline void CapMemory(unsigned long long megabytes)
{
    if (const char* given = std::getenv("TV_BENCH_MEMORY_MB"); given && *given)
        megabytes = std::strtoull(given, nullptr, 10);
    rlimit limit{};
    if (megabytes == 0 || getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    const rlim_t wanted = static_cast<rlim_t>(megabytes) * 1024 * 1024;
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur <= wanted)
        return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || wanted < limit.rlim_max ? wanted : limit.rlim_max;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        std::perror("setrlimit");
    std::printf("address space capped at %llu MB\n", static_cast<unsigned long long>(limit.rlim_cur / (1024 * 1024)));
}

} // namespace tv::bench
