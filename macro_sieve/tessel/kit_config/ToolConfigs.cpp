/*
 * Supplies the tool's fixed tables and naming rules: file counts, suggestion kinds, type sizes,
 * package formats, compiler data files and plug-in tasks. The groups are largely independent;
 * required_commands relies on package_format, and both data-file builders share upper. The tables
 * are built on the first call and returned by constant reference, so callers see one shared copy.
 * The file counts are the state that changes: init_file_number overwrites them and reset sets them
 * to 0.
 */
#include "ToolConfigs.h"

#include "workbaycommon/PathText.h"

#include <algorithm>
#include <cctype>

namespace tessel {

namespace {

// Converts through unsigned char, since std::toupper is undefined for negative values.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

// Each call replaces all counts, so nothing adds up across calls. With two entries in
// "cpp_sources", one in "makefiles" and no other lists, C_FILE is 2, MAKEFILE 1 and TOTAL_FILE 3.
void SourceCodeFileNumber::init_file_number(const nlohmann::json& files)
{
    auto count = [&files](const char* key) -> long long {
        // A value that is not an object is treated like a missing key, and a key that holds no
        // array also counts as 0.
        auto found = files.is_object() ? files.find(key) : files.end();
        return found != files.end() && found->is_array() ? static_cast<long long>(found->size()) : 0;
    };
    C_FILE = count("cpp_sources");
    ASSEMBLE_FILE = count("assembles");
    MAKEFILE = count("makefiles");
    C_MAKEFILE = count("cmakefiles");
    AUTO_MAKE_FILE = count("automake_files");
    FORTRAN_FILE = count("fortran_files");
    PYTHON_FILE = count("python_files");
    GOLANG_FILE = count("golang_files");
    JAVA_FILE = count("java_files");
    SCALA_FILE = count("scala_files");
    // Computed last from the ten counts above; a new kind of file has to be added here and in
    // reset() too.
    TOTAL_FILE = C_FILE + ASSEMBLE_FILE + MAKEFILE + C_MAKEFILE + AUTO_MAKE_FILE + FORTRAN_FILE + PYTHON_FILE +
                 GOLANG_FILE + JAVA_FILE + SCALA_FILE;
}

void SourceCodeFileNumber::reset()
{
    C_FILE = ASSEMBLE_FILE = MAKEFILE = C_MAKEFILE = AUTO_MAKE_FILE = FORTRAN_FILE = PYTHON_FILE = GOLANG_FILE =
        JAVA_FILE = SCALA_FILE = TOTAL_FILE = 0;
}

// Numbers outside 0 to 3, negative ones included, give UNKNOWN.
SuggestionType EmbedOpsConfig::suggestion_type(int kind)
{
    switch (kind) {
    case 0: return SuggestionType::INLINE_ASSEMBLE_BLURRY_SUGGESTION;
    case 1: return SuggestionType::C_SOURCEFILE_CLEAR_SUGGESTION;
    case 2: return SuggestionType::ASSEMBLE_SOURCEFILE_NO_SUGGESTION;
    case 3: return SuggestionType::ASSEMBLE_ADD_TALDORTRANS;
    default: return SuggestionType::UNKNOWN;
    }
}

// Sizes are in bytes, with long at 8 as on 64-bit Linux. A name may be absent, so look it up with
// find rather than at().
const std::map<std::string, int>& CppAndFortranDataConfig::c_type_sizes()
{
    // The rows that are known of the 56 type names.
    static const std::map<std::string, int> sizes = {
        {"char", 1}, {"short", 2}, {"int", 4}, {"long", 8}, {"long double", 16}, {"_Float128 _Complex", 32},
    };
    return sizes;
}

// Keys are upper case and matched exactly, so a type name from Fortran source, where case is free,
// has to be converted before the lookup.
const std::map<std::string, int>& CppAndFortranDataConfig::fortran_type_sizes()
{
    static const std::map<std::string, int> sizes = {
        {"CHARACTER", 1}, {"INTEGER", 4}, {"REAL", 4}, {"LOGICAL", 4}, {"DOUBLE PRECISION", 8},
    };
    return sizes;
}

// Compares only the beginning of the name, with case: "ubuntu20.04" gives DEB, while "centos7",
// "Ubuntu" and an empty name all fall through to RPM.
std::string_view OsConfig::package_format(const std::string& system)
{
    static constexpr std::array<std::string_view, 4> debian_family = {"debian", "ubuntu", "uos", "kylin"};
    for (std::string_view name : debian_family) {
        if (system.rfind(name, 0) == 0) {
            return DEB;
        }
    }
    return RPM;
}

// Follows package_format, so a system it does not recognise gets the Red Hat family's commands.
std::vector<std::string_view> OsConfig::required_commands(const std::string& system)
{
    if (package_format(system) == DEB) {
        return {DEBIAN_FAMILY_COMMANDS.begin(), DEBIAN_FAMILY_COMMANDS.end()};
    }
    return {REDHAT_FAMILY_COMMANDS.begin(), REDHAT_FAMILY_COMMANDS.end()};
}

const std::vector<std::pair<std::string, std::string>>& GccConfig::versions()
{
    // The four "orvex compiler" versions and the ends of the GCC range
    // 4.8.5 to 10.3.0; the releases in between are not listed.
    static const std::vector<std::pair<std::string, std::string>> known = {
        {"orvex compiler2.1.0", "Orvex Compiler 2.1.0"}, {"orvex compiler2.3.0", "Orvex Compiler 2.3.0"},
        {"orvex compiler2.4.0", "Orvex Compiler 2.4.0"}, {"orvex compiler2.5.0", "Orvex Compiler 2.5.0"},
        {"gcc4.8.5", "GCC 4.8.5"},                       {"gcc10.3.0", "GCC 10.3.0"},
    };
    return known;
}

// Builds a relative path: "gcc4.8.5" with kind "command" gives
// "config/GCC_COMMAND_AND_BUILTINFUNC/COMMAND_GCC4.8.5.json.bz2.cipher". No check is made that the
// version is listed or the file exists.
std::string GccConfig::data_file(const std::string& version, const std::string& kind)
{
    // Tested before the name is put in upper case, so it matches the lower-case first entries of
    // versions() and not their display names.
    const bool orvex = version.rfind("orvex", 0) == 0;
    const std::string folder = orvex ? "config/ORVEX_COMMAND_AND_BUILTINFUNC/" : "config/GCC_COMMAND_AND_BUILTINFUNC/";
    std::string name = upper(version);
    // Version names may hold a blank but file names use "_": "orvex compiler2.1.0" ends up as
    // "ORVEX_COMPILER2.1.0".
    std::replace(name.begin(), name.end(), ' ', '_');
    return folder + upper(kind) + "_" + name + ".json.bz2.cipher";
}

std::string GccConfig::get_code_type(const std::string& version)
{
    return version.empty() ? "" : "C/C++";
}

// The numbers rise with the language standard, so two extensions can be compared by age.
const std::map<std::string, int>& GfortranConfig::later_extensions()
{
    static const std::map<std::string, int> order = {
        {".f90", 1}, {".f95", 2}, {".f03", 3}, {".f08", 4}, {".f18", 5},
    };
    return order;
}

std::string GfortranConfig::get_fortran_compiler_dir(const std::string& version, const std::string& category)
{
    // Only the last character of version is used: "gfortran9" gives "GFORTRAN_9", which names both
    // the folder and the end of the file name. The empty case is split off because size() - 1
    // would wrap around and make substr throw.
    const std::string folder = "GFORTRAN_" + (version.empty() ? std::string() : version.substr(version.size() - 1));
    return workbaycommon::path_join({"config/GFORTRAN_COMMAND_AND_BUILTINFUNC/", folder,
                                     upper(category) + "_" + folder + ".json.bz2.cipher"});
}

std::string GfortranConfig::get_code_type(const std::string& version)
{
    return version.empty() ? "" : "Fortran";
}

const std::map<std::string, std::string>& OSName::names()
{
    // The 32 release strings of the supported systems are not listed yet.
    static const std::map<std::string, std::string> none;
    return none;
}

const std::vector<ShiftwiseTaskType::Task>& ShiftwiseTaskType::tasks()
{
    // Puts the plug-in's name before each title and leaves the third field empty. The last
    // argument is false for the two compile tasks and true for the other eight.
    auto task = [](Kind kind, const char* what, bool report) {
        return Task{kind, std::string(PLUGIN_NAME) + " - " + what, "", report};
    };
    static const std::vector<Task> all = {
        task(Kind::RUNNING_MODE, "Running Mode", true),
        task(Kind::CACHELINE_ALIGNMENT, "Cacheline Alignment", true),
        task(Kind::ORDERLINT_COMPILE, "Memory Order Compile", false),
        task(Kind::ORDERLINT_CHECK, "Memory Order Check", true),
        task(Kind::ORDERLINT_CHECK_BC, "Memory Order Check (BC)", true),
        task(Kind::VEC_ANALYSIS_CHECK, "Vectorization Check", true),
        task(Kind::VEC_ANALYSIS_CHECK_BC, "Vectorization Check (BC)", true),
        task(Kind::VEC_ANALYSIS_COMPILE, "Vectorization Compile", false),
        task(Kind::BYTE_ALIGNMENT, "Byte Alignment", true),
        task(Kind::ACCELERATION, "Acceleration", true),
    };
    return all;
}

}  // namespace tessel
