#include "Logger.h"

#include "FileOps.h"
#include "JsonText.h"
#include "PathText.h"
#include "RuntimeLogConfig.h"

#include <sys/stat.h>

namespace workbaycommon {

std::string Logger::root_dir_path;
const LogLibrary* Logger::lib_log_so = nullptr;
nlohmann::json Logger::logger_param_dict = Logger::empty_param_dict();
std::map<std::string, int> Logger::logger_name_to_log_handler_id_dict;

nlohmann::json Logger::empty_param_dict()
{
    return nlohmann::json{{CONFIG_PATHS_KEY, nlohmann::json::object()},
                          {LOG_PATHS_KEY, nlohmann::json::object()}};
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
        logger_param_dict = std::move(*read);
    }
}

bool Logger::log_param_need_update(const std::string& first, const std::string& second,
                                   const std::string& value)
{
    auto outer = logger_param_dict.find(first);
    if (outer == logger_param_dict.end() || !outer->is_object()) {
        return true;
    }
    auto inner = outer->find(second);
    return inner == outer->end() || !inner->is_string() || inner->get<std::string>() != value;
}

void Logger::reset_state()
{
    root_dir_path.clear();
    lib_log_so = nullptr;
    logger_param_dict = empty_param_dict();
    logger_name_to_log_handler_id_dict.clear();
}

}  // namespace workbaycommon
