/*
 * Checking a parsed log configuration: the seven keys, in a fixed order,
 * each of its JSON type; then their values, so that a configuration under
 * which every line would be lost, or which would write outside its log
 * folder, makes no handler.
 */
#ifndef LOG_SRC_LOGCFGCHECK_H
#define LOG_SRC_LOGCFGCHECK_H

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace Logging {

enum CfgKeyId : int {
    kKeyLogPath = 1,
    kKeyLogFile = 2,
    kKeyLogLevel = 3,
    kKeyLogSize = 4,
    kKeyBackupCount = 5,
    kKeyAutoReload = 6,
    kKeyLogHeaderFormat = 7,
};

// Key id to key text, in checking order.
extern const std::map<int, std::string> cfgInfoTable;
// Header token to its bit.
extern const std::map<std::string, std::uint8_t> fmtBitsTable;

int CheckCfgInfo(const nlohmann::json& value);
int CheckCfgInfoImp(const nlohmann::json& value, const int& keyId, const std::string& key);
// The values of a configuration whose types passed, with its "logPath"
// resolved: the folder is a folder, the log file a file name inside it
// (in an existing subfolder at the most), the level one of the five names
// and "backupCount" at most 255. 0, or -1 with the reason on the self-log.
int CheckCfgValues(const nlohmann::json& value, const std::string& logPath);

}  // namespace Logging

#endif /* LOG_SRC_LOGCFGCHECK_H */
