/*
 * The source files that one expanded recipe sub-line names, as the JSON
 * export finds them: the line is cut into commands at "&&" and ";", each
 * command split into words as the shell would; "cd DIR" moves the current
 * folder (which starts as the work folder), "if" saves it and "elif",
 * "else" and "fi" go back to the saved one; every other word is matched as
 * a wildcard against the current folder, and each existing file with a
 * source suffix is a source file.
 */
#ifndef RECIPE_LOOM_EXPORT_RECIPE_SOURCES_H
#define RECIPE_LOOM_EXPORT_RECIPE_SOURCES_H

#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

// The absolute, normalised paths of the source files, in the order found,
// each once.
std::vector<std::string> search_source_files(std::string_view sub_line, std::string_view work_dir);

}  // namespace recipe_loom

#endif
