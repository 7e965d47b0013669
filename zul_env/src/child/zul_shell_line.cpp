/*
 * Shell lines: quoting, running, the output tool and the detached default
 * command (see zul_shell_line.h).
 */
#include "child/zul_shell_line.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "bounded/bounded.h"
#include "child/zul_preload.h"
#include "child/zul_programs.h"
#include "child/zul_sigchld_guard.h"
#include "child/zul_spawn.h"
#include "util/zul_text.h"

namespace {

/* "LD_PRELOAD= " + first + " " + second + tail, in new memory. */
char* join_line(const char* first, const char* second, const char* tail)
{
    static const char kHead[] = "LD_PRELOAD= ";
    // sizeof kHead already counts the end mark, and the 1 is the blank between first and second:
    // "tool" and "'o'" with an empty tail need 13 + 4 + 1 + 3 = 21 bytes.
    size_t size = sizeof kHead + strlen(first) + 1 + strlen(second) + strlen(tail);
    char* line = static_cast<char*>(zul_malloc_and_init(static_cast<long>(size)));
    if (line == nullptr) {
        return nullptr;
    }
    if (sprintf_s(line, size, "%s%s %s%s", kHead, first, second, tail) < 0) {
        free(line);
        return nullptr;
    }
    return line;
}

}  // namespace

char* zul_shell_quote(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    // A quote grows to four characters, and the 3 covers the outer quotes and the end mark. For
    // a'b that reserves 15 bytes, of which 'a'\''b' and its end mark use 9.
    char* quoted = static_cast<char*>(zul_malloc_and_init(static_cast<long>(strlen(text) * 4 + 3)));
    if (quoted != nullptr) {
        quoted[zul_put_single_quoted(text, quoted)] = '\0';
    }
    return quoted;
}

int zul_run_shell_line(const char* line, int stdout_fd)
{
    if (line == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line), nullptr};
    // Lives until the wait is over, as spec only points into it. If it could not be built, envp()
    // is null and zul_spawn_and_wait returns -1.
    ZulChildEnv env(ZulPreloadPolicy::None);
    ZulChildSpec spec;
    spec.path = ZUL_SHELL_PROGRAM;
    spec.argv = argv;
    spec.envp = env.envp();
    spec.stdout_fd = stdout_fd;
    return zul_spawn_and_wait(spec);
}

extern "C" void zul_trace_output_tool(const char* output)
{
    if (output == nullptr || output[0] == '\0') {
        return;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    const char* tool = getenv("ZUL_TRACE_OUTPUT_TOOLNAME");
    if (tool == nullptr || tool[0] == '\0' || strlen(tool) > ZUL_OUTPUT_TOOL_MAX) {
        return;
    }
    char* quoted = zul_shell_quote(output);
    // The tool goes in as written, so the shell splits it into words and it may bring its own
    // options; only the output path is quoted. The redirections keep the tool's messages out of
    // the traced program's output.
    char* line = quoted != nullptr ? join_line(tool, quoted, " >/dev/null 2>&1") : nullptr;
    if (line != nullptr) {
        zul_run_shell_line(line, -1);
    }
    // Either pointer may be null here, which free accepts.
    free(line);
    free(quoted);
}

// Forks twice: the middle child starts the shell's process and exits, so this process waits only
// for the middle child and never for the command itself.
extern "C" void zul_trace_cmd_default(const char* command, int flag, const char* prefix)
{
    if (command == nullptr || prefix == nullptr || flag == 0) {
        return;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char* line = join_line(prefix, command, "");
    if (line == nullptr) {
        return;
    }
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), line, nullptr};
    ZulChildEnv env(ZulPreloadPolicy::None);
    if (env.envp() == nullptr) {
        free(line);
        return;
    }
    // Everything the two children use is built before the first fork: after
    // it, only async-signal-safe calls run.
    ZulSigchldGuard guard;
    // Prepared before the fork, like the argument vector and the environment.
    struct sigaction default_action = {};
    default_action.sa_handler = SIG_DFL;
    pid_t child = fork();
    if (child == 0) {
        pid_t grandchild = fork();
        if (grandchild == 0) {
            // The default action is set before the mask is restored, so no handler of the traced
            // program can run in this child. Both steps are needed because an ignored signal and a
            // blocked mask survive execve.
            sigaction(SIGCHLD, &default_action, nullptr);
            pthread_sigmask(SIG_SETMASK, &guard.caller_mask(), nullptr);
            execve(ZUL_SHELL_PROGRAM, argv, env.envp());
            // Reached only when execve fails. _exit skips the exit handlers and the flushing of
            // stdio buffers copied from the traced program.
            _exit(127);
        }
        // The middle child exits with 0 even if the second fork failed, so that failure is not
        // reported.
        _exit(0);
    }
    if (child > 0) {
        // The middle child ends at once; waiting for it leaves no zombie,
        // and the shell's process is adopted by init.
        int status;
        pid_t got;
        do {
            got = waitpid(child, &status, 0);
        } while (got < 0 && errno == EINTR);
        // A failed wait is logged only; the command may be running all the same.
        if (got != child) {
            zul_log_always(LOG_INFO, "waitpid error, pid %d returned %d, function %s\n", static_cast<int>(child),
                           static_cast<int>(got), "zul_trace_cmd_default");
        }
    }
    free(line);
}
