/*
 * The kept answers of the host compiler's commands, keyed by the compiler's
 * identity and the command text.
 */
#include "host/HostQueryCache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>

namespace Divuvazov {
namespace {

// Holds the answers and the run counter that all threads of the process share. Every public method
// that touches them takes the lock first, and since the mutex is not recursive, none of them may
// call another while holding it; HostCompilerIdentity takes no lock and can be called inside.
struct CacheState {
    std::mutex lock;
    std::map<std::string, ShellCommandResult> answers;  // identity, 0x00, command
    std::size_t commandsRun = 0;
};

CacheState& State()
{
    // A local static is built at the first call, and the language makes that first call
    // thread-safe.
    static CacheState state;
    return state;
}

std::string Key(const std::string& identity, const std::string& command)
{
    std::string key = identity;
    // The identity comes from C strings and numbers and so has no zero byte, which keeps the
    // border between the two parts unambiguous.
    key.push_back('\0');
    key += command;
    return key;
}

bool Keepable(const ShellCommandResult& result)
{
    // Whether the command started is not visible here; Run checks that itself.
    return !result.timedOut && !result.truncated;
}

}  // namespace

std::string HostQueryCache::HostCompilerIdentity()
{
    const char* path = std::getenv("PATH");
    // The shell's search list when PATH is not set.
    std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    for (;;) {
        std::size_t end = folders.find(':', start);
        std::string folder = folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty entry means the current folder, as in the shell: "/a::/b" tries /a/gcc, ./gcc
        // and /b/gcc in that order.
        std::string candidate = (folder.empty() ? std::string(".") : folder) + "/gcc";
        struct stat st {};
        // stat follows links, so for a linked gcc the inode, size and time are those of the
        // target, and replacing the target changes the identity.
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0) {
            return candidate + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_size) + " " +
                   std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
        }
        if (end == std::string::npos) {
            return "none";
        }
        start = end + 1;
    }
}

std::vector<bool> HostQueryCache::Run(const std::vector<std::string>& commands, std::size_t cap,
                                      int timeoutSeconds, std::vector<ShellCommandResult>& results)
{
    CacheState& state = State();
    // The lock is held while the commands run, so a second thread with the same question waits and
    // then finds the answer kept.
    std::lock_guard<std::mutex> guard(state.lock);
    const std::string identity = HostCompilerIdentity();
    results.assign(commands.size(), ShellCommandResult{});
    std::vector<bool> started(commands.size(), true);
    std::vector<std::string> missing;
    std::vector<std::size_t> owners;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        auto known = state.answers.find(Key(identity, commands[i]));
        // Output that reaches the cap counts as cut, so an answer kept under a larger cap is not
        // handed out here; the command runs again under the caller's cap.
        if (known != state.answers.end() && known->second.output.size() < cap) {
            results[i] = known->second;
        } else {
            // owners maps each missing command to its place in the request: with only the second
            // of three kept, owners is 0, 2.
            missing.push_back(commands[i]);
            owners.push_back(i);
        }
    }
    if (missing.empty()) {
        return started;
    }
    std::vector<ShellCommandResult> fresh;
    std::vector<bool> freshStarted = RunShellCommands(missing, cap, timeoutSeconds, fresh);
    state.commandsRun += missing.size();
    for (std::size_t k = 0; k < missing.size(); ++k) {
        const std::size_t i = owners[k];
        results[i] = fresh[k];
        started[i] = freshStarted[k];
        // A failed or cut result still goes to the caller, but the next request runs the command
        // again.
        if (freshStarted[k] && Keepable(fresh[k])) {
            state.answers[Key(identity, missing[k])] = fresh[k];
        }
    }
    return started;
}

bool HostQueryCache::RunOne(const std::string& command, std::size_t cap, int timeoutSeconds,
                            ShellCommandResult& result)
{
    std::vector<ShellCommandResult> results;
    std::vector<bool> started = Run({command}, cap, timeoutSeconds, results);
    // Run sizes both vectors to the one command, so entry 0 exists even when it did not start.
    result = std::move(results[0]);
    return started[0];
}

bool HostQueryCache::Lookup(const std::string& command, std::size_t cap, ShellCommandResult& result)
{
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    auto known = state.answers.find(Key(HostCompilerIdentity(), command));
    // The same cap rule as in Run, so a hit here means that Run would not start the command
    // either.
    if (known == state.answers.end() || known->second.output.size() >= cap) {
        return false;
    }
    result = known->second;
    return true;
}

std::vector<bool> HostQueryCache::Kept(const std::vector<std::string>& commands)
{
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    const std::string identity = HostCompilerIdentity();
    std::vector<bool> kept;
    kept.reserve(commands.size());
    for (const std::string& command : commands) {
        // Only presence counts, not size, so Lookup can still miss an answer reported here.
        kept.push_back(state.answers.count(Key(identity, command)) != 0);
    }
    return kept;
}

void HostQueryCache::Keep(const std::string& command, const ShellCommandResult& result)
{
    if (!Keepable(result)) {
        return;
    }
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Replaces an earlier answer under the same key; commandsRun stays as it is, since nothing
    // ran.
    state.answers[Key(HostCompilerIdentity(), command)] = result;
}

std::size_t HostQueryCache::CommandsRun()
{
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.commandsRun;
}

void HostQueryCache::Reset()
{
    CacheState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.answers.clear();
    state.commandsRun = 0;
}

}  // namespace Divuvazov
