/*
 * The settings of one log handler, as parsed from its JSON configuration file.
 */
#ifndef LOG_LOGCFGINFO_H
#define LOG_LOGCFGINFO_H

#include <cstdint>
#include <string>

#include "log/LogLevel.h"

class LogCfgInfo {
public:
    // Absolute canonical form of an existing path; empty when it does not resolve.
    static std::string ConvertAbsPath(std::string path);
    // The log file inside a folder, without a double slash for the root folder.
    static std::string JoinPath(const std::string& folder, const std::string& file);

    void SetLogPath(const std::string& value) { logPath = value; }
    void SetLogFile(const std::string& value) { logFile = value; }
    void SetJoinedFile(const std::string& value) { joinedFile = value; }
    void SetLogLevel(Logging::LogLevel value) { logLevel = value; }
    void SetLogSize(const std::uint64_t& value) { logSize = value; }
    void SetBackupCount(const std::uint8_t& value) { backupCount = value; }
    void SetAutoReload(const bool& value) { autoReload = value; }
    void SetLogHeaderFormat(const std::string& value) { logHeaderFormat = value; }

    const std::string& GetLogPath() const { return logPath; }
    const std::string& GetLogFile() const { return logFile; }
    const std::string& GetJoinedFile() const { return joinedFile; }
    Logging::LogLevel GetLogLevelBound() const { return logLevel; }
    const std::uint64_t& GetLogSize() const { return logSize; }
    const std::uint8_t& GetBackupCount() const { return backupCount; }
    const bool& GetAutoReload() const { return autoReload; }
    const std::string& GetLogHeaderFormat() const { return logHeaderFormat; }

private:
    std::string logPath;
    std::string logFile;
    std::string joinedFile;
    Logging::LogLevel logLevel = Logging::kLevelInfo;
    std::uint64_t logSize = 0;
    std::uint8_t backupCount = 0;
    bool autoReload = false;
    std::string logHeaderFormat;
};

#endif /* LOG_LOGCFGINFO_H */
