// Static settings of the tool: the paths of its own files, computed once at
// start-up from the install prefix.
#pragma once

#include <string>

namespace tessel {

class CustomizePath;

class KitConfig {
public:
    static inline std::string tool_name = "tessel";
    static inline std::string current_dir;
    static inline std::string tool_root_dir;
    static inline std::string root_dir;
    static inline std::string divuvazov_lib_file;
    static inline std::string divuvazov_temp_dir;
    static inline std::string cmake_bin_dir;
    static inline std::string cmake_out_file;
    static inline std::string cmake_compiler_option_dict;
    static inline std::string CHANGE_USER_BIN;
    static inline std::string DEPENDENCY_DICTIONARY_CMAKE_FILE;
    static inline std::string BINARY_FILE;
    static inline std::string ROOT_IV;
    static inline std::string CONFIG_FILE;
    static inline std::string dependency_dictionary_dir;
    static inline std::string dependency_dictionary_config_path;
    static inline std::string assemble_dict_dir;
    static inline std::string scan_temp_dir;
    static inline std::string intrinsics_dir;
    static inline std::string intrinsics_header_dir;
    static inline std::string rpm_dir;
    static inline std::string jar_dir;
    static inline std::string embed_ops_output_dir;
    static inline std::string embed_ops_temp_dir;

    // Sets every field from the prefix's paths and the install root.
    static void init_tool_data(const CustomizePath& paths, const std::string& root, const std::string& program);
};

}  // namespace tessel
