// CommonUtil: whether the assembly analysis may run on this host. Not on
// CentOS or Red Hat release 6, and only when the tool root's
// "check_asm_env.sh" ends with status 0 within 60 seconds; the script runs
// once per process.
#include "CommonUtil.h"

#include "HostFiles.h"
#include "tessel/KitConfig.h"
#include "tessel/ToolLog.h"
#include "workbaycommon/ChildProcess.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/PathText.h"

#include <optional>

namespace tessel {

using workbaycommon::RuntimeLogConfig;

namespace {

std::optional<bool> g_asm_env_result;

bool release_6()
{
    for (const char* name : {"redhat-release", "centos-release"}) {
        try {
            if (workbaycommon::read_text_file(HostFiles::etc_file(name)).find("release 6") != std::string::npos) {
                return true;
            }
        } catch (const std::exception&) {
        }
    }
    return false;
}

}  // namespace

bool CommonUtil::get_asm_env_check_result()
{
    if (g_asm_env_result) {
        return *g_asm_env_result;
    }
    const std::string script = workbaycommon::path_join(KitConfig::tool_root_dir, "check_asm_env.sh");
    if (!workbaycommon::is_regular_file(script)) {
        tool_log(RuntimeLogConfig::WARNING, "Failed to find asm-env check script.");
        g_asm_env_result = false;
        return false;
    }
    workbaycommon::ChildResult run =
        workbaycommon::run_child({"/bin/bash", "--", script}, std::chrono::seconds(60), HostFiles::search_path());
    g_asm_env_result = run.started && !run.timed_out && run.status == 0;
    if (!*g_asm_env_result) {
        tool_log(RuntimeLogConfig::WARNING, "Failed to execute asm-env check script.");
    }
    return *g_asm_env_result;
}

bool CommonUtil::judge_asm_exclude_situation()
{
    return release_6() || !get_asm_env_check_result();
}

void CommonUtil::reset_state()
{
    g_asm_env_result.reset();
}

}  // namespace tessel
