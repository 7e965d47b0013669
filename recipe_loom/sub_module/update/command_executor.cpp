/*
 * One recipe line: prefixes, expansion, sub-lines, the dry-run decision.
 */
#include "update/command_executor.h"

#include "base/make_logger.h"
#include "base/text.h"
#include "eval/command.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/make_context.h"
#include "read/shell_command.h"
#include "update/dry_run_trail.h"
#include "update/job_executor.h"

namespace recipe_loom {

// Takes one recipe line from raw text to exit status. execute() reads the prefixes, expands the
// rest, cuts it up with split_sub_lines() and passes each piece to run_sub_command(), stopping at
// the first failure that is not to be ignored. run_sub_command() merges the line's settings into
// the piece's own, decides whether it runs or is only listed, and starts a JobExecutor. The
// exported environment is shared by the pieces and built when the first of them really runs.
std::vector<std::string> split_sub_lines(std::string_view expanded)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < expanded.size(); ++i) {
        // The backslash and its line end stay in the piece, for the shell to join: "a \", "b", "c"
        // on three lines give two pieces, the first holding both "a \" and "b".
        if (expanded[i] == '\n' && (i == 0 || expanded[i - 1] != '\\')) {
            lines.emplace_back(expanded.substr(start, i - start));
            start = i + 1;
        }
    }
    // Text that ends in a line end adds no empty last piece; an empty piece in the middle is kept,
    // and run_sub_command() passes over it.
    if (start < expanded.size()) {
        lines.emplace_back(expanded.substr(start));
    }
    return lines;
}

CommandExecutor::CommandExecutor(MakeContext& make_context, DryRunTrail& dry_run_trail, VariableList& var_list,
                                 Command& command_obj)
    : make_context(make_context), dry_run_trail(dry_run_trail), command_obj(command_obj), var_list(var_list)
{
}

const Environment& CommandExecutor::environment_vars()
{
    if (!environment_) {
        environment_ = compute_export_environment(make_context, var_list);
    }
    return *environment_;
}

void CommandExecutor::execute(const std::function<void(int)>& callback)
{
    const Location& location = command_obj.location;
    std::string first = std::to_string(location.start_line);
    std::string last = std::to_string(location.end_line);
    MAKE_LOG_INFO("Command location :%s: [%s,%s]", location.file_name.c_str(), first.c_str(), last.c_str());
    ParsedPrefixes parsed = parse_command_cfg(command_obj.command_str);
    command_cfg = parsed.cfg;
    // Tested on the unexpanded text, as expansion replaces "$(MAKE)" with its value. It must
    // follow the assignment above, which overwrites the whole struct.
    command_cfg.is_calling_sub_make = is_sub_make_line(parsed.command);
    // The values of secrets the line uses run with it, and are masked in
    // the log and in the sub-lines recorded for the JSON.
    WithheldScope withheld(make_context);
    std::string expanded;
    {
        PlaceScope place(make_context, command_obj.place);
        expanded = expand(parsed.command, var_list, make_context);
    }
    MAKE_LOG_INFO("Expanded cmd string :%s", expanded.c_str());
    std::vector<std::string> sub_lines = split_sub_lines(expanded);
    sub_command_lines.clear();
    // Built before the masking below, which changes sub_lines in place: the commands that run need
    // the real values.
    for (const std::string& line : sub_lines) {
        sub_command_lines.emplace_back(line);
    }
    if (!withheld.values().empty()) {
        for (std::string& line : sub_lines) {
            line = withheld.values().mask(line);
        }
    }
    command_obj.command_expand = std::move(sub_lines);
    command_obj.is_expanded = true;
    for (SubCommand& sub_command : sub_command_lines) {
        int status = run_sub_command(sub_command);
        if (status == 0) {
            continue;
        }
        // The line's own "-" counts here too, because run_sub_command() has merged it into the
        // sub-line's settings by now.
        if (sub_command.command_cfg.is_continue_on_error) {
            MAKE_LOG_INFO("%s:[%s,%s]", location.file_name.c_str(), first.c_str(), last.c_str());
            MAKE_LOG_INFO("Command:%s fail, ignore.", sub_command.command_str.c_str());
            continue;
        }
        MAKE_LOG_WARNING("%s:[%s,%s]", location.file_name.c_str(), first.c_str(), last.c_str());
        MAKE_LOG_WARNING("Failed to execute command:%s", sub_command.command_str.c_str());
        callback(status);
        return;
    }
    callback(0);
}

int CommandExecutor::run_sub_command(SubCommand& sub_command)
{
    if (trim(sub_command.command_str).empty()) {
        return 0;
    }
    const MakeConfig& config = make_context.make_config;
    sub_command.command_cfg.merge_command_cfg(command_cfg);
    if (sub_command.command_cfg.is_need_print_command || config.is_just_print) {
        MAKE_LOG_INFO("Sub_command_line:%s", sub_command.command_str.c_str());
    }
    bool runs = !config.is_just_print || sub_command.command_cfg.is_execute_on_just_print
                || make_context.target_info.is_updating_makefiles;
    bool discovery_line = false;
    if (!runs) {
        // The sub-make mark is handed over by itself, as the merge above leaves it out.
        sub_command.parse_sub_command(make_context, command_cfg.is_calling_sub_make);
        runs = sub_command.is_command_executable;
        if (!runs) {
            MAKE_LOG_INFO("Dry run lists command:%s, not run because of:%s", sub_command.command_str.c_str(),
                          sub_command.dry_run_blocker.c_str());
            return 0;
        }
        if (!sub_command.is_sub_make_run) {
            discovery_line = true;
            // Noted before the job starts, since the trail has to see the paths as they were.
            dry_run_trail.note_sub_line(make_context.work_dir(), split_simple_commands(sub_command.command_str));
        }
    }
    int status = 0;
    const Environment& environment = environment_vars();
    JobExecutor job(make_context, environment);
    job.may_run_in_place = discovery_line;
    // exec() calls back before it returns, so status is set when it is read below.
    job.exec(sub_command.command_str, environment, [&status](int result) { status = result; });
    return status;
}

}  // namespace recipe_loom
