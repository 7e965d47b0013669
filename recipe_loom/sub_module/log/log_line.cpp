/*
 * Level names and the formatting of one log line.
 */
#include "log/log_line.h"

#include <charconv>
#include <cstdio>

namespace recipe_loom {

// Formats log records as text lines and maps levels to names and back. level_name holds the texts
// and level_from_name searches through it, so the two directions cannot disagree. append_log_line
// adds to the caller's string and keeps the last formatted second in unlocked statics, so calls to
// it must not overlap.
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
    // Reached only by a value outside the four enumerators, such as a cast integer.
    return "INFO";
}

std::optional<LogLevel> level_from_name(std::string_view name)
{
    // The match is exact, so "debug" gives none. A new level must be added to this list as well as
    // to the switch.
    for (LogLevel level : {LogLevel::debug, LogLevel::info, LogLevel::warning, LogLevel::error}) {
        if (level_name(level) == name) {
            return level;
        }
    }
    return std::nullopt;
}

void append_log_line(std::string& line, std::time_t when, LogLevel level, long pid, const LogSite& site,
                     std::string_view message)
{
    // Lines come many to a second: the date text is made once per second.
    static std::time_t stamped = -1;
    static char stamp[32] = "";
    static std::size_t stamp_size = 0;
    // The test is for a different second, not a later one, so a clock set back also renews the
    // text.
    if (when != stamped) {
        struct tm local;
        localtime_r(&when, &local);
        stamp_size = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
        stamped = when;
    }
    char pid_text[24];
    std::size_t pid_size = static_cast<std::size_t>(std::to_chars(pid_text, pid_text + sizeof pid_text, pid).ptr - pid_text);
    char line_text[16];
    std::size_t line_size =
        static_cast<std::size_t>(std::to_chars(line_text, line_text + sizeof line_text, site.line).ptr - line_text);
    std::string_view name = level_name(level);
    // The fixed text takes 38 characters, so 64 leaves room and the appends below need no further
    // growth.
    line.reserve(line.size() + 64 + stamp_size + name.size() + pid_size + site.module.size() + site.function.size()
                 + line_size + message.size());
    line += '[';
    line.append(stamp, stamp_size);
    line += "] [";
    line += name;
    line += "] [processID:";
    line.append(pid_text, pid_size);
    line += "] [MainThread] [";
    line += site.module;
    line += ':';
    line += site.function;
    line += ':';
    line.append(line_text, line_size);
    line += "] ";
    line += message;
    line += '\n';
}

}  // namespace recipe_loom
