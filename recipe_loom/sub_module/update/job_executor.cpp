/*
 * One sub-line through bash.
 */
#include "update/job_executor.h"

#include <unistd.h>

#include <cstring>

#include "log/make_logger.h"
#include "make_context/make_context.h"
#include "make_exception/make_exception.h"
#include "update/no_op_line.h"
#include "update/process_guard.h"
#include "update/sub_command.h"
#include "utils/child_process.h"

namespace recipe_loom {

namespace {

constexpr const char* kShell = "/bin/bash";
constexpr std::string_view kShellStatus = ".SHELLSTATUS";
constexpr std::string_view kShellFlags = ".SHELLFLAGS";

std::string shell_option(const Environment& environment)
{
    for (const auto& [name, value] : environment) {
        if (name == kShellFlags && !value.empty()) {
            return value;
        }
    }
    return "-c";
}

void set_shell_status(VariableList& globals, int status)
{
    std::string text = std::to_string(status);
    if (Variable* existing = globals.own_var(kShellStatus)) {
        existing->set_value(std::move(text));
        return;
    }
    globals.add_var(std::make_shared<Variable>(std::string(kShellStatus), std::move(text), false, Origin::file));
}

// bash can be started in the work folder.
bool can_start_shell(const std::string& work_dir)
{
    return ::access(kShell, X_OK) == 0 && (work_dir.empty() || ::access(work_dir.c_str(), X_OK) == 0);
}

}  // namespace

JobExecutor::JobExecutor(MakeContext& make_context, Environment env_vars)
    : env_vars(std::move(env_vars)), make_context(make_context), work_dir(make_context.work_dir()),
      make_file_path(make_context.file_search_info.make_file_path.empty()
                         ? make_context.work_dir()
                         : make_context.file_search_info.make_file_path),
      variables(make_context.global_variables())
{
}

void JobExecutor::exec(std::string_view line, const Environment& environment, const std::function<void(int)>& callback)
{
    const RunSettings& settings = make_context.run_settings;
    std::string command(line);
    std::string option = shell_option(environment);
    // bash would end a no-op line with 0 and write nothing: it is answered
    // here, and as it starts no process the guard has nothing to count.
    bool is_no_op = is_no_op_line(command, option, environment) && can_start_shell(work_dir);
    if (!is_no_op) {
        check_process_guard(settings.process_limit);
    }
    MAKE_LOG_INFO("Executed command:%s", command.c_str());
    if (is_no_op) {
        set_shell_status(variables, 0);
        callback(0);
        return;
    }
    ChildRequest request;
    request.argv = {kShell, option, command};
    request.environment = environment;
    request.work_dir = work_dir;
    request.timeout = settings.recipe_timeout;
    request.stdout_mode = ChildOutput::drop;
    ChildResult result = run_child(request);
    if (result.timed_out) {
        MAKE_LOG_ERROR("Command:%s execution timeout", command.c_str());
        throw MakeError("command: " + command + " execution timeout");
    }
    if (!result.started) {
        result.standard_error = std::string(kShell) + ": " + std::strerror(result.start_error);
    }
    if (!result.standard_error.empty()) {
        MAKE_LOG_INFO("Error message: %s.", result.standard_error.c_str());
    }
    set_shell_status(variables, result.exit_status);
    callback(is_only_whitelisted_commands(line) ? 0 : result.exit_status);
}

}  // namespace recipe_loom
