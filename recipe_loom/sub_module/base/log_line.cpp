/*
 * Level names and the formatting of one log line.
 */
#include "base/log_line.h"

#include <charconv>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "base/local_date.h"

namespace recipe_loom {

// Builds the text of a log record at the end of the caller's string, so nothing already in it is
// touched. append_log_line makes room, has append_log_head write everything up to the message,
// then adds the message and line end. The head's slow-changing part stays in static storage shared
// by all callers without a lock, so calls must not overlap.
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
    // Matching against level_name's own output makes the lookup exact: "INFO" is found, "info"
    // gives none.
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
    line.reserve(line.size() + 128 + site.module.size() + site.function.size() + message.size());
    append_log_head(line, when, level, pid, site);
    line += message;
    line += '\n';
}

void append_log_head(std::string& line, std::time_t when, LogLevel level, long pid, const LogSite& site)
{
    // Lines come many to a second, from one process and mostly at one
    // level: the head up to the site, "[date] [LEVEL] [processID:N]
    // [MainThread] [", is made again only when one of the three changes.
    static std::time_t head_when = -1;
    static LogLevel head_level = LogLevel::info;
    static long head_pid = -1;
    static char head[128];
    static std::size_t head_size = 0;
    // The starting pid of -1 matches no real process, so the first call fills the buffer.
    if (when != head_when || level != head_level || pid != head_pid) {
        static LocalDate date;
        std::string_view stamp = date.text(when);
        char pid_text[24];
        char* pid_end = std::to_chars(pid_text, pid_text + sizeof pid_text, pid).ptr;
        std::string_view name = level_name(level);
        std::size_t size = 0;
        for (std::string_view piece : {std::string_view("["), stamp,
                                       std::string_view("] ["), name, std::string_view("] [processID:"),
                                       std::string_view(pid_text, static_cast<std::size_t>(pid_end - pid_text)),
                                       std::string_view("] [MainThread] [")}) {
            // The copy is unchecked, so the pieces must fit in 128 bytes: 33 fixed, 19 for the
            // date, at most 7 for the level and 20 for the pid make 79.
            std::memcpy(head + size, piece.data(), piece.size());
            size += piece.size();
        }
        head_size = size;
        head_when = when;
        head_level = level;
        head_pid = pid;
    }
    // An int needs at most 11 characters, sign included.
    char line_text[16];
    std::size_t line_size =
        static_cast<std::size_t>(std::to_chars(line_text, line_text + sizeof line_text, site.line).ptr - line_text);
    line.append(head, head_size);
    line += site.module;
    line += ':';
    line += site.function;
    line += ':';
    line.append(line_text, line_size);
    line += "] ";
}

}  // namespace recipe_loom
