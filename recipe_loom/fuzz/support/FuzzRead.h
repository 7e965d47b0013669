/*
 * One reading of a makefile text the way a run reads its makefile, shared
 * by the fuzz target and the replay of its inputs in the normal build.
 *
 * The text is read as the makefile "fuzz.mk" of a dry run (-n) whose work
 * folder is the fixture folder (include folders: its inc/ and the work
 * folder), on top of the built-in variables and rules and with MAKE naming
 * the program; then the suffix rules become pattern rules and, as a run
 * goes on, the makefiles are brought up to date, the second expansion
 * runs, and the default goal and the first targets of the table are
 * updated: rules are entered, pattern rules searched and recipe lines
 * expanded, the lines a dry run runs (sub-makes, discovery commands, "+"
 * lines, the lines that remake makefiles) included. No child is started:
 * the run's child starter is a stand-in that answers every line with
 * status 0, and a line beginning with "false" with 1. No function table is
 * installed, so no $(shell) or $(file) runs either.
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
    read,     // the makefile was read and its goals updated
    refused,  // the run ended with one of its own failures (a MakeError)
    skipped,  // the input reaches outside the fixture
};

struct ReadResult {
    ReadOutcome outcome = ReadOutcome::read;
    std::string message;
};

enum class Stack {
    own_stack,  // the interpreter's large stack, switched to
    caller,     // the calling thread's own stack, which must be as large
};

// Any failure other than the run's own ones passes through.
ReadResult read_one_makefile(const std::string& fixture_dir, std::string_view text,
                             Stack stack = Stack::own_stack);

}  // namespace recipe_loom::fuzz

#endif
