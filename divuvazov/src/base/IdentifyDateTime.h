/*
 * The texts of the built-in __DATE__, __TIME__ and __TIMESTAMP__ macros:
 * string literals, in local time, laid out as the C library's ctime_r lays
 * out a moment and as gcc writes them.
 */
#ifndef DIVUVAZOV_IDENTIFYDATETIME_H
#define DIVUVAZOV_IDENTIFYDATETIME_H

#include <ctime>
#include <string>

namespace Divuvazov {

struct BuiltinDateTime {
    std::string date;  // "\"Mmm dd yyyy\"", the day padded with a blank: "\"Dec  5 2026\""
    std::string time;  // "\"hh:mm:ss\""
};

// The texts for one reading of the clock. For a moment that ctime_r cannot
// lay out they are "\"??? ?? ????\"" and "\"??:??:??\"", as a compiler
// writes them when it has no clock.
BuiltinDateTime FormatBuiltinDateTime(std::time_t now);

// __TIMESTAMP__ for a file's modification time: "\"Www Mmm dd hh:mm:ss yyyy\"",
// or "\"??? ??? ?? ??:??:?? ????\"" for a moment ctime_r cannot lay out.
std::string FormatBuiltinTimestamp(std::time_t modified);
// The same for the file at path; the placeholder when it cannot be read.
std::string BuiltinTimestampOfFile(const std::string& path);

}  // namespace Divuvazov

#endif /* DIVUVAZOV_IDENTIFYDATETIME_H */
