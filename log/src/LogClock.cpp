/*
 * Supplies steady and wall time through two replaceable function pointers and formats local time
 * from the wall clock. The pointers are atomic, so a clock can be swapped while other threads read
 * it.
 */
#include "LogClock.h"

#include <atomic>
#include <chrono>

namespace Logging {
namespace {

std::int64_t RealSteadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::time_t RealWallNow()
{
    return std::time(nullptr);
}

std::atomic<SteadyClockFn> g_steadyClock{&RealSteadyNowNs};
std::atomic<WallClockFn> g_wallClock{&RealWallNow};

}  // namespace

std::int64_t SteadyNowNs()
{
    // Relaxed order is enough: the pointer is the only thing passed between threads.
    return g_steadyClock.load(std::memory_order_relaxed)();
}

std::time_t WallNow()
{
    return g_wallClock.load(std::memory_order_relaxed)();
}

void SetSteadyClock(SteadyClockFn fn)
{
    g_steadyClock.store(fn != nullptr ? fn : &RealSteadyNowNs);
}

void SetWallClock(WallClockFn fn)
{
    g_wallClock.store(fn != nullptr ? fn : &RealWallNow);
}

std::string LocalTimeText(TimeLayout layout)
{
    std::time_t now = WallNow();
    struct tm local {};
    // localtime_r fills the caller's struct, so threads share no result. A time it cannot convert
    // gives an empty string.
    if (localtime_r(&now, &local) == nullptr) {
        return std::string();
    }
    // A four-digit year takes 19 characters for Header and 14 for Stamp, plus the terminator.
    char text[27] = {0};
    std::size_t n = layout == TimeLayout::Header
                        ? std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local)
                        : std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &local);
    return std::string(text, n);
}

}  // namespace Logging
