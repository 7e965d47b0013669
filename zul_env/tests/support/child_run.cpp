/*
 * Child processes for the end-to-end tests (see child_run.h).
 */
#include "child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ftw.h>

#include <fstream>
#include <sstream>

// Starts a program with fork and exec, reads its two output streams through pipes and reaps it.
// run_preloaded and run_plain fill a ChildSpec and hand it to run_child, which prepares arguments
// and environment before the fork, drains both pipes to their end and then waits for the exit
// status. A status still at -1 means that no child was started. The remaining helpers handle
// temporary folders, read text back and search PATH.
extern char** environ;

namespace {

std::vector<std::string> child_environment(const ChildSpec& spec)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // ZUL_ settings around the test run must not leak in, so the child sees just those a case
        // lists.
        if (strncmp(*e, "ZUL_", 4) == 0 || strncmp(*e, "LD_PRELOAD=", 11) == 0) {
            continue;
        }
        env.emplace_back(*e);
    }
    for (const std::string& item : spec.env) {
        env.push_back(item);
    }
    if (spec.preload) {
        env.push_back("LD_PRELOAD=" + (spec.preload_value.empty() ? std::string(ZUL_ENV_LIBRARY)
                                                                  : spec.preload_value));
    }
    return env;
}

// One poll loop serves both pipes: reading one to its end first could leave the child blocked on
// the other once that pipe is full. The loop normally ends when both reach end of file, so a
// grandchild still holding a write end keeps it waiting.
void drain(int out_fd, int err_fd, ChildResult& result)
{
    struct pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open_count;
            } else {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            }
        }
    }
}

}  // namespace

ChildResult run_child(const ChildSpec& spec)
{
    ChildResult result;
    std::vector<std::string> env = child_environment(spec);
    std::vector<char*> argv;
    for (const std::string& a : spec.argv) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);

    int out_pipe[2];
    int err_pipe[2];
    // Close-on-exec drops the original pipe ends in the new program; the copies made by dup2 do
    // not carry the flag and stay open.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        return result;
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out_pipe[1], STDOUT_FILENO);
        dup2(err_pipe[1], STDERR_FILENO);
        int null_fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        dup2(null_fd, STDIN_FILENO);
        if (!spec.cwd.empty() && chdir(spec.cwd.c_str()) != 0) {
            _exit(126);
        }
        // The lookup uses the PATH of this process, not the one in envp. LD_PRELOAD takes effect
        // from here on.
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent's write ends must be closed, or the reads never reach end of file and drain does
    // not return.
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (pid < 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        return result;
    }
    drain(out_pipe[0], err_pipe[0], result);
    int status = 0;
    waitpid(pid, &status, 0);
    // An exit with 3 gives 3, a death by signal 9 gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

ChildResult run_preloaded(std::vector<std::string> argv, std::vector<std::string> env)
{
    ChildSpec spec;
    spec.argv = std::move(argv);
    spec.env = std::move(env);
    return run_child(spec);
}

ChildResult run_plain(std::vector<std::string> argv, std::vector<std::string> env)
{
    ChildSpec spec;
    spec.argv = std::move(argv);
    spec.env = std::move(env);
    spec.preload = false;
    return run_child(spec);
}

std::string make_temp_dir(const std::string& stem)
{
    const char* base = getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/" + stem + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
        return "";
    }
    return buffer.data();
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

void remove_tree(const std::string& path)
{
    if (path.empty()) {
        return;
    }
    // FTW_DEPTH visits a folder after its contents, since remove fails on a folder that is not
    // empty. FTW_PHYS removes a symbolic link itself and leaves its target alone.
    nftw(
        path.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

std::string find_program(const std::string& name)
{
    const char* path = getenv("PATH");
    if (path == nullptr) {
        return "";
    }
    std::string all(path);
    size_t start = 0;
    // For "/bin:/usr/bin" (13 characters) the first element ends at 4 and the second at 13; start
    // then becomes 14 and the loop stops.
    while (start <= all.size()) {
        size_t end = all.find(':', start);
        if (end == std::string::npos) {
            end = all.size();
        }
        std::string candidate = all.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return "";
}
