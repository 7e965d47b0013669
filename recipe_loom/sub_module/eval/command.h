/*
 * Command: one recipe line of a rule, the raw text after its leading TAB
 * (or after ";" on a rule line), where it was read (the file and lines,
 * and the place make's messages name), and the sub-lines it expanded to
 * when it was run.
 */
#ifndef RECIPE_LOOM_EVAL_COMMAND_H
#define RECIPE_LOOM_EVAL_COMMAND_H

#include <string>
#include <vector>

#include "eval/makefile_place.h"
#include "read/line.h"

namespace recipe_loom {

struct Command {
    std::string command_str;
    // The expanded sub-lines as recorded for the JSON (values of secrets
    // masked); empty until the line runs, and for a line that expands to
    // nothing.
    std::vector<std::string> command_expand;
    // The line was expanded (run or, under -n, listed).
    bool is_expanded = false;
    Location location;
    MakefilePlace place;
    std::vector<std::string> sub_commands;
};

}  // namespace recipe_loom

#endif
