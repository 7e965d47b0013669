// The tool's own paths, all derived from the install prefix (the text before
// the last "/Workbay/" of the running program's folder).
#pragma once

#include "InstallLayout.h"

#include <string>
#include <string_view>
#include <utility>

namespace tessel {

class CustomizePath {
public:
    static constexpr std::string_view FRAMEWORK_DIR_NAME = sw_layout::kRootName;
    static constexpr std::string_view SHIFTWISE_DIR_NAME = sw_layout::kToolDir;

    // Prefix of a folder, backslashes read as "/"; throws outside "Workbay".
    static std::string prefix_of_folder(std::string_view folder);

    explicit CustomizePath(std::string prefix);

    const std::string& get_customize_path() const { return prefix_; }
    std::string get_tool_root_dir() const;
    std::string get_cmd_root_dir() const;
    std::string get_previson_lib_file_path() const;
    std::string get_cmake_bin_path() const;
    std::string get_cmake_out_file_path() const;
    std::string get_cmake_compiler_option() const;
    std::string get_orderlint_bin() const;
    std::string get_orderlint_path() const;
    std::string get_lanescope_bin() const;
    std::string get_irforge_bin() const;
    std::string get_temp_path() const;
    std::string get_log_path() const;
    std::string get_migration_backup_path() const;
    std::string get_workspace_path(std::string_view user) const;
    std::string get_src_report_path(std::string_view user, std::string_view task_id) const;
    std::string get_data_path(std::string_view user) const;
    // (user name, home folder): USER_NAME and USER_PATH of section SERVER of
    // the tool family's "install.ini"; an empty text for what is not there.
    std::pair<std::string, std::string> get_user_value() const;
    // The folder that holds the running program.
    std::string get_file_path() const;

private:
    std::string framework_dir() const;

    std::string prefix_;
};

}  // namespace tessel
