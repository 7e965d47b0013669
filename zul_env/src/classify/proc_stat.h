/*
 * Fields of /proc/<pid>/stat. The second field is the command name in
 * parentheses and may itself hold blanks and ")", so the fields after it are
 * found from the last ")" of the line, never by counting blanks from the
 * start.
 */
#ifndef ZUL_CLASSIFY_PROC_STAT_H
#define ZUL_CLASSIFY_PROC_STAT_H

#include <stddef.h>
#include <sys/types.h>

/* The parent process id (the fourth field) of a stat line, or -1 when the
 * text is not such a line. */
pid_t zul_ppid_from_proc_stat(const char* text, size_t length);

#endif
