/*
 * Running one child program and waiting for it, the way every child of
 * recipe_loom is run ($(shell), recipe lines, the "file" check of configure
 * scripts): an argument vector (never a text pasted into a shell line), an
 * explicit environment or this process's own, a work folder, standard input
 * from /dev/null, standard output and standard error read through pipes with
 * poll so that a child writing much to both cannot block on a full pipe
 * while the other one is read, and a time-out.
 *
 * The child leads a process group of its own: on time-out the whole group is
 * killed (SIGKILL), so that the shell's own children go with it. The wait
 * ends when the child itself has exited and its pipes are drained; a
 * background process that keeps the pipes open does not hold the run.
 */
#ifndef RECIPE_LOOM_BASE_CHILD_PROCESS_H
#define RECIPE_LOOM_BASE_CHILD_PROCESS_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace recipe_loom {

using ChildEnvironment = std::vector<std::pair<std::string, std::string>>;

// What to do with one output stream of the child.
enum class ChildOutput { capture, drop };

struct ChildRequest {
    // argv[0] is a path, or a bare name looked up along this process's PATH.
    std::vector<std::string> argv;
    // The child's whole environment; none: this process's own.
    std::optional<ChildEnvironment> environment;
    // The child's current folder; empty: this process's.
    std::string work_dir;
    std::chrono::milliseconds timeout{std::chrono::hours(1)};
    ChildOutput stdout_mode = ChildOutput::capture;
    ChildOutput stderr_mode = ChildOutput::capture;
    // Captured bytes beyond this are read and dropped.
    std::size_t capture_limit = std::size_t(64) << 20;
};

struct ChildResult {
    // False when the program could not be started (start_error holds errno).
    bool started = false;
    int start_error = 0;
    bool timed_out = false;
    // The exit code, 128 plus the signal number for a child killed by a
    // signal, 127 when it could not be started.
    int exit_status = 127;
    std::string standard_output;
    std::string standard_error;
};

ChildResult run_child(const ChildRequest& request);

}  // namespace recipe_loom

#endif
