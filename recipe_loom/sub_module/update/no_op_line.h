/*
 * The sub-lines whose run is known before it starts: a plain line
 * (eval/plain_line.h) whose every simple command is the shell's no-op
 * built-in (":" or "true", unquoted). bash ends such a line with status 0
 * and writes nothing, whatever the words, as long as it starts plainly
 * (the option word "-c", nothing in the environment that changes how bash
 * starts, the line and the environment in one argument vector). Such a line is answered
 * without starting a shell: a long chain of targets with one '@:' line
 * each would otherwise start one bash per target.
 */
#ifndef RECIPE_LOOM_UPDATE_NO_OP_LINE_H
#define RECIPE_LOOM_UPDATE_NO_OP_LINE_H

#include <string>
#include <string_view>
#include <vector>

#include "eval/export_environment.h"
#include "eval/plain_line.h"

namespace recipe_loom {

// True when every command of the plain line is an unquoted ":" or "true".
bool are_no_op_commands(const std::vector<PlainCommand>& commands);

// True for an or-list (eval/plain_line.h) of at least two commands
// whose first is an unquoted "test -f FILE" where FILE, against the work
// folder, is a regular file now (found through links, as test finds it;
// none under /dev/, which bash's test reads in its own way): bash ends
// such a line with status 0 and writes nothing, without running the rest.
// automake's "test -f config.h || $(MAKE) stamp-h1" is one in every
// configured folder.
bool is_passed_file_test(const std::vector<PlainCommand>& or_list, const std::string& work_dir);

// True when bash run with the option word and the line, in that
// environment, would end with status 0 and write nothing.
bool is_no_op_line(std::string_view line, std::string_view shell_option, const Environment& environment);

}  // namespace recipe_loom

#endif
