// Process-wide state of the runtime-log layer: the install root, the loaded
// log library, the in-memory copy of the bookkeeping file "log_param.json"
// and the handler id of every logger created in this process.
#pragma once

#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace workbaycommon {

class LogLibrary;

class Logger {
public:
    static constexpr const char* CONFIG_PATHS_KEY = "plugin_name_to_config_path_dict";
    static constexpr const char* LOG_PATHS_KEY = "plugin_name_to_log_path_dict";

    static std::string root_dir_path;
    static const LogLibrary* lib_log_so;
    static nlohmann::json logger_param_dict;
    static std::map<std::string, int> logger_name_to_log_handler_id_dict;
    // Archive names of the tool family's log export; nothing here uses them.
    static constexpr std::array<std::string_view, 2> zip_file_list = {"total_log.zip", "common_log.zip"};

    static std::string log_param_path();

    // Without `write`: reload the in-memory object from the file (a file that
    // does not parse leaves the last good copy in place). With `write`: replace
    // the file with the in-memory object. A missing file is created (0660).
    static void update_logger_param(bool write = false);

    // True unless the object holds exactly `value` under `first`/`second`.
    static bool log_param_need_update(const std::string& first, const std::string& second, const std::string& value);

    // Used by the tool family's other programs; not on the driver's road.
    //
    // Sets up the "common" logger: its log folder (initial_log_dirs), the
    // front end's settings file "log.conf", which must be readable, the log
    // library, the configuration "common_cfg.json" pointed at <root>/logs with
    // a handler of its own, and the two "common" entries of the bookkeeping
    // file. Any failure prints "Log config set failed." on standard output.
    static void config(bool console = false);
    // Creates the folder of "logs/common.log" under the root when it is
    // missing, with mode 0710 unless `console`.
    static void initial_log_dirs(bool console = false);
    static void set_cfg_log_path_and_create_handler(const LogLibrary& library, const std::string& cfg_path,
                                                    const std::string& log_folder);
    static void set_cfg_log_level(const LogLibrary& library, const std::string& cfg_path, const std::string& level);
    // Sets `level` in every configuration recorded for the plug-in.
    static void reset_cfg_log_level(const std::string& plugin, const std::string& level);
    // The level of section "logger_<plugin>" of "log.conf", else the runtime
    // level; empty unless it is one of the known choices.
    static std::string get_log_level_from_config(const std::string& plugin);
    // "logLevel" of the plug-in's first recorded configuration, or empty.
    static std::string get_external_logger_runtime_level(const std::string& plugin);

    // Test hook: forget everything this process has set up.
    static void reset_state();

private:
    static nlohmann::json empty_param_dict();
};

}  // namespace workbaycommon
