// Two functions of the tool's entry module: the log level names of its
// command line, and the check that a Fortran compiler version fits the C and
// C++ compiler.
#pragma once

#include <string>
#include <utility>

namespace tessel {

// "ERR" -> "ERROR", "WARN" -> "WARNING", anything else unchanged.
std::string modify_cfg_character(const std::string& level);

// (true, "") when the pair may be used together, else (false, the usage text
// followed by the error).
std::pair<bool, std::string> expect_combination_mode(const std::string& compiler, const std::string& fortran_version);

}  // namespace tessel
