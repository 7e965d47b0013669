/*
 * The sub-lines whose run is known before it starts: every simple command
 * of the line is the shell's no-op built-in (":" or "true", unquoted) with
 * plain words only (letters, digits and punctuation that bash takes
 * literally, single-quoted strings, double-quoted ones without "$", "`",
 * "\" or "!", none across a line end), joined by ";" or "&&", and a comment
 * may end the line. bash ends such a line with status 0
 * and writes nothing, whatever the words, as long as nothing in the
 * environment changes how bash starts (BASH_ENV, ENV, SHELLOPTS, BASHOPTS,
 * exported functions), the option word is "-c" and the line and the
 * environment fit into one argument vector. Such a line is answered
 * without starting a shell: a long chain of targets with one '@:' line
 * each would otherwise start one bash per target.
 */
#ifndef RECIPE_LOOM_UPDATE_NO_OP_LINE_H
#define RECIPE_LOOM_UPDATE_NO_OP_LINE_H

#include <string_view>

#include "variable/export_environment.h"

namespace recipe_loom {

// True when bash run with the option word and the line, in that
// environment, would end with status 0 and write nothing.
bool is_no_op_line(std::string_view line, std::string_view shell_option, const Environment& environment);

}  // namespace recipe_loom

#endif
