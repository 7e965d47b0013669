/*
 * Syslog lines, standard-error notes and backtraces (see zul_diag.h).
 */
#include "base/zul_diag.h"

#include <execinfo.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "config/zul_config.h"

namespace {

// Formats printf-style messages and passes them to syslog, or to a replaceable sink, through one
// shared emit; zul_note instead writes straight to file descriptor 2. The log mode is tested
// before any formatting, except by zul_log_always. Backtrace lines go out through zul_log, so the
// sink receives them too.
ZulLogSink g_log_sink = nullptr;
int g_trace_failure_noted = 0;

constexpr int kFacility = LOG_LOCAL6;
constexpr int kMaxFrames = 1024;

void emit(int level, const char* format, va_list args)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    if (g_log_sink != nullptr) {
        // A sink gets at most 2047 characters and the terminator; longer messages are cut, which
        // the syslog path below does not do here.
        char text[2048];
        vsnprintf(text, sizeof text, format, args);
        g_log_sink(level, text);
        return;
    }
    vsyslog(kFacility | level, format, args);
}

}  // namespace

bool zul_logging() { return g_zul_cfg->log_mode != ZUL_LOG_OFF; }

void zul_log(const char* format, ...)
{
    if (!zul_logging()) {
        return;
    }
    va_list args;
    va_start(args, format);
    emit(LOG_INFO, format, args);
    va_end(args);
}

void zul_log_at(int level, const char* format, ...)
{
    if (!zul_logging()) {
        return;
    }
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

void zul_log_always(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(level, format, args);
    va_end(args);
}

void zul_note(const char* format, ...)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    va_list args;
    va_start(args, format);
    vdprintf(STDERR_FILENO, format, args);
    va_end(args);
}

int zul_note_trace_failure(const char* what, const char* consequence)
{
    // The exchange returns the old value, so when several threads fail at once exactly one sees 0
    // and writes the line. Relaxed order is enough because the flag guards no other data.
    if (__atomic_exchange_n(&g_trace_failure_noted, 1, __ATOMIC_RELAXED) != 0) {
        return 0;
    }
    zul_note("ZUL_ENV: %s: %s; %s\n", zul_short_name(), what, consequence);
    return 1;
}

void zul_open_log()
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    openlog("zul_env", LOG_PID | LOG_CONS, 0);
}

void zul_close_log()
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    closelog();
}

void zul_set_log_sink(ZulLogSink sink) { g_log_sink = sink; }

void zul_reset_diag()
{
    g_log_sink = nullptr;
    g_trace_failure_noted = 0;
}

extern "C" void zul_get_stack_info(const char* name)
{
    if (g_zul_cfg->log_mode != ZUL_LOG_BACKTRACE) {
        return;
    }
    // The scopes opened inside zul_log restore the value they found, so the flag stays set for the
    // whole loop.
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    char** texts = backtrace_symbols(frames, count);
    if (texts == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        zul_log("%s %s backtrace %s\n", zul_short_name(), name, texts[i]);
    }
    // backtrace_symbols returns one block holding both the pointers and the strings, so this
    // single call releases everything.
    free(texts);
}
