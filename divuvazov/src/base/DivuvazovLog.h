/*
 * The preprocessor's log: every line goes through LogOutput with the handler
 * id that the library keeps in g_logId (-1 until a handler is created, which
 * the log library maps to its default handler).
 *
 * The texts that a line names (files, macros, commands, directive texts,
 * single characters of a source) come from the sources and the caller:
 * they are written escaped (log/LogLineText.h), so that a line feed in a
 * file name cannot make a log line of its own. The format itself is
 * written as it stands and is checked against the arguments as printf's
 * would be.
 *
 * ERROR lines also hand their text to the FirstErrorNote that listens
 * while a run goes on: the reason a failed run names beside the place
 * where it stopped.
 */
#ifndef DIVUVAZOV_DIVUVAZOVLOG_H
#define DIVUVAZOV_DIVUVAZOVLOG_H

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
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

// An ERROR line whose arguments are already escaped, as LogOutput writes
// it with g_logId; its text also goes to the FirstErrorNote that listens.
void LogError(const char* file, const char* function, long line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Keeps the text of the first ERROR line logged while it lives (the notes
// of a run and of the command line around it each keep it), and where the
// reading stood then, as placeOf tells it.
class FirstErrorNote {
public:
    explicit FirstErrorNote(std::function<std::string()> placeOf = nullptr);
    ~FirstErrorNote();
    FirstErrorNote(const FirstErrorNote&) = delete;
    FirstErrorNote& operator=(const FirstErrorNote&) = delete;

    // Empty while no ERROR line came.
    const std::string& Text() const { return text; }
    // Empty while no ERROR line came or without placeOf.
    const std::string& Place() const { return place; }
    // Every note that listens and has no text yet takes this one.
    static void Heard(const std::string& line);
    // The place that the next ERROR line names instead of placeOf's: what
    // a file's end leaves open (a comment, a macro call) is named where it
    // began.
    static void PlaceNextError(std::string place);

private:
    std::function<std::string()> placeOf;
    std::string text;
    std::string place;
    FirstErrorNote* outer;
};

// One character of the source as a text of a log line, escaped by the same
// rule as a name: a line feed in a raw string's delimiter, or a control
// character that is no token, stays on its line.
inline std::string LogCharText(unsigned char c)
{
    const char text = static_cast<char>(c);
    return Logging::EscapeLineText(std::string_view(&text, 1));
}

#pragma GCC diagnostic push
// The format was checked at the line's own place (CheckLogFormat).
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
template <typename... Args>
void LogEscaped(const char* level, const char* file, const char* function, long line, const char* format,
                const Args&... args)
{
    if (std::strcmp(level, "ERROR") == 0) {
        LogError(file, function, line, format, LogArgument<std::decay_t<Args>>(args).Get()...);
    } else {
        LogOutput(g_logId, level, file, function, line, format,
                  LogArgument<std::decay_t<Args>>(args).Get()...);
    }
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
