/*
 * The options of the command-line entry, parsed with getopt_long into a
 * DivuvazovConfig:
 *   -c, --logconfig FILE   log configuration file
 *   -g, --gcc              line markers in the gcc format
 *   -f FILE                the source file (.c .cpp .cxx .h .hpp .cc .cx)
 *   -D TEXT                a macro definition
 *   -I DIR                 a project include folder
 *   --isystem DIR          a system include folder
 *   -o NAME                name of the ".i" output
 *   -v, --stdout, --dep NAME   accepted, no effect
 */
#ifndef DIVUVAZOV_CMDARGSPARSER_H
#define DIVUVAZOV_CMDARGSPARSER_H

#include <getopt.h>

#include <set>
#include <string>

#include "base/DivuvazovConfig.h"

class CmdArgsParser {
public:
    CmdArgsParser() = default;

    // True when every option was understood; target receives the settings.
    static bool ParseCmdLine(int argc, char** argv, CmdArgsParser& target);
    static int GetOptLong(int argc, char* const* argv, const char* options, const struct option* table,
                          int* longIndex);
    static bool CheckIsLegalFileName(const std::string& fileName);

    // A relative source is taken from the working folder.
    bool ParseSourceFilePath(const std::string& fileName);
    void ParseLogCfgFileName(const std::string& fileName);
    void ParseMacroParam(const std::string& text);
    void ParseIncludeFilePath(const std::string& folder);
    void ParseSystemIncludeFilePath(const std::string& folder);
    void ParseOutputFile(const std::string& name);
    void ParseDepFilename(const std::string& name);

    const DivuvazovConfig& GetPreConfig() const { return preConfig; }
    const std::string& GetLogCfgFileName() const { return preConfig.GetLogCfgFileName(); }
    const std::string& GetSourceFilePath() const { return preConfig.GetSrcFileName(); }
    const std::set<std::string>& GetMacroParam() const { return preConfig.GetPreDefineMacros(); }
    const std::string& GetOutputFile() const { return preConfig.GetOutputFileName(); }
    const std::set<std::string>& GetDepFilename() const { return depFileNames; }
    bool GetStdout() const { return stdoutFlag; }
    bool GetVerbose() const { return verbose; }
    const std::set<std::string>& GetIncludeFilePath() const { return includeFilePaths; }
    const std::set<std::string>& GetSystemIncludeFilePath() const { return systemIncludeFilePaths; }

    static const char* const optString;
    static const struct option longOptions[];

private:
    std::set<std::string> depFileNames;
    bool verbose = false;
    bool stdoutFlag = false;
    DivuvazovConfig preConfig;
    std::set<std::string> includeFilePaths;
    std::set<std::string> systemIncludeFilePaths;
};

#endif /* DIVUVAZOV_CMDARGSPARSER_H */
