/*
 * Builds the include search lists of a run. Folders added singly are made absolute and appended to
 * the project or system list. The host compiler's own folders come from two shell queries, one for
 * C and one for C++: GetCmdPaths turns the printed lines into paths, and AddSysIncludePaths merges
 * both results into the system list. Order is kept throughout, and a path whose absolute form is
 * empty is dropped.
 */
#include "DivuvazovConfig.h"

#include <algorithm>

#include "Divuvazov.h"
#include "DivuvazovConfigShell.h"

namespace {
// The host compiler's include search list, only the folder lines between
// the two headings of its listing.
const char* const C_INCLUDE_QUERY =
    "gcc -xc -v - -fsyntax-only < /dev/null 2>&1 |                        "
    "sed -e '/^#include <...>/,/^End of search/{ //!b };d'";
const char* const CPP_INCLUDE_QUERY =
    "gcc -xc++ -v - -fsyntax-only < /dev/null 2>&1 |                        "
    "sed -e '/^#include <...>/,/^End of search/{ //!b };d'";
}  // namespace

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

// Appends to paths. False means that the command could not be started; one that times out or
// prints no folder gives true and adds nothing.
bool DivuvazovConfig::GetCmdPaths(const std::string& command, std::vector<std::string>& paths)
{
    Divuvazov::ShellCommandResult result;
    if (!Divuvazov::RunShellCommand(command, Divuvazov::SHELL_OUTPUT_CAP, Divuvazov::SHELL_TIMEOUT_SECONDS,
                                    result)) {
        return false;
    }
    for (std::string piece : Divuvazov::SplitOutputPieces(result.output)) {
        piece = piece.substr(0, piece.find('\0'));
        if (!piece.empty() && piece.back() == '\n') {
            piece.pop_back();
        }
        std::size_t start = piece.find_first_not_of(' ');
        // Only lines whose first character after the blanks is a slash count: "  /usr/include"
        // gives "/usr/include", while a blank line is skipped.
        if (start == std::string::npos || piece[start] != '/') {
            continue;
        }
        std::string absolute;
        Divuvazov::BuildAbsolutePath(absolute, piece.substr(start));
        if (!absolute.empty()) {
            paths.push_back(absolute);
        }
    }
    return true;
}

bool DivuvazovConfig::AddSysIncludePaths()
{
    std::vector<std::string> cPaths;
    std::vector<std::string> cppPaths;
    GetCmdPaths(C_INCLUDE_QUERY, cPaths);
    // The C++ query alone decides the return value; a failed C query just leaves its list empty.
    bool result = GetCmdPaths(CPP_INCLUDE_QUERY, cppPaths);
    // A folder of both lists is listed once, among the C++ folders.
    cPaths.erase(std::remove_if(cPaths.begin(), cPaths.end(),
                                [&cppPaths](const std::string& p) {
                                    return std::find(cppPaths.begin(), cppPaths.end(), p) != cppPaths.end();
                                }),
                 cPaths.end());
    // With a, b from the C query and b, c from the C++ query, the list gains a, b, c.
    sysIncludePaths.insert(sysIncludePaths.end(), cPaths.begin(), cPaths.end());
    sysIncludePaths.insert(sysIncludePaths.end(), cppPaths.begin(), cppPaths.end());
    return result;
}
