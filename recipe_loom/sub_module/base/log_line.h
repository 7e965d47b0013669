/*
 * The log's levels and the text of one log line:
 *   "[" time "] [" level "] [processID:" pid "] [MainThread] [" module ":" function ":" line "] " message "\n"
 * with the time in local time as "%Y-%m-%d %H:%M:%S".
 */
#ifndef RECIPE_LOOM_BASE_LOG_LINE_H
#define RECIPE_LOOM_BASE_LOG_LINE_H

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace recipe_loom {

// Ranks as the logging front end numbers them: a record is written when
// its rank is at least the logger's.
enum class LogLevel : int { debug = 10, info = 20, warning = 30, error = 40 };

// "DEBUG", "INFO", "WARNING", "ERROR".
std::string_view level_name(LogLevel level);

// LOGGER_LEVEL_MAP: the level of one of the four names, or none.
std::optional<LogLevel> level_from_name(std::string_view name);

// Where a record was logged: the source module's name without folder or
// extension, the function and the line.
struct LogSite {
    std::string_view module;
    std::string_view function;
    int line;
};

// One log line in the fixed format, with its line end, appended to `out`.
void append_log_line(std::string& out, std::time_t when, LogLevel level, long pid, const LogSite& site,
                     std::string_view message);
// The line up to its message: everything append_log_line writes before
// the message.
void append_log_head(std::string& out, std::time_t when, LogLevel level, long pid, const LogSite& site);

// The stem of a source file path, for LogSite::module.
constexpr std::string_view module_of(std::string_view file)
{
    std::size_t slash = file.rfind('/');
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    std::size_t dot = file.find('.');
    return dot == std::string_view::npos ? file : file.substr(0, dot);
}

}  // namespace recipe_loom

#endif
