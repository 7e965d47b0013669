/*
 * Names that the modules of recipe_loom share: variables with a meaning of
 * their own, and the texts of the option variables (spelled as the
 * program has always spelled them, "COMMNADLINE_VARS" included).
 */
#ifndef RECIPE_LOOM_BASE_CONSTANT_H
#define RECIPE_LOOM_BASE_CONSTANT_H

#include <string_view>

namespace recipe_loom {

inline constexpr std::string_view kMake = "MAKE";
inline constexpr std::string_view kMakeLower = "make";
inline constexpr std::string_view kVariables = ".VARIABLES";
inline constexpr std::string_view kIncludeDirs = ".INCLUDE_DIRS";
inline constexpr std::string_view kLibPatterns = ".LIBPATTERNS";
inline constexpr std::string_view kDefaultLibPatterns = "lib%.so lib%.a";
inline constexpr std::string_view kVpath = "VPATH";
inline constexpr std::string_view kGpath = "GPATH";
inline constexpr std::string_view kMakefiles = "MAKEFILES";
inline constexpr std::string_view kMakefileList = "MAKEFILE_LIST";
inline constexpr std::string_view kDefaultGoal = ".DEFAULT_GOAL";
inline constexpr std::string_view kShell = "SHELL";
inline constexpr std::string_view kShellFlags = ".SHELLFLAGS";
inline constexpr std::string_view kShellStatus = ".SHELLSTATUS";
inline constexpr std::string_view kMakeLevel = "MAKELEVEL";
inline constexpr std::string_view kMakeFlags = "MAKEFLAGS";
inline constexpr std::string_view kMFlags = "MFLAGS";
inline constexpr std::string_view kMakeOverrides = "MAKEOVERRIDES";
inline constexpr std::string_view kGnuMakeFlags = "GNUMAKEFLAGS";
inline constexpr std::string_view kCommandLineVars = "COMMNADLINE_VARS";
inline constexpr std::string_view kCommandEvals = "COMMNAD_EVALS";
// The environment variable that carries the program's own options to its
// sub-makes (entry/make_flags.h).
inline constexpr std::string_view kOwnFlags = "RECIPE_LOOM_FLAGS";

}  // namespace recipe_loom

#endif
