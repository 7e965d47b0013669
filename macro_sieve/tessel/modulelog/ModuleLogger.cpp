/*
 * Redirects the logs of the installed analysis modules into one folder. config works out that
 * folder, loads the log library and walks log_cfg_list. Each configuration found on disk goes
 * through set_cfg_log_path to the library, which does the edit.
 */
#include "ModuleLogger.h"

#include "LogModuleConfig.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/LogLibrary.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/PathUtil.h"

namespace tessel::modulelog {

using workbaycommon::path_join;
using workbaycommon::PathUtil;

std::string Logger::module_log_folder()
{
    return path_join({PathUtil::get_log_root_dir_path(), "tessel", LogModuleConfig::module_log_dir});
}

void Logger::set_cfg_log_path(const workbaycommon::LogLibrary& library, const std::string& cfg_path,
                              const std::string& log_folder)
{
    library.set_cfg_path(cfg_path, log_folder);
}

void Logger::config(bool /*console*/)
{
    const std::string folder = module_log_folder();
    // Loaded before the loop, so a failed load throws while every configuration is still
    // unchanged.
    const auto& library = workbaycommon::LogLibrary::load_installed(PathUtil::get_root_dir_path());
    for (std::string_view entry : LogModuleConfig::log_cfg_list) {
        std::string cfg_path = path_join({PathUtil::get_root_dir_path(), sw_layout::kToolDir, entry});
        if (workbaycommon::path_exists(cfg_path)) {
            set_cfg_log_path(library, cfg_path, folder);
        }
    }
}

}  // namespace tessel::modulelog
