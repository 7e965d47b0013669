/*
 * Makefiles as the reader meets them: the files an include directive
 * names, searched along the include folders; each makefile recorded as a
 * target (so that it can be remade) and in MAKEFILE_LIST.
 *
 * The include folders are searched in their order, the work folder being
 * the last of them ("." at the end of the list); the first folder in which
 * the name, wildcards expanded, yields files wins.
 */
#ifndef RECIPE_LOOM_EVAL_MAKEFILE_FILES_H
#define RECIPE_LOOM_EVAL_MAKEFILE_FILES_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

class MakeContext;

// The absolute paths of the files an include name stands for, or none.
std::vector<std::string> find_included_files(MakeContext& context, std::string_view name);

// True when the include name stands for a folder (absolute, or in one of
// the include folders), which make refuses to read.
bool names_included_folder(MakeContext& context, std::string_view name);

// The target of that name, created when missing (attributed to file_name),
// marked as a makefile with the ignorable flag, and put at the front of
// the makefile target list.
void add_makefile_as_target(MakeContext& context, const std::string& target_name,
                            const std::optional<std::string>& file_name, bool is_ignorable);

// MAKEFILE_LIST gets one blank and the name appended.
void setup_makefile_list_var(MakeContext& context, std::string_view target_name);

}  // namespace recipe_loom

#endif
