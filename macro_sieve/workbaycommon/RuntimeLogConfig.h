// Fixed names of the tool family's runtime-log layer; paths are relative to
// the install root.
#pragma once

#include "InstallLayout.h"

#include <array>
#include <string_view>

namespace workbaycommon {

struct RuntimeLogConfig {
    static constexpr std::string_view ROOT_DIR_NAME = sw_layout::kRootMarker;
    static constexpr std::string_view PLUGIN_LOG_PATH_CONFIG_FILE = "config/log/runtime_log/plugin_config.json";
    static constexpr std::string_view COMMON_LOGGER_CONFIG_FILE_PATH = "config/log/runtime_log/log.conf";
    static constexpr std::string_view SHIFTWISE_LOGGER_CONFIG_FILE_PATH =
        "config/log/runtime_log/shiftwise/shiftwise_shiftwise_cfg.json";
    static constexpr std::string_view EXHIBIT_DIR_PATH = "config/log/operation_log";
    static constexpr std::string_view COMMON_LOG_FILE_PATH = "logs/common.log";
    static constexpr std::string_view LIB_LOG_FILE_PATH = sw_layout::kLogLib;
    static constexpr std::string_view COMMON_LOG_CONFIG_FILE_PATH = "config/log/runtime_log/common_cfg.json";
    static constexpr std::string_view LOGGER_PARAM_FILE_PATH = "config/log/runtime_log/log_param.json";
    static constexpr std::string_view RUNTIME_LOG_DIR = "config/log/runtime_log";
    static constexpr std::string_view SHIFTWISE = "shiftwise";
    // Compressed log files of the export; the list is empty.
    static constexpr std::array<std::string_view, 0> BZ2_LOG_FILE_PATH_LIST = {};
    static constexpr std::array<std::string_view, 6> LOG_LEVEL = {
        "Same as framework configuration", "CRITICAL", "ERROR", "WARNING", "INFO", "DEBUG"};

    // Numeric levels of the logging front end.
    static constexpr int CRITICAL = 50;
    static constexpr int ERROR = 40;
    static constexpr int WARNING = 30;
    static constexpr int INFO = 20;
    static constexpr int DEBUG = 10;

    // The log library's level name for a front-end level; "INFO" for others.
    static constexpr std::string_view level_name(int level)
    {
        switch (level) {
        case CRITICAL: return "CRITICAL";
        case ERROR: return "ERROR";
        case WARNING: return "WARNING";
        case INFO: return "INFO";
        case DEBUG: return "DEBUG";
        default: return "INFO";
        }
    }
};

}  // namespace workbaycommon
