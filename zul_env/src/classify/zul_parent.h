/*
 * Whether a process's parent is one that starts build tools on the user's
 * behalf (a build system, a shell or a script), as opposed to another build
 * tool that is traced itself (the compiler driver starting the assembler).
 */
#ifndef ZUL_CLASSIFY_PARENT_H
#define ZUL_CLASSIFY_PARENT_H

#include <sys/types.h>

extern "C" {
/* 1 when the process pid is a valid parent: its comm name (at most 14
 * characters) ends in ".sh" or ".py", begins with "rpm-tmp." or "python",
 * is one of the make family or the shells, or is gdb, ccache, bazel, ninja,
 * perl or configure; or its executable's base name is a shell. Else 0. */
int zul_is_valid_parent(pid_t pid);
}

/* The decision on a comm name alone (stripped, at most 14 characters). */
bool zul_is_valid_parent_name(const char* comm);

#endif
