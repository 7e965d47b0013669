/*
 * Collects include folders in canonical form, either one by one or from the text that compiler
 * queries print. Command output is split into pieces, filtered to absolute paths and resolved
 * before it reaches a list; system folders from a C and a C++ query are then merged without
 * overlap between the two.
 */
#include "base/DivuvazovConfig.h"

#include <algorithm>

#include "base/Divuvazov.h"
#include "base/DivuvazovConfigShell.h"
#include "base/HostAnswers.h"

void DivuvazovConfig::GetAbsPath(std::string& out, const std::string& in)
{
    Divuvazov::BuildAbsolutePath(out, in);
}

void DivuvazovConfig::AddProjIncludePath(const std::string& path)
{
    std::string absolute;
    GetAbsPath(absolute, path);
    if (!absolute.empty()) {
        projIncludePaths.push_back(absolute);
    }
}

void DivuvazovConfig::AddSysIncludePath(const std::string& path)
{
    std::string absolute;
    GetAbsPath(absolute, path);
    if (!absolute.empty()) {
        sysIncludePaths.push_back(absolute);
    }
}

bool DivuvazovConfig::GetCmdPaths(const std::string& command, std::vector<std::string>& paths)
{
    Divuvazov::ShellCommandResult result;
    // Only a failed start gives false and leaves paths untouched. A command that timed out has
    // empty output, so it adds nothing and still returns true.
    if (!Divuvazov::RunShellCommand(command, Divuvazov::SHELL_OUTPUT_CAP, Divuvazov::SHELL_TIMEOUT_SECONDS,
                                    result)) {
        return false;
    }
    AddCmdOutputPaths(result.output, paths);
    return true;
}

void DivuvazovConfig::AddCmdOutputPaths(const std::string& output, std::vector<std::string>& paths)
{
    for (std::string piece : Divuvazov::SplitOutputPieces(output)) {
        // The piece ends at its first NUL, as a C string would; "/a\0b\n" becomes "/a". Without a
        // NUL, find gives npos and substr keeps the whole piece.
        piece = piece.substr(0, piece.find('\0'));
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
        }
        std::size_t start = piece.find_first_not_of(' ');
        // Blank pieces give npos, which must be tested before indexing. Headings and relative
        // names are skipped because they do not begin with a slash.
        if (start == std::string::npos || piece[start] != '/') {
            continue;
        }
        std::string absolute;
        Divuvazov::BuildAbsolutePath(absolute, piece.substr(start));
        if (!absolute.empty()) {
            paths.push_back(absolute);
        }
    }
}

bool DivuvazovConfig::AddSysIncludePaths(Divuvazov::HostAnswers& host)
{
    Divuvazov::HostListing c;
    Divuvazov::HostListing cpp;
    host.IncludeFolders(c, cpp);
    return AddSysIncludePaths(c.run, c.started, cpp.run, cpp.started);
}

bool DivuvazovConfig::AddSysIncludePaths(const Divuvazov::ShellCommandResult& cRun, bool cStarted,
                                         const Divuvazov::ShellCommandResult& cppRun, bool cppStarted)
{
    std::vector<std::string> cPaths;
    std::vector<std::string> cppPaths;
    if (cStarted) {
        AddCmdOutputPaths(cRun.output, cPaths);
    }
    if (cppStarted) {
        AddCmdOutputPaths(cppRun.output, cppPaths);
    }
    // The C query does not affect the result: if it did not start, its list is merely empty.
    bool result = cppStarted;
    // A folder of both lists is listed once, among the C++ folders.
    cPaths.erase(std::remove_if(cPaths.begin(), cPaths.end(),
                                [&cppPaths](const std::string& p) {
                                    return std::find(cppPaths.begin(), cppPaths.end(), p) != cppPaths.end();
                                }),
                 cPaths.end());
    // C lists {/a, /b} and C++ lists {/c, /b} append /a, /c, /b. Folders already in
    // sysIncludePaths are not compared, so repetitions with them stay.
    sysIncludePaths.insert(sysIncludePaths.end(), cPaths.begin(), cPaths.end());
    sysIncludePaths.insert(sysIncludePaths.end(), cppPaths.begin(), cppPaths.end());
    return result;
}
