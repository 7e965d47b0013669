/*
 * The library's life in a process: the load-time constructor zul_init and
 * the destructor zul_fini (also reached from the _exit replacements), with
 * the process id taken at start, in which alone the exit work is done (a
 * forked child inherits the state but writes nothing).
 */
#ifndef ZUL_PROCESS_LIFECYCLE_H
#define ZUL_PROCESS_LIFECYCLE_H

#include <sys/types.h>

extern pid_t g_zul_pid;

extern "C" {
void zul_init(void);
void zul_fini(void);
}

/* zul_fini's work for a process that leaves through _exit or _Exit. */
void zul_fini_before_exit();

#endif
