// CommonUtil: the tool's paths, the deciphered dependency dictionary, the
// barrier files of the memory-order checker and default source settings.
#include "CommonUtil.h"

#include "tessel/KitConfig.h"
#include "tessel/ToolLog.h"
#include "tessel/dataparse/DataParse.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/JsonText.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/PathUtil.h"

#include <algorithm>

namespace tessel {

using workbaycommon::RuntimeLogConfig;

CustomizePath CommonUtil::get_customize_path()
{
    // The prefix is derived from the root folder held by PathUtil, so start-up must have set that
    // root before this is called.
    return CustomizePath(CustomizePath::prefix_of_folder(workbaycommon::PathUtil::get_root_dir_path()));
}

nlohmann::json CommonUtil::decode_dependency_dictionary()
{
    // Every standard exception below, including the one thrown here for text that is not JSON,
    // ends as a warning and an empty object. A caller therefore cannot tell a failure from an
    // empty dictionary.
    try {
        DataParse::decode_config(KitConfig::tool_root_dir);
        const std::string file = workbaycommon::path_join(KitConfig::root_dir, KitConfig::dependency_dictionary_config_path);
        auto value = workbaycommon::parse_json(DataParse::parse_binary(file).first);
        if (!value) {
            throw std::runtime_error("The dependency dictionary configuration is not JSON: '" + file + "'");
        }
        return *value;
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::WARNING, "Decoding failed. Except:%s.", {error.what()});
        return nlohmann::json::object();
    }
}

nlohmann::json CommonUtil::get_barrier(const std::string& json_file)
{
    nlohmann::json barriers = nlohmann::json::array();
    // An unreadable file arrives here as empty text, which is not JSON, and so gives the same
    // empty array as a file without a "barriers" array.
    auto value = workbaycommon::parse_json(read_file_contents(json_file));
    if (!value || !value->is_object() || !value->contains("barriers") || !(*value)["barriers"].is_array()) {
        return barriers;
    }
    for (const auto& entry : (*value)["barriers"]) {
        if (entry.is_object() && entry.contains("locs") && entry["locs"].is_array()) {
            // The entry is copied so that "count" can be added: three elements in "locs" give a
            // count of 3. Entries whose "locs" is absent or not an array are left out.
            nlohmann::json kept = entry;
            kept["count"] = entry["locs"].size();
            barriers.push_back(std::move(kept));
        }
    }
    // Entries of the same file keep their input order, and those without "file" compare as "" and
    // come first.
    std::stable_sort(barriers.begin(), barriers.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return a.value("file", "") < b.value("file", "");
    });
    return barriers;
}

void CommonUtil::fill_source_params(nlohmann::json& parameters)
{
    // Values already present under these six keys are overwritten; other keys stay. A null value
    // becomes an object at the first assignment.
    parameters["compiler"] = "gcc4.8.5";
    parameters["cgocompiler"] = "gcc4.8.5";
    parameters["gfortran_version"] = "gfortran7";
    parameters["interpreted"] = false;
    parameters["target_os"] = "centos7.6";
    parameters["target_kernel"] = "4.14.0";
}

}  // namespace tessel
