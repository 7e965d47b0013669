#include "base/DivuvazovConfigShell.h"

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
#include <utility>

namespace Divuvazov {
namespace {
constexpr std::size_t FGETS_PIECE = 1023;

std::int64_t NowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// In the child: only async-signal-safe calls.
[[noreturn]] void RunChild(const char* command, int outFd)
{
    setpgid(0, 0);
    int in = open("/dev/null", O_RDONLY);
    if (in < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(outFd, STDOUT_FILENO) < 0) {
        _exit(127);
    }
    // Every other descriptor of the process (the ".i" stream, log files,
    // the pipe's own ends) is closed before the shell starts.
    if (close_range(3, UINT_MAX, 0) != 0) {
        for (int fd = 3; fd < 65536; ++fd) {
            close(fd);
        }
    }
    signal(SIGPIPE, SIG_DFL);
    execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
    _exit(127);
}

void KillGroup(pid_t pid)
{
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

namespace {
// One command of a batch, from its start to its end.
struct RunningCommand {
    pid_t pid = -1;
    int fd = -1;  // read end of its output pipe while it is read
    std::int64_t deadline = 0;
};

bool StartCommand(const std::string& command, int timeoutSeconds, RunningCommand& run)
{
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
    close(fds[1]);
    run.pid = pid;
    run.fd = fds[0];
    run.deadline = NowMs() + static_cast<std::int64_t>(timeoutSeconds) * 1000;
    return true;
}

void StopReading(RunningCommand& run)
{
    close(run.fd);
    run.fd = -1;
}

// Takes what is ready on the pipe. False when the reading of this command
// is over (end of output, cap reached, read error).
bool ReadReady(RunningCommand& run, std::size_t cap, ShellCommandResult& result)
{
    char buffer[4096];
    ssize_t n = read(run.fd, buffer, sizeof buffer);
    if (n < 0) {
        return errno == EINTR || errno == EAGAIN;
    }
    if (n == 0) {
        return false;
    }
    std::size_t room = cap - result.output.size();
    std::size_t take = static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
    result.output.append(buffer, take);
    if (result.output.size() >= cap) {
        // Enough: the rest of the output is not wanted.
        result.truncated = true;
        return false;
    }
    return true;
}

// Reads the outputs of all running commands together, each until its end,
// its cap or its time limit.
void ReadOutputs(std::vector<RunningCommand>& runs, std::size_t cap, std::vector<ShellCommandResult>& results)
{
    for (;;) {
        std::vector<pollfd> polls;
        std::vector<std::size_t> owners;
        std::int64_t now = NowMs();
        std::int64_t wait = -1;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].fd < 0) {
                continue;
            }
            std::int64_t left = runs[i].deadline - now;
            if (left <= 0) {
                results[i].timedOut = true;
                StopReading(runs[i]);
                continue;
            }
            wait = wait < 0 || left < wait ? left : wait;
            polls.push_back(pollfd{runs[i].fd, POLLIN, 0});
            owners.push_back(i);
        }
        if (polls.empty()) {
            return;
        }
        int ready = poll(polls.data(), polls.size(), static_cast<int>(wait > INT_MAX ? INT_MAX : wait));
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            for (std::size_t i : owners) {
                StopReading(runs[i]);
            }
            return;
        }
        for (std::size_t k = 0; k < polls.size(); ++k) {
            if (polls[k].revents != 0 && !ReadReady(runs[owners[k]], cap, results[owners[k]])) {
                StopReading(runs[owners[k]]);
            }
        }
    }
}

// After its output: the shell's exit status, within the rest of its time.
void FinishCommand(RunningCommand& run, ShellCommandResult& result)
{
    if (result.truncated) {
        KillGroup(run.pid);
    }
    long pauseNs = 100 * 1000;
    while (!result.timedOut && !result.truncated) {
        int status = 0;
        pid_t done = waitpid(run.pid, &status, WNOHANG);
        if (done == run.pid) {
            result.status = status;
            return;
        }
        if (done < 0 && errno != EINTR) {
            return;
        }
        if (NowMs() >= run.deadline) {
            result.timedOut = true;
            break;
        }
        // Short pauses first: a shell whose output has ended is mostly just
        // about to exit.
        struct timespec pause = {0, pauseNs};
        nanosleep(&pause, nullptr);
        pauseNs = pauseNs * 2 > 5 * 1000 * 1000 ? 5 * 1000 * 1000 : pauseNs * 2;
    }
    if (result.timedOut) {
        KillGroup(run.pid);
        result.output.clear();
    }
    result.status = WaitChild(run.pid);
}
}  // namespace

std::vector<bool> RunShellCommands(const std::vector<std::string>& commands, std::size_t cap, int timeoutSeconds,
                                   std::vector<ShellCommandResult>& results)
{
    results.assign(commands.size(), ShellCommandResult{});
    std::vector<RunningCommand> runs(commands.size());
    std::vector<bool> started(commands.size(), false);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        started[i] = StartCommand(commands[i], timeoutSeconds, runs[i]);
    }
    ReadOutputs(runs, cap, results);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (started[i]) {
            FinishCommand(runs[i], results[i]);
        }
    }
    return started;
}

bool RunShellCommand(const std::string& command, std::size_t cap, int timeoutSeconds, ShellCommandResult& result)
{
    std::vector<ShellCommandResult> results;
    std::vector<bool> started = RunShellCommands({command}, cap, timeoutSeconds, results);
    result = std::move(results[0]);
    return started[0];
}

std::vector<std::string> SplitOutputPieces(const std::string& text)
{
    std::vector<std::string> pieces;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        std::size_t lineEnd = end == std::string::npos ? text.size() : end + 1;
        std::size_t len = lineEnd - pos;
        if (len > FGETS_PIECE) {
            len = FGETS_PIECE;
        }
        pieces.push_back(text.substr(pos, len));
        pos += len;
    }
    return pieces;
}

}  // namespace Divuvazov
