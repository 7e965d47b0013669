/*
 * The logger "make": setup from the level name and the log folder, the
 * process's single instance, and the printf-style record entry point.
 */
#include "base/make_logger.h"

#include <pthread.h>
#include <unistd.h>

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/make_exception.h"
#include "base/path_text.h"

namespace recipe_loom {

namespace {

// The pointer is built on the first call, so it exists whenever another function here asks for it.
// It is null until load_make_log_config fills it and again after reset_make_log.
std::unique_ptr<MakeLogger>& the_logger()
{
    static std::unique_ptr<MakeLogger> logger;
    return logger;
}

// The process id of every line, asked of the kernel once per process (a
// forked child asks again).
long cached_pid = 0;

// Runs in the child after a fork, where the inherited copy of cached_pid would still name the
// parent.
void forget_pid() { cached_pid = 0; }

long current_pid()
{
    if (cached_pid == 0) {
        // The static makes the registration happen once. It comes before the first id is cached,
        // so a later fork finds the handler in place.
        static const bool registered = ::pthread_atfork(nullptr, nullptr, forget_pid) == 0;
        (void)registered;
        cached_pid = static_cast<long>(::getpid());
    }
    return cached_pid;
}

}  // namespace

std::string MakeLogger::log_file_path(const std::string& path, bool console)
{
    std::string folder = console ? path : join_path(path, "module_log");
    return join_path(folder, "makefile.log");
}

MakeLogger::MakeLogger(LogLevel level, const std::string& path, std::optional<std::string> situation,
                       bool console, LogFileSettings settings)
    : level_(level)
{
    // This program always names its situation, which selects the fixed line
    // and date formats; nothing else is read.
    (void)situation;
    std::string file = log_file_path(path, console);
    std::string folder(folder_part(file));
    // The folder is tested, not created: without console, the "module_log" folder must already
    // exist under the path.
    if (!is_folder("", folder)) {
        throw MakeError("log directory " + folder + " does not exist");
    }
    handler_ = std::make_unique<LogHandler>(file, settings);
    if (!handler_->open()) {
        throw MakeError("cannot open the log file " + file);
    }
}

void MakeLogger::write(LogLevel level, const LogSite& site, std::string_view message)
{
    if (static_cast<int>(level) < static_cast<int>(level_)) {
        return;
    }
    std::time_t when = std::time(nullptr);
    const long pid = current_pid();
    handler_->emit_with(when, [&](std::string& pending) {
        // Without a mask the whole line is appended in one step. With one, head and message go in
        // separately, so that the mask starts after the head.
        if (mask_ == nullptr) {
            append_log_line(pending, when, level, pid, site, message);
            return;
        }
        append_log_head(pending, when, level, pid, site);
        // The batch may already hold earlier lines, so the message is found by its offset: with
        // 200 bytes pending and a 60-byte head, masking starts at 260.
        std::size_t message_start = pending.size();
        pending += message;
        mask_->mask(pending, message_start);
        pending += '\n';
    });
}

void load_make_log_config(const std::string& level, const std::string& path,
                          std::optional<std::string> situation, bool console, LogFileSettings settings)
{
    std::optional<LogLevel> rank = level_from_name(level);
    if (!rank) {
        throw MakeError("invalid log level " + level);
    }
    // The new logger is complete before it replaces the old one, so a constructor that throws
    // leaves the old logger in use. A mask set on the old logger is not carried over.
    the_logger() = std::make_unique<MakeLogger>(*rank, path, std::move(situation), console, settings);
}

void reset_make_log() { the_logger().reset(); }

void make_log_flush()
{
    if (MakeLogger* logger = the_logger().get()) {
        logger->handler().flush();
    }
}

MakeLogger* make_logger() { return the_logger().get(); }

// The caller gets the earlier mask back so that it can restore it. Null means either that no mask
// was set or that there is no logger. The logger keeps a bare pointer, so the mask must outlive
// its use.
const LogMask* set_make_log_mask(const LogMask* mask)
{
    MakeLogger* logger = the_logger().get();
    if (logger == nullptr) {
        return nullptr;
    }
    const LogMask* previous = logger->mask();
    logger->set_mask(mask);
    return previous;
}

bool make_log_enabled(LogLevel level)
{
    MakeLogger* logger = the_logger().get();
    return logger != nullptr && static_cast<int>(level) >= static_cast<int>(logger->level());
}

namespace {

// The program's own formats use "%s" and "%d" only (and "%%"): those are
// put in place by format_plain; a format with any other conversion goes
// through vsnprintf.
bool is_plain_format(const char* format)
{
    // Stepping by two passes over the conversion character, so the second sign of "%%" is not read
    // as a new conversion. A lone "%" at the end has the terminator after it and returns false
    // before the step could leave the string.
    for (const char* at = std::strchr(format, '%'); at != nullptr; at = std::strchr(at + 2, '%')) {
        if (at[1] != 's' && at[1] != 'd' && at[1] != '%') {
            return false;
        }
    }
    return true;
}

// Appends a plain format (is_plain_format) with its arguments to `out`.
void format_plain(std::string& out, const char* format, va_list args)
{
    // Marks the start of text not yet copied. For "make %s: %d" the loop appends "make ", the
    // string, ": " and the number, and the final append adds the empty rest.
    const char* plain = format;
    for (const char* at = std::strchr(format, '%'); at != nullptr; at = std::strchr(at + 2, '%')) {
        out.append(plain, static_cast<std::size_t>(at - plain));
        char conversion = at[1];
        if (conversion == 's') {
            const char* text = va_arg(args, const char*);
            // Appending a null pointer to a string is undefined, so a null argument is written as
            // a fixed text.
            out += text != nullptr ? text : "(null)";
        } else if (conversion == 'd') {
            // A 32-bit int needs at most 11 characters, as in "-2147483648". to_chars writes no
            // terminator, so the length comes from the pointer it returns.
            char digits[16];
            int value = va_arg(args, int);
            out.append(digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits));
        } else {
            out += '%';
        }
        plain = at + 2;
    }
    out += plain;
}

// Any other format, through vsnprintf; null when it fails.
std::optional<std::string_view> format_with_vsnprintf(const char* format, va_list args)
{
    // The buffer is kept between calls and the returned view points into it, so the view holds
    // only until the next call.
    static std::vector<char> buffer(512);
    va_list again;
    // The first vsnprintf uses up args, so a second pass needs a copy taken beforehand.
    va_copy(again, args);
    int n = std::vsnprintf(buffer.data(), buffer.size(), format, args);
    // The count leaves out the terminator: 511 characters fit in 512 bytes, while 512 were cut
    // short and need a buffer of 513.
    if (n >= 0 && static_cast<std::size_t>(n) >= buffer.size()) {
        buffer.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
    }
    va_end(again);
    if (n < 0) {
        return std::nullopt;
    }
    return std::string_view(buffer.data(), static_cast<std::size_t>(n));
}

}  // namespace

void MakeLogger::write_format(LogLevel level, const LogSite& site, const char* format, va_list args)
{
    if (static_cast<int>(level) < static_cast<int>(level_)) {
        return;
    }
    if (!is_plain_format(format)) {
        // A format that vsnprintf rejects drops the record without an error to the caller.
        if (std::optional<std::string_view> message = format_with_vsnprintf(format, args)) {
            write(level, site, *message);
        }
        return;
    }
    // A plain format is put straight into the batch, after the line's head.
    std::time_t when = std::time(nullptr);
    const long pid = current_pid();
    handler_->emit_with(when, [&](std::string& pending) {
        append_log_head(pending, when, level, pid, site);
        std::size_t message_start = pending.size();
        va_list copy;
        // format_plain reads through a copy, which leaves the caller's list at its first argument.
        va_copy(copy, args);
        format_plain(pending, format, copy);
        va_end(copy);
        if (mask_ != nullptr) {
            mask_->mask(pending, message_start);
        }
        pending += '\n';
    });
}

void make_log_write(LogLevel level, const LogSite& site, const char* format, ...)
{
    MakeLogger* logger = the_logger().get();
    if (logger == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    logger->write_format(level, site, format, args);
    va_end(args);
}

}  // namespace recipe_loom
