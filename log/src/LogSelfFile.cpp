/*
 * Finds the self-log path by reading logPath and logFile from the default configuration, under
 * that file's lock. CreateLogHandler runs it before anything else. On a failure the path stays
 * empty, LogSelf stays silent, and the next CreateLogHandler tries again.
 */
#include <sstream>

#include <nlohmann/json.hpp>

#include "FileRead.h"
#include "SelfLog.h"
#include "log/LogCfgInfo.h"
#include "log/LogHandlerRecorder.h"
#include "log/LogOutput.h"

// The self-log file is the default configuration's log file. It is looked
// for at each handler creation until it is found.
void LogHandlerRecorder::SetLogSelfFile()
{
    if (!Logging::GetLogSelfFile().empty()) {
        return;
    }
    std::lock_guard<std::mutex> lock(cfgLockMutex);
    // Another thread may have set the path while this one waited for cfgLockMutex.
    if (!Logging::GetLogSelfFile().empty()) {
        return;
    }
    const std::string folder = GetDefaultLogCfgPath();
    const std::string absCfg = folder.empty() ? std::string() : LogCfgInfo::ConvertAbsPath(folder + "DefaultLogCfg.json");
    if (absCfg.empty()) {
        return;
    }
    // Each return below has to undo this with DestoryCfgLogLock, and call UnlockCfgFile before it
    // once LockReadCfgFile has succeeded.
    InitCfgLockFile(absCfg);
    if (LockReadCfgFile() != 0) {
        DestoryCfgLogLock();
        Logging::PrintDiagnostic("SetLogSelfFile: LockReadCfgFile failed!");
        return;
    }
    std::string text;
    if (!Logging::ReadWholeFile(absCfg, text)) {
        UnlockCfgFile();
        DestoryCfgLogLock();
        Logging::SetLogSelfFile(std::string());
        Logging::PrintDiagnostic("SetLogSelfFile: Read defalut config file failed!defaultCfgFile: " + absCfg);
        return;
    }
    try {
        // The first JSON value of the file; what follows it is not looked at.
        nlohmann::json value;
        std::istringstream input(text);
        input >> value;
        // A missing key or a value that is not a string throws a json::exception too, so it ends
        // in the same handler as broken JSON.
        const std::string logPath = value.at("logPath").get<std::string>();
        const std::string logFile = value.at("logFile").get<std::string>();
        AssignLogSelfFile(logPath, logFile);
    } catch (const nlohmann::json::exception& e) {
        Logging::SetLogSelfFile(std::string());
        Logging::PrintDiagnostic("SetLogSelfFile: cfgFile is " + absCfg + ". Json parse exception: " + e.what());
    }
    UnlockCfgFile();
    DestoryCfgLogLock();
}

void LogHandlerRecorder::AssignLogSelfFile(std::string logPath, const std::string& logFile)
{
    const std::string folder = LogCfgInfo::ConvertAbsPath(logPath);
    if (folder.empty()) {
        Logging::SetLogSelfFile(std::string());
        // LogSelf would drop this text, as there is no self-log path yet.
        Logging::PrintDiagnostic("SetLogSelfFile: defaultPath is not existed! defaultPath: " + logPath);
        return;
    }
    Logging::SetLogSelfFile(LogCfgInfo::JoinPath(folder, logFile));
}
