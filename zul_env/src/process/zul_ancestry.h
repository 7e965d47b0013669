/*
 * Whether a build tool runs under a configure script or a test run, where
 * its command is recorded without files: the compiles of a configure check
 * and of "make check" are not part of what the build makes.
 *
 * The walk starts at the tool's parent and goes up the process tree through
 * /proc until one process decides:
 *  - "sshd" and "configure" (a script run directly) end the walk: no;
 *  - a make-family program whose first argument begins with "test" or
 *    "check": yes;
 *  - a shell or perl whose first argument's base name begins with
 *    "config." or is "configure" or "dh_auto_configure": yes;
 *  - any other process: ask its parent. Process 1, an id of 0 and a
 *    process that cannot be read end the walk: no.
 */
#ifndef ZUL_PROCESS_ANCESTRY_H
#define ZUL_PROCESS_ANCESTRY_H

#include <sys/types.h>

/* The decision on one process from its comm name and the first argument of
 * its command line (null when it has none). */
enum class ZulAncestry { No, Yes, AskParent };
ZulAncestry zul_configure_or_test_step(const char* comm, const char* first_argument);

extern "C" {
/* 1 when pid or one of its ancestors is a configure or test run, else 0. */
int zul_is_configure_or_test_process(pid_t pid);
}

#endif
