/*
 * Finds the install root from the location of the running program and builds the shared paths
 * under it. The root is stored once through set_root_dir_path and read by most of the getters,
 * which only compose text and do not check that anything exists. Until it is set, those getters
 * return relative paths.
 */
#include "PathUtil.h"

#include "FileOps.h"
#include "PathText.h"
#include "RuntimeLogConfig.h"

#include <cerrno>
#include <limits.h>
#include <stdexcept>
#include <unistd.h>

namespace workbaycommon {

std::string PathUtil::root_;

std::string PathUtil::executable_path()
{
    char buffer[PATH_MAX + 1] = {};
    ssize_t n = ::readlink("/proc/self/exe", buffer, PATH_MAX);
    if (n <= 0) {
        throw OsError(errno, "/proc/self/exe");
    }
    // readlink does not end the text with a zero byte, so the length it returned sets the size of
    // the string.
    return std::string(buffer, static_cast<size_t>(n));
}

std::string PathUtil::executable_folder()
{
    return path_dirname(executable_path());
}

std::string PathUtil::root_of_folder(std::string_view folder)
{
    std::string text(folder);
    // The marker ends in a slash, so one is added to let the root folder itself match:
    // "/opt/Workbay" gives "/opt/Workbay/".
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    // The search runs from the end, so with nested folders the innermost root wins:
    // "/Workbay/a/Workbay/b" gives "/Workbay/a/Workbay/".
    size_t at = text.rfind(RuntimeLogConfig::ROOT_DIR_NAME);
    if (at == std::string::npos) {
        throw std::runtime_error("The install root is not found: '" + std::string(folder) +
                                 "' is not inside a \"" + std::string(sw_layout::kRootName) + "\" folder.");
    }
    return text.substr(0, at + RuntimeLogConfig::ROOT_DIR_NAME.size());
}

void PathUtil::set_root_dir_path(std::string root)
{
    root_ = std::move(root);
}

const std::string& PathUtil::get_root_dir_path()
{
    return root_;
}

std::string PathUtil::get_log_root_dir_path()
{
    return path_join(root_, "logs");
}

std::string PathUtil::get_plugins_root_dir()
{
    return path_join(root_, sw_layout::kPluginsDir);
}

std::string PathUtil::get_workspace_dir_path(std::string_view user)
{
    return path_join({root_, "workspace", user});
}

std::string PathUtil::get_plugin_db_dir_path()
{
    return path_join({get_plugins_root_dir(), "sqlite", "db.sqlite3"});
}

std::string PathUtil::get_install_ini_dir_path()
{
    // This path is fixed and does not depend on the root; it names a file, not a folder.
    return "/home/workbay/workbay_conf/install.ini";
}

std::string PathUtil::get_nginx_status_dir_path(std::string_view plugin_id)
{
    // The second dot-separated part of the plug-in id names the file.
    std::string_view part;
    // "a.b.c" and "a.b" both give ".tmp_b_nginx.ini". An id without a dot leaves the part empty
    // and gives ".tmp__nginx.ini".
    size_t first = plugin_id.find('.');
    if (first != std::string_view::npos) {
        size_t second = plugin_id.find('.', first + 1);
        part =
            plugin_id.substr(first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1);
    }
    return path_join({root_, "config", ".tmp_" + std::string(part) + "_nginx.ini"});
}

}  // namespace workbaycommon
