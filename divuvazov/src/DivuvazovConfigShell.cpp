/*
 * Runs a shell command under a limit on output and time and collects what it prints.
 * RunShellCommand forks a child that leads its own process group, reads the child's standard
 * output through a pipe until it ends, the cap is reached or the deadline passes, and then reaps
 * the child. The group lets a kill reach the processes of a pipeline along with the shell.
 * SplitOutputPieces cuts collected text into lines.
 */
#include "DivuvazovConfigShell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>

namespace Divuvazov {
namespace {
// The longest piece that fgets would return with a buffer of 1024 bytes.
constexpr std::size_t FGETS_PIECE = 1023;

std::int64_t NowMs()
{
    // A monotonic clock, so that setting the system time cannot move a deadline.
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// In the child: only async-signal-safe calls.
[[noreturn]] void RunChild(const char* command, int outFd)
{
    setpgid(0, 0);
    // A command that reads standard input gets end of file at once instead of waiting.
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(outFd, STDOUT_FILENO) < 0) {
        _exit(127);
    }
    // Every other descriptor of the process (the ".i" stream, log files,
    // the pipe's own ends) is closed before the shell starts.
    if (close_range(3, UINT_MAX, 0) != 0) {
        // Used when close_range fails, for instance on a kernel that lacks it.
        for (int fd = 3; fd < 65536; ++fd) {
            close(fd);
        }
    }
    // An ignored SIGPIPE would survive exec; the default action ends a writer once the reader has
    // closed the pipe.
    signal(SIGPIPE, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
}

void KillGroup(pid_t pid)
{
    // The negative pid addresses the whole group; the second call reaches the child even if no
    // such group exists.
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
}

int WaitChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return status;
}
}  // namespace

// False means that the pipe or the fork failed. A command that fails, times out or is cut short
// still gives true, so callers must look at the result's fields.
bool RunShellCommand(const std::string& command, std::size_t cap, int timeoutSeconds, ShellCommandResult& result)
{
    result = ShellCommandResult{};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        RunChild(command.c_str(), fds[1]);
    }
    setpgid(pid, pid);  // also done by the child; whichever comes first
    // While the parent held this write end, read would never report end of file.
    close(fds[1]);

    const std::int64_t deadline = NowMs() + static_cast<std::int64_t>(timeoutSeconds) * 1000;
    char buffer[4096];
    bool eof = false;
    while (!eof && !result.timedOut) {
        std::int64_t left = deadline - NowMs();
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = poll(&p, 1, static_cast<int>(left > INT_MAX ? INT_MAX : left));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (ready == 0) {
            // The time ran out; the top of the loop measures it again and sets timedOut.
            continue;
        }
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            break;
        }
        if (n == 0) {
            eof = true;
            break;
        }
        // This cannot wrap, since the loop ends once the output reaches cap. With cap 10 and 8
        // bytes held, a read of 5 adds 2 and sets truncated.
        std::size_t room = cap - result.output.size();
        std::size_t take = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
        result.output.append(buffer, take);
        if (result.output.size() >= cap) {
            // Enough: the rest of the output is not wanted.
            result.truncated = true;
            break;
        }
    }
    close(fds[0]);

    if (result.truncated) {
        KillGroup(pid);
    }
    // The output has ended; the shell still gets the rest of its time.
    while (!result.timedOut && !result.truncated) {
        int status = 0;
        // Polling keeps the deadline in force for a shell that has closed its output but goes on
        // running.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.status = status;
            return true;
        }
        if (done < 0 && errno != EINTR) {
            return true;
        }
        if (NowMs() >= deadline) {
            result.timedOut = true;
            break;
        }
        struct timespec pause = {0, 5 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    if (result.timedOut) {
        KillGroup(pid);
        // A timed-out run gives no partial output, while a truncated one keeps its first cap
        // bytes.
        result.output.clear();
    }
    // Reached only after KillGroup; the wait collects the killed child so that no zombie stays.
    result.status = WaitChild(pid);
    return true;
}

std::vector<std::string> SplitOutputPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t lineEnd = end == std::string::npos ? text.size() : end + 1;
        std::size_t len = lineEnd - pos;
        // A line of 2000 bytes gives pieces of 1023 and 977; the line feed stays with the last
        // one.
        if (len > FGETS_PIECE) {
            len = FGETS_PIECE;
        }
        pieces.push_back(text.substr(pos, len));
        pos += len;
    }
    return pieces;
}

}  // namespace Divuvazov
