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

std::string format_log_line(std::time_t when, LogLevel level, long pid, const LogSite& site,
                            std::string_view message)
{
    struct tm local;
    localtime_r(&when, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string line;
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
    return line;
}

}  // namespace recipe_loom
