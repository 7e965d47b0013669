/*
 * InPlaceLine: a discovery sub-line of a dry run (-n), or the command of
 * a $(shell) call, that the program does itself instead of starting bash
 * and the commands: a plain line
 * (eval/plain_line.h) that starts plainly and whose every simple command
 * is "mkdir -p" (or "--parents", any number of times) or "touch", each with
 * operands only (none starting with "-"), where the environment's PATH
 * finds the system's own mkdir and touch (/usr/bin or /bin) first and the
 * file mode mask leaves the owner's write and search rights (so that
 * mkdir -p gives every folder it makes the same mode as mkdir(2) with
 * 0777).
 *
 * run() does what the commands do on success: mkdir -p makes every
 * missing folder of the path, one part after the other, and accepts one
 * that is there already (a folder, or a link to one); touch opens the file
 * for writing, made with mode 0666 when missing, without waiting on a
 * FIFO or taking a terminal, and sets its times to now. On the first step
 * that fails it stops and says so: the caller then runs the whole line
 * through bash, which makes the same folders again without complaint,
 * touches the same files again and reports the failure in its own words.
 *
 * The commands of a dry run's discovery line count as done whatever their
 * status, and what they make is removed again at the end of the run
 * (update/dry_run_trail.h): a folder per library of a tree would otherwise
 * cost a bash and a mkdir each.
 */
#ifndef RECIPE_LOOM_EVAL_IN_PLACE_LINE_H
#define RECIPE_LOOM_EVAL_IN_PLACE_LINE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/export_environment.h"
#include "eval/plain_line.h"

namespace recipe_loom {

class InPlaceLine {
public:
    // The line's steps, or none when the line is not one of these.
    static std::optional<InPlaceLine> plan(std::string_view line, std::string_view shell_option,
                                           const Environment& environment, const std::string& work_dir);
    // The same for a plain line already read, which starts plainly.
    static std::optional<InPlaceLine> plan(const std::vector<PlainCommand>& commands, const Environment& environment,
                                           const std::string& work_dir);

    // Makes the folders and touches the files; false at the first failure.
    bool run() const;

private:
    struct Step {
        bool is_folder = false;
        // The operand as written, relative ones joined to the work folder
        // without any folding, as the kernel resolves them.
        std::string path;
        // The length of the work folder's part of path (0 for an absolute one).
        std::size_t base = 0;
    };

    static bool make_folders(const Step& step);
    static bool touch_file(const Step& step);

    std::vector<Step> steps_;
};

}  // namespace recipe_loom

#endif
