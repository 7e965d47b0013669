/*
 * Starting and waiting for one child (see zul_spawn.h).
 *
 * posix_spawn starts the child without copying the parent's address space
 * (the traced program may be a large linker) and reports a failed exec to
 * the parent.
 */
#include "child/zul_spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "child/zul_sigchld_guard.h"

namespace {

int wait_for(pid_t pid)
{
    int status = 0;
    pid_t got;
    do {
        got = waitpid(pid, &status, 0);
    } while (got < 0 && errno == EINTR);
    if (got != pid) {
        zul_log_always(LOG_INFO, "waitpid error, pid %d returned %d errno %d, function %s\n", static_cast<int>(pid),
                       static_cast<int>(got), errno, "zul_spawn_and_wait");
        return -1;
    }
    return status;
}

}  // namespace

int zul_spawn_and_wait(const ZulChildSpec& spec)
{
    if (spec.path == nullptr || spec.argv == nullptr || spec.envp == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    ZulSigchldGuard guard;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return -1;
    }
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return -1;
    }
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    // Standard output first: the descriptor may be 0 in a program that
    // closed its standard input.
    bool ready = (spec.stdout_fd < 0 ||
                  posix_spawn_file_actions_adddup2(&actions, spec.stdout_fd, STDOUT_FILENO) == 0) &&
                 posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) == 0 &&
                 (!spec.quiet ||
                  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) == 0) &&
                 posix_spawnattr_setsigmask(&attributes, &guard.caller_mask()) == 0 &&
                 posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
                 posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t pid = -1;
    int started = ready ? posix_spawn(&pid, spec.path, &actions, &attributes, spec.argv, spec.envp) : -1;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        zul_log("posix_spawn %s failed, err = %d, function %s line %d\n", spec.path, started, "zul_spawn_and_wait",
                __LINE__);
        return -1;
    }
    return wait_for(pid);
}
