/*
 * The texts of the built-in __DATE__ and __TIME__ macros for one reading of
 * the clock, in local time, as the C library's ctime_r lays them out.
 */
#ifndef DIVUVAZOV_IDENTIFYDATETIME_H
#define DIVUVAZOV_IDENTIFYDATETIME_H

#include <ctime>
#include <string>

namespace Divuvazov {

struct BuiltinDateTime {
    std::string date;  // "Mmm dd yyyy", the day padded with a blank: "Dec  5 2026"
    std::string time;  // "hh:mm:ss"
};

// For a moment that ctime_r cannot lay out, the texts are "??? ?? ????" and
// "??:??:??", as a compiler writes them when it has no clock.
BuiltinDateTime FormatBuiltinDateTime(std::time_t now);

}  // namespace Divuvazov

#endif /* DIVUVAZOV_IDENTIFYDATETIME_H */
