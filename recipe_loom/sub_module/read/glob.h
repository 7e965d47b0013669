/*
 * Shell wildcards against the file system: "*", "?" and "[" are wildcard
 * characters; a name beginning with "." is matched only by a pattern part
 * beginning with ".". A relative pattern is taken against the given folder
 * (the run's work folder) and its results stay relative to it; results come
 * in the order of the folder listing.
 *
 *   glob                   the files matching one pattern
 *   expand_glob_for_names  each name's matches (archive members too), or the name itself
 */
#ifndef RECIPE_LOOM_READ_GLOB_H
#define RECIPE_LOOM_READ_GLOB_H

#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

bool has_wildcard(std::string_view text);

std::vector<std::string> glob(std::string_view folder, std::string_view pattern);

std::vector<std::string> expand_glob_for_names(std::string_view folder, const std::vector<std::string>& names);

// The path relative to the folder (both taken as they are when one is not
// absolute and the path does not lie inside the folder).
std::string relative_path(std::string_view path, std::string_view folder);

}  // namespace recipe_loom

#endif
