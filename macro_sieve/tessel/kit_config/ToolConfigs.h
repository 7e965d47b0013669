// The settings module's configuration tables: file counters, the inline
// assembly module, C and Fortran type sizes, target systems, compilers and
// task kinds. Tables whose values the tool's documents give only as counts
// keep their structure with the rows that are known (see docs/limits.md).
#pragma once

#include "KitEnums.h"

#include <array>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace tessel {

// Counters of the source files of a scan, by kind.
struct SourceCodeFileNumber {
    static inline long long C_FILE = 0, ASSEMBLE_FILE = 0, MAKEFILE = 0, C_MAKEFILE = 0, AUTO_MAKE_FILE = 0,
                            FORTRAN_FILE = 0, PYTHON_FILE = 0, GOLANG_FILE = 0, JAVA_FILE = 0, SCALA_FILE = 0,
                            TOTAL_FILE = 0;
    // Each counter is the length of its list in `files` ("cpp_sources",
    // "assembles", ...), TOTAL_FILE their sum.
    static void init_file_number(const nlohmann::json& files);
    static void reset();
};

struct EmbedOpsConfig {
    // embed_ops_suggestion_type_map: the module's result kinds as suggestions.
    static SuggestionType suggestion_type(int kind);
};

struct CppAndFortranDataConfig {
    static const std::map<std::string, int>& c_type_sizes();
    static const std::map<std::string, int>& fortran_type_sizes();
    static constexpr std::array<int, 6> size_list = {1, 2, 4, 8, 10, 16};
};

struct OsConfig {
    static constexpr std::string_view RPM = ".rpm";
    static constexpr std::string_view DEB = ".deb";
    static constexpr std::array<std::string_view, 7> REDHAT_FAMILY_COMMANDS = {"unzip", "tar",      "xz",  "gzip",
                                                                               "rpm2cpio", "rpm", "cpio"};
    static constexpr std::array<std::string_view, 6> DEBIAN_FAMILY_COMMANDS = {"unzip", "tar", "xz",
                                                                               "gzip",  "ar",  "dpkg"};
    // The short name of a system that has "/etc/kestrel-release".
    static constexpr std::string_view KESTREL_OS_NAME = "kestrel";
    // Short names that check_os compares exactly.
    static constexpr std::array<std::string_view, 3> EXACT_OS_NAMES = {KESTREL_OS_NAME, "uos20-1020e",
                                                                       "uos20-1050e"};
    // The package format of a system name: ".deb" for the Debian family,
    // ".rpm" for the others.
    static std::string_view package_format(const std::string& system);
    static std::vector<std::string_view> required_commands(const std::string& system);
};

struct GccConfig {
    // Valid C and C++ compiler versions in lower case, with their display names.
    static const std::vector<std::pair<std::string, std::string>>& versions();
    // The sealed data file of a version: "ATTRIBUTE", "COMMANDS", "BUILTIN" or "MACROS".
    static std::string data_file(const std::string& version, const std::string& kind);
    static std::string get_code_type(const std::string& version);
};

struct GfortranConfig {
    static constexpr std::array<std::string_view, 9> EXTENSIONS = {".f",   ".for", ".fpp", ".f90", ".f95",
                                                                   ".f03", ".ftn", ".f08", ".f18"};
    static constexpr std::array<std::string_view, 3> BEFORE_FORTRAN_90 = {".f", ".for", ".fpp"};
    // Extensions from Fortran 90 on with their order, 1 to 5.
    static const std::map<std::string, int>& later_extensions();
    static constexpr std::array<std::string_view, 7> VERSIONS = {"flang2.1.0", "flang2.3.0", "flang2.4.0",
                                                                 "flang2.5.0", "gfortran7",  "gfortran8",
                                                                 "gfortran9"};
    static std::string get_fortran_compiler_dir(const std::string& version, const std::string& category);
    static std::string get_code_type(const std::string& version);
};

// Display names of the release strings of the supported aarch64 systems.
struct OSName {
    static const std::map<std::string, std::string>& names();
};

struct ShiftwiseTaskType {
    static constexpr std::string_view PLUGIN_NAME = "Tessel Analysis";
    static constexpr std::string_view PLUGIN_ID = "workbay.tessel";
    enum class Kind {
        RUNNING_MODE, CACHELINE_ALIGNMENT, ORDERLINT_COMPILE, ORDERLINT_CHECK, ORDERLINT_CHECK_BC,
        VEC_ANALYSIS_CHECK, VEC_ANALYSIS_CHECK_BC, VEC_ANALYSIS_COMPILE, BYTE_ALIGNMENT, ACCELERATION,
    };
    struct Task {
        Kind kind;
        std::string title;
        std::string second_language_title;
        bool has_report;
    };
    static const std::vector<Task>& tasks();
};

}  // namespace tessel
