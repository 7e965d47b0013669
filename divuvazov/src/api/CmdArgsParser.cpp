/*
 * Turns the argument vector into settings held by the caller's parser object. ParseCmdLine draws
 * one option at a time from getopt_long and passes its text to the matching Parse method, which
 * hands it to preConfig or, for --dep, to depFileNames. The source name is the one value checked
 * here: its extension must be known, and a relative path is made absolute where possible. A
 * failure ends the loop at once, and what earlier options stored stays in target. getopt keeps its
 * position in process-wide variables, so two parses must not run at the same time.
 */
#include "api/CmdArgsParser.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <vector>

#include "base/Divuvazov.h"
#include "base/DivuvazovLog.h"

// A colon marks an option that needs an argument. The codes d, i and s are not listed, so --dep,
// --isystem and --stdout are accepted while -d, -i and -s are refused.
const char* const CmdArgsParser::optString = "c:gf:D:I:o:v";

// With a null third field getopt_long returns the fourth one, so a long option reaches the same
// case as its short form. The row of nulls ends the table.
const struct option CmdArgsParser::longOptions[] = {
    {"logconfig", required_argument, nullptr, 'c'},
    {"gcc", no_argument, nullptr, 'g'},
    {"dep", required_argument, nullptr, 'd'},
    {"isystem", required_argument, nullptr, 'i'},
    {"stdout", no_argument, nullptr, 's'},
    {nullptr, 0, nullptr, 0},
};

// The message keeps its own line breaks: it is its line's format, written
// as it stands, where an argument's text would be escaped (DivuvazovLog.h).
#define ILLEGAL_FILE_TYPE                                      \
    "The input file type is incorrect, please re-enter!\r\n" \
    "The legal input format is: -f filePath/fileName\r\n"    \
    "And the legal file type is just like: .c, .cpp, .cxx, .h, .hpp"

namespace {

const std::array<const char*, 7> LEGAL_EXTENSIONS = {".c", ".cpp", ".cxx", ".h", ".hpp", ".cc", ".cx"};

std::string CurrentFolder()
{
    std::vector<char> buffer(4096);
    for (;;) {
        if (getcwd(buffer.data(), buffer.size()) != nullptr) {
            return buffer.data();
        }
        // Only a too small buffer is worth another try. The size doubles from 4096, and since
        // 1048576 is not above the limit, 2097152 bytes is the last size tried before the empty
        // text is returned.
        if (errno != ERANGE || buffer.size() > (1U << 20)) {
            return "";
        }
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace

int CmdArgsParser::GetOptLong(int argc, char* const* argv, const char* options, const struct option* table,
                              int* longIndex)
{
    return getopt_long(argc, argv, options, table, longIndex);
}

bool CmdArgsParser::ParseCmdLine(int argc, char** argv, CmdArgsParser& target)
{
    optind = 0;  // a full restart of getopt, also for a second parse in one process
    for (;;) {
        int longIndex = 0;
        const int option = GetOptLong(argc, argv, optString, longOptions, &longIndex);
        if (option == -1) {
            return true;
        }
        // optarg is null for an option without an argument, and a std::string must not be built
        // from null.
        const std::string argument = optarg != nullptr ? optarg : "";
        switch (option) {
            case 'c':
                target.ParseLogCfgFileName(argument);
                break;
            case 'g':
                target.preConfig.SetGccFormat(true);
                break;
            case 'f':
                if (!target.ParseSourceFilePath(argument)) {
                    return false;
                }
                break;
            case 'D':
                target.ParseMacroParam(argument);
                break;
            case 'I':
                target.ParseIncludeFilePath(argument);
                break;
            case 'i':
                target.ParseSystemIncludeFilePath(argument);
                break;
            case 'o':
                target.ParseOutputFile(argument);
                break;
            case 'v':
                target.verbose = optarg != nullptr;
                break;
            case 'd':
                target.ParseDepFilename(argument);
                break;
            case 's':
                target.stdoutFlag = optarg != nullptr;
                break;
            // getopt_long returns '?' for an unknown option or a missing argument, which ends up
            // here.
            default:
                return false;
        }
    }
}

bool CmdArgsParser::CheckIsLegalFileName(const std::string& fileName)
{
    // The last dot of the whole path counts: "a.b.cpp" gives ".cpp" and passes, "dir.c/file" gives
    // ".c/file" and is refused. The comparison is case-sensitive.
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string::npos) {
        const std::string extension = fileName.substr(dot);
        for (const char* legal : LEGAL_EXTENSIONS) {
            if (extension == legal) {
                return true;
            }
        }
    }
    DIVUVAZOV_WARNING(ILLEGAL_FILE_TYPE);
    return false;
}

bool CmdArgsParser::ParseSourceFilePath(const std::string& fileName)
{
    if (!CheckIsLegalFileName(fileName)) {
        return false;
    }
    std::string path = fileName;
    if (!path.empty() && path[0] != '/') {
        // As with a compiler: the source's own folder, where quoted includes
        // are looked up first, is the one under the working folder.
        std::string resolved;
        Divuvazov::BuildAbsolutePath(resolved, path);
        // An unresolved path is still joined by hand, so that a later error can name it: "/w" and
        // "a.c" give "/w/a.c", while "/" gets no second slash. With no working folder known, the
        // path stays as typed.
        if (resolved.empty()) {
            const std::string cwd = CurrentFolder();
            resolved = cwd.empty() ? path : cwd + (cwd.back() == '/' ? "" : "/") + path;
        }
        path = resolved;
    }
    preConfig.SetSrcFileName(path);
    return true;
}

void CmdArgsParser::ParseLogCfgFileName(const std::string& fileName)
{
    preConfig.SetLogCfgFileName(fileName);
}

void CmdArgsParser::ParseMacroParam(const std::string& text)
{
    preConfig.AddPreDefineMacro(text);
}

void CmdArgsParser::ParseIncludeFilePath(const std::string& folder)
{
    preConfig.AddProjIncludePath(folder);
}

void CmdArgsParser::ParseSystemIncludeFilePath(const std::string& folder)
{
    preConfig.AddSysIncludePath(folder);
}

void CmdArgsParser::ParseOutputFile(const std::string& name)
{
    preConfig.SetOutputFileName(name);
}

void CmdArgsParser::ParseDepFilename(const std::string& name)
{
    // Kept in the parser itself, not in preConfig; a repeated name is held once.
    depFileNames.insert(name);
}
