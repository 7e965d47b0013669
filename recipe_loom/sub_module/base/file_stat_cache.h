/*
 * The file tests of a run: what stat() said about a path is kept while the
 * run itself has changed nothing in the tree, as make keeps what it has
 * seen of the folders, so that the pattern-rule search, the file search and
 * the modification times ask the system once per path. A path whose folder
 * is known to be missing, or that holds a NUL byte (path_text.h), is
 * missing without a system call.
 *
 *   FileStatScope      keeps the results while it lives (one run); outside
 *                      a scope every test asks the system
 *   stat_path(path)    the result for a full path
 *   forget_file_stats() drops every result: called after every child
 *                      process and wherever the program writes files itself
 */
#ifndef RECIPE_LOOM_BASE_FILE_STAT_CACHE_H
#define RECIPE_LOOM_BASE_FILE_STAT_CACHE_H

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace recipe_loom {

struct FileStat {
    bool exists = false;
    mode_t mode = 0;
    // The modification time in nanoseconds.
    std::int64_t mtime = 0;
};

FileStat stat_path(const std::string& path);

void forget_file_stats();

class FileStatScope {
public:
    FileStatScope();
    ~FileStatScope();
    FileStatScope(const FileStatScope&) = delete;
    FileStatScope& operator=(const FileStatScope&) = delete;
};

}  // namespace recipe_loom

#endif
