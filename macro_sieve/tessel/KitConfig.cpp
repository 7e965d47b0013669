/*
 * Fills the static path fields of KitConfig and reads the tool's version text. init_tool_data
 * derives the paths from the two roots that CustomizePath reports and the install root passed in.
 * The fields are shared statics without a lock, so they have to be set before other code reads
 * them: set_kit_version uses tool_root_dir, and PreProcess copies several of them.
 */
#include "KitConfig.h"

#include "CustomizePath.h"
#include "InstallLayout.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/IniText.h"
#include "workbaycommon/PathText.h"

namespace tessel {

using workbaycommon::path_join;
using workbaycommon::path_normalize;

void KitConfig::init_tool_data(const CustomizePath& paths, const std::string& root, const std::string& program)
{
    auto under = [](const std::string& base, const char* relative) {
        return path_normalize(path_join(base, relative));
    };

    current_dir = program;
    // These two roots are set first because the joins below build on them.
    tool_root_dir = paths.get_tool_root_dir();
    root_dir = paths.get_cmd_root_dir();
    divuvazov_lib_file = paths.get_previson_lib_file_path();
    divuvazov_temp_dir = under(root_dir, "pre_tmp");
    cmake_bin_dir = paths.get_cmake_bin_path();
    cmake_out_file = paths.get_cmake_out_file_path();
    cmake_compiler_option_dict = paths.get_cmake_compiler_option();
    CHANGE_USER_BIN = under(root, sw_layout::kSeatswap);
    DEPENDENCY_DICTIONARY_CMAKE_FILE = under(tool_root_dir, "config/dependency_dictionary_cmake.json.bz2.cipher");
    BINARY_FILE = under(tool_root_dir, sw_layout::kUnsealLib);
    ROOT_IV = under(tool_root_dir, sw_layout::kUnsealIv);
    CONFIG_FILE = under(tool_root_dir, sw_layout::kUnsealKey);
    dependency_dictionary_dir = under(root_dir, "config/dependency_dictionary");
    // Stays relative: no root is put in front, unlike dependency_dictionary_dir above.
    dependency_dictionary_config_path =
        path_join("config/dependency_dictionary", "dependency_dictionary_config.json.bz2.cipher");
    assemble_dict_dir = under(root_dir, "config/assemble_dict.json.bz2.cipher");
    scan_temp_dir = under(root_dir, "scan_temp");
    intrinsics_dir = under(root_dir, "config/intrinsics.json.bz2.cipher");
    intrinsics_header_dir = under(root_dir, "config/intrinsics_header.json.bz2.cipher");
    rpm_dir = under(tool_root_dir, "config/dependency_dictionary/taldor_rpm_centos7.6.json.bz2.cipher");
    jar_dir = under(tool_root_dir, "config/dependency_dictionary/maven_centos7.6.csv.bz2.cipher");
    embed_ops_output_dir = under(tool_root_dir, "embed_ops/output");
    embed_ops_temp_dir = under(tool_root_dir, "embed_ops/tmp");
}

void KitConfig::set_kit_version(const std::string& program_folder)
{
    // For the program folder "/opt/kit/tools/bin" this gives "/opt/kit/tools/config/version.conf";
    // the file under the tool root replaces it if it exists.
    std::string file = path_join(workbaycommon::path_dirname(program_folder), VERSION_CONF);
    if (program_folder.find("tools") != std::string::npos) {
        std::string in_tool_root = path_join(tool_root_dir, VERSION_CONF);
        if (workbaycommon::path_exists(in_tool_root)) {
            file = in_tool_root;
        }
    }
    try {
        // A file without this key leaves the version unchanged as well.
        if (auto value = workbaycommon::ini_value(workbaycommon::read_text_file(file), "version", "shiftwise_version")) {
            shiftwise_version = *value;
        }
    } catch (const std::exception&) {
        // No version file: the version stays as it was.
    }
}

}  // namespace tessel
