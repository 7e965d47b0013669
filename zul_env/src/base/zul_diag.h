/*
 * The library's diagnostics.
 *
 * - zul_log / zul_log_at: syslog lines (identity "zul_env", facility local6),
 *   written only when ZUL_LOG asked for them.
 * - zul_log_always: the few lines written whatever ZUL_LOG says (alert level).
 * - zul_note: a message for the traced program's standard error, for the
 *   failures that a user must see (a real function that cannot be bound,
 *   memory exhausted). Never standard output, which is often a generated file.
 * - zul_note_trace_failure: the one line on standard error of a process
 *   whose command could not be traced (the database cannot be opened or
 *   written, its command line cannot be read); later failures of the same
 *   process add no further line.
 * - zul_get_stack_info: in log mode "backtrace", one line per stack frame.
 *
 * Every function marks the library busy while it works, so the C library
 * calls made on the way are never rewritten, and leaves errno as it was.
 */
#ifndef ZUL_BASE_DIAG_H
#define ZUL_BASE_DIAG_H

#include <syslog.h>

#include "config/zul_config.h"

void zul_log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void zul_log_at(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void zul_log_always(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void zul_note(const char* format, ...) __attribute__((format(printf, 1, 2)));

/* Writes "ZUL_ENV: <program>: <what>; <consequence>" on standard error,
 * unless this process has written such a line already: 1 when written. */
int zul_note_trace_failure(const char* what, const char* consequence);

/* True when ZUL_LOG turned logging on. */
bool zul_logging();

/* Opens and closes the syslog connection. */
void zul_open_log();
void zul_close_log();

extern "C" void zul_get_stack_info(const char* name);

/* The entry line of a replacement. */
#define ZUL_ENTER(function) \
    zul_log("process %s enter function %s line %d\n", zul_short_name(), function, __LINE__)

/* A fixed value was given: the kind's line and the backtrace. */
#define ZUL_GAVE(function, format) \
    do {                                                    \
        zul_log(format, zul_short_name(), function);        \
        zul_get_stack_info(function);                       \
    } while (0)

/* The real value was kept. */
#define ZUL_KEPT(function, format) zul_log(format, zul_short_name(), function)

/* Where log lines go instead of syslog: the unit tests capture them. */
using ZulLogSink = void (*)(int level, const char* text);
void zul_set_log_sink(ZulLogSink sink);

/* Puts the diagnostics back to their start: no sink, no failure line yet. */
void zul_reset_diag();

#endif
