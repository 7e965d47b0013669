/*
 * Which tool-table row, if any, traces the program that starts.
 *
 *  - Never traced (zul_skip_trace): every program while tracing is off, a
 *    shell run as "sh -c LINE" (the commands of the line are traced
 *    themselves), the white group of programs and the programs of
 *    ZUL_TRACE_WHITELIST.
 *  - The row (zul_find_trace_cmd) of the tool name after a cross prefix
 *    (aarch64-linux-gnu-gcc: gcc), else of the name without a version
 *    suffix (gcc-12: gcc), else of the tool that ZUL_TRACE_MAP names for it;
 *    else the template row when the template file describes the program.
 *  - A tool under a configure script or a test run is recorded as a
 *    "default" command (its own row is marked skipped); so is any other
 *    program that a build system, a shell or a script started.
 */
#ifndef ZUL_PROCESS_TRACE_CHOICE_H
#define ZUL_PROCESS_TRACE_CHOICE_H

#include <sys/types.h>

struct zul_trace_cmd;

extern "C" {
/* 1 when the program of that short name and arguments is not traced. */
int zul_skip_trace(const char* name, int argc, char** argv);

/* The row of the tool table for a short name, or null. */
struct zul_trace_cmd* zul_find_trace_cmd(const char* name);
}

/* The whole choice for a program that is not skipped, with its parent's
 * true process id: the row, or null when the program is not traced. */
struct zul_trace_cmd* zul_choose_trace_cmd(const char* name, pid_t parent);

#endif
