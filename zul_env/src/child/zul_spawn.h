/*
 * Starting one child program and waiting for it, as system() would, but
 * without a shell unless the shell is the program.
 *
 * - The program is started by its path (no PATH search) with an argument
 *   vector and an environment built by the caller (child/zul_preload.h).
 * - Its standard input is /dev/null: a helper must never consume the input
 *   of the traced program. Its standard output goes to a given descriptor or
 *   stays the process's; its standard error stays the process's or, for a
 *   quiet child, goes to /dev/null.
 * - SIGCHLD is kept waitable around the child (child/zul_sigchld_guard.h);
 *   the child starts with the caller's signal mask and SIGCHLD at its
 *   default action.
 * - A program that cannot be executed ends the child at once (127); it never
 *   continues as a copy of the traced program.
 */
#ifndef ZUL_CHILD_SPAWN_H
#define ZUL_CHILD_SPAWN_H

struct ZulChildSpec {
    const char* path;       /* program to execute */
    char* const* argv;      /* its argument vector, null-terminated */
    char* const* envp;      /* its environment */
    int stdout_fd = -1;     /* -1: the process's standard output */
    bool quiet = false;     /* standard error to /dev/null (a second run of a
                               tool whose messages the user already sees) */
};

/* Starts the child and waits for it: the wait status, or -1 when it could
 * not be started or waited for (a failed wait is logged). */
int zul_spawn_and_wait(const ZulChildSpec& spec);

#endif
