/*
 * The host compiler's answers, kept for the life of the process.
 *
 * Every run asks the host compiler the same questions (its include folders
 * in C and C++, its predefined macros, the __has_ operators' answers), and a
 * batch of many source files in one process would otherwise pay for them
 * again and again. An answer is kept under the command's text and the
 * identity of the "gcc" that the shell finds on PATH (its path, inode, size
 * and modification time): the command runs again only when that key
 * changes, for instance after a compiler update or with another PATH. A
 * command that could not be started, timed out or was cut at its output cap
 * is not kept. An answer can also be kept without running its command, when
 * the same output came from a run that answered several questions at once
 * (HostCompilerAnswers' batches of __has_ questions).
 *
 * Reset drops every answer; the tests call it between hosts, a run never
 * needs to.
 */
#ifndef DIVUVAZOV_HOSTQUERYCACHE_H
#define DIVUVAZOV_HOSTQUERYCACHE_H

#include <cstddef>
#include <string>
#include <vector>

#include "base/DivuvazovConfigShell.h"

namespace Divuvazov {

class HostQueryCache {
public:
    // As RunShellCommands, from the kept answers where there are any; the
    // commands not yet answered run at the same time.
    static std::vector<bool> Run(const std::vector<std::string>& commands, std::size_t cap, int timeoutSeconds,
                                 std::vector<ShellCommandResult>& results);
    // One command, as RunShellCommand.
    static bool RunOne(const std::string& command, std::size_t cap, int timeoutSeconds, ShellCommandResult& result);

    // The kept answer of the command for the compiler on PATH, if there is
    // one under the cap.
    static bool Lookup(const std::string& command, std::size_t cap, ShellCommandResult& result);
    // For each command, whether an answer is kept for it.
    static std::vector<bool> Kept(const std::vector<std::string>& commands);
    // Keeps result as the answer of the command for the compiler on PATH
    // (unless it timed out or was cut), as if the command had given it.
    static void Keep(const std::string& command, const ShellCommandResult& result);

    // The identity of the "gcc" found on PATH as the shell searches it: its
    // path, inode, size and modification time; "none" when there is none.
    static std::string HostCompilerIdentity();

    // How often a command was really run since the last Reset.
    static std::size_t CommandsRun();

    static void Reset();

    HostQueryCache() = delete;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HOSTQUERYCACHE_H */
