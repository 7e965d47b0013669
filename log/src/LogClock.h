/*
 * The clocks the library reads: the steady clock of automatic reloading and
 * the wall clock of header times and backup names. Tests replace them.
 */
#ifndef LOG_SRC_LOGCLOCK_H
#define LOG_SRC_LOGCLOCK_H

#include <cstdint>
#include <ctime>
#include <string>

namespace Logging {

using SteadyClockFn = std::int64_t (*)();
using WallClockFn = std::time_t (*)();

std::int64_t SteadyNowNs();
std::time_t WallNow();
// nullptr restores the real clock.
void SetSteadyClock(SteadyClockFn fn);
void SetWallClock(WallClockFn fn);

// The wall clock's local time, with the calendar year: "%Y-%m-%d %H:%M:%S"
// for line headers, "%Y%m%d%H%M%S" for backup names.
enum class TimeLayout { Header, Stamp };
std::string LocalTimeText(TimeLayout layout);

}  // namespace Logging

#endif /* LOG_SRC_LOGCLOCK_H */
