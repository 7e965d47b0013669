/*
 * The sub-lines known to end with 0: a plain line whose every command
 * word is ":" or "true", and an or-list that starts with a file test that
 * passes.
 */
#include "update/no_op_line.h"

#include <sys/stat.h>

#include "base/path_text.h"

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

bool is_passed_file_test(const std::vector<PlainCommand>& or_list, const std::string& work_dir)
{
    if (or_list.size() < 2) {
        return false;
    }
    const PlainCommand& test = or_list.front();
    const std::vector<std::string>& words = test.words;
    if (test.command_word_quoted || words.size() != 3 || words[0] != "test" || words[1] != "-f" || words[2].empty()
        || words[2].starts_with("/dev/") || !can_name_a_file(words[2])) {
        return false;
    }
    std::string path = is_absolute_path(words[2]) ? words[2] : work_dir + "/" + words[2];
    struct stat info {};
    return !work_dir.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_no_op_line(std::string_view line, std::string_view shell_option, const Environment& environment)
{
    std::optional<std::vector<PlainCommand>> commands = read_plain_line(line);
    return commands && starts_plainly(line, shell_option, environment) && are_no_op_commands(*commands);
}

}  // namespace recipe_loom
