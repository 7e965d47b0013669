/*
 * Finds a program, spawns it with its output on two pipes and gathers a ChildResult. run_child
 * resolves argv[0] through find_on_path, sets up the child's descriptors and process group, then
 * lets collect drain the pipes. One deadline covers both the reading and the wait for the exit
 * that follows. When it passes, the group is killed and the child is still reaped, and the output
 * read so far stays in the result beside timed_out.
 */
#include "ChildProcess.h"

#include "PathText.h"
#include "TextSplit.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace workbaycommon {

namespace {

bool is_executable_file(const std::string& path)
{
    struct stat st {};
    // Folders usually pass the X_OK test as well, so the file type is checked too.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Owns both ends of a pipe; -1 marks an end that is closed or was never opened, so a second close
// does nothing. O_CLOEXEC keeps these descriptors out of the started program, whose dup2 copies on
// standard output and error do not inherit the flag.
class Pipe {
public:
    Pipe()
    {
        if (::pipe2(fds_, O_CLOEXEC) != 0) {
            fds_[0] = fds_[1] = -1;
        }
    }
    ~Pipe()
    {
        close_read();
        close_write();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    bool ok() const { return fds_[0] >= 0; }
    int read_end() const { return fds_[0]; }
    int write_end() const { return fds_[1]; }
    void close_read()
    {
        if (fds_[0] >= 0) {
            ::close(fds_[0]);
            fds_[0] = -1;
        }
    }
    void close_write()
    {
        if (fds_[1] >= 0) {
            ::close(fds_[1]);
            fds_[1] = -1;
        }
    }

private:
    int fds_[2];
};

// Reads both pipes until they close or the deadline passes.
bool collect(Pipe& out, Pipe& err, ChildResult& result, std::chrono::steady_clock::time_point deadline)
{
    char chunk[8192];
    for (;;) {
        // poll skips negative descriptors, so a pipe that has ended can keep its slot while the
        // other is read.
        pollfd fds[2] = {{out.read_end(), POLLIN, 0}, {err.read_end(), POLLIN, 0}};
        if (fds[0].fd < 0 && fds[1].fd < 0) {
            return true;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        // Capped at 60000 ms so that the value fits an int; a longer wait just goes round the loop
        // again.
        int ready = ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), 1000 * 60)));
        if (ready < 0 && errno != EINTR) {
            return true;
        }
        // After a time-out or an interrupted poll, ready is not positive and revents is not looked
        // at. A hang-up also sets revents; once the buffered data is used up, the read returns 0
        // and that end is closed.
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
            if (n > 0) {
                (i == 0 ? result.out : result.err).append(chunk, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                (i == 0 ? out : err).close_read();
            }
        }
    }
}

}  // namespace

std::string find_on_path(const std::string& name, const std::string& search_path)
{
    if (name.empty()) {
        return "";
    }
    // A name with a slash is taken as a path and not searched for.
    if (name.find('/') != std::string::npos) {
        return is_executable_file(name) ? name : "";
    }
    std::string folders = search_path;
    if (folders.empty()) {
        const char* env = std::getenv("PATH");
        folders = env != nullptr ? env : "/usr/bin:/bin";
    }
    for (const std::string& folder : split_text(folders, ':')) {
        // An empty entry in the list means the current folder, as in "/bin::/usr/bin".
        std::string candidate = path_join(folder.empty() ? "." : folder, name);
        if (is_executable_file(candidate)) {
            return candidate;
        }
    }
    return "";
}

ChildResult run_child(const std::vector<std::string>& argv, std::chrono::seconds timeout,
                      const std::string& search_path)
{
    ChildResult result;
    if (argv.empty()) {
        result.error = "no program given";
        return result;
    }
    const std::string program = find_on_path(argv[0], search_path);
    if (program.empty()) {
        result.error = "[Errno 2] No such file or directory: '" + argv[0] + "'";
        return result;
    }
    Pipe out;
    Pipe err;
    if (!out.ok() || !err.ok()) {
        result.error = std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out.write_end(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err.write_end(), STDERR_FILENO);
    // A group of its own, so that a time-out reaches the command's children.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    ::posix_spawnattr_setpgroup(&attributes, 0);

    // posix_spawn wants writable char pointers, so argv is copied; texts must outlive the call and
    // keep its size.
    std::vector<std::string> texts = argv;
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so rc and not errno goes into the message.
    int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, pointers.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    if (rc != 0) {
        result.error = "[Errno " + std::to_string(rc) + "] " + std::strerror(rc) + ": '" + program + "'";
        return result;
    }
    result.started = true;
    // The parent must drop its write ends, or the reads would not see end of file and the run
    // would last until the deadline.
    out.close_write();
    err.close_write();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (!collect(out, err, result, deadline)) {
        result.timed_out = true;
        ::kill(-pid, SIGKILL);
    }
    int wait_status = 0;
    // The pipes may close before the command ends: wait within the deadline.
    while (!result.timed_out) {
        // WNOHANG leaves the loop in charge of the deadline; a command that closes its output
        // early but runs on is checked about every 10 ms.
        pid_t done = ::waitpid(pid, &wait_status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timed_out = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        ::usleep(10000);
    }
    if (result.timed_out) {
        // SIGKILL has been sent, so this wait may block; it reaps the child and is retried when a
        // signal interrupts it.
        while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
        }
    }
    // Exit code 3 gives 3; death by SIGKILL, signal 9, gives 137.
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    return result;
}

}  // namespace workbaycommon
