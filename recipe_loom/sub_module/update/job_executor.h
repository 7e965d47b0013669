/*
 * JobExecutor: runs one recipe sub-line through bash and hands its status
 * to a callback. The option word is "-c", or the value of .SHELLFLAGS when
 * the exported environment holds it non-empty; the sub-line is the one
 * argument after it (an argument vector, never a text pasted into another
 * shell line). The child runs in the work folder with exactly the rule's
 * exported environment, standard input from /dev/null, standard output
 * read and dropped, standard error captured for the log, all through the
 * run settings' child starter. Before it the process guard counts the
 * program's processes, unless that starter is a stand-in that starts no
 * process. A line that only runs the shell's no-op built-in, or an or-list
 * that starts with a file test that passes (update/no_op_line.h), ends
 * with 0 without a shell and without the guard, as it starts no process. So does a dry run's discovery line of
 * "mkdir -p" and "touch" commands that the program can do itself
 * (eval/in_place_line.h), when the caller allows it and the run
 * settings' starter is the real one; should a step fail, bash runs the
 * whole line after all.
 *
 * The global variable .SHELLSTATUS takes the exit status. The status handed
 * on is the exit status, or 0 for a sub-line made only of mkdir and touch
 * commands (which count as done whatever they report). A sub-line that
 * passes the recipe time-out has its process group killed and ends the run.
 */
#ifndef RECIPE_LOOM_UPDATE_JOB_EXECUTOR_H
#define RECIPE_LOOM_UPDATE_JOB_EXECUTOR_H

#include <functional>
#include <string>
#include <string_view>

#include "eval/export_environment.h"

namespace recipe_loom {

class MakeContext;
class VariableList;

class JobExecutor {
public:
    // The environment is the rule's, held by the caller while the job runs.
    JobExecutor(MakeContext& make_context, const Environment& env_vars);

    void exec(std::string_view line, const Environment& environment, const std::function<void(int)>& callback);

    const Environment& env_vars;
    MakeContext& make_context;
    std::string work_dir;
    // The makefile's folder, or the work folder.
    std::string make_file_path;
    VariableList& variables;
    // The line is a dry run's discovery line, which may be done in place.
    bool may_run_in_place = false;
};

}  // namespace recipe_loom

#endif
