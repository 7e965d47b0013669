/*
 * RunSettings: what a run of recipe_loom takes from outside the makefiles
 * for starting children: the folder its own files are found from (the
 * shell dependency dictionary and the deciphering library, relative to the
 * folder of the executable), the time-outs of its children and the limit
 * of the process guard. Tests give
 * short time-outs and a folder of their own; a run keeps the defaults.
 */
#ifndef RECIPE_LOOM_MAKE_CONTEXT_RUN_SETTINGS_H
#define RECIPE_LOOM_MAKE_CONTEXT_RUN_SETTINGS_H

#include <chrono>
#include <cstddef>
#include <string>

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
};

// The program folder that is set, or the folder of the running executable.
std::string resolved_program_folder(const RunSettings& settings);

}  // namespace recipe_loom

#endif
