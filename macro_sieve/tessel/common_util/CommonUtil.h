// The tool's static utilities, shared with its analysis service; the driver's
// own road uses only get_customize_path. By concern:
//   OsDetect.cpp      the host's system name and release (files under /etc,
//                     "lsb_release"), required commands
//   TextTools.cpp     texts, names, times, workloads and folder lists
//   FileTools.cpp     files and folders of the scan, sizes, waiting
//   AsmEnv.cpp        whether the assembly analysis may run here
//   UserChange.cpp    starting the change-user launcher
//   LogTools.cpp      the tool logger's settings and the sibling checkers' logs
//   DataTools.cpp     deciphered dictionaries, barrier files, source settings
// Commands run without a shell (workbaycommon/ChildProcess.h). Failures are
// logged as warnings through the tool logger and give the neutral value of
// the operation.
#pragma once

#include "tessel/CustomizePath.h"

#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tessel {

class CommonUtil {
public:
    static constexpr long long TIMEOUT = 86400;  // seconds
    // Short level names of the command line and the log library's names.
    static inline const std::map<std::string, std::string> log_level_map = {{"ERR", "ERROR"}, {"WARN", "WARNING"}};

    // OsDetect.cpp
    static bool check_required_cmd(const std::string& command);
    static std::vector<std::string> check_required_cmd_list(const std::vector<std::string>& commands,
                                                            const std::string& system);
    static std::string get_os_system_info();
    static std::string get_os_name();
    static bool check_os(const std::string& name);
    static std::string check_os_sub();
    static std::string check_osname();
    static std::string get_uos_minor_version();

    // TextTools.cpp
    static std::string calc_workload(double c_lines, double asm_lines, double c_rate, double asm_rate);
    static std::vector<std::string> remove_subdirectory(const std::vector<std::string>& folders);
    static std::string escape_character(const std::string& name);
    static std::string transform_time_format(const std::string& time);
    static std::string trans_format(const nlohmann::json& value);
    static long long find_str_index(const std::string& text, const std::string& part, int n);
    static std::vector<std::string> grep(const std::string& text, const std::string& word);
    static std::string awk(const std::string& text, int index, const std::string& separator = "");
    static bool judge_file(const std::string& path);
    static std::string format_input_macros(const std::string& text);
    static std::string get_default_encoding();

    // FileTools.cpp
    static std::string get_tool_path();
    static std::pair<std::string, std::string> abs_filename_with_ext(const std::string& file);
    static void clean_work_directory(const std::string& task_type);
    static std::string create_dir(const std::string& file);
    static void remove_dir(const std::string& folder);
    static void remove_file(const std::string& file);
    static long long get_dir_size(const std::string& folder);
    static long long get_file_or_dir_size(const std::string& path);
    static std::string read_file_contents(const std::string& file);
    static std::string get_file_path_in_rpm_or_deb(const std::string& path);
    static std::string get_upgrade_file(const std::string& folder, const std::string& prefix,
                                        const std::string& suffix = ".tar.gz");
    // Waits while the folder exists, one second at a time, at most 5 times.
    static void wait_last_task_complete(const std::string& folder);

    // AsmEnv.cpp
    static bool judge_asm_exclude_situation();
    static bool get_asm_env_check_result();

    // UserChange.cpp: (0, "0") when the launcher ended with status 0, else (-1, "").
    static std::pair<int, std::string> process_user_change(std::vector<std::string> arguments,
                                                           const std::string& user);
    static void add_default_log_path(std::vector<std::string>& arguments, const std::string& user);

    // LogTools.cpp
    static std::pair<std::string, std::string> get_log_config_from_file();
    static std::string read_log_dir(const std::string& folder);
    static void write_to_log(const std::string& folder, const std::string& build_log, const std::string& error_log,
                             bool success);
    static void read_build_log(std::istream& build_log);

    // DataTools.cpp
    static CustomizePath get_customize_path();
    static nlohmann::json decode_dependency_dictionary();
    static nlohmann::json get_barrier(const std::string& json_file);
    static void fill_source_params(nlohmann::json& parameters);

    // Forgets what was checked once (the assembly environment).
    static void reset_state();
};

}  // namespace tessel
