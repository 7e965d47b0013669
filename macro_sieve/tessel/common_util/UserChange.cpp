// CommonUtil: starting the change-user launcher with an argument vector,
// standard input from /dev/null and a time-out of TIMEOUT seconds.
#include "CommonUtil.h"

#include "HostFiles.h"
#include "tessel/KitConfig.h"
#include "tessel/ToolLog.h"
#include "workbaycommon/ChildProcess.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/PathText.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace tessel {

using workbaycommon::path_join;
using workbaycommon::RuntimeLogConfig;

// A failure here is only logged and does not stop the launch: the argument is appended last, so
// after an error the list is as the caller passed it.
void CommonUtil::add_default_log_path(std::vector<std::string>& arguments, const std::string& user)
{
    try {
        const std::string tools = path_join(get_customize_path().get_workspace_path(user), "tools/");
        // The folder has to exist before the copy, as fs::copy_file does not create missing parent
        // folders.
        workbaycommon::make_dirs(tools);
        fs::copy_file(path_join({KitConfig::tool_root_dir, "config", "DefaultLogCfg.json"}),
                      path_join(tools, "DefaultLogCfg.json"), fs::copy_options::overwrite_existing);
        arguments.push_back("-c " + tools);
    } catch (const std::exception& error) {
        tool_log(RuntimeLogConfig::WARNING, "Except:%s.", {error.what()});
    }
}

// arguments is taken by value, so the log option added here does not reach the caller's list. The
// caller gets {0, "0"} for exit status 0 and {-1, ""} for anything else; the real status and the
// child's output go to the log only.
std::pair<int, std::string> CommonUtil::process_user_change(std::vector<std::string> arguments,
                                                            const std::string& user)
{
    add_default_log_path(arguments, user);
    workbaycommon::ChildResult run =
        workbaycommon::run_child(arguments, std::chrono::seconds(TIMEOUT), HostFiles::search_path());
    // The start and the time-out are checked before the status is used, so each of these failures
    // gets its own warning.
    if (!run.started) {
        tool_log(RuntimeLogConfig::WARNING, "Failed to execute seatswap: %s", {run.error});
        return {-1, ""};
    }
    if (run.timed_out) {
        tool_log(RuntimeLogConfig::WARNING, "Failed to execute seatswap: %s",
                 {"no end within " + std::to_string(TIMEOUT) + " seconds"});
        return {-1, ""};
    }
    tool_log(RuntimeLogConfig::DEBUG, "Process err output: %s", {run.err});
    tool_log(RuntimeLogConfig::DEBUG, "The module returns result is %s", {run.out});
    tool_log(RuntimeLogConfig::INFO, "Process exit code=%s", {std::to_string(run.status)});
    // Folds the status: an exit code of 3 is logged above as 3 but returned as -1.
    return run.status == 0 ? std::pair<int, std::string>{0, "0"} : std::pair<int, std::string>{-1, ""};
}

}  // namespace tessel
