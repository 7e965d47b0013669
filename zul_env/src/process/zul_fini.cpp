/*
 * The end of the process: in the process that loaded the library (not in a
 * forked child), once, write the random record of record mode, write the end
 * line, finish the traced command, close syslog and the fallback libraries.
 * errno is left as it was, and so is the exit status.
 */
#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_real.h"
#include "config/zul_config.h"
#include "process/zul_lifecycle.h"
#include "process/zul_traced_command.h"
#include "random/zul_random.h"

namespace {

int g_zul_fini_done = 0;

void finish_process(ZulExitRoad road)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    if (g_zul_pid == 0 || zul_libc_getpid() != g_zul_pid || g_zul_fini_done) {
        return;
    }
    g_zul_fini_done = 1;
    write_zul_random_conf();
    free_random_conf();
    zul_log("############ end progress %s %s ##########\n", zul_entry_name_or_null(), g_zul_env_version);
    zul_trace_fini(road);
    if (zul_logging()) {
        zul_close_log();
    }
    g_zul_cfg->log_mode = ZUL_LOG_OFF;
    zul_close_real_handles();
}

}  // namespace

extern "C" __attribute__((destructor)) void zul_fini(void) { finish_process(ZulExitRoad::Exit); }

void zul_fini_before_exit() { finish_process(ZulExitRoad::UnderscoreExit); }
