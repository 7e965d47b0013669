/*
 * Whether a build tool runs under a configure script or a test run, where
 * its command is recorded without files: the compiles of a configure check
 * and of "make check" are not part of what the build makes.
 *
 * The walk starts at the tool's parent and goes up the process tree through
 * /proc until one process decides:
 *  - "sshd" ends the walk: no;
 *  - a configure script, however it was started: its comm name (a script
 *    run as ./configure has the script's name) or the script that a shell
 *    or perl runs (sh configure, bash -x ../configure, the shell a
 *    configure script starts again as $CONFIG_SHELL ./configure) is
 *    "configure" or "dh_auto_configure" or begins with "config.": yes;
 *  - a make-family program with a goal that begins with "test" or
 *    "check" (make check, make -j2 check, make -s -C sub check-am,
 *    cmake --build . --target check), in its arguments or in the
 *    MAKECMDGOALS of its environment: yes;
 *  - any other process: ask its parent. Process 1, an id of 0 and a
 *    process that cannot be read end the walk: no.
 */
#ifndef ZUL_PROCESS_ANCESTRY_H
#define ZUL_PROCESS_ANCESTRY_H

#include <sys/types.h>

/* What the walk reads of one process: its comm name, the words of its
 * command line (argv[0] first) and the value of MAKECMDGOALS in its
 * environment (null when it has none). */
struct ZulProcessWords {
    const char* comm;
    const char* const* argv;
    int argc;
    const char* make_goals;
};

/* The decision on one process. */
enum class ZulAncestry { No, Yes, AskParent };
ZulAncestry zul_configure_or_test_step(const ZulProcessWords& process);

/* Whether a make-family program's arguments name a goal of a test run;
 * the option values (-C DIR, -f FILE, ...) and variable assignments are no
 * goals. */
bool zul_make_arguments_name_test_goal(const char* comm, int argc, const char* const* argv);

/* The script that a shell or perl runs: its first argument that is not an
 * option, or null when there is none or the program runs a command text
 * (sh -c, perl -e). */
const char* zul_interpreter_script(const char* interpreter, int argc, const char* const* argv);

extern "C" {
/* 1 when pid or one of its ancestors is a configure or test run, else 0. */
int zul_is_configure_or_test_process(pid_t pid);
}

#endif
