/*
 * Loads a handler's configuration file and turns it into a new Settings object. ParseCfg reads,
 * parses and checks everything before it touches any setting, then fills a copy and publishes it
 * in one step, so a failure leaves the previous settings in force. ParseFmtBits translates the
 * header format into bits, both for ParseCfg and for SetFmtBits.
 */
#include <memory>
#include <set>
#include <string>

#include "FileRead.h"
#include "LogCfgCheck.h"
#include "log/LogHandler.h"
#include "log/LogOutput.h"

int LogHandler::ParseCfg()
{
    // Taken once, so the read and its message use the same path even if another thread sets a new
    // one.
    const std::string path = GetCfgFile();
    std::string text;
    if (!Logging::ReadWholeFile(path, text)) {
        LogOutput::LogSelf("ParseCfg: Read config file failed! cfgFile: %s", path.c_str());
        return -1;
    }
    nlohmann::json value;
    try {
        // The whole file must be one JSON value.
        value = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        LogOutput::LogSelf("ParseCfg: Json parse exception: %s", e.what());
        return -1;
    }
    if (Logging::CheckCfgInfo(value) != 0) {
        return -1;
    }
    // The text as written is kept for the message, since a failed resolution returns nothing to
    // show.
    const std::string rawPath = value.at("logPath").get<std::string>();
    const std::string logPath = LogCfgInfo::ConvertAbsPath(rawPath);
    if (logPath.empty()) {
        LogOutput::LogSelf("ParseCfg: logPath is not existed! logPath: %s", rawPath.c_str());
        return -1;
    }
    if (Logging::CheckCfgValues(value, logPath) != 0) {
        return -1;
    }

    // Every check is done: build the new settings from the previous ones.
    auto next = std::make_shared<Settings>(*CurrentSettings());
    // Changes go to a private copy. Threads that hold the previous snapshot go on reading it
    // undisturbed.
    LogCfgInfo& info = next->cfgInfo;
    info.SetLogPath(logPath);
    info.SetLogFile(value.at("logFile").get<std::string>());
    info.SetLogLevel(InvertLogLevel(value.at("logLevel").get<std::string>()));
    info.SetLogSize(value.at("logSize").get<std::uint64_t>());
    info.SetBackupCount(static_cast<std::uint8_t>(value.at("backupCount").get<std::uint64_t>()));
    info.SetAutoReload(value.at("autoReload").get<bool>());
    info.SetLogHeaderFormat(value.at("logHeaderFormat").get<std::string>());
    // Must follow SetLogPath and SetLogFile, whose values it joins.
    info.SetJoinedFile(LogCfgInfo::JoinPath(info.GetLogPath(), info.GetLogFile()));
    next->fmtBits = ParseFmtBits(info.GetLogHeaderFormat(), next->fmtBits);
    PublishSettings(std::move(next));
    return 0;
}

void LogHandler::SetFmtBits(const std::string& logFmt)
{
    auto next = std::make_shared<Settings>(*CurrentSettings());
    next->fmtBits = ParseFmtBits(logFmt, next->fmtBits);
    PublishSettings(std::move(next));
}

// Merges the bits of the known tokens into those passed in. "%time%level" becomes "time%level%",
// which splits at positions 4 and 10 into "%time" and "%level". A format that does not start with
// "%" returns the given bits unchanged.
std::uint8_t LogHandler::ParseFmtBits(const std::string& logFmt, std::uint8_t bits)
{
    std::string text = logFmt;
    // Only outer spaces are trimmed. Text made of spaces alone gives npos, is erased from 0 and
    // fails the test below.
    std::size_t end = text.find_last_not_of(' ');
    text.erase(end == std::string::npos ? 0 : end + 1);
    text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size()
                                                                      : text.find_first_not_of(' '));
    if (text.empty() || text.front() != '%') {
        LogOutput::LogSelf("SetFmtBits: logFmt is invalid! logFmt: %s", logFmt.c_str());
        return bits;
    }
    text.erase(0, 1);
    // The closing "%" ends the last token, so the loop needs no extra step for it.
    text += '%';

    // A set, so an unknown token that is repeated is reported once.
    std::set<std::string> tokens;
    std::size_t start = 0;
    for (std::size_t pos = text.find('%'); pos != std::string::npos; pos = text.find('%', start)) {
        tokens.insert("%" + text.substr(start, pos - start));
        start = pos + 1;
    }
    for (const std::string& token : tokens) {
        auto row = Logging::fmtBitsTable.find(token);
        // An unknown token is skipped and the remaining ones still count.
        if (row == Logging::fmtBitsTable.end()) {
            LogOutput::LogSelf("SetFmtBits: format is wrong! fmt: %s", token.c_str());
            continue;
        }
        bits = static_cast<std::uint8_t>(bits | row->second);
    }
    return bits;
}
