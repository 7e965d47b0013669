/*
 * Builds the paths the tool works with as text from one stored install prefix. Installed programs,
 * configuration and libraries hang below the tool root, while temporary files, logs, backups and
 * the per-user workspaces hang directly below the framework folder, so a change in framework_dir
 * moves all of these. prefix_of_folder turns a folder inside the installation into the prefix that
 * the constructor takes. Only get_user_value reads a file, and get_file_path asks for the running
 * program's folder instead of using the prefix.
 */
#include "CustomizePath.h"

#include "common_util/HostFiles.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/IniText.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/PathUtil.h"

#include <algorithm>

namespace tessel {

using workbaycommon::path_join;
using workbaycommon::path_normalize;

std::string CustomizePath::prefix_of_folder(std::string_view folder)
{
    std::string text(folder);
    std::replace(text.begin(), text.end(), '\\', '/');
    std::string root = workbaycommon::PathUtil::root_of_folder(text);
    // Cuts the marker off the end of the root: "/opt/Workbay/tool/bin" has the root
    // "/opt/Workbay/" and so the prefix "/opt". For an installation directly below "/" the prefix
    // is empty.
    return root.substr(0, root.size() - std::string_view(sw_layout::kRootMarker).size());
}

CustomizePath::CustomizePath(std::string prefix) : prefix_(std::move(prefix)) {}

std::string CustomizePath::framework_dir() const
{
    // An empty prefix is a valid one; joining to "/" keeps the paths absolute instead of relative
    // to the current folder.
    return path_join(prefix_.empty() ? "/" : prefix_, FRAMEWORK_DIR_NAME);
}

std::string CustomizePath::get_tool_root_dir() const
{
    return path_normalize(path_join(framework_dir(), SHIFTWISE_DIR_NAME));
}

std::string CustomizePath::get_cmd_root_dir() const
{
    return path_normalize(path_join(get_tool_root_dir(), "cmd/"));
}

std::string CustomizePath::get_previson_lib_file_path() const
{
    return path_normalize(path_join(get_tool_root_dir(), sw_layout::kDivuvazovLib));
}

std::string CustomizePath::get_cmake_bin_path() const
{
    return path_normalize(path_join(get_tool_root_dir(), "cmake/bin/"));
}

std::string CustomizePath::get_cmake_out_file_path() const
{
    return path_normalize(path_join(get_tool_root_dir(), "cmake/output/rslt.json"));
}

std::string CustomizePath::get_cmake_compiler_option() const
{
    return path_normalize(path_join(get_tool_root_dir(), "cmake/conf/compiler_option.json.bz2.cipher"));
}

std::string CustomizePath::get_orderlint_bin() const
{
    return path_join(get_tool_root_dir(), "tools/orderlint/fenceprobe/bin/QZFenceProbe");
}

std::string CustomizePath::get_orderlint_path() const
{
    return path_join(get_tool_root_dir(), "tools/orderlint/fenceprobe/");
}

std::string CustomizePath::get_lanescope_bin() const
{
    return path_join(get_tool_root_dir(), "tools/lanescope/bin/LaneScope");
}

std::string CustomizePath::get_irforge_bin() const
{
    return path_join(get_tool_root_dir(), "tools/orderlint/fenceprobe/bin/IrForge");
}

std::string CustomizePath::get_temp_path() const
{
    return path_join(framework_dir(), "tmp/");
}

std::string CustomizePath::get_log_path() const
{
    return path_join({framework_dir(), "logs/tessel", "tessel.log"});
}

std::string CustomizePath::get_migration_backup_path() const
{
    return path_join(framework_dir(), "config/restore_dependency_package/");
}

std::string CustomizePath::get_workspace_path(std::string_view user) const
{
    return path_join({framework_dir(), "workspace", user, "tessel"});
}

std::string CustomizePath::get_src_report_path(std::string_view user, std::string_view task_id) const
{
    // User "u" and task "7" give "workspace/u/tessel/report/sourcecode/7/shiftwise-advisor.json"
    // below the framework folder.
    return path_join({get_workspace_path(user), "report", "sourcecode", task_id, "shiftwise-advisor.json"});
}

std::string CustomizePath::get_data_path(std::string_view user) const
{
    return path_join(get_workspace_path(user), "data/");
}

std::pair<std::string, std::string> CustomizePath::get_user_value() const
{
    std::string text;
    try {
        text = workbaycommon::read_text_file(HostFiles::install_ini());
    } catch (const std::exception&) {
        // An install.ini that cannot be read counts as one without values: both texts come back
        // empty and no exception leaves.
        return {};
    }
    return {workbaycommon::ini_value(text, "SERVER", "USER_NAME").value_or(""),
            workbaycommon::ini_value(text, "SERVER", "USER_PATH").value_or("")};
}

std::string CustomizePath::get_file_path() const
{
    return workbaycommon::PathUtil::executable_folder();
}

}  // namespace tessel
