/*
 * Throughput of the bounded functions beside the C library's:
 *   memcpy_s / memset_s against memcpy / memset from 16 B to 1 MiB,
 *   sprintf_s against snprintf on a log-like mix of %d, %s, %x, %08x, %-10s.
 * Prints, per case, the time of each and the ratio of the bounded function's
 * throughput to the C library's (1.00 = as fast, above 1 = faster).
 *
 * Usage: memory_format_bench [milliseconds per measurement, default 20]
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bounded/bounded.h"

/* The log-like line both sides format. */
#define LOG_LINE_FORMAT "[%d] %s: id=%x crc=%08x fn=%-10s done"

namespace {

using Clock = std::chrono::steady_clock;

/* The size goes through this so that the compiler cannot see it and calls
   the C library's memcpy and memset as an ordinary program does. */
size_t Opaque(size_t n)
{
    benchmark::DoNotOptimize(n);
    return n;
}

/* Number of calls of fn that take about a fifth of budgetMs. */
template <typename Fn>
long long CallsForBudget(Fn& fn, double budgetMs)
{
    long long calls = 1;
    for (;;) {
        auto t0 = Clock::now();
        for (long long i = 0; i < calls; ++i) {
            fn();
        }
        double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (ms > budgetMs / 5 || calls > (1LL << 40)) {
            return calls;
        }
        calls *= 2;
    }
}

template <typename Fn>
double NanosPerCall(Fn& fn, long long calls)
{
    auto t0 = Clock::now();
    for (long long i = 0; i < calls; ++i) {
        fn();
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(calls);
}

struct Timing {
    double oursNs;
    double theirsNs;
};

/* Best time per call of each side over rounds that alternate between the
   two, so that clock changes and neighbours' load hit both alike. */
template <typename Ours, typename Theirs>
Timing Race(Ours&& ours, Theirs&& theirs, double budgetMs)
{
    long long oursCalls = CallsForBudget(ours, budgetMs);
    long long theirsCalls = CallsForBudget(theirs, budgetMs);
    Timing best{1e300, 1e300};
    for (int round = 0; round < 7; ++round) {
        best.oursNs = std::min(best.oursNs, NanosPerCall(ours, oursCalls));
        best.theirsNs = std::min(best.theirsNs, NanosPerCall(theirs, theirsCalls));
    }
    return best;
}

void PrintRow(const char* what, size_t size, Timing t)
{
    double oursNs = t.oursNs;
    double theirsNs = t.theirsNs;
    std::printf("%-10s %8zu B  %10.2f ns  %10.2f ns  ratio %5.2f\n", what, size, oursNs, theirsNs, theirsNs / oursNs);
}

void MemoryRows(double budgetMs)
{
    const size_t kMax = 1 << 20;
    std::vector<unsigned char> src(kMax, 0x5A);
    std::vector<unsigned char> dst(kMax);
    std::printf("%-10s %10s  %13s  %13s\n", "function", "size", "bounded", "C library");
    for (size_t size = 16; size <= kMax; size *= 2) {
        Timing t = Race(
            [&] {
                memcpy_s(dst.data(), kMax, src.data(), Opaque(size));
                benchmark::ClobberMemory();
            },
            [&] {
                std::memcpy(dst.data(), src.data(), Opaque(size));
                benchmark::ClobberMemory();
            },
            budgetMs);
        PrintRow("memcpy_s", size, t);
    }
    for (size_t size = 16; size <= kMax; size *= 2) {
        Timing t = Race(
            [&] {
                memset_s(dst.data(), kMax, 0x33, Opaque(size));
                benchmark::ClobberMemory();
            },
            [&] {
                std::memset(dst.data(), 0x33, Opaque(size));
                benchmark::ClobberMemory();
            },
            budgetMs);
        PrintRow("memset_s", size, t);
    }
}

struct LogArgs {
    int line;
    const char* file;
    unsigned id;
    unsigned crc;
    const char* name;
};

void FormatRows(double budgetMs)
{
    static const char* const kFiles[] = {"scheduler.cpp", "io.c", "macro_table.cpp", "x"};
    static const char* const kNames[] = {"main", "read_block", "open", "a_rather_long_name"};
    std::vector<LogArgs> args;
    for (unsigned i = 0; i < 64; ++i) {
        args.push_back({static_cast<int>(i * 37 - 500), kFiles[i % 4], i * 2654435761u, i * 40503u, kNames[i % 4]});
    }
    char buf[256];
    size_t next = 0;
    Timing t = Race(
        [&] {
            const LogArgs& a = args[next++ & 63];
            benchmark::DoNotOptimize(sprintf_s(buf, sizeof buf, LOG_LINE_FORMAT, a.line, a.file, a.id, a.crc, a.name));
            benchmark::ClobberMemory();
        },
        [&] {
            const LogArgs& a = args[next++ & 63];
            benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, LOG_LINE_FORMAT, a.line, a.file, a.id, a.crc, a.name));
            benchmark::ClobberMemory();
        },
        budgetMs);
    std::printf("\n%-10s %10s  %13s  %13s\n", "function", "", "bounded", "C library");
    std::printf("%-10s %10s  %10.2f ns  %10.2f ns  ratio %5.2f\n", "sprintf_s", "log mix", t.oursNs, t.theirsNs,
                t.theirsNs / t.oursNs);
}

}  // namespace

int main(int argc, char** argv)
{
    double budgetMs = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (budgetMs <= 0) {
        budgetMs = 20.0;
    }
    MemoryRows(budgetMs);
    FormatRows(budgetMs);
    return 0;
}
