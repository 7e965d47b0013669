/*
 * One reading of a makefile text the way a run reads its makefile, shared
 * by the fuzz target and the replay of its inputs in the normal build.
 *
 * The text is read as the makefile "fuzz.mk" of a run whose work folder is
 * the fixture folder (include folders: its inc/ and the work folder), on
 * top of the built-in variables and rules; then the suffix rules become
 * pattern rules, the second expansion runs, and a rule is chosen for each
 * of the first targets without a recipe, as the target updating would.
 * No function table is installed: nothing runs a command.
 *
 * Inputs that would make the file system outside the fixture part of the
 * reading (".." in a name, wildcards below "/", devices and kernel files)
 * are skipped, so that every run reads the same files.
 */
#ifndef RECIPE_LOOM_FUZZ_SUPPORT_FUZZ_READ_H
#define RECIPE_LOOM_FUZZ_SUPPORT_FUZZ_READ_H

#include <string>
#include <string_view>

namespace recipe_loom::fuzz {

enum class ReadOutcome {
    read,     // the makefile was read
    refused,  // the run ended with one of its own failures (a MakeError)
    skipped,  // the input reaches outside the fixture
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::read;
    std::string message;
};

enum class Stack {
    own_thread,  // a thread with the interpreter's large stack
    caller,      // the calling thread, whose stack must be as large
};

// Any failure other than the run's own ones passes through.
ReadResult read_one_makefile(const std::string& fixture_dir, std::string_view text,
                             Stack stack = Stack::own_thread);

}  // namespace recipe_loom::fuzz

#endif
