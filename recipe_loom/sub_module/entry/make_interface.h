/*
 * The entry of recipe_loom: start_make_interface parses the command line,
 * sets up the log, installs the built-in functions and runs one
 * MakeUpdater; run_make_interface wraps it with the outcome line on
 * standard output (written without a line end) and the exit status:
 *
 *   success                        "The makefile is parsed successfully."          0
 *   no makefile (MakeFileNotFound) "Cannot find a Makefile in current directory %s"  255
 *   no goal (TargetNotFound)       "No targets."                                    255
 *   process guard (TooManyProcesses) "Error! Too many processes"                    255
 *   a rejected command line        "Failed to invoke the make interface. Except:%s."  2
 *     (also a word that names no option, "--help" among them: there is
 *     no help option)
 *   any other failure              "Failed to invoke the make interface. Except:%s."  255
 *   a failed update in a sub-make  nothing                      the failed command's status
 */
#ifndef RECIPE_LOOM_ENTRY_MAKE_INTERFACE_H
#define RECIPE_LOOM_ENTRY_MAKE_INTERFACE_H

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace recipe_loom {

class MakeContext;

struct InterfaceSettings {
    // "NAME=value" texts of the environment the run starts from.
    std::vector<std::string> environment;
    // The folder of the program (MAKE, the default log folder); empty:
    // the folder of the running executable.
    std::string program_folder;
    // Applied to every make context after the built-in functions (tests
    // give their own run settings here).
    std::function<void(MakeContext&)> context_setup;
    // The process ends right after the run: the run's tables (every
    // target, rule and variable) are left to the end of the process, which
    // takes back their memory at once, instead of being taken apart one
    // object after the other (a tenth of a large makefile's run).
    bool process_ends_after_run = false;
};

// cmd: the arguments without the program name. Throws on failure.
void start_make_interface(const std::vector<std::string>& cmd, const InterfaceSettings& settings);

// Runs start_make_interface, writes the outcome line to out and returns the
// exit status.
int run_make_interface(const std::vector<std::string>& cmd, const InterfaceSettings& settings, std::ostream& out);

}  // namespace recipe_loom

#endif
