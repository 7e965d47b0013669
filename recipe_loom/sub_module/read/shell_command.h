/*
 * A recipe sub-line read the way the shell reads it, as far as deciding
 * what it would run: split into simple commands at the control operators
 * ";", "&&", "||", "|", "|&", "&", ";;", "(", ")" and line ends, honouring
 * single and double quotes, backslashes and comments; each simple command
 * with its words (quotes and escapes removed), its redirections (operator
 * and target word) and whether it holds a command or process substitution
 * ('$(...)', '`...`', '<(...)', '>(...)'), which would run commands of its
 * own. Nothing is expanded and nothing is run.
 */
#ifndef RECIPE_LOOM_READ_SHELL_COMMAND_H
#define RECIPE_LOOM_READ_SHELL_COMMAND_H

#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

struct ShellRedirection {
    // ">", ">>", ">|", "&>", "&>>", "<>", ">&", "<", "<<", "<<<", "<&", ...
    std::string op;
    std::string target;
};

struct SimpleCommand {
    // The piece of the line as written, white space around it removed.
    std::string text;
    std::vector<std::string> words;
    std::vector<ShellRedirection> redirections;
    bool has_substitution = false;

    // True when a redirection would create or write a file: an output
    // redirection to anything but /dev/null, or ">&" to a word that is no
    // descriptor number.
    bool writes_file() const;
};

struct ShellLine {
    std::vector<SimpleCommand> commands;
    // An unclosed quote or substitution: the line cannot be judged.
    bool is_broken = false;
};

ShellLine split_simple_commands(std::string_view line);

}  // namespace recipe_loom

#endif
