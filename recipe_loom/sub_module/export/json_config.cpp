/*
 * The JSON export's process-wide settings.
 */
#include "export/json_config.h"

namespace recipe_loom {

namespace {

struct JsonSettings {
    std::string dump_json_path;
    JsonConfig::CommandParseCallback command_parse_callback;
};

JsonSettings& settings()
{
    // Built on the first call, so other static objects cannot reach the settings before they
    // exist.
    static JsonSettings instance;
    return instance;
}

}  // namespace

void JsonConfig::set_dump_json_path(std::string path) { settings().dump_json_path = std::move(path); }
const std::string& JsonConfig::get_dump_path() { return settings().dump_json_path; }
void JsonConfig::set_callback(CommandParseCallback callback) { settings().command_parse_callback = std::move(callback); }
const JsonConfig::CommandParseCallback& JsonConfig::get_callback() { return settings().command_parse_callback; }
// Assigns into the one instance, so references handed out by the getters stay valid and then show
// an empty path and an empty callback.
void JsonConfig::reset() { settings() = JsonSettings{}; }

}  // namespace recipe_loom
