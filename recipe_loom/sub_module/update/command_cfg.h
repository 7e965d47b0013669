/*
 * CommandCfg: how one recipe line or sub-line runs, read from its prefixes
 * ("@" echo off, "-" go on after a failure, "+" run even under -n) and
 * whether its line calls a sub-make. A sub-line's own prefixes are merged
 * with those of its line.
 */
#ifndef RECIPE_LOOM_UPDATE_COMMAND_CFG_H
#define RECIPE_LOOM_UPDATE_COMMAND_CFG_H

#include <string_view>

namespace recipe_loom {

struct CommandCfg {
    bool is_need_print_command = true;
    bool is_continue_on_error = false;
    bool is_execute_on_just_print = false;
    bool is_calling_sub_make = false;

    // Echo stays on only when both have it on; continue-on-error and
    // run-under-dry-run are on when either has them on; the sub-make mark
    // is not merged.
    void merge_command_cfg(const CommandCfg& other);
};

struct ParsedPrefixes {
    CommandCfg cfg;
    // The text from the first character that is no prefix on.
    std::string_view command;
};

// Leading white space, then a run of "@", "-", "+" and blanks.
ParsedPrefixes parse_command_cfg(std::string_view line);

// True when the line, unexpanded and after its prefixes, calls a sub-make:
// it names "$(MAKE)", "${MAKE}" or "make " and nowhere "cmake".
bool is_sub_make_line(std::string_view command);

}  // namespace recipe_loom

#endif
