/*
 * The log library's C interface for the fuzz target: lines are counted by
 * level, so that the target can tell whether a failed run said why, and
 * printed only when DIVUVAZOV_FUZZ_LOG is set (to look at one input).
 */
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FuzzLogSink.h"
#include "log/LogApi.h"

namespace {
int g_errorLines = 0;
}

namespace FuzzLogSink {
void Clear()
{
    g_errorLines = 0;
}

int ErrorLines()
{
    return g_errorLines;
}
}  // namespace FuzzLogSink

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

void LogOutput(int, const char* level, const char* file, const char* function, long line, const char* format, ...)
{
    const char* name = level != nullptr ? level : "INFO";
    if (std::strcmp(name, "ERROR") == 0 || std::strcmp(name, "CRITICAL") == 0) {
        ++g_errorLines;
    }
    static const bool show = std::getenv("DIVUVAZOV_FUZZ_LOG") != nullptr;
    if (!show) {
        return;
    }
    char buffer[1024] = {0};
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    std::fprintf(stderr, "[%s] %s:%s:%ld %s\n", name, file != nullptr ? file : "", function != nullptr ? function : "",
                 line, buffer);
}
}
