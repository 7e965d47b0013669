#include "LogCfgCheck.h"

#include "log/LogHandler.h"
#include "log/LogOutput.h"

namespace Logging {

const std::map<int, std::string> cfgInfoTable = {
    {kKeyLogPath, "logPath"},         {kKeyLogFile, "logFile"},
    {kKeyLogLevel, "logLevel"},       {kKeyLogSize, "logSize"},
    {kKeyBackupCount, "backupCount"}, {kKeyAutoReload, "autoReload"},
    {kKeyLogHeaderFormat, "logHeaderFormat"},
};

const std::map<std::string, std::uint8_t> fmtBitsTable = {
    {"%time", LogHandler::kFmtTime},         {"%level", LogHandler::kFmtLevel},
    {"%pid", LogHandler::kFmtPid},           {"%tid", LogHandler::kFmtTid},
    {"%tname", LogHandler::kFmtTname},       {"%file", LogHandler::kFmtFile},
    {"%function", LogHandler::kFmtFunction}, {"%line", LogHandler::kFmtLine},
};

int CheckCfgInfoImp(const nlohmann::json& value, const int& keyId, const std::string& key)
{
    const nlohmann::json& member = value.at(key);
    bool typeOk = true;
    switch (keyId) {
        case kKeyLogPath:
        case kKeyLogFile:
        case kKeyLogLevel:
        case kKeyLogHeaderFormat:
            typeOk = member.is_string();
            break;
        case kKeyLogSize:
        case kKeyBackupCount:
            // Written without sign, fraction or exponent.
            typeOk = member.is_number_unsigned();
            break;
        case kKeyAutoReload:
            typeOk = member.is_boolean();
            break;
        default:
            break;
    }
    if (!typeOk) {
        LogOutput::LogSelf("SetCfgInfo: Json type %s checking failed.", key.c_str());
        return -1;
    }
    return 0;
}

int CheckCfgInfo(const nlohmann::json& value)
{
    try {
        for (const auto& [keyId, key] : cfgInfoTable) {
            if (CheckCfgInfoImp(value, keyId, key) != 0) {
                return -1;
            }
        }
    } catch (const nlohmann::json::exception& e) {
        LogOutput::LogSelf("SetCfgInfo: Json filed checking exception: %s", e.what());
        return -1;
    }
    return 0;
}

}  // namespace Logging
