// Creation of the tool family's plug-in loggers: each gets its own log
// configuration (a copy of "common_cfg.json" pointed at its log folder), a
// handler of the log library and entries in the two bookkeeping files.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

namespace workbaycommon {

class LogHandler;
class ToolLogger;

class LoggerHandler {
public:
    // Creates (or returns the already created) logger writing
    // <root>/logs/<relative folder>/<file>. Null when its configuration or
    // handler cannot be set up. Throws when the log library cannot be loaded.
    static ToolLogger* logger_create(const std::string& relative_folder, const std::string& file_name,
                                     const std::string& plugin);

    // Writes the plug-in logger's configuration and creates its handler:
    // (configuration path or empty, handler id or -1, level).
    static std::tuple<std::string, int, std::string> write_config_json(const std::string& plugin,
                                                                       const std::string& log_folder,
                                                                       const std::string& relative_folder,
                                                                       const std::string& file_name,
                                                                       const LogHandler& handler);

    // The logger created under "<relative folder>/<file>", or null.
    static ToolLogger* find_logger(const std::string& logger_name);

    static void update_plugin_log_path(const std::string& plugin, const std::string& log_file_path);
    static nlohmann::json read_plugin_path_config(const std::string& file, const std::string& plugin,
                                                  const std::string& log_file_path);

    // "tessel", "tessel.log" -> "tessel_tessel_cfg.json".
    static std::string config_file_name(const std::string& relative_folder, const std::string& file_name);

    // The "common" logger has no handler in this program: its lines go to
    // standard error.
    static void common_error(const std::string& format, const std::string& argument = "");

    // Test hook: forget the loggers created in this process.
    static void reset_state();

private:
    static std::string _read_old_log_level(const std::string& cfg_path, const std::string& level,
                                           const std::string& plugin);

    static std::map<std::string, std::unique_ptr<ToolLogger>> logger_name_to_logger_dict;
};

}  // namespace workbaycommon
