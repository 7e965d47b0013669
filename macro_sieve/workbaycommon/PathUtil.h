// The install root of the tool family: the folder path of the running program
// up to and including its last "/Workbay/", and the shared folders under it.
#pragma once

#include <string>
#include <string_view>

namespace workbaycommon {

class PathUtil {
public:
    // The running program's resolved path (/proc/self/exe).
    static std::string executable_path();
    // The folder that holds the running program.
    static std::string executable_folder();
    // Root for a folder: the text up to and including the last "/Workbay/";
    // throws when the folder lies outside any "Workbay" folder.
    static std::string root_of_folder(std::string_view folder);

    // Fixes the root for the rest of the run (start-up, first step).
    static void set_root_dir_path(std::string root);

    static const std::string& get_root_dir_path();
    static std::string get_log_root_dir_path();
    static std::string get_plugins_root_dir();
    static std::string get_workspace_dir_path(std::string_view user);
    static std::string get_plugin_db_dir_path();
    static std::string get_install_ini_dir_path();
    static std::string get_nginx_status_dir_path(std::string_view plugin_id);

private:
    static std::string root_;
};

}  // namespace workbaycommon
