/*
 * Formats log calls into one process-wide list, so that tests can ask which lines were logged.
 * LogOutput does the work: it formats the message, cuts the source path to its stem and appends
 * the result under a mutex. Has, Texts and Clear take the same mutex. The other C entry points
 * change nothing and only return a status.
 */
#include "LogCapture.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "log/LogApi.h"

namespace {
std::mutex g_mutex;
// Built at the first call, so a log call made while other statics are still being initialised
// finds a ready vector.
std::vector<CapturedLine>& Store()
{
    static std::vector<CapturedLine> lines;
    return lines;
}

std::string Stem(const char* path)
{
    std::string p = path != nullptr ? path : "";
    auto slash = p.find_last_of('/');
    if (slash != std::string::npos) {
        p.erase(0, slash + 1);
    }
    // Cuts at the first dot, not the last: "src/a.b.cpp" gives "a".
    auto dot = p.find('.');
    if (dot != std::string::npos) {
        p.erase(dot);
    }
    return p;
}
}  // namespace

namespace LogCapture {
const std::vector<CapturedLine>& Lines()
{
    return Store();
}

void Clear()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    Store().clear();
}

bool Has(const std::string& level, const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& l : Store()) {
        if (l.level == level && l.text == text) {
            return true;
        }
    }
    return false;
}

std::vector<std::string> Texts(const std::string& level)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    std::vector<std::string> out;
    for (const auto& l : Store()) {
        if (l.level == level) {
            out.push_back(l.text);
        }
    }
    return out;
}
}  // namespace LogCapture

extern "C" {
int LogCreateHandler(const char* cfgPath)
{
    return cfgPath != nullptr ? 1 : -1;
}

void LogSetCfgPath(const char*, const char*) {}

void LogSetCfgLevel(const char*, const char*) {}

int LogReloadCfg(const char*)
{
    return 0;
}

void LogOutput(int, const char* level, const char* file, const char* function, long line,
               const char* format, ...)
{
    char buf[1024] = {0};
    va_list ap;
    va_start(ap, format);
    // The result is the full length the message needs, so 1023 characters fit with the terminator
    // and 1024 do not.
    int n = vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (n < 0 || n >= static_cast<int>(sizeof buf)) {
        return;  // the real library drops a line that does not fit
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    Store().push_back({level != nullptr ? level : "", Stem(file), function != nullptr ? function : "",
                       line, buf});
}
}
