/*
 * CommandExecutor: runs one recipe line of a rule. It reads the line's
 * prefixes, notes whether the line calls a sub-make, expands the rest in
 * the rule's scope, splits the expansion into sub-lines at every line end
 * not preceded by a backslash (recorded on the Command as command_expand,
 * for the JSON export, whether they run or not) and runs the sub-lines in
 * order through a JobExecutor with the rule's exported environment. That
 * environment is worked out once per line, when its first sub-line runs:
 * a line that is only listed expands no exported variable.
 *
 * Under -n a sub-line runs only when it carries "+" (itself or through its
 * line), when the makefiles are being brought up to date, or when every
 * simple command in it is a discovery command (update/sub_command.h);
 * otherwise it is listed only, and the log names the command that kept it
 * from running. A failing sub-line ends the line with its status unless
 * the line or the sub-line carries "-".
 */
#ifndef RECIPE_LOOM_UPDATE_COMMAND_EXECUTOR_H
#define RECIPE_LOOM_UPDATE_COMMAND_EXECUTOR_H

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/export_environment.h"
#include "update/command_cfg.h"
#include "update/sub_command.h"

namespace recipe_loom {

class DryRunTrail;
class MakeContext;
class VariableList;
struct Command;

class CommandExecutor {
public:
    // The dry run's discovery lines note what they make in dry_run_trail.
    CommandExecutor(MakeContext& make_context, DryRunTrail& dry_run_trail, VariableList& var_list,
                    Command& command_obj);

    // Runs the line; callback(0) or callback(status of the failing sub-line).
    void execute(const std::function<void(int)>& callback);

    MakeContext& make_context;
    DryRunTrail& dry_run_trail;
    Command& command_obj;
    VariableList& var_list;
    std::vector<SubCommand> sub_command_lines;
    CommandCfg command_cfg;

private:
    // The rule's exported environment, worked out on the first call.
    const Environment& environment_vars();

    std::optional<Environment> environment_;
    // The status of the sub-line, 0 when it was passed over or listed.
    int run_sub_command(SubCommand& sub_command);
};

// The sub-lines of an expanded line: every piece before a line end that is
// not preceded by a backslash, and the piece after the last one unless it
// is empty.
std::vector<std::string> split_sub_lines(std::string_view expanded);

}  // namespace recipe_loom

#endif
