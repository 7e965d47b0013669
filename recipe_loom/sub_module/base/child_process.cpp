/*
 * The child runner: posix_spawn with the child in a new process group,
 * pipes made close-on-exec, a pidfd that tells when the child has exited,
 * and one poll loop over the pipes and the pidfd until the deadline.
 */
#include "base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/file_stat_cache.h"

extern char** environ;

namespace recipe_loom {

namespace {

using Clock = std::chrono::steady_clock;

// Owns one file descriptor, with -1 for none, and closes it on destruction. It cannot be copied,
// so two owners never close the same number.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    Descriptor read_end;
    Descriptor write_end;
};

// Close-on-exec keeps the pipe's own numbers out of the started program; only the copies that dup2
// puts on 1 and 2 survive there. The read end stays non-blocking, which lets drain() empty it and
// return instead of hanging. On failure errno tells why.
bool make_pipe(Pipe& pipe)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    pipe.read_end.reset(fds[0]);
    pipe.write_end.reset(fds[1]);
    // The child's end blocks as usual.
    int flags = ::fcntl(fds[1], F_GETFL);
    ::fcntl(fds[1], F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

// posix_spawn's attribute and file-action objects, released on every road.
class SpawnSetup {
public:
    SpawnSetup()
    {
        ::posix_spawnattr_init(&attr);
        ::posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup()
    {
        ::posix_spawn_file_actions_destroy(&actions);
        ::posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
};

// One output stream of the child, read while it runs.
struct Stream {
    Descriptor* fd;
    ChildOutput mode;
    std::string* sink;
    std::size_t limit;
    bool at_end = false;

    // Reads what is there now; false at end of stream or on an error.
    bool drain()
    {
        char buffer[65536];
        while (true) {
            ssize_t n = ::read(fd->get(), buffer, sizeof buffer);
            if (n > 0) {
                // Bytes beyond the limit, or of a stream that is not captured, are still read and
                // then dropped; otherwise the child would block on a full pipe. With a limit of 10
                // and 8 bytes held, a read of 5 stores 2.
                if (mode == ChildOutput::capture && sink->size() < limit) {
                    sink->append(buffer, std::min<std::size_t>(static_cast<std::size_t>(n), limit - sink->size()));
                }
                continue;
            }
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // Empty for now, but some process still holds the write end; a closed pipe would have
            // given 0.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return true;
            }
            at_end = true;
            fd->reset();
            return false;
        }
    }
};

// Follows the shell's convention: exit code 3 stays 3, and death by SIGKILL, signal 9, becomes 128
// + 9 = 137.
int status_of(int wait_status)
{
    if (WIFEXITED(wait_status)) {
        return WEXITSTATUS(wait_status);
    }
    if (WIFSIGNALED(wait_status)) {
        return 128 + WTERMSIG(wait_status);
    }
    return 127;
}

// Blocks until the child ends. A signal only restarts the wait; any other failure is reported as
// 127.
int reap(pid_t pid)
{
    int wait_status = 0;
    while (::waitpid(pid, &wait_status, 0) < 0) {
        if (errno != EINTR) {
            return 127;
        }
    }
    return status_of(wait_status);
}

// The child's exit status when it has exited, without waiting.
std::optional<int> try_reap(pid_t pid)
{
    int wait_status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid, &wait_status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == pid) {
        return status_of(wait_status);
    }
    // There is no such child to wait for any more; returning a status lets the caller's loop end.
    if (done < 0) {
        return 127;
    }
    return std::nullopt;
}

// The descriptor becomes readable when the process exits. With -1, run_child waits for the child
// only after both pipes have ended.
int pidfd_for(pid_t pid)
{
#ifdef SYS_pidfd_open
    long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
        return static_cast<int>(fd);
    }
#endif
    return -1;
}

std::vector<std::string> environment_texts(const ChildEnvironment& environment)
{
    std::vector<std::string> texts;
    texts.reserve(environment.size());
    for (const auto& [name, value] : environment) {
        // A name that the environment block cannot carry is left out.
        if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos) {
            continue;
        }
        texts.push_back(name + "=" + value);
    }
    return texts;
}

// The result points into texts, which must stay alive and unchanged until the spawn call returns.
// The closing null marks the end of the list for argv and envp.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    out.reserve(texts.size() + 1);
    for (std::string& text : texts) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

}  // namespace

// Starts the child, gathers its output and its exit in one loop, and reaps it before returning.
// When the child cannot be started, start_error holds the error number and the function returns
// early.
ChildResult run_child(const ChildRequest& request)
{
    // Whatever the child did to the tree, the kept file tests may no
    // longer hold once it has run.
    struct ForgetFileStats {
        ~ForgetFileStats() { forget_file_stats(); }
    } forget;
    ChildResult result;
    if (request.argv.empty()) {
        result.start_error = EINVAL;
        return result;
    }
    Pipe out_pipe;
    Pipe err_pipe;
    if (!make_pipe(out_pipe) || !make_pipe(err_pipe)) {
        result.start_error = errno;
        return result;
    }

    SpawnSetup setup;
    ::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&setup.actions, out_pipe.write_end.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&setup.actions, err_pipe.write_end.get(), STDERR_FILENO);
    if (!request.work_dir.empty()) {
        ::posix_spawn_file_actions_addchdir_np(&setup.actions, request.work_dir.c_str());
    }
    // Ignored signals and the signal mask survive exec, so SIGPIPE is put back to its default and
    // the mask emptied for the child. Process group 0 makes the child the leader of a new group,
    // whose number is its pid; the kill calls below rely on that.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigset_t no_mask;
    sigemptyset(&no_mask);
    ::posix_spawnattr_setsigdefault(&setup.attr, &defaults);
    ::posix_spawnattr_setsigmask(&setup.attr, &no_mask);
    ::posix_spawnattr_setpgroup(&setup.attr, 0);
    ::posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<std::string> args = request.argv;
    std::vector<char*> argv = pointers(args);
    std::vector<std::string> env_texts;
    std::vector<char*> envp;
    // Without an environment in the request the child inherits this process's own.
    char** env = environ;
    if (request.environment) {
        env_texts = environment_texts(*request.environment);
        envp = pointers(env_texts);
        env = envp.data();
    }
    pid_t pid = -1;
    // A name without a slash is searched for along this process's PATH, not the PATH in
    // request.environment.
    bool search = request.argv[0].find('/') == std::string::npos;
    int rc = search ? ::posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), env)
                    : ::posix_spawn(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), env);
    // The parent's copies must be closed, or the read ends would never reach end of stream after
    // the child is gone.
    out_pipe.write_end.reset();
    err_pipe.write_end.reset();
    if (rc != 0) {
        result.start_error = rc;
        return result;
    }
    result.started = true;

    Descriptor exited(pidfd_for(pid));
    Stream streams[2] = {
        {&out_pipe.read_end, request.stdout_mode, &result.standard_output, request.capture_limit},
        {&err_pipe.read_end, request.stderr_mode, &result.standard_error, request.capture_limit},
    };
    Clock::time_point deadline = Clock::now() + request.timeout;
    std::optional<int> status;
    while (true) {
        bool pipes_open = !streams[0].at_end || !streams[1].at_end;
        // Both are needed: the exit status alone may leave output unread, and closed pipes do not
        // mean that the child has exited.
        if (status && !pipes_open) {
            break;
        }
        if (!pipes_open && !exited.open()) {
            // No pidfd: the wait for the child is the only thing left.
            status = reap(pid);
            break;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The negative pid below kills the whole process group, so helpers that the child started
        // and left in its group go too.
        if (left.count() <= 0) {
            ::kill(-pid, SIGKILL);
            result.timed_out = true;
            status = status ? status : std::optional<int>(reap(pid));
            break;
        }
        // Finished streams take no slot, so positions shift: once standard output has ended,
        // standard error is slot 0 and the pidfd slot 1. A slot of -1 means not polled this time.
        pollfd fds[3];
        int count = 0;
        int stream_slot[2] = {-1, -1};
        for (int k = 0; k < 2; ++k) {
            if (!streams[k].at_end) {
                stream_slot[k] = count;
                fds[count++] = pollfd{streams[k].fd->get(), POLLIN, 0};
            }
        }
        int exit_slot = -1;
        if (exited.open() && !status) {
            exit_slot = count;
            fds[count++] = pollfd{exited.get(), POLLIN, 0};
        }
        // The cap of one minute keeps the value within an int. With 90,000 ms left, poll waits up
        // to 60,000 and the next pass works out the rest.
        int wait_ms = static_cast<int>(std::min<long long>(left.count(), 1000 * 60));
        int ready = ::poll(fds, static_cast<nfds_t>(count), wait_ms);
        // An interrupted poll goes on with revents still zero, so nothing is read and the loop
        // polls again.
        if (ready < 0 && errno != EINTR) {
            break;
        }
        for (int k = 0; k < 2; ++k) {
            // Any event counts, not only POLLIN: a closed pipe without data reports POLLHUP, and
            // drain() must run to see the end of stream.
            if (stream_slot[k] >= 0 && fds[stream_slot[k]].revents != 0) {
                streams[k].drain();
            }
        }
        if (exit_slot >= 0 && fds[exit_slot].revents != 0) {
            status = try_reap(pid);
            if (status) {
                // What the child wrote is in the pipes now; a process of its
                // own that keeps them open is not waited for.
                for (Stream& stream : streams) {
                    if (!stream.at_end) {
                        stream.drain();
                        stream.at_end = true;
                        stream.fd->reset();
                    }
                }
            }
        }
    }
    // Only a failed poll leads here without a status. The group is killed first, so that reap()
    // does not wait for a child that is still running.
    if (!status) {
        ::kill(-pid, SIGKILL);
        status = reap(pid);
    }
    result.exit_status = *status;
    return result;
}

}  // namespace recipe_loom
