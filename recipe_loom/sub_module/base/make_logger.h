/*
 * The logger "make" that every module of recipe_loom logs through, into
 * "makefile.log" of the tool's module log folder.
 *
 *   load_make_log_config(level, path, situation, console)  set it up once per run
 *   reset_make_log()                                       close it (tests, end of run)
 *   make_log_flush()                                       write the lines gathered so far
 *   set_make_log_mask(mask)                                texts no record may show, for a while
 *   MAKE_LOG_DEBUG / _INFO / _WARNING / _ERROR(fmt, ...)  log one record
 *
 * The logger is the program's one process-wide object besides the C
 * library's; it is replaced only through these two calls. Until it is set
 * up, records go nowhere. The macros format nothing when the level is off.
 * Lines reach the file in batches (log_handler.h): whatever starts another
 * process that may log flushes first, so the file keeps the order in which
 * the processes logged.
 */
#ifndef RECIPE_LOOM_BASE_MAKE_LOGGER_H
#define RECIPE_LOOM_BASE_MAKE_LOGGER_H

#include <cstdarg>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/log_handler.h"
#include "base/log_line.h"

namespace recipe_loom {

// Texts the log must not show (the values of secrets that a command
// used): mask() replaces them in a record's message from `from` on.
class LogMask {
public:
    virtual ~LogMask() = default;
    virtual void mask(std::string& message, std::size_t from) const = 0;
};

class MakeLogger {
public:
    // Opens the log file for `path` (see log_file_path) with the level.
    // Throws MakeError when the folder does not exist or the file cannot
    // be opened.
    MakeLogger(LogLevel level, const std::string& path, std::optional<std::string> situation,
               bool console, LogFileSettings settings = {});

    // The log file for a log folder: "<path>/makefile.log" when console,
    // otherwise "<path>/module_log/makefile.log".
    static std::string log_file_path(const std::string& path, bool console);

    LogLevel level() const { return level_; }
    void set_level(LogLevel level) { level_ = level; }
    LogHandler& handler() { return *handler_; }

    void write(LogLevel level, const LogSite& site, std::string_view message);
    // While set, every record's message goes through the mask (null: none).
    void set_mask(const LogMask* mask) { mask_ = mask; }
    const LogMask* mask() const { return mask_; }
    // The record of a printf-style format with its arguments.
    void write_format(LogLevel level, const LogSite& site, const char* format, va_list args);

private:
    LogLevel level_;
    std::unique_ptr<LogHandler> handler_;
    const LogMask* mask_ = nullptr;
};

// Sets up the process's logger; the level must be "DEBUG", "INFO",
// "WARNING" or "ERROR". Throws MakeError on a bad level or folder.
void load_make_log_config(const std::string& level, const std::string& path,
                          std::optional<std::string> situation, bool console,
                          LogFileSettings settings = {});

void reset_make_log();

// Writes the lines gathered so far (before a child process starts).
void make_log_flush();

// The current logger, or null.
MakeLogger* make_logger();

// Sets the mask of the current logger, when there is one; gives the mask
// it had.
const LogMask* set_make_log_mask(const LogMask* mask);

bool make_log_enabled(LogLevel level);

void make_log_write(LogLevel level, const LogSite& site, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

}  // namespace recipe_loom

#define MAKE_LOG_AT(level, ...)                                                                  \
    do {                                                                                         \
        if (::recipe_loom::make_log_enabled(level)) {                                            \
            ::recipe_loom::make_log_write(                                                       \
                level, ::recipe_loom::LogSite{::recipe_loom::module_of(__FILE__), __func__, __LINE__}, \
                __VA_ARGS__);                                                                    \
        }                                                                                        \
    } while (0)

#define MAKE_LOG_DEBUG(...) MAKE_LOG_AT(::recipe_loom::LogLevel::debug, __VA_ARGS__)
#define MAKE_LOG_INFO(...) MAKE_LOG_AT(::recipe_loom::LogLevel::info, __VA_ARGS__)
#define MAKE_LOG_WARNING(...) MAKE_LOG_AT(::recipe_loom::LogLevel::warning, __VA_ARGS__)
#define MAKE_LOG_ERROR(...) MAKE_LOG_AT(::recipe_loom::LogLevel::error, __VA_ARGS__)

#endif
