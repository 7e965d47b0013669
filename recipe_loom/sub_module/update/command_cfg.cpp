/*
 * Recipe line prefixes and the sub-make test of a line.
 */
#include "update/command_cfg.h"

#include "base/text.h"

namespace recipe_loom {

// Merging can only add effects: one side is enough to silence the line, ignore its errors or run
// it under just-print, and neither side can undo that. The order of merging therefore does not
// matter.
void CommandCfg::merge_command_cfg(const CommandCfg& other)
{
    is_need_print_command = is_need_print_command && other.is_need_print_command;
    is_continue_on_error = is_continue_on_error || other.is_continue_on_error;
    is_execute_on_just_print = is_execute_on_just_print || other.is_execute_on_just_print;
}

// Prefixes may come in any order, repeated or with blanks between: "@ -rm x" turns printing off,
// sets continue-on-error and leaves "rm x".
ParsedPrefixes parse_command_cfg(std::string_view line)
{
    ParsedPrefixes parsed;
    std::size_t i = 0;
    while (i < line.size() && is_white(line[i])) {
        ++i;
    }
    for (; i < line.size(); ++i) {
        char c = line[i];
        if (c == '@') {
            parsed.cfg.is_need_print_command = false;
        } else if (c == '-') {
            parsed.cfg.is_continue_on_error = true;
        } else if (c == '+') {
            parsed.cfg.is_execute_on_just_print = true;
        } else if (!is_blank(c)) {
            break;
        }
    }
    // For a line of prefixes alone i equals the size, which substr accepts, giving an empty
    // command.
    parsed.command = line.substr(i);
    return parsed;
}

bool is_sub_make_line(std::string_view command)
{
    bool names_make = command.find("$(MAKE)") != std::string_view::npos
                      || command.find("${MAKE}") != std::string_view::npos
                      || command.find("make ") != std::string_view::npos;
    // "cmake -B out" contains "make " too, so this last test is what keeps it from counting as a
    // sub-make.
    return names_make && command.find("cmake") == std::string_view::npos;
}

}  // namespace recipe_loom
