/*
 * The preprocessor's log: every line goes through LogOutput with the handler
 * id that the library keeps in g_logId (-1 until a handler is created, which
 * the log library maps to its default handler).
 *
 * The texts that a line names (files, macros, commands, directive texts)
 * come from the sources and the caller: they are written escaped
 * (log/LogLineText.h), so that a line feed in a file name cannot make a log
 * line of its own. The format itself is written as it stands and is checked
 * against the arguments as printf's would be.
 */
#ifndef DIVUVAZOV_DIVUVAZOVLOG_H
#define DIVUVAZOV_DIVUVAZOVLOG_H

#include <string>
#include <type_traits>

#include "log/LogApi.h"
#include "log/LogLineText.h"

extern int g_logId;

namespace Divuvazov {

// Never called: its declaration lets the compiler check a line's format
// against its arguments where the line is logged.
int CheckLogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// An argument of a log line as it is handed on: a text escaped where it
// needs it, any other value as it is. It lives until the line is written.
template <typename T>
class LogArgument {
public:
    explicit LogArgument(T value) : value(value) {}
    T Get() const { return value; }

private:
    T value;
};

template <>
class LogArgument<const char*> {
public:
    explicit LogArgument(const char* text) : text(text)
    {
        if (text != nullptr && Logging::NeedsLineEscape(text)) {
            escaped = Logging::EscapeLineText(text);
            this->text = escaped.c_str();
        }
    }
    const char* Get() const { return text; }

private:
    const char* text;
    std::string escaped;
};

template <>
class LogArgument<char*> : public LogArgument<const char*> {
public:
    using LogArgument<const char*>::LogArgument;
};

#pragma GCC diagnostic push
// The format was checked at the line's own place (CheckLogFormat).
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename... Args>
void LogEscaped(const char* level, const char* file, const char* function, long line, const char* format,
                const Args&... args)
{
    LogOutput(g_logId, level, file, function, line, format,
              LogArgument<std::decay_t<Args>>(args).Get()...);
}
#pragma GCC diagnostic pop

}  // namespace Divuvazov

// A line with the given source file, function and line number.
#define DIVUVAZOV_LOG_AT(level, file, function, line, format, ...)                     \
    ((void)sizeof(Divuvazov::CheckLogFormat(format __VA_OPT__(, ) __VA_ARGS__)),      \
     Divuvazov::LogEscaped((level), (file), (function), (line), format __VA_OPT__(, ) __VA_ARGS__))

#define DIVUVAZOV_LOG(level, ...) DIVUVAZOV_LOG_AT((level), __FILE__, __func__, __LINE__, __VA_ARGS__)
#define DIVUVAZOV_ERROR(...) DIVUVAZOV_LOG("ERROR", __VA_ARGS__)
#define DIVUVAZOV_WARNING(...) DIVUVAZOV_LOG("WARNING", __VA_ARGS__)
#define DIVUVAZOV_INFO(...) DIVUVAZOV_LOG("INFO", __VA_ARGS__)
#define DIVUVAZOV_DEBUG(...) DIVUVAZOV_LOG("DEBUG", __VA_ARGS__)

#endif /* DIVUVAZOV_DIVUVAZOVLOG_H */
