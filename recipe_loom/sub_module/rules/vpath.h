/*
 * VPath: one vpath entry, a pattern and the folders in which files whose
 * names match it are searched (the folder text split at ":" and blanks).
 * The general VPATH entry is one of these with the pattern "%".
 */
#ifndef RECIPE_LOOM_RULES_VPATH_H
#define RECIPE_LOOM_RULES_VPATH_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "read/pattern.h"

namespace recipe_loom {

class VPath {
public:
    VPath(std::string_view pattern, std::string_view folders);

    // When the pattern matches the name: the first folder of the entry in
    // which base/folder/name exists gives 'folder/name'; otherwise none.
    std::optional<std::string> search_file(std::string_view base, std::string_view name) const;

    Pattern pattern;
    std::vector<std::string> search_path;
};

// The words of a folder list split at ":" and white space.
std::vector<std::string> split_search_path(std::string_view folders);

}  // namespace recipe_loom

#endif
