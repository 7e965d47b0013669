/*
 * The suffixes that make a file name a source file for the JSON export:
 * C, C++, assembler, Fortran sources and C headers, matched at the end of a
 * name in any letter case.
 */
#ifndef RECIPE_LOOM_EXPORT_SOURCE_SUFFIX_H
#define RECIPE_LOOM_EXPORT_SOURCE_SUFFIX_H

#include <string_view>

namespace recipe_loom {

// ".c", ".cc", ".cpp", ".cxx", ".s", ".asm", ".f", ".for", ".fpp", ".f08",
// ".f90", ".f95", ".f03", ".ftn", ".h".
bool has_source_suffix(std::string_view name);

}  // namespace recipe_loom

#endif
