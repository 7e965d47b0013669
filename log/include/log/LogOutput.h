/*
 * Static operations of the logging library: the level names, the self-log,
 * appending a finished line to its log file, and rotation of full log files
 * into bzip2-compressed backups.
 *
 * The class shares its name with the C function LogOutput of log/LogApi.h;
 * qualified names such as LogOutput::LogSelf always mean the class.
 */
#ifndef LOG_LOGOUTPUT_H
#define LOG_LOGOUTPUT_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

class LogCfgInfo;

class LogOutput {
public:
    LogOutput() = default;
    ~LogOutput() = default;

    // Rank to name of the five levels.
    static const std::map<int, std::string> logRank;

    static bool FileExisted(const std::string& path);
    // One plain line into the self-log file; nothing when it is not set up.
    static void LogSelf(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void LogString(const LogCfgInfo& cfg, std::ostringstream* buf);

    // Rotation.
    static void DumpLogFile(const LogCfgInfo& cfg);
    static void DumpLogFile(const LogCfgInfo& cfg, std::uint64_t size);
    static int CompressData(const LogCfgInfo& cfg);
    static void GetBzFileNames(const std::string& folder, const std::string& prefix,
                               const std::string& extension, std::vector<std::string>& names);
    // True for "<prefix>.<14 digits>[_<6 digits>]<extension>".
    static bool IsBackupName(const std::string& name, const std::string& prefix,
                             const std::string& extension);
    static std::string GetCurTimeString();
    static int CompressFile(const std::string& file);
    static int CompressOpt(FILE* output, int inputFd);
};

#endif /* LOG_LOGOUTPUT_H */
