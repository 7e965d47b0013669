/*
 * Settles two command-line choices by lookup in fixed tables, changing no state and leaving it to
 * the caller to print the error.
 */
#include "ShiftwiseEntry.h"

#include "KitConfig.h"
#include "common_util/CommonUtil.h"

namespace tessel {

std::string modify_cfg_character(const std::string& level)
{
    auto found = CommonUtil::log_level_map.find(level);
    return found != CommonUtil::log_level_map.end() ? found->second : level;
}

std::pair<bool, std::string> expect_combination_mode(const std::string& compiler, const std::string& fortran_version)
{
    // With either choice missing there is no pair to judge, so it passes.
    if (compiler.empty() || fortran_version.empty()) {
        return {true, ""};
    }
    const std::string opening =
        KitConfig::shiftwise_content + " shiftwise-advisor: error: argument --fc-ver: invalid choice: '" +
        fortran_version + "'";
    // The gcc family is recognised by substring and decided before the table lookup: "gcc4.8.5"
    // passes with any text containing "gfortran", whatever its version.
    if (compiler.find("gcc") != std::string::npos) {
        if (fortran_version.find("gfortran") == std::string::npos) {
            return {false, opening + " (choose from 'gfortran7', 'gfortran8', 'gfortran9')"};
        }
        return {true, ""};
    }
    auto paired = KitConfig::compiler_combination_dict.find(compiler);
    // A compiler without a table entry passes; one with an entry accepts exactly the listed
    // Fortran version.
    if (paired != KitConfig::compiler_combination_dict.end() && fortran_version != paired->second) {
        return {false, opening + " (only choose '" + paired->second + "')"};
    }
    return {true, ""};
}

}  // namespace tessel
