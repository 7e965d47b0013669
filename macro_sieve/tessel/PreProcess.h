// One preprocessing run of one source file through divuvazov's C interface.
#pragma once

#include <string>
#include <vector>

namespace model::macro {
struct WhiteLists;
}

namespace tessel {

class DivuvazovLibrary;

// What every run of the program shares: the white lists (changed in place by
// customized names) and the host's machine name.
struct RoadSettings {
    model::macro::WhiteLists& white_lists;
    std::string machine;
};

class PreProcess {
public:
    // An empty `out_path` stands for the tool's temporary preprocessing
    // folder, created when missing.
    PreProcess(std::string filepath, std::vector<std::string> include_path_list, std::string out_path,
               RoadSettings& settings);
    virtual ~PreProcess() = default;

    // Loads divuvazov, runs one subject over the source file and returns the
    // result of Process. Throws when the library cannot be loaded.
    int call_preprocess(const std::string& customized_macros, const std::vector<std::string>& macro_defs);

    // The machine field of uname.
    static std::string host_machine();

    // "A;;B;" -> {"A", "B", ""}: runs of ";" separate names.
    static std::vector<std::string> split_customized(const std::string& text);

    // "<folder>" followed by its immediate subfolders, or just "<folder>".
    static std::vector<std::string> sys_include_paths_of(const std::string& folder);

    const std::string& so_path() const { return so_path_; }
    const std::string& cft_path() const { return cft_path_; }
    const std::string& out_path() const { return out_path_; }
    const std::vector<std::string>& sys_include_path_list() const { return sys_include_path_list_; }

protected:
    struct Params {
        std::vector<std::string> include_paths;
        std::vector<std::string> sys_include_paths;
        std::vector<std::string> macro_defs;
    };

    void set_preprocess_parameter(const DivuvazovLibrary& library, void* subject,
                                  const std::vector<std::string>& macro_defs, const std::string& customized_macros);
    Params _get_param(const std::vector<std::string>& macro_defs, const std::string& customized_macros);

    RoadSettings& settings_;
    std::string so_path_;
    std::string cft_path_;
    std::string out_path_;
    std::string filepath_;
    std::vector<std::string> include_path_list_;
    std::vector<std::string> sys_include_path_list_;
};

}  // namespace tessel
