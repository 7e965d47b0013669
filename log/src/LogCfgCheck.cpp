/*
 * Decides whether a parsed configuration may become a handler's settings, in two stages that must
 * run in order. CheckCfgInfo walks cfgInfoTable and stops at the first key that is missing or has
 * the wrong JSON type. CheckCfgValues then relies on those types and tests the values against the
 * file system, the level names and the range of the backup count. A refusal writes its reason to
 * the self-log and returns -1, and nothing is changed in the document or on disk. ParseCfg uses
 * fmtBitsTable later, when it turns the header format into bits.
 */
#include "LogCfgCheck.h"

#include <sys/stat.h>

#include <algorithm>

#include "log/LogCfgInfo.h"
#include "log/LogHandler.h"
#include "log/LogOutput.h"

namespace Logging {

namespace {

// The largest std::uint8_t, the type ParseCfg casts the count to.
constexpr std::uint64_t kBackupCountMax = 255;

// stat follows links, so a link to a folder counts as one. A path that cannot be examined gives
// false.
bool IsFolder(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Compares whole path components, for absolute paths without a trailing slash. With the folder
// "/var/log", "/var/log/app" is inside, while "/var/logs" is not: its character at index 8 is "s"
// and not "/".
bool IsInside(const std::string& path, const std::string& folder)
{
    // The root needs its own case: it ends in the slash itself, so in "/var" the character at
    // index 1 is "v" and the test below would fail.
    if (path == folder || folder == "/") {
        return true;
    }
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// Expects logPath resolved. The log file itself need not exist yet, only its folder. With
// "/var/log" and "app/run.log" the joined path splits into the folder "/var/log/app" and the name
// "run.log".
int CheckLogFile(const std::string& logPath, const std::string& logFile)
{
    const std::string joined = LogCfgInfo::JoinPath(logPath, logFile);
    // JoinPath puts a slash between the parts, so one is found here. It is at 0 for a file
    // directly under the root, where the text before it would be empty and "/" is resolved
    // instead.
    const std::size_t slash = joined.rfind('/');
    const std::string name = joined.substr(slash + 1);
    // A logFile such as "app/" leaves an empty name, and "." or ".." would name a folder.
    if (name.empty() || name == "." || name == "..") {
        LogOutput::LogSelf("ParseCfg: logFile is invalid! logFile: %s", logFile.c_str());
        return -1;
    }
    // The folder the file lands in, with links and ".." resolved, must be
    // the log folder or one below it.
    const std::string folder = LogCfgInfo::ConvertAbsPath(slash == 0 ? "/" : joined.substr(0, slash));
    // A missing subfolder is refused, not created.
    if (folder.empty()) {
        LogOutput::LogSelf("ParseCfg: logFile folder is not existed! logFile: %s", logFile.c_str());
        return -1;
    }
    // With "/var/log", the file "../other/x.log" resolves to the folder "/var/other" and is
    // refused, as is a subfolder that is a link leading elsewhere.
    if (!IsInside(folder, logPath)) {
        LogOutput::LogSelf("ParseCfg: logFile is outside logPath! logFile: %s", logFile.c_str());
        return -1;
    }
    return 0;
}

}  // namespace

// std::map iterates in ascending key order, so the ids decide which problem is reported first when
// a configuration has several.
const std::map<int, std::string> cfgInfoTable = {
    {kKeyLogPath, "logPath"},         {kKeyLogFile, "logFile"},
    {kKeyLogLevel, "logLevel"},       {kKeyLogSize, "logSize"},
    {kKeyBackupCount, "backupCount"}, {kKeyAutoReload, "autoReload"},
    {kKeyLogHeaderFormat, "logHeaderFormat"},
};

// The keys include the "%" because ParseFmtBits puts it back on each token before the lookup,
// which is exact in case and spacing.
const std::map<std::string, std::uint8_t> fmtBitsTable = {
    {"%time", LogHandler::kFmtTime},         {"%level", LogHandler::kFmtLevel},
    {"%pid", LogHandler::kFmtPid},           {"%tid", LogHandler::kFmtTid},
    {"%tname", LogHandler::kFmtTname},       {"%file", LogHandler::kFmtFile},
    {"%function", LogHandler::kFmtFunction}, {"%line", LogHandler::kFmtLine},
};

// Throws a json exception when the key is missing or the value is not an object; CheckCfgInfo
// turns that into -1.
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
        // An id without a case passes on the mere presence of its key.
        default:
            break;
    }
    if (!typeOk) {
        LogOutput::LogSelf("SetCfgInfo: Json type %s checking failed.", key.c_str());
        return -1;
    }
    return 0;
}

// Keys outside the table are not looked at, so extra members in the file do no harm.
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

// Call only after CheckCfgInfo returned 0: the at and get calls throw on a missing key or a wrong
// type, and nothing here catches that.
int CheckCfgValues(const nlohmann::json& value, const std::string& logPath)
{
    // ConvertAbsPath also resolves ordinary files, so a path that exists can still fail here.
    if (!IsFolder(logPath)) {
        LogOutput::LogSelf("ParseCfg: logPath is not a folder! logPath: %s",
                           value.at("logPath").get_ref<const std::string&>().c_str());
        return -1;
    }
    if (CheckLogFile(logPath, value.at("logFile").get<std::string>()) != 0) {
        return -1;
    }
    const std::string& level = value.at("logLevel").get_ref<const std::string&>();
    // The name must match a logRank entry exactly, including case.
    if (std::none_of(LogOutput::logRank.begin(), LogOutput::logRank.end(),
                     [&level](const auto& rank) { return rank.second == level; })) {
        LogOutput::LogSelf("ParseCfg: logLevel is invalid! logLevel: %s", level.c_str());
        return -1;
    }
    // Kept in 8 bits: a larger count is refused, not cut to its low bits
    // (256 would keep a single backup, 300 would keep 44).
    const std::uint64_t backupCount = value.at("backupCount").get<std::uint64_t>();
    // 255 is accepted and 256 is the first value refused, which lets ParseCfg narrow the number
    // without loss.
    if (backupCount > kBackupCountMax) {
        LogOutput::LogSelf("ParseCfg: backupCount is out of range! backupCount: %llu",
                           static_cast<unsigned long long>(backupCount));
        return -1;
    }
    return 0;
}

}  // namespace Logging
