/*
 * DryRunTrail: what the discovery commands that a dry run (-n) runs itself
 * leave in the tree, and putting the tree back at the end of the run.
 *
 * Before such a sub-line runs, the trail notes the paths that its "mkdir"
 * and "touch" commands name (relative ones against the work folder and the
 * "cd" commands before them in the sub-line, "mkdir -p" with each parent
 * folder), each with whether it existed and, for an existing file, its
 * access and modification times. restore() removes every noted file and
 * folder that did not exist before (a folder only when it is empty, the
 * deepest first) and gives an existing file its times back. Sub-makes and
 * configure scripts are no part of the trail: their outputs are the
 * discovery itself.
 */
#ifndef RECIPE_LOOM_UPDATE_DRY_RUN_TRAIL_H
#define RECIPE_LOOM_UPDATE_DRY_RUN_TRAIL_H

#include <sys/stat.h>

#include <string>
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

    void note(const std::string& path, bool is_folder);

    std::vector<Entry> entries_;
    std::unordered_set<std::string> noted_;
};

}  // namespace recipe_loom

#endif
