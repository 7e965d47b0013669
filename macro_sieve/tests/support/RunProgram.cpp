/*
 * Starts a test program in a forked child and gathers what it left behind into a RunResult. The
 * child sends its two output streams to files in a fresh temporary folder, applies the extra
 * environment and working directory, then replaces itself with the program. The parent waits for
 * it to end before reading the files back, and removes the folder last.
 */
#include "support/RunProgram.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace mstest {

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env, const std::string& cwd)
{
    char pattern[] = "/tmp/ms_run.XXXXXX";
    std::string capture = ::mkdtemp(pattern);
    const std::string out_path = capture + "/out";
    const std::string err_path = capture + "/err";

    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // The pointers refer into argv_text, so that vector must be complete first: later growth would
    // move the strings.
    std::vector<char*> argv;
    for (std::string& arg : argv_text) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = ::fork();
    if (pid == 0) {
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        for (const auto& [name, value] : env) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        // A failed change of folder ends the child with 126 and a failed execv with 127, so the
        // caller sees both as exit statuses.
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) {
            ::_exit(126);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int wait_status = 0;
    ::waitpid(pid, &wait_status, 0);
    RunResult result;
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
    std::filesystem::remove_all(capture);
    return result;
}

}  // namespace mstest
