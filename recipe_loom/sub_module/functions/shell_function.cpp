/*
 * shell: the dictionary lookup and the command run.
 */
#include "functions/shell_function.h"

#include <cstring>

#include "load_shell_dependency_dictionary/shell_dependency_dict_loader.h"
#include "log/make_logger.h"
#include "make_context/make_context.h"
#include "utils/child_process.h"
#include "utils/text.h"

namespace recipe_loom {

namespace {

// Answers a shell call from the dictionary when a row matches, and starts bash only when none
// does. The lookup compares the raw argument text with the call written in a row, while the run
// takes its command from joined_arguments(). A dictionary answer is appended as it stands;
// captured output first has its line ends turned into blanks.
constexpr std::string_view kShellOpener = "$(shell ";

std::string raw_argument_text(const std::vector<std::string_view>& arguments)
{
    std::string text;
    // Puts the commas back between arguments, so "echo a" and "b" are looked up as "echo a,b".
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += arguments[i];
    }
    return text;
}

}  // namespace

std::optional<std::string> dictionary_answer(const DictionaryRows& rows, std::string_view command)
{
    command = trim(command);
    for (const std::vector<std::string>& row : rows) {
        if (row.size() < 3) {
            continue;
        }
        std::string_view field = row[1];
        std::size_t open = field.find(kShellOpener);
        // The last ")" is taken so that inner parentheses stay in the command: "$(shell echo
        // $(pwd))" gives "echo $(pwd)".
        std::size_t close = field.rfind(')');
        // A ")" that comes before the opener's end would make the length below wrap around; in "a)
        // $(shell ls" it is at 1 and the opener at 3, so the row is skipped.
        if (open == std::string_view::npos || close == std::string_view::npos
            || close < open + kShellOpener.size()) {
            continue;
        }
        std::size_t start = open + kShellOpener.size();
        if (trim(field.substr(start, close - start)) == command) {
            return row[2];
        }
    }
    return std::nullopt;
}

std::string shell_output_value(std::string_view output)
{
    output = trim(output);
    std::string value;
    value.reserve(output.size());
    for (std::size_t i = 0; i < output.size(); ++i) {
        char c = output[i];
        // Drops the "\r" of a "\r\n" pair, so "a\r\nb" becomes "a b" with one blank; a lone "\r"
        // is kept.
        if (c == '\r' && i + 1 < output.size() && output[i + 1] == '\n') {
            continue;
        }
        value += c == '\n' ? ' ' : c;
    }
    return value;
}

void FuncShell::process(std::string& out)
{
    MAKE_LOG_DEBUG("Find shell function");
    const RunSettings& settings = make_context.run_settings;
    ShellDependencyDictLoader loader(resolved_program_folder(settings));
    if (std::optional<std::string> answer =
            dictionary_answer(loader.load_dependency_dictionary(), raw_argument_text(arguments))) {
        out += *answer;
        return;
    }
    std::string command = joined_arguments();
    ChildRequest request;
    request.argv = {"/bin/bash", "-c", command};
    request.work_dir = make_context.work_dir();
    request.timeout = settings.shell_timeout;
    // The command may start this program, whose lines follow the ones so far.
    make_log_flush();
    ChildResult result = start_child(settings, request);
    // Tested before the output, so whatever a timed-out command had already written is not used.
    if (result.timed_out) {
        MAKE_LOG_WARNING("command: %s execution timeout", command.c_str());
        return;
    }
    // Any output counts as the answer, even when the command also wrote to standard error; the
    // warnings below are only for runs that gave none.
    if (!result.standard_output.empty()) {
        out += shell_output_value(result.standard_output);
        return;
    }
    if (!result.started) {
        MAKE_LOG_WARNING("command: %s execution failed, %s", command.c_str(), std::strerror(result.start_error));
    } else if (!result.standard_error.empty()) {
        MAKE_LOG_WARNING("command: %s execution failed, %s", command.c_str(), result.standard_error.c_str());
    }
}

}  // namespace recipe_loom
