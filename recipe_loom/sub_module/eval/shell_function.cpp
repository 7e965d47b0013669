/*
 * shell: the dictionary lookup and the command run.
 */
#include "eval/shell_function.h"

#include <unistd.h>

#include <cstring>

#include "base/child_process.h"
#include "base/file_stat_cache.h"
#include "base/make_logger.h"
#include "base/shell_dependency_dict_loader.h"
#include "base/text.h"
#include "eval/in_place_line.h"
#include "eval/make_context.h"

extern char** environ;

namespace recipe_loom {

namespace {

constexpr std::string_view kShellOpener = "$(shell ";

std::string raw_argument_text(const std::vector<std::string_view>& arguments)
{
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += arguments[i];
    }
    return text;
}

// A command of "mkdir -p" and "touch" that the program does itself
// (eval/in_place_line.h), with this process's environment, in which
// bash would run it: on success they print nothing, as bash and they
// would. A step that fails leaves the command to bash, which makes the
// same folders again and says what failed. kbuild makes the folders of
// every sub-make's objects this way.
bool done_in_place(const std::string& command, const std::string& work_dir)
{
    if (work_dir.empty() || !can_start_shell(work_dir)) {
        return false;
    }
    Environment environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text = *entry;
        std::size_t equals = text.find('=');
        if (equals != std::string_view::npos) {
            environment.emplace_back(text.substr(0, equals), text.substr(equals + 1));
        }
    }
    std::optional<InPlaceLine> line = InPlaceLine::plan(command, "-c", environment, work_dir);
    if (!line) {
        return false;
    }
    bool done = line->run();
    forget_file_stats();
    return done;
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
        std::size_t close = field.rfind(')');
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
        if (c == '\r' && i + 1 < output.size() && output[i + 1] == '\n') {
            continue;
        }
        value += c == '\n' ? ' ' : c;
    }
    return value;
}

void FuncShell::process(std::string& out)
{
    WithheldScope withheld(make_context);
    set_arguments();
    MAKE_LOG_DEBUG("Find shell function");
    const RunSettings& settings = make_context.run_settings;
    ShellDependencyDictLoader loader(resolved_program_folder(settings));
    if (std::optional<std::string> answer =
            dictionary_answer(loader.load_dependency_dictionary(), raw_argument_text(arguments))) {
        out += *answer;
        make_context.set_shell_status(0);
        return;
    }
    std::string command = joined_arguments();
    if (!settings.child_starter && done_in_place(command, make_context.work_dir())) {
        make_context.set_shell_status(0);
        return;
    }
    ChildRequest request;
    request.argv = {kBashPath, "-c", command};
    request.work_dir = make_context.work_dir();
    request.timeout = settings.shell_timeout;
    // The command may start this program, whose lines follow the ones so far.
    make_log_flush();
    ChildResult result = start_child(settings, request);
    make_context.set_shell_status(result.exit_status);
    if (result.timed_out) {
        MAKE_LOG_WARNING("command: %s execution timeout", command.c_str());
        return;
    }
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
