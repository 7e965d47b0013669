/*
 * Gives the tests temporary folders, simple file access, configuration files and child processes.
 * File helpers report a missing file or folder as an empty result, so a test notices it by
 * comparing contents. Bunzip goes through Run to the bzip2 command, which checks backups
 * independently of the logger.
 */
#include "LogTestSupport.h"

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>


namespace LogTest {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/swlog_test_XXXXXX";
    // mkdtemp replaces the X characters in place and needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        ADD_FAILURE() << "mkdtemp failed";
    }
    char resolved[4096] = {0};
    // Links in the base path are resolved, so paths built from this folder match resolved ones in
    // messages.
    path = realpath(name.data(), resolved) != nullptr ? resolved : name.data();
}

static int RemoveEntry(const char* fpath, const struct stat*, int, struct FTW*)
{
    return remove(fpath);
}

TempDir::~TempDir()
{
    if (!path.empty()) {
        chmod(path.c_str(), 0700);
        // FTW_DEPTH visits contents before their folder, which must be empty to be removed.
        // FTW_PHYS removes links themselves and does not follow them.
        nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << path;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    struct stat st {};
    // lstat looks at the link itself, so a dangling link counts as existing.
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListDir(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (const struct dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        closedir(d);
    }
    // readdir gives no fixed order, and the tests compare whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

nlohmann::json CfgJson(const Cfg& cfg)
{
    return nlohmann::json{{"logPath", cfg.logPath},         {"logFile", cfg.logFile},
                          {"logLevel", cfg.logLevel},       {"logSize", cfg.logSize},
                          {"backupCount", cfg.backupCount}, {"autoReload", cfg.autoReload},
                          {"logHeaderFormat", cfg.logHeaderFormat}};
}

void WriteCfg(const std::string& path, const Cfg& cfg)
{
    WriteFile(path, CfgJson(cfg).dump(2));
}

std::string Run(const std::vector<std::string>& argv, int* exitStatus)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return std::string();
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // Reached only if execvp fails. _exit skips the exit handlers and buffered output
        // inherited from the parent.
        _exit(127);
    }
    // While the parent holds the write end, read would never report the end of the output.
    close(pipeFds[1]);
    std::string out;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeFds[0], chunk, sizeof chunk)) > 0;) {
        out.append(chunk, static_cast<std::size_t>(n));
    }
    close(pipeFds[0]);
    int status = 0;
    // Waits only after reading everything, since a child with a full pipe could not finish.
    waitpid(pid, &status, 0);
    if (exitStatus != nullptr) {
        *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return out;
}

std::string Bunzip(const std::string& path, int* exitStatus)
{
    return Run({"bzip2", "-dc", path}, exitStatus);
}

int RunInChild(const std::function<bool()>& body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        bool ok = false;
        try {
            ok = body();
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace LogTest
