/*
 * What the /proc file system tells about a process: one of its entries
 * (comm, cmdline, environ), the path of its executable and its parent's id.
 *
 * The reads are the library's own work and reach the real C library
 * functions.
 */
#ifndef ZUL_UTIL_PROC_H
#define ZUL_UTIL_PROC_H

#include <stddef.h>
#include <sys/types.h>

extern "C" {
/* Reads at most size bytes of /proc/<pid>/<entry> into buffer (not
 * terminated); the number of bytes read, or -1. */
long zul_get_proc_info(pid_t pid, const char* entry, char* buffer, size_t size);

/* The whole of /proc/<pid>/<entry> (cmdline, environ) in new memory, with
 * a NUL after its last byte, and its length in *length; null when it cannot
 * be read (or is larger than 16 MiB). The caller frees it. */
char* zul_read_proc_entry(pid_t pid, const char* entry, size_t* length);

/* The target of /proc/<pid>/exe, terminated, in buffer; null on failure. */
char* zul_get_proc_exec(pid_t pid, char* buffer, size_t size);

/* The parent id of pid from /proc/<pid>/stat; -1 when the path cannot be
 * made, 0 when the file cannot be read or parsed. */
pid_t zul_get_ppid_by_proc(pid_t pid);
}

/* The parent id from the text of a stat entry: the fields are counted after
 * the last ')', so a command name holding blanks or ')' cannot shift them;
 * 0 when the text does not parse. */
pid_t zul_ppid_from_stat_text(const char* text);

#endif
