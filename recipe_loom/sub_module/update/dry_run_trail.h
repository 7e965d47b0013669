/*
 * DryRunTrail: what the discovery commands that a dry run (-n) runs itself
 * leave in the tree, and putting the tree back at the end of the run.
 *
 * Before such a sub-line runs, the trail notes the paths that its "mkdir"
 * and "touch" commands name (relative ones against the work folder and the
 * "cd" commands before them in the sub-line, "mkdir -p" with each parent
 * folder), each with whether it existed and, for an existing file, its
 * access and modification times. A touch follows symbolic links, so its
 * operand is noted as the file the link leads to (one that a dangling link
 * names is made by the touch, and noted as missing). For a path that did
 * not exist, the folder it would be made in is noted with its times.
 * restore() removes every noted file and folder that did not exist before
 * (a folder only when it is empty, the deepest first), gives an existing
 * file its times back, and then gives each noted folder its times back
 * once nothing made in it is left, so that a folder that got a file made
 * and removed again keeps its old modification time. Sub-makes and
 * configure scripts are no part of the trail: their outputs are the
 * discovery itself.
 */
#ifndef RECIPE_LOOM_UPDATE_DRY_RUN_TRAIL_H
#define RECIPE_LOOM_UPDATE_DRY_RUN_TRAIL_H

#include <sys/stat.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace recipe_loom {

struct ShellLine;

class DryRunTrail {
public:
    // Notes the paths of the sub-line's mkdir and touch commands.
    void note_sub_line(const std::string& work_dir, const ShellLine& line);
    // Puts the noted paths back as they were; the trail is empty after.
    void restore();

    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        std::string path;
        bool existed = false;
        bool is_folder = false;
        struct timespec access_time = {};
        struct timespec modify_time = {};
    };
    // An existing folder that a missing path would be made in, and those
    // paths.
    struct Folder {
        std::string path;
        struct timespec access_time = {};
        struct timespec modify_time = {};
        std::vector<std::string> made;
    };

    void note(const std::string& path, bool is_folder);
    void note_touched(const std::string& path);
    void note_folder_of(const std::string& path);
    void restore_folder_times();

    std::vector<Entry> entries_;
    std::unordered_set<std::string> noted_;
    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::size_t> folder_index_;
};

}  // namespace recipe_loom

#endif
