// CommonUtil: the tool logger's level and folder, and the logs that the
// sibling checkers leave behind.
#include "CommonUtil.h"

#include "tessel/KitConfig.h"
#include "tessel/ToolLog.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/JsonText.h"
#include "workbaycommon/LoggerHandler.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/PathUtil.h"
#include "workbaycommon/RuntimeLogConfig.h"

#include <fstream>

namespace tessel {

using workbaycommon::path_join;
using workbaycommon::RuntimeLogConfig;

std::pair<std::string, std::string> CommonUtil::get_log_config_from_file()
{
    const std::string tool = std::string(KitConfig::shiftwise_logger_name);
    // The settings are those of the shiftwise logger, found below the root folder's runtime log
    // folder, so the root must be set first.
    const std::string cfg = path_join({workbaycommon::PathUtil::get_root_dir_path(), RuntimeLogConfig::RUNTIME_LOG_DIR,
                                       tool, workbaycommon::LoggerHandler::config_file_name(tool, tool + ".log")});
    try {
        auto value = workbaycommon::parse_json(workbaycommon::drop_invalid_utf8(workbaycommon::read_text_file(cfg)));
        if (!value || !value->is_object()) {
            throw std::runtime_error("Malformed JSON in '" + cfg + "'");
        }
        // A missing key gives "" for that value alone. A value that is not a string throws inside
        // the try block and so empties both.
        return {value->value("logLevel", ""), value->value("logPath", "")};
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::WARNING, "Except:%s.", {error.what()});
        return {"", ""};
    }
}

std::string CommonUtil::read_log_dir(const std::string& folder)
{
    // Only the folder part of the configured log path is used; the log's file name is dropped.
    return path_join(folder, workbaycommon::path_dirname(std::string(KitConfig::shiftwise_log)));
}

void CommonUtil::read_build_log(std::istream& build_log)
{
    for (std::string line; std::getline(build_log, line);) {
        // The line is passed as an argument and not as the format, so a "%" in build output stays
        // plain text.
        tool_log(RuntimeLogConfig::DEBUG, "%s", {line});
    }
}

void CommonUtil::write_to_log(const std::string& folder, const std::string& build_log, const std::string& error_log,
                              bool success)
{
    const std::string build = path_join(folder, build_log);
    const std::string error = path_join(folder, error_log);
    // After a success both logs are deleted unread. After a failure they stay on disk, and their
    // text is copied to the tool log, build output first and then the error.
    if (success) {
        remove_file(build);
        remove_file(error);
        return;
    }
    // A build log that cannot be opened is skipped silently, whereas an unreadable error log
    // leaves a warning from read_file_contents.
    std::ifstream build_stream(build);
    if (build_stream) {
        read_build_log(build_stream);
    }
    std::string failure = read_file_contents(error);
    // An empty error log adds no ERROR record, even though the caller reported a failure.
    if (!failure.empty()) {
        tool_log(RuntimeLogConfig::ERROR, "Failed to generate BC file. Except: %s", {failure});
    }
}

}  // namespace tessel
