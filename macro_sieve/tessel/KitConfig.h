// Static settings of the tool: the paths of its own files, computed once at
// start-up from the install prefix, and the tool's fixed names and texts.
// Fields left empty hold run-time state of the analysis service.
#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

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

    // Fixed names of the tool.
    static constexpr std::string_view DEPENDENCY = "dependency";
    static constexpr std::string_view SHIFTWISE = "tessel";
    static inline bool console = false;
    static constexpr std::string_view PRE_TEMP = "pre_tmp";
    static constexpr std::string_view SCAN_TEMP = "scan_temp";
    static constexpr std::string_view LOGS = "logs";
    static constexpr std::string_view VERSION_CONF = "config/version.conf";
    static constexpr std::string_view TIME_FORMAT = "%Y%m%d%H%M%S";
    static constexpr std::string_view REPORT_OUTPUT = "report/package";
    static constexpr std::string_view WEAK_REPORT_OUTPUT = "report/orderlint";
    static constexpr std::string_view WEAK_BC_REPORT_OUTPUT = "report/orderlint_bc";
    static constexpr std::string_view VEC_REPORT_OUTPUT = "report/lanescope";
    static constexpr std::string_view VEC_BC_REPORT_OUTPUT = "report/lanescope_bc";
    static constexpr std::array<std::string_view, 1> valid_report_type = {"csv"};
    static constexpr std::array<std::string_view, 4> valid_construct_tools = {"make", "cmake", "automake", "go"};
    static constexpr std::array<std::string_view, 2> make_scan_tools = {"make", "automake"};
    static constexpr bool need_signal = true;
    static constexpr bool crl_config = true;
    static constexpr std::string_view shiftwise_log = "tessel/tessel.log";
    static constexpr std::string_view shiftwise_logger_name = "tessel";
    static constexpr std::string_view summary = "Generate a Taldor aarch64 migrating report.";
    // The console tool's usage text and the memory-barrier suggestion texts
    // are not part of this program's sources yet.
    static inline std::string shiftwise_content;
    static inline std::string WEAK_SUGGESTION_C;
    static inline std::string WEAK_SUGGESTION_FORTRAN;
    static inline std::string WEAK_SUGGESTION_FORTRAN_DEMO;
    static constexpr std::string_view WEAK_LABEL_C = "codefileinfo";
    static constexpr std::string_view WEAK_LABEL_FORTRAN = "fortranfileinfo";
    // The customized architecture macros of the tool, ";"-separated; handed
    // to macro_sieve as item 6 of every parameter entry when not empty.
    static inline std::string CUSTOMIZED_MACROS;
    // Each "orvex compiler" version with the "flang" version it pairs with.
    static inline const std::map<std::string, std::string> compiler_combination_dict = {
        {"orvex compiler2.1.0", "flang2.1.0"},
        {"orvex compiler2.3.0", "flang2.3.0"},
        {"orvex compiler2.4.0", "flang2.4.0"},
        {"orvex compiler2.5.0", "flang2.5.0"},
    };
    static inline std::string shiftwise_version;

    // Sets shiftwise_version from "[version] shiftwise_version" of
    // "config/version.conf" under the folder above the program's folder, or
    // under the tool root when the program's folder lies in "tools" and the
    // file is there.
    static void set_kit_version(const std::string& program_folder);

    // Sets every field from the prefix's paths and the install root.
    static void init_tool_data(const CustomizePath& paths, const std::string& root, const std::string& program);
};

}  // namespace tessel
