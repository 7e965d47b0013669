/*
 * Path texts and file tests: joining, normalising (the lexical rules of a
 * POSIX path, no symbolic links followed), folder and file parts, and the
 * existence tests that the file search and the wildcards use. Every relative
 * path is taken against a folder the caller names (the run's work folder),
 * never against the process's current folder. The tests go through the
 * run's kept results (file_stat_cache.h).
 */
#ifndef RECIPE_LOOM_UTILS_PATH_TEXT_H
#define RECIPE_LOOM_UTILS_PATH_TEXT_H

#include <string>
#include <string_view>

namespace recipe_loom {

bool is_absolute_path(std::string_view path);

// folder "/" name; name alone when it is absolute or the folder is empty.
std::string join_path(std::string_view folder, std::string_view name);

// Lexical normalisation: "." and empty parts removed, ".." folded, "" -> ".".
std::string normalize_path(std::string_view path);

// The path made absolute against the folder, then normalised.
std::string absolute_path(std::string_view folder, std::string_view path);

// Folder part: the text before the last "/" without trailing slashes (a
// root stays "/"); "" when there is no "/".
std::string_view folder_part(std::string_view path);
// File part: the text after the last "/".
std::string_view file_part(std::string_view path);

// Backslashes become "/".
std::string convert_to_linux_path(std::string_view path);

// File tests; a relative path is taken against the folder.
bool path_exists(std::string_view folder, std::string_view path);
bool is_folder(std::string_view folder, std::string_view path);
bool is_regular_file(std::string_view folder, std::string_view path);

}  // namespace recipe_loom

#endif
