/*
 * Level names and the formatting of one log line.
 */
#include "log/log_line.h"

#include <cstdio>

namespace recipe_loom {

std::string_view level_name(LogLevel level)
{
    switch (level) {
    case LogLevel::debug:
        return "DEBUG";
    case LogLevel::info:
        return "INFO";
    case LogLevel::warning:
        return "WARNING";
    case LogLevel::error:
        return "ERROR";
    }
    return "INFO";
}

std::optional<LogLevel> level_from_name(std::string_view name)
{
    for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}) {
        if (level_name(level) == name) {
            return level;
        }
    }
    return std::nullopt;
}

void format_log_line(std::string& line, std::time_t when, LogLevel level, long pid, const LogSite& site,
                     std::string_view message)
{
    // Lines come many to a second: the date text is made once per second.
    static std::time_t stamped = -1;
    static char stamp[32] = "";
    if (when != stamped) {
        struct tm local;
        localtime_r(&when, &local);
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        stamped = when;
    }
    line.clear();
    line.reserve(80 + site.module.size() + site.function.size() + message.size());
    line += '[';
    line += stamp;
    line += "] [";
    line += level_name(level);
    line += "] [processID:";
    line += std::to_string(pid);
    line += "] [MainThread] [";
    line += site.module;
    line += ':';
    line += site.function;
    line += ':';
    line += std::to_string(site.line);
    line += "] ";
    line += message;
    line += '\n';
}

std::string format_log_line(std::time_t when, LogLevel level, long pid, const LogSite& site,
                            std::string_view message)
{
    std::string line;
    format_log_line(line, when, level, pid, site, message);
    return line;
}

}  // namespace recipe_loom
