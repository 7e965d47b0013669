/*
 * The built-in makefile texts that every run reads before (variables,
 * suffix rules) and after (pattern rules) the user's makefiles, and the
 * default suffix list.
 *
 *   BUILTIN_VARS           the default variables (CC, CFLAGS users, COMPILE.c, LINK.o ...)
 *   BUILTIN_SUFFIX_RULES   '.c.o', '.c' ... and the archive-member rule '(%): %'
 *   BUILTIN_PATTERN_RULES  empty
 */
#ifndef RECIPE_LOOM_EVAL_BUILTIN_RULES_H
#define RECIPE_LOOM_EVAL_BUILTIN_RULES_H

#include <array>
#include <string_view>

namespace recipe_loom {

extern const std::string_view BUILTIN_VARS;
extern const std::string_view BUILTIN_SUFFIX_RULES;
extern const std::string_view BUILTIN_PATTERN_RULES;

// The names the texts are read under.
inline constexpr std::string_view kBuiltinVarsName = "builtin_vars";
inline constexpr std::string_view kBuiltinSuffixRulesName = "builtin_suffix_rules";
inline constexpr std::string_view kBuiltinPatternRulesName = "builtin_pattern_rules";

inline constexpr std::array<std::string_view, 12> kDefaultSuffixes = {
    ".o", ".c", ".cc", ".C", ".cpp", ".cxx", ".cx", ".a", ".s", ".S", ".def", ".h"};

}  // namespace recipe_loom

#endif
