/*
 * Keeps a JSON record of the configuration and log paths that belong to each plug-in, mirrored
 * between memory and a file, and uses it to find the configurations whose log level is read or
 * changed. root_dir_path must be set first, because the record, the settings and the library are
 * all located by joining onto it. A change to the record follows a fixed order: reload it from the
 * file, compare and edit it in memory, then write it back.
 */
#include "Logger.h"

#include "FileOps.h"
#include "IniText.h"
#include "JsonText.h"
#include "LogLibrary.h"
#include "LoggerHandler.h"
#include "PathText.h"
#include "RuntimeLogConfig.h"
#include "TextSplit.h"

#include <cstdio>
#include <stdexcept>
#include <sys/stat.h>

namespace workbaycommon {

std::string Logger::root_dir_path;
const LogLibrary* Logger::lib_log_so = nullptr;
// Both maps exist from the start, so a lookup before the first reload finds an empty object.
nlohmann::json Logger::logger_param_dict = Logger::empty_param_dict();
std::map<std::string, int> Logger::logger_name_to_log_handler_id_dict;

nlohmann::json Logger::empty_param_dict()
{
    return nlohmann::json{{CONFIG_PATHS_KEY, nlohmann::json::object()}, {LOG_PATHS_KEY, nlohmann::json::object()}};
}

std::string Logger::log_param_path()
{
    return path_join(root_dir_path, RuntimeLogConfig::LOGGER_PARAM_FILE_PATH);
}

namespace {

// The bookkeeping object as read from the file, or nullopt when its shape is
// not the expected one (two objects of texts).
std::optional<nlohmann::json> checked_param_dict(const std::string& text)
{
    std::optional<nlohmann::json> value = parse_json(text);
    if (!value || !value->is_object()) {
        return std::nullopt;
    }
    // A map that is absent is added as an empty object and the file is still accepted. A map of
    // another type, or one with a single non-text value such as {"a": 1}, rejects the whole file.
    for (const char* key : {Logger::CONFIG_PATHS_KEY, Logger::LOG_PATHS_KEY}) {
        auto found = value->find(key);
        if (found == value->end()) {
            (*value)[key] = nlohmann::json::object();
            continue;
        }
        if (!found->is_object()) {
            return std::nullopt;
        }
        for (const auto& item : found->items()) {
            if (!item.value().is_string()) {
                return std::nullopt;
            }
        }
    }
    return value;
}

}  // namespace

void Logger::update_logger_param(bool write)
{
    const std::string path = log_param_path();
    if (!is_regular_file(path)) {
        replace_file_atomically(path, compact_json(logger_param_dict), 0660);
        return;
    }
    if (write) {
        replace_file_atomically(path, compact_json(logger_param_dict), 0660);
        return;
    }
    std::optional<nlohmann::json> read = checked_param_dict(read_text_file(path));
    if (read) {
        // The whole object is replaced here, so a reference or iterator into logger_param_dict
        // taken before this call must not be used after it.
        logger_param_dict = std::move(*read);
    }
}

bool Logger::log_param_need_update(const std::string& first, const std::string& second, const std::string& value)
{
    // A missing map, a missing entry and an entry that is not text all count as different, which
    // makes the caller write the value.
    auto outer = logger_param_dict.find(first);
    if (outer == logger_param_dict.end() || !outer->is_object()) {
        return true;
    }
    auto inner = outer->find(second);
    return inner == outer->end() || !inner->is_string() || inner->get<std::string>() != value;
}

namespace {

std::vector<std::string> recorded_cfg_paths(const std::string& plugin)
{
    // One plug-in can have several configurations, kept in one text with '|' between them:
    // "a.json|b.json" yields two paths. A plug-in without an entry yields an empty list.
    const nlohmann::json& stored = Logger::logger_param_dict[Logger::CONFIG_PATHS_KEY];
    auto found = stored.find(plugin);
    if (found == stored.end() || !found->is_string()) {
        return {};
    }
    return split_text(found->get<std::string>(), '|');
}

const LogLibrary& log_library()
{
    // The pointer is a cache that LoggerHandler::logger_create also fills. While it is set, a
    // changed root_dir_path does not lead to another library; reset_state clears it.
    if (Logger::lib_log_so == nullptr) {
        Logger::lib_log_so = &LogLibrary::load_installed(Logger::root_dir_path);
    }
    return *Logger::lib_log_so;
}

}  // namespace

void Logger::initial_log_dirs(bool console)
{
    const std::string folder = path_dirname(path_join(root_dir_path, RuntimeLogConfig::COMMON_LOG_FILE_PATH));
    if (make_dirs(folder) && !console) {
        change_mode(folder, 0710);
    }
}

void Logger::config(bool console)
{
    try {
        // With an empty root, path_join would return the relative tails unchanged, and the files
        // would be looked up in the working directory.
        if (root_dir_path.empty()) {
            throw std::runtime_error("The install root is not set");
        }
        initial_log_dirs(console);
        (void)read_text_file(path_join(root_dir_path, RuntimeLogConfig::COMMON_LOGGER_CONFIG_FILE_PATH));
        const std::string cfg_path = path_join(root_dir_path, RuntimeLogConfig::COMMON_LOG_CONFIG_FILE_PATH);
        const std::string log_path = path_join(root_dir_path, RuntimeLogConfig::COMMON_LOG_FILE_PATH);
        set_cfg_log_path_and_create_handler(log_library(), cfg_path, path_join(root_dir_path, "logs"));
        // The reload comes before the comparison so that entries other programs have put in the
        // file are carried into the rewrite below.
        update_logger_param();
        // The file is rewritten only when one of the two entries differs, so a second run with the
        // same root leaves it as it is.
        if (log_param_need_update(CONFIG_PATHS_KEY, "common", cfg_path) ||
            log_param_need_update(LOG_PATHS_KEY, "common", log_path)) {
            logger_param_dict[CONFIG_PATHS_KEY]["common"] = cfg_path;
            logger_param_dict[LOG_PATHS_KEY]["common"] = log_path;
            update_logger_param(true);
        }
    } catch (const std::exception&) {
        std::printf("Log config set failed.\n");
        std::fflush(stdout);
    }
}

void Logger::set_cfg_log_path_and_create_handler(const LogLibrary& library, const std::string& cfg_path,
                                                 const std::string& log_folder)
{
    // A missing configuration is not treated as a failure: no handler is created, nothing is
    // thrown, and config still goes on to record the two paths.
    if (!path_exists(cfg_path)) {
        return;
    }
    library.set_cfg_path(cfg_path, log_folder);
    int handler_id = library.create_handler(cfg_path);
    update_logger_param();
    logger_name_to_log_handler_id_dict["common"] = handler_id;
}

void Logger::set_cfg_log_level(const LogLibrary& library, const std::string& cfg_path, const std::string& level)
{
    if (path_exists(cfg_path)) {
        library.set_cfg_level(cfg_path, level);
    }
}

void Logger::reset_cfg_log_level(const std::string& plugin, const std::string& level)
{
    // The reload brings in configurations that other processes have recorded since the last read.
    update_logger_param();
    for (const std::string& path : recorded_cfg_paths(plugin)) {
        // A recorded path can outlive its file, so entries whose file is gone are passed over and
        // the rest are still updated.
        if (is_regular_file(path)) {
            set_cfg_log_level(log_library(), path, level);
        }
    }
}

std::string Logger::get_external_logger_runtime_level(const std::string& plugin)
{
    update_logger_param();
    std::vector<std::string> paths = recorded_cfg_paths(plugin);
    // Only the first recorded path counts. If its file is gone the result is empty, even when a
    // later path in the list still exists.
    if (paths.empty() || !is_regular_file(paths.front())) {
        return "";
    }
    try {
        std::optional<nlohmann::json> cfg = parse_json(drop_invalid_utf8(read_text_file(paths.front())));
        if (!cfg) {
            throw std::runtime_error("Malformed JSON in '" + paths.front() + "'");
        }
        auto found = cfg->is_object() ? cfg->find("logLevel") : cfg->end();
        return found != cfg->end() && found->is_string() ? found->get<std::string>() : "";
    } catch (const std::exception& error) {
        // A file that cannot be read or parsed is reported and then gives the same empty result as
        // a configuration without a text "logLevel".
        LoggerHandler::common_error("Decode log config error for: %s.", error.what());
        return "";
    }
}

std::string Logger::get_log_level_from_config(const std::string& plugin)
{
    std::optional<std::string> level;
    try {
        level = ini_value(read_text_file(path_join(root_dir_path, RuntimeLogConfig::COMMON_LOGGER_CONFIG_FILE_PATH)),
                          "logger_" + plugin, "level");
    } catch (const std::exception&) {
        level.reset();
    }
    // The runtime level is asked for only when the settings file gives no value or cannot be read.
    // A value that is present but unknown, such as "TRACE", does not fall back: it fails the loop
    // below and the result is empty.
    std::string chosen = level ? *level : get_external_logger_runtime_level(plugin);
    for (std::string_view known : RuntimeLogConfig::LOG_LEVEL) {
        if (chosen == known) {
            return chosen;
        }
    }
    return "";
}

void Logger::reset_state()
{
    // This clears memory only: the record file stays on disk, and the library stays loaded
    // although the pointer to it is dropped.
    root_dir_path.clear();
    lib_log_so = nullptr;
    logger_param_dict = empty_param_dict();
    logger_name_to_log_handler_id_dict.clear();
}

}  // namespace workbaycommon
