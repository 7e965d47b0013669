/*
 * Builds plug-in loggers and keeps them in a map that owns them, keyed by relative folder and file
 * name. Creation runs in a fixed order: derive a configuration from the common one, write it, let
 * the log library open a handler on the written file, and then record the paths in two JSON files.
 * The record of configurations is held by Logger, while the list of log files is read and
 * rewritten here. A failure before the handler exists yields null and leaves no entry in the map,
 * so a later call tries again.
 */
#include "LoggerHandler.h"

#include "FileOps.h"
#include "JsonText.h"
#include "LogHandler.h"
#include "LogLibrary.h"
#include "Logger.h"
#include "PathText.h"
#include "RuntimeLogConfig.h"
#include "TextSplit.h"
#include "ToolLogger.h"

#include <cstdio>
#include <stdexcept>

namespace workbaycommon {

std::map<std::string, std::unique_ptr<ToolLogger>> LoggerHandler::logger_name_to_logger_dict;

namespace {

nlohmann::json read_json_file(const std::string& path)
{
    // Invalid UTF-8 is dropped before parsing, so stray bytes in a text value do not by themselves
    // make the file unreadable. Text that still does not parse becomes an exception, which the
    // callers here turn into an error line.
    std::optional<nlohmann::json> value = parse_json(drop_invalid_utf8(read_text_file(path)));
    if (!value) {
        throw std::runtime_error("Malformed JSON in '" + path + "'");
    }
    return *value;
}

}  // namespace

void LoggerHandler::common_error(const std::string& format, const std::string& argument)
{
    std::string line = format;
    // Only the first "%s" is replaced, and a format without one is printed unchanged. The finished
    // line is passed to fprintf as an argument, so a percent sign inside it is printed literally.
    size_t at = line.find("%s");
    if (at != std::string::npos) {
        line.replace(at, 2, argument);
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

std::string LoggerHandler::config_file_name(const std::string& relative_folder, const std::string& file_name)
{
    std::string name;
    for (const std::string& component : split_text(relative_folder, '/')) {
        if (!component.empty()) {
            // Each component is put in front of the earlier ones, so the folders appear in
            // reverse: "a/b" with "c.log" gives "b_a_c_cfg.json". Empty components from doubled or
            // trailing slashes add nothing.
            name = component + "_" + name;
        }
    }
    // The name is cut at its first dot, so "run.1.log" contributes "run"; a name without a dot is
    // used whole.
    return name + file_name.substr(0, file_name.find('.')) + "_cfg.json";
}

std::string LoggerHandler::_read_old_log_level(const std::string& cfg_path, const std::string& level,
                                               const std::string& plugin)
{
    // Keeps a level that was changed in an existing configuration from being reset when the logger
    // is created again. "common" always takes the level passed in. A malformed old file throws,
    // and write_config_json then reports it and fails.
    if (plugin == "common" || !path_exists(cfg_path)) {
        return level;
    }
    nlohmann::json old = read_json_file(cfg_path);
    if (old.is_object()) {
        auto found = old.find("logLevel");
        if (found != old.end() && found->is_string() && !found->get<std::string>().empty()) {
            return found->get<std::string>();
        }
    }
    return level;
}

std::tuple<std::string, int, std::string> LoggerHandler::write_config_json(const std::string& plugin,
                                                                           const std::string& log_folder,
                                                                           const std::string& relative_folder,
                                                                           const std::string& file_name,
                                                                           const LogHandler& handler)
{
    const std::string& root = Logger::root_dir_path;
    std::string level = "INFO";
    std::string cfg_path;
    try {
        nlohmann::json cfg = read_json_file(path_join(root, RuntimeLogConfig::COMMON_LOG_CONFIG_FILE_PATH));
        if (!cfg.is_object()) {
            throw std::runtime_error("The common log configuration is not a JSON object");
        }
        // The common configuration serves as a template: only the folder, the file and the level
        // are replaced, and its other settings are carried over.
        cfg["logPath"] = log_folder;
        cfg["logFile"] = file_name;
        std::string plugin_folder = path_join({root, RuntimeLogConfig::RUNTIME_LOG_DIR, plugin});
        make_dirs(plugin_folder);
        make_dirs(log_folder);
        std::string path = path_join(plugin_folder, config_file_name(relative_folder, file_name));
        // The old file must be read before it is replaced below. If it holds "DEBUG", the new file
        // is written with "DEBUG" instead of the default "INFO".
        level = _read_old_log_level(path, level, plugin);
        cfg["logLevel"] = level;
        replace_file_atomically(path, compact_json(cfg), 0600);
        // Set only after the write has succeeded, so a non-empty path means the file is in place.
        cfg_path = path;
    } catch (const std::exception& error) {
        common_error("Decode log config error for: %s.", error.what());
        cfg_path.clear();
    }
    // The handler is created from the written file, which is why this follows the write. An empty
    // path skips the library and gives -1, which logger_create takes as failure.
    int handler_id = cfg_path.empty() ? -1 : handler.so_library().create_handler(cfg_path);
    return {cfg_path, handler_id, level};
}

nlohmann::json LoggerHandler::read_plugin_path_config(const std::string& file, const std::string& plugin,
                                                      const std::string& log_file_path)
{
    nlohmann::json config = read_json_file(file);
    if (!config.is_object()) {
        throw std::runtime_error("The plug-in log path file is not a JSON object: '" + file + "'");
    }
    auto found = config.find(plugin);
    if (found == config.end() || !found->is_string() || found->get<std::string>().empty()) {
        config[plugin] = log_file_path;
        return config;
    }
    std::string text = found->get<std::string>();
    // The entry is a list separated by '|', and a path already in it is not added twice. "x.log"
    // becomes "x.log|y.log" when "y.log" is new, and a second call with "y.log" changes nothing.
    for (const std::string& known : split_text(text, '|')) {
        if (known == log_file_path) {
            return config;
        }
    }
    config[plugin] = text + "|" + log_file_path;
    return config;
}

void LoggerHandler::update_plugin_log_path(const std::string& plugin, const std::string& log_file_path)
{
    std::string file = path_join(Logger::root_dir_path, RuntimeLogConfig::PLUGIN_LOG_PATH_CONFIG_FILE);
    try {
        nlohmann::json config = is_regular_file(file) ? read_plugin_path_config(file, plugin, log_file_path)
                                                      : nlohmann::json{{plugin, log_file_path}};
        replace_file_atomically(file, compact_json(config), 0600);
    } catch (const std::exception& error) {
        // A failure here is only reported, so logger_create still returns a working logger when
        // this list cannot be updated.
        common_error("Decode plugin log config error for: %s.", error.what());
    }
}

ToolLogger* LoggerHandler::logger_create(const std::string& relative_folder, const std::string& file_name,
                                         const std::string& plugin)
{
    const std::string logger_name = path_join(relative_folder, file_name);
    // The plug-in is not part of the key: a second call with the same folder and file returns the
    // first logger, whatever plug-in it names.
    auto known = logger_name_to_logger_dict.find(logger_name);
    if (known != logger_name_to_logger_dict.end()) {
        return known->second.get();
    }
    if (file_name.empty()) {
        return nullptr;
    }
    const std::string log_folder = path_join({Logger::root_dir_path, "logs", relative_folder});

    auto logger = std::make_unique<ToolLogger>(logger_name);
    auto handler = std::make_unique<LogHandler>(logger_name, plugin);
    Logger::lib_log_so = &handler->so_library();
    auto [cfg_path, handler_id, level] = write_config_json(plugin, log_folder, relative_folder, file_name, *handler);
    if (cfg_path.empty() || handler_id == -1) {
        common_error("external logger set failed.");
        return nullptr;
    }
    logger->add_handler(std::move(handler));
    logger->set_level(RuntimeLogConfig::DEBUG);
    // The record is reloaded before it is edited so that entries from other processes are kept.
    // The reference below has to be taken after this call, because a reload replaces the object it
    // points into.
    Logger::update_logger_param();
    Logger::logger_name_to_log_handler_id_dict[logger_name] = handler_id;

    nlohmann::json& config_paths = Logger::logger_param_dict[Logger::CONFIG_PATHS_KEY];
    auto stored = config_paths.find(plugin);
    std::string stored_text = stored != config_paths.end() && stored->is_string() ? stored->get<std::string>() : "";
    std::string paths = stored_text.empty() ? cfg_path : stored_text + "|" + cfg_path;
    if (Logger::log_param_need_update(Logger::CONFIG_PATHS_KEY, plugin, paths)) {
        config_paths[plugin] = paths;
        Logger::update_logger_param(true);
    }
    update_plugin_log_path(plugin, path_join(log_folder, file_name));

    // The raw pointer is saved before ownership moves into the map. Callers must not delete it,
    // and it stays valid until reset_state clears the map.
    ToolLogger* created = logger.get();
    logger_name_to_logger_dict.emplace(logger_name, std::move(logger));
    return created;
}

ToolLogger* LoggerHandler::find_logger(const std::string& logger_name)
{
    auto found = logger_name_to_logger_dict.find(logger_name);
    return found != logger_name_to_logger_dict.end() ? found->second.get() : nullptr;
}

void LoggerHandler::reset_state()
{
    logger_name_to_logger_dict.clear();
}

}  // namespace workbaycommon
