/*
 * The settings of one preprocessing run: the source file, where and under
 * which names the outputs go, the project and system include folders, the
 * command line's macro definitions, the log configuration of the
 * command-line entry and the line-marker style. Copied by value.
 */
#ifndef DIVUVAZOV_DIVUVAZOVCONFIG_H
#define DIVUVAZOV_DIVUVAZOVCONFIG_H

#include <set>
#include <string>
#include <vector>

#include "base/DivuvazovConfigShell.h"

namespace Divuvazov {
class HostAnswers;
}

class DivuvazovConfig {
public:
    void SetLogCfgFileName(const std::string& name) { logCfgFileName = name; }
    const std::string& GetLogCfgFileName() const { return logCfgFileName; }

    void SetSrcFileName(const std::string& name) { srcFileName = name; }
    const std::string& GetSrcFileName() const { return srcFileName; }
    // The source's path as the caller spelled it, when that names the same
    // file as the canonical name ("/a/b/../c.c"): gcc names the file so in
    // __FILE__, and the paths of its quoted includes start with its folder.
    void SetSrcFileSpelling(const std::string& name) { srcFileSpelling = name; }
    const std::string& GetSrcFileSpelling() const { return srcFileSpelling; }

    // Names of the ".i" and ".json" files; used only with an output folder.
    void SetOutputFileName(const std::string& name) { outputFileName = name; }
    const std::string& GetOutputFileName() const { return outputFileName; }
    void SetOutputJsonFileName(const std::string& name) { outputJsonFileName = name; }
    const std::string& GetOutputJsonFileName() const { return outputJsonFileName; }

    // Definition texts of the command line, ordered byte-wise, no duplicates.
    void AddPreDefineMacro(const std::string& text) { preDefineMacros.insert(text); }
    void SetPreDefineMacros(const std::set<std::string>& texts) { preDefineMacros = texts; }
    const std::set<std::string>& GetPreDefineMacros() const { return preDefineMacros; }

    void AddIncludePath(const std::string& path) { includePaths.insert(path); }
    void SetIncludePaths(const std::set<std::string>& paths) { includePaths = paths; }
    const std::set<std::string>& GetIncludePaths() const { return includePaths; }

    // Resolve the folder (canonical, absolute); a folder that does not
    // resolve is left out without a message. Repetitions are kept.
    void AddProjIncludePath(const std::string& path);
    void SetProjIncludePaths(const std::vector<std::string>& paths) { projIncludePaths = paths; }
    const std::vector<std::string>& GetProjIncludePaths() const { return projIncludePaths; }

    void AddSysIncludePath(const std::string& path);
    void SetSysIncludePaths(const std::vector<std::string>& paths) { sysIncludePaths = paths; }
    const std::vector<std::string>& GetSysIncludePaths() const { return sysIncludePaths; }
    // Appends the host compiler's default include folders (C-only folders,
    // then the C++ folders), as the host answers. The result of the C++
    // listing.
    bool AddSysIncludePaths(Divuvazov::HostAnswers& host);
    // The same from the outputs of the two queries, run by the caller;
    // cppStarted is the result.
    bool AddSysIncludePaths(const Divuvazov::ShellCommandResult& cRun, bool cStarted,
                            const Divuvazov::ShellCommandResult& cppRun, bool cppStarted);

    void SetOutputPath(const std::string& path) { outputPath = path; }
    const std::string& GetOutputPath() const { return outputPath; }

    void SetGccFormat(bool gcc) { gccFormat = gcc; }
    bool GetGccFormat() const { return gccFormat; }

    // out becomes the canonical absolute form of in, or empty.
    static void GetAbsPath(std::string& out, const std::string& in);
    // Runs the shell command and appends the existing absolute folders that
    // its output lines name. False when the command cannot be started.
    static bool GetCmdPaths(const std::string& command, std::vector<std::string>& paths);
    // Appends the existing absolute folders that the output's lines name.
    static void AddCmdOutputPaths(const std::string& output, std::vector<std::string>& paths);

private:
    std::string logCfgFileName;
    std::string srcFileName;
    std::string srcFileSpelling;
    std::string outputFileName;
    std::string outputJsonFileName;
    std::set<std::string> preDefineMacros;
    std::set<std::string> includePaths;
    std::vector<std::string> projIncludePaths;
    std::vector<std::string> sysIncludePaths;
    std::string outputPath;
    bool gccFormat = false;
};

#endif /* DIVUVAZOV_DIVUVAZOVCONFIG_H */
