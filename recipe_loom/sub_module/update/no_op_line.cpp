/*
 * The no-op sub-line: a plain line whose every command word is ":" or
 * "true".
 */
#include "update/no_op_line.h"

#include "update/plain_line.h"

namespace recipe_loom {

bool is_no_op_line(std::string_view line, std::string_view shell_option, const Environment& environment)
{
    std::optional<std::vector<PlainCommand>> commands = read_plain_line(line);
    if (!commands || !starts_plainly(line, shell_option, environment)) {
        return false;
    }
    for (const PlainCommand& command : *commands) {
        const std::string& word = command.words.front();
        if (command.command_word_quoted || (word != ":" && word != "true")) {
            return false;
        }
    }
    return true;
}

}  // namespace recipe_loom
