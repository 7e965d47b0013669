/*
 * Path texts and file tests: joining, normalising (the lexical rules of a
 * POSIX path, no symbolic links followed), folder and file parts, and the
 * existence tests that the file search and the wildcards use, and opening
 * a path. Every relative path is taken against a folder the caller names
 * (the run's work folder), never against the process's current folder. The
 * tests go through the run's kept results (file_stat_cache.h). A name from
 * a makefile may hold a NUL byte; the system calls would see only the part
 * before it, so such a name names no file at all.
 */
#ifndef RECIPE_LOOM_BASE_PATH_TEXT_H
#define RECIPE_LOOM_BASE_PATH_TEXT_H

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

// False for a text holding a NUL byte: no file has such a name, and a
// system call would take only the part before it.
bool can_name_a_file(std::string_view path);

// open(2) of the path; fails with ENOENT for a path that cannot name a file.
int open_path(const std::string& path, int flags, unsigned mode = 0);

// File tests; a relative path is taken against the folder. A path that
// cannot name a file names none that exists.
bool path_exists(std::string_view folder, std::string_view path);
bool is_folder(std::string_view folder, std::string_view path);
bool is_regular_file(std::string_view folder, std::string_view path);

}  // namespace recipe_loom

#endif
