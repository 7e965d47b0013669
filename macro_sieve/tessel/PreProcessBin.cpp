/*
 * Redirects a PreProcess run to a work folder: the base constructor fills its usual KitConfig
 * paths, and the body then replaces the library, configuration, output and system header paths.
 */
#include "PreProcessBin.h"

#include "workbaycommon/FileOps.h"
#include "workbaycommon/PathText.h"

namespace tessel {

using workbaycommon::path_join;

// out_path is copied into the base because the body still moves from it, and tool_root_dir_ must
// be declared before previson_dir_, whose initializer reads it.
PreProcessBin::PreProcessBin(std::string filepath, std::vector<std::string> include_path_list,
                             std::string workspace_root, const std::string& work_folder_name, std::string out_path,
                             RoadSettings& settings)
    : PreProcess(std::move(filepath), std::move(include_path_list), out_path, settings),
      tool_root_dir_(std::move(workspace_root)),
      previson_dir_(path_join({tool_root_dir_, "tools", work_folder_name}))
{
    so_path_ = path_join(previson_dir_, divuvazov_lib_file);
    cft_path_ = path_join(previson_dir_, divuvazov_cfg_path);
    out_path_ = std::move(out_path);
    sys_include_path_list_ = sys_include_paths_of(path_join(previson_dir_, divuvazov_preset_sys_include_path));
    if (!workbaycommon::is_directory(out_path_)) {
        workbaycommon::make_dirs(out_path_);
    }
}

}  // namespace tessel
