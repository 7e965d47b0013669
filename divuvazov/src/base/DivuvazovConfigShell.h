/*
 * Shell commands of a preprocessing run: the host compiler queries and the
 * back-quoted commands of definition texts.
 *
 * A command runs as "/bin/sh -c <command>" in a process group of its own,
 * with standard input from /dev/null and no descriptor of ours but its
 * standard output pipe (the ".i" stream and the log files stay out of its
 * reach). Its output is read up to a cap; when it has not finished within
 * the time limit its whole process group is killed and its output counts as
 * empty.
 */
#ifndef DIVUVAZOV_DIVUVAZOVCONFIGSHELL_H
#define DIVUVAZOV_DIVUVAZOVCONFIGSHELL_H

#include <cstddef>
#include <string>
#include <vector>

namespace Divuvazov {

struct ShellCommandResult {
    std::string output;      // standard output, at most the cap
    bool timedOut = false;   // killed at the time limit; output is then empty
    bool truncated = false;  // the cap was reached
    int status = -1;         // waitpid status of the shell
};

// Default limits of the commands of a run.
constexpr std::size_t SHELL_OUTPUT_CAP = 16u * 1024u * 1024u;
constexpr std::size_t SHELL_DEFINE_OUTPUT_CAP = 1024u * 1024u;
constexpr int SHELL_TIMEOUT_SECONDS = 60;

// False when the command could not be started (no pipe, no process).
bool RunShellCommand(const std::string& command, std::size_t cap, int timeoutSeconds, ShellCommandResult& result);

// Runs the commands at the same time, each as RunShellCommand would run it
// alone, with the same cap and time limit; results[i] belongs to
// commands[i]. Element i of the returned list is false when command i could
// not be started.
std::vector<bool> RunShellCommands(const std::vector<std::string>& commands, std::size_t cap, int timeoutSeconds,
                                   std::vector<ShellCommandResult>& results);

// The pieces that fgets with a 1,024-byte buffer would return for the text:
// lines with their line feed, a line longer than 1,023 bytes cut into
// pieces of 1,023 bytes.
std::vector<std::string> SplitOutputPieces(const std::string& text);

}  // namespace Divuvazov

#endif /* DIVUVAZOV_DIVUVAZOVCONFIGSHELL_H */
