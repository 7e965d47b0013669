// The driver's parameter file: a JSON object whose values list, per source
// file, the source, its include folders, its macro definitions, the workspace
// root, the work folder name, the output folder and optionally customized
// architecture macros. Entries are read in file order.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tessel {

struct ParamEntry {
    std::string source;
    std::vector<std::string> include_paths;
    std::vector<std::string> macro_defs;
    std::string workspace_root;
    std::string work_folder_name;
    std::string out_path;
    std::string customized_macros;  // item 6, only for lists of exactly seven items
};

class ParamFile {
public:
    // Resolves the path and parses the file; throws on any failure.
    static nlohmann::ordered_json read(const std::string& argument);

    // Type-checks one value of the file; throws with the reason.
    static ParamEntry entry(const std::string& key, const nlohmann::ordered_json& value);
};

}  // namespace tessel
