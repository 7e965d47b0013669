/*
 * The library's shell lines: the output tool that receives each traced
 * command's main output, and the detached default command.
 *
 * /bin/sh is started directly (execve, no search) with "-c" and the line,
 * in an environment without LD_PRELOAD, so no command of the line runs with
 * a preloaded library. File paths in a line are single-quoted, an embedded
 * quote written as '\'' so the shell takes the path as one literal word.
 */
#ifndef ZUL_CHILD_SHELL_LINE_H
#define ZUL_CHILD_SHELL_LINE_H

#include <stddef.h>

/* Most characters of ZUL_TRACE_OUTPUT_TOOLNAME. */
#define ZUL_OUTPUT_TOOL_MAX 4096

extern "C" {
/* Runs "LD_PRELOAD= <ZUL_TRACE_OUTPUT_TOOLNAME> '<output>' >/dev/null 2>&1"
 * and waits for it, when the variable is set, non-empty and at most 4096
 * characters; its result is ignored. */
void zul_trace_output_tool(const char* output);

/* Starts "LD_PRELOAD= <prefix> <command>" through the shell, detached (the
 * shell's process is not a child of this one), when both texts are present
 * and flag is not 0. */
void zul_trace_cmd_default(const char* command, int flag, const char* prefix);
}

/* text in single quotes for the shell, in new memory; null without memory. */
char* zul_shell_quote(const char* text);

/* Runs the line with /bin/sh -c and waits; standard output goes to
 * stdout_fd (-1: the process's). The wait status, or -1. */
int zul_run_shell_line(const char* line, int stdout_fd);

#endif
