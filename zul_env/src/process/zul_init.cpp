/*
 * The load-time constructor: reads the configuration, binds the real C
 * library functions and opens the random record of a replay-list program.
 * Until it has finished every replacement passes straight to the real
 * function.
 */
#include <errno.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_real.h"
#include "config/zul_config.h"
#include "process/zul_lifecycle.h"
#include "random/zul_random.h"

pid_t g_zul_pid = 0;

extern "C" __attribute__((constructor)) void zul_init(void)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    get_zul_cfg();
    zul_log("########## start progress %s %s ##########\n", zul_entry_name_or_null(), g_zul_env_version);
    zul_bind_real_functions();
    if (g_zul_cfg->prog_known) {
        zul_log(" progress %s mask 0x%x\n", g_zul_cfg->prog[0].name, g_zul_cfg->prog[0].mask);
    }
    g_zul_pid = zul_libc_getpid();
    if (is_in_zul_process_list(ZUL_KIND_REPLAY)) {
        init_zul_random_conf();
    }
    __atomic_store_n(&g_zul_ready, 1, __ATOMIC_RELEASE);
}
