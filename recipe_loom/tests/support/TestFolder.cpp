/*
 * Temporary folders and command runs for the tests.
 */
#include "TestFolder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace recipe_loom::testing {

// Gives a test its own folder on disk and runs commands with their output captured. The
// constructor creates path_ and the destructor deletes the tree, so paths handed out are good only
// while the object lives. run_command forks, joins the child's output to a pipe, reads it to the
// end and then collects the exit status.
TestFolder::TestFolder()
{
    std::string templ = (std::filesystem::temp_directory_path() / "recipe_loom_test.XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = templ;
}

TestFolder::~TestFolder()
{
    // The error_code overload reports failure without throwing, which a destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string TestFolder::write(const std::string& name, const std::string& content) const
{
    // The name has to be relative, because joining an absolute path would replace path_.
    std::filesystem::path full = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << content;
    return full.string();
}

void TestFolder::make_folder(const std::string& name) const
{
    std::filesystem::create_directories(std::filesystem::path(path_) / name);
}

CommandResult run_command(const std::vector<std::string>& argv, const std::string& folder, bool merge_stderr)
{
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        if (merge_stderr) {
            ::dup2(pipe_fds[1], 2);
        }
        if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
            ::_exit(126);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv) {
            args.push_back(const_cast<char*>(arg.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    CommandResult result;
    char buffer[4096];
    ssize_t n;
    // Reading ends once no write end is open, hence the parent's close above. It comes before
    // waitpid because a child that fills the pipe would otherwise block forever.
    while ((n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 126 means the folder could not be entered, 127 that the program could not be started, and -1
    // that the child did not exit normally.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// A file that cannot be opened reads as an empty text.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace recipe_loom::testing
