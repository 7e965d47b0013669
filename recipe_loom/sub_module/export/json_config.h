/*
 * JsonConfig: the settings a host program may give the JSON export: the
 * path of the aggregated file once it is written, and the callback that
 * parses compile commands for the aggregation. This program installs no
 * callback, so it never aggregates; the accessors are the whole interface.
 * The settings are process-wide; reset() clears them for tests.
 */
#ifndef RECIPE_LOOM_EXPORT_JSON_CONFIG_H
#define RECIPE_LOOM_EXPORT_JSON_CONFIG_H

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace recipe_loom {

class JsonConfig {
public:
    // Options of one command, each mapped to "compileDefines",
    // "compileOptions" or "linkLibraries".
    using CommandParseCallback = std::function<std::vector<std::map<std::string, std::string>>(const std::string&)>;

    static void set_dump_json_path(std::string path);
    static const std::string& get_dump_path();
    static void set_callback(CommandParseCallback callback);
    static const CommandParseCallback& get_callback();
    static void reset();
};

}  // namespace recipe_loom

#endif
