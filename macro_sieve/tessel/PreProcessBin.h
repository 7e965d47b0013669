// A preprocessing run that takes divuvazov, its log configuration and its
// system headers from the entry's work folder:
// <workspace root>/tools/<work folder name>/divuvazov/...
#pragma once

#include "InstallLayout.h"
#include "PreProcess.h"

namespace tessel {

class PreProcessBin : public PreProcess {
public:
    static constexpr const char* divuvazov_lib_file = sw_layout::kDivuvazovLib;
    static constexpr const char* divuvazov_cfg_path = sw_layout::kDivuvazovLogCfg;
    static constexpr const char* divuvazov_preset_sys_include_path = "divuvazov/sysinclude";

    // Creates the output folder with its parents when it is not a folder yet;
    // throws when it cannot.
    PreProcessBin(std::string filepath, std::vector<std::string> include_path_list, std::string workspace_root,
                  const std::string& work_folder_name, std::string out_path, RoadSettings& settings);

    const std::string& previson_dir() const { return previson_dir_; }

private:
    std::string tool_root_dir_;
    std::string previson_dir_;
};

}  // namespace tessel
