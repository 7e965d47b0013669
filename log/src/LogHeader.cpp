/*
 * Builds the header fields that precede a log message. SetLogFmt handles one field per call:
 * AppendHeaderField produces the text, which then goes into logBuf, the buffer of the line. The
 * time text is cached per thread and the process id comes from the cache behind CurrentPid, so
 * most of a header needs no fresh look-up.
 */
#include <pthread.h>
#include <sys/prctl.h>

#include <charconv>

#include "LogClock.h"
#include "ProcessState.h"
#include "log/LogHandler.h"
#include "log/LogOutput.h"

namespace {

// The part of a source file text after its last "/" and before the last "."
// of that part.
std::string_view FileStem(std::string_view file)
{
    // The directory goes first, so a dot in it cannot be mistaken for the extension's: "a.d/main"
    // gives "main", and "src/my.app.cpp" gives "my.app".
    const std::size_t slash = file.rfind('/');
    if (slash != std::string_view::npos) {
        file.remove_prefix(slash + 1);
    }
    const std::size_t dot = file.rfind('.');
    if (dot != std::string_view::npos) {
        file = file.substr(0, dot);
    }
    return file;
}

template <typename Number>
void AppendNumber(std::string& out, Number value)
{
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room. It writes no terminating zero, hence the end at result.ptr.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, result.ptr);
}

// The header time changes once a second; each thread formats it once per second.
const std::string& HeaderTime()
{
    thread_local std::time_t second = -1;
    thread_local std::string text;
    const std::time_t now = Logging::WallNow();
    if (now != second || text.empty()) {
        text = Logging::LocalTimeText(Logging::TimeLayout::Header);
        second = now;
    }
    return text;
}

}  // namespace

std::string LogHandler::GetTimeString(bool compact)
{
    return Logging::LocalTimeText(compact ? Logging::TimeLayout::Stamp : Logging::TimeLayout::Header);
}

void LogHandler::AppendHeaderField(std::string& out, unsigned char bit, int level, const std::string& file,
                                   const std::string& function, long line)
{
    switch (bit) {
        case kFmtTime:
            out += '[';
            out += HeaderTime();
            out += "] ";
            break;
        case kFmtLevel: {
            auto row = LogOutput::logRank.find(level);
            out += '[';
            // A level outside the table is shown as INFO, the same fallback InvertLogLevel uses.
            out += row != LogOutput::logRank.end() ? row->second : std::string("INFO");
            out += "] ";
            break;
        }
        case kFmtPid:
            out += "[ProcessID:";
            AppendNumber(out, Logging::CurrentPid());
            out += "] ";
            break;
        case kFmtTid: {
            const pthread_t self = pthread_self();
            out += "[ThreadID:";
            if (self == 0) {
                out += "thread::id of a non-executing thread";
            } else {
                AppendNumber(out, static_cast<unsigned long>(self));
            }
            out += "] ";
            break;
        }
        case kFmtTname: {
            // prctl fills at most 16 bytes, the zero included, so the zeroed array stays
            // terminated.
            char name[17] = {0};
            (void)prctl(PR_GET_NAME, name, 0, 0, 0);
            out += '[';
            out += name;
            out += "] ";
            break;
        }
        // File, function and line share one bracket: this field opens it and kFmtLine closes it.
        // "src/main.cpp", "run" and 42 give "[main:run:42] ".
        case kFmtFile:
            out += '[';
            out += FileStem(file);
            out += ':';
            break;
        case kFmtFunction:
            out += function;
            out += ':';
            break;
        case kFmtLine:
            AppendNumber(out, line);
            out += "] ";
            break;
        default:
            break;
    }
}

void LogHandler::SetLogFmt(const unsigned char& bit, const int& level, const std::string& file,
                           const std::string& function, long line)
{
    if (logBuf == nullptr) {
        LogOutput::LogSelf("SetLogFmt: Log buffer is NULL.");
        return;
    }
    std::string field;
    AppendHeaderField(field, bit, level, file, function, line);
    logBuf->rdbuf()->sputn(field.data(), static_cast<std::streamsize>(field.size()));
}
