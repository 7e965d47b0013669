/*
 * Checking a parsed log configuration: the seven keys, in a fixed order,
 * each of its JSON type.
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

}  // namespace Logging

#endif /* LOG_SRC_LOGCFGCHECK_H */
