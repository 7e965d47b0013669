/*
 * Replacements of the id queries: getpid and getppid (derived from the
 * program's name for the random list), getuid and getgid (the configured ids
 * for the uid list).
 */
#include <sys/syscall.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "config/zul_config.h"
#include "derive/zul_derive.h"
#include "interpose/zul_hooks.h"

extern "C" pid_t zul_getpid(const char* caller)
{
    (void)caller;
    pid_t pid = zul_pid_from_name_value(zul_name_value(zul_short_name()));
    ZUL_KEPT("zul_getpid", "%s %s get zul_pid\n");
    zul_get_stack_info("zul_getpid");
    return pid;
}

extern "C" ZUL_EXPORT pid_t getpid(void) __THROW
{
    zul_getpid_fn real = ZUL_REAL(getpid, "getpid");
    if (zul_pass_through()) {
        return real != nullptr ? real() : static_cast<pid_t>(::syscall(SYS_getpid));
    }
    ZUL_ENTER("getpid");
    if (is_in_zul_process_list(ZUL_KIND_RANDOM)) {
        return zul_getpid("getpid");
    }
    if (real == nullptr) {
        zul_log("%s does not get g_pf_org_getpid %s fail !!!!! Return syscall getpid\n", zul_short_name(),
                "getpid");
        return static_cast<pid_t>(::syscall(SYS_getpid));
    }
    ZUL_KEPT("getpid", "%s %s get real getpid\n");
    return real();
}

extern "C" ZUL_EXPORT pid_t getppid(void) __THROW
{
    zul_getppid_fn real = ZUL_REAL(getppid, "getppid");
    if (zul_pass_through()) {
        return real != nullptr ? real() : static_cast<pid_t>(::syscall(SYS_getppid));
    }
    ZUL_ENTER("getppid");
    if (is_in_zul_process_list(ZUL_KIND_RANDOM)) {
        return zul_getpid("getppid");
    }
    if (real == nullptr) {
        zul_log("%s does not get g_pf_org_getppid %s fail !!!!!\n", zul_short_name(), "getppid");
        return 0;
    }
    ZUL_KEPT("getppid", "%s %s get real getppid\n");
    return real();
}

extern "C" ZUL_EXPORT uid_t getuid(void) __THROW
{
    zul_getuid_fn real = ZUL_REAL(getuid, "getuid");
    if (zul_pass_through()) {
        return real != nullptr ? real() : static_cast<uid_t>(::syscall(SYS_getuid));
    }
    ZUL_ENTER("getuid");
    if (is_in_zul_process_list(ZUL_KIND_UID)) {
        ZUL_GAVE("getuid", "%s %s get zul_uid\n");
        return static_cast<uid_t>(g_zul_cfg->uid);
    }
    if (real == nullptr) {
        ZUL_KEPT("getuid", "%s %s get g_pf_org_getuid fail !!!\n");
        return 0;
    }
    return real();
}

extern "C" ZUL_EXPORT gid_t getgid(void) __THROW
{
    zul_getgid_fn real = ZUL_REAL(getgid, "getgid");
    if (zul_pass_through()) {
        return real != nullptr ? real() : static_cast<gid_t>(::syscall(SYS_getgid));
    }
    ZUL_ENTER("getgid");
    if (is_in_zul_process_list(ZUL_KIND_UID)) {
        ZUL_GAVE("getgid", "%s %s get zul_gid\n");
        return static_cast<gid_t>(g_zul_cfg->gid);
    }
    if (real == nullptr) {
        ZUL_KEPT("getgid", "%s %s get g_pf_org_getgid fail !!!\n");
        return 0;
    }
    return real();
}
