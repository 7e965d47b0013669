/*
 * Shell commands in the fuzz target. Starting processes from a sanitized
 * process costs far more than a preprocessing run of a small input, and
 * every run asks the same three host-compiler questions of the fixture's
 * stand-in "gcc". So each distinct command of that stand-in is run once
 * through the engine's own runner (compiled under another name in this
 * build) and its result is served from memory afterwards; every other
 * command, for instance a back-quoted one, runs each time.
 */
#include <map>
#include <string>
#include <vector>

#include "base/DivuvazovConfigShell.h"

namespace Divuvazov {
bool RunShellCommandOnHost(const std::string& command, std::size_t cap, int timeoutSeconds,
                           ShellCommandResult& result);

bool RunShellCommand(const std::string& command, std::size_t cap, int timeoutSeconds, ShellCommandResult& result)
{
    static std::map<std::string, ShellCommandResult> answers;
    const bool hostQuery = command.rfind("gcc ", 0) == 0;
    if (!hostQuery) {
        return RunShellCommandOnHost(command, cap, timeoutSeconds, result);
    }
    auto known = answers.find(command);
    if (known != answers.end() && known->second.output.size() <= cap) {
        result = known->second;
        return true;
    }
    if (!RunShellCommandOnHost(command, cap, timeoutSeconds, result)) {
        return false;
    }
    if (!result.timedOut && !result.truncated) {
        answers[command] = result;
    }
    return true;
}

// Commands started together: one after the other here, each through the
// cache above.
std::vector<bool> RunShellCommands(const std::vector<std::string>& commands, std::size_t cap, int timeoutSeconds,
                                   std::vector<ShellCommandResult>& results);

std::vector<bool> RunShellCommands(const std::vector<std::string>& commands, std::size_t cap, int timeoutSeconds,
                                   std::vector<ShellCommandResult>& results)
{
    std::vector<bool> started;
    results.assign(commands.size(), ShellCommandResult{});
    for (std::size_t i = 0; i < commands.size(); ++i) {
        started.push_back(RunShellCommand(commands[i], cap, timeoutSeconds, results[i]));
    }
    return started;
}
}  // namespace Divuvazov
