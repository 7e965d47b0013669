/*
 * Maps level numbers to names and back, and tests whether a path exists.
 */
#include <sys/stat.h>

#include "log/LogHandler.h"
#include "log/LogOutput.h"

const std::map<int, std::string> LogOutput::logRank = {
    {Logging::kLevelCritical, "CRITICAL"}, {Logging::kLevelError, "ERROR"},
    {Logging::kLevelWarning, "WARNING"},   {Logging::kLevelInfo, "INFO"},
    {Logging::kLevelDebug, "DEBUG"},
};

// The match is exact and case-sensitive, so "debug" or an empty text gives INFO.
Logging::LogLevel LogHandler::InvertLogLevel(const std::string& level)
{
    if (level == "DEBUG") {
        return Logging::kLevelDebug;
    }
    if (level == "INFO") {
        return Logging::kLevelInfo;
    }
    if (level == "WARNING") {
        return Logging::kLevelWarning;
    }
    if (level == "ERROR") {
        return Logging::kLevelError;
    }
    if (level == "CRITICAL") {
        return Logging::kLevelCritical;
    }
    return Logging::kLevelInfo;
}

bool LogOutput::FileExisted(const std::string& path)
{
    // stat follows symbolic links, so a dangling one counts as missing.
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}
