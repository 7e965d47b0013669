/*
 * Finding the file behind a name: the name itself against the work
 * folder, then the vpath entries and VPATH, then, for '-lNAME', the library
 * patterns of .LIBPATTERNS in the work folder, through vpath and in the
 * system library folders.
 */
#ifndef RECIPE_LOOM_RULES_FILE_SEARCH_H
#define RECIPE_LOOM_RULES_FILE_SEARCH_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

class MakeContext;

// The path under which the name's file exists, or none. With
// search_other_dirs false only the work folder is tried.
std::optional<std::string> search_file(MakeContext& context, std::string_view name, bool search_other_dirs = true);

// The library file names that '-lNAME' stands for, in order.
std::vector<std::string> get_libpatterns(MakeContext& context, std::string_view library);

// The file of library NAME (without "-l"), or none.
std::optional<std::string> lib_link_search(MakeContext& context, std::string_view library);

}  // namespace recipe_loom

#endif
