/*
 * The no-op sub-line: a plain line whose every command word is ":" or
 * "true".
 */
#include "update/no_op_line.h"

namespace recipe_loom {

bool are_no_op_commands(const std::vector<PlainCommand>& commands)
{
    for (const PlainCommand& command : commands) {
        const std::string& word = command.words.front();
        if (command.command_word_quoted || (word != ":" && word != "true")) {
            return false;
        }
    }
    return true;
}

bool is_no_op_line(std::string_view line, std::string_view shell_option, const Environment& environment)
{
    std::optional<std::vector<PlainCommand>> commands = read_plain_line(line);
    return commands && starts_plainly(line, shell_option, environment) && are_no_op_commands(*commands);
}

}  // namespace recipe_loom
