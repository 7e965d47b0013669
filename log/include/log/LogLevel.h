/*
 * Log levels. A level is a signed rank: a smaller rank is more severe, and a
 * line is written when its rank is at most the handler's bound.
 */
#ifndef LOG_LOGLEVEL_H
#define LOG_LOGLEVEL_H

namespace Logging {

using LogLevel = int;

constexpr LogLevel kLevelCritical = -1;
constexpr LogLevel kLevelError = 0;
constexpr LogLevel kLevelWarning = 1;
constexpr LogLevel kLevelInfo = 2;
constexpr LogLevel kLevelDebug = 3;

}  // namespace Logging

#endif /* LOG_LOGLEVEL_H */
