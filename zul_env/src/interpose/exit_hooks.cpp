/*
 * Replacements of _exit and _Exit: the end-of-process work runs first (a
 * program that leaves through _exit skips the destructors), then the real
 * _exit. Neither ever returns: without a real _exit the process ends through
 * the exit_group system call.
 */
#include <sys/syscall.h>

#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "process/zul_lifecycle.h"

extern "C" ZUL_EXPORT void _exit(int status)
{
    zul_fini_before_exit();
    zul__exit_fn real = __atomic_load_n(&g_pf_org__exit, __ATOMIC_RELAXED);
    if (real == nullptr) {
        real = zul_dlsym_exit();
    }
    if (real != nullptr) {
        real(status);
    }
    zul_log_always(LOG_ALERT, "%s zul get _exit symbol fail !!!\n", "_exit");
    for (;;) {
        ::syscall(SYS_exit_group, status);
    }
}

extern "C" ZUL_EXPORT void _Exit(int status) { _exit(status); }
