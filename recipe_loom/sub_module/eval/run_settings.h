/*
 * RunSettings: what a run of recipe_loom takes from outside the makefiles
 * for starting children: the folder its own files are found from (the
 * shell dependency dictionary and the deciphering library, relative to the
 * folder of the executable), the time-outs of its children, the limit of
 * the process guard, and what starts a child. Tests give short time-outs
 * and a folder of their own, and the fuzz target a child starter that
 * starts nothing; a run keeps the defaults.
 */
#ifndef RECIPE_LOOM_EVAL_RUN_SETTINGS_H
#define RECIPE_LOOM_EVAL_RUN_SETTINGS_H

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "base/child_process.h"

namespace recipe_loom {

struct RunSettings {
    // Empty: the folder of the running executable.
    std::string program_folder;
    // A $(shell) command: past it the call gives the empty value.
    std::chrono::milliseconds shell_timeout = std::chrono::hours(1);
    // A recipe sub-line: past it the run ends.
    std::chrono::milliseconds recipe_timeout = std::chrono::hours(1);
    // The "file" command that checks a configure script.
    std::chrono::milliseconds file_check_timeout = std::chrono::seconds(15);
    // The process guard before every recipe sub-line: past this many
    // processes of the program the run stops.
    std::size_t process_limit = 200;
    // Starts every child ($(shell), recipe lines, the "file" check); empty:
    // run_child. A stand-in set here starts no process, so the process
    // guard has nothing to count.
    std::function<ChildResult(const ChildRequest&)> child_starter;
};

// The program folder that is set, or the folder of the running executable.
std::string resolved_program_folder(const RunSettings& settings);

// The child through the settings' starter, or run_child.
ChildResult start_child(const RunSettings& settings, const ChildRequest& request);

}  // namespace recipe_loom

#endif
