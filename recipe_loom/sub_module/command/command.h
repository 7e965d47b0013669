/*
 * Command: one recipe line of a rule, the raw text after its leading TAB
 * (or after ";" on a rule line), where it was read (the file and lines,
 * and the place make's messages name), and the sub-lines it expanded to
 * when it was run (empty until then).
 */
#ifndef RECIPE_LOOM_COMMAND_COMMAND_H
#define RECIPE_LOOM_COMMAND_COMMAND_H

#include <string>
#include <vector>

#include "parse_tool/line.h"
#include "variable/makefile_place.h"

namespace recipe_loom {

struct Command {
    std::string command_str;
    std::vector<std::string> command_expand;
    Location location;
    MakefilePlace place;
    std::vector<std::string> sub_commands;
};

}  // namespace recipe_loom

#endif
