/*
 * Runs shell commands through pipes and collects their output, for tests that compare results with
 * the compiler of the machine. SqueezedLines then reduces both texts to what should agree.
 */
#include "HostCommand.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

bool HostHasGcc()
{
    return std::system("gcc --version >/dev/null 2>&1") == 0;
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return out;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}

// Checks the fixed path instead of searching PATH, where a test's fake gcc may come first.
bool HostGccInstalled()
{
    return access(kHostGcc, X_OK) == 0;
}

HostGccRun RunHostGccE(const std::string& folder, const std::string& source)
{
    HostGccRun run;
    char pattern[] = "/tmp/divuvazov_gcc_XXXXXX";
    // The pipe carries standard output alone, so diagnostics are sent to this temporary file and
    // read back after the command has ended.
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        return run;
    }
    close(fd);
    const std::string errors = pattern;
    const std::string command =
        "cd '" + folder + "' && " + std::string(kHostGcc) + " -E -P -I. '" + source + "' 2>'" + errors + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe != nullptr) {
        char buffer[4096];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.text.append(buffer, n);
        }
        const int status = pclose(pipe);
        // A run ended by a signal has no exit code and is reported as -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ifstream in(errors, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    run.diagnostics = all.str();
    unlink(errors.c_str());
    return run;
}

// A line is dropped just when "#" is its very first character; after a blank it is kept. A marker
// line followed by "int  x;" gives "intx;".
std::string SqueezedLines(const std::string& text)
{
    std::string out;
    bool lineStart = true;
    bool marker = false;
    for (char c : text) {
        if (c == '\n') {
            lineStart = true;
            marker = false;
            continue;
        }
        if (lineStart && c == '#') {
            marker = true;
        }
        lineStart = false;
        if (!marker && c != ' ' && c != '\t' && c != '\r') {
            out.push_back(c);
        }
    }
    return out;
}
