/*
 * The sub-lines that bash takes word for word: plain characters (letters,
 * digits and punctuation that bash takes literally), single-quoted
 * strings, double-quoted ones without "$", "`", "\" or "!", none across a
 * line end, simple commands joined by ";" or "&&" (or, read as an or-list,
 * by "||" alone), and a comment that may end the line. Nothing in such a line is expanded, redirected or
 * substituted, so its commands and their words are known before bash
 * starts: read_plain_line() gives them, quotes removed.
 *
 * bash starts as always when the option word is "-c", nothing in the
 * environment changes how it starts (BASH_ENV, ENV, SHELLOPTS, BASHOPTS,
 * exported functions) and the line and the environment fit into one
 * argument vector: starts_plainly() says so.
 */
#ifndef RECIPE_LOOM_EVAL_PLAIN_LINE_H
#define RECIPE_LOOM_EVAL_PLAIN_LINE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/export_environment.h"

namespace recipe_loom {

struct PlainCommand {
    // The words with their quotes removed; never empty.
    std::vector<std::string> words;
    // The command word held a quoted part.
    bool command_word_quoted = false;
};

// The simple commands of the line, or none when the line holds anything
// else (an empty command among them, a lone "&", "||", a line end).
std::optional<std::vector<PlainCommand>> read_plain_line(std::string_view line);
// The same for commands joined by "||" and nothing else.
std::optional<std::vector<PlainCommand>> read_plain_or_list(std::string_view line);

bool starts_plainly(std::string_view line, std::string_view shell_option, const Environment& environment);

// The shell that runs every recipe line and $(shell) command.
constexpr const char* kBashPath = "/bin/bash";

// bash can be started in the work folder (empty: this process's own).
bool can_start_shell(const std::string& work_dir);

}  // namespace recipe_loom

#endif
