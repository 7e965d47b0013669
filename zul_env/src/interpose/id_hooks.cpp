/*
 * Replacements of the id queries: getpid and getppid (derived from the
 * program's name for the random list), getuid and getgid with the effective
 * ids geteuid and getegid (the configured ids for the uid list).
 */
#include <sys/syscall.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "config/zul_config.h"
#include "derive/zul_derive.h"
#include "interpose/zul_hooks.h"

// The short program name is the sole input and caller is ignored. getpid and getppid both end here
// for a listed program, so its own id and its parent's id come from the same calculation.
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
    // This test comes before ZUL_ENTER and the list lookup, so a call that passes through does
    // neither. The system call stands in for an unbound function, because getpid has no error
    // value to return.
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
    // The parent's own name plays no part: the derived value belongs to the calling program.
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

namespace {

/* getuid and getgid: the configured id for the uid list, else the real one
 * (0 when it cannot be bound). */
template <class Id, class F>
Id configured_id(F real, long syscall_number, const char* name, int32_t configured)
{
    if (zul_pass_through()) {
        return real != nullptr ? real() : static_cast<Id>(::syscall(syscall_number));
    }
    ZUL_ENTER(name);
    if (is_in_zul_process_list(ZUL_KIND_UID)) {
        // name + 3 skips the leading "get", so "getuid" is logged as "zul_uid" and "geteuid" as
        // "zul_euid". A new caller of this template must pass a name with such a three-letter
        // start.
        zul_log("%s %s get zul_%s\n", zul_short_name(), name, name + 3);
        zul_get_stack_info(name);
        // The configured value is signed and the id types are unsigned on Linux, so a configured
        // -1 comes out as 4294967295.
        return static_cast<Id>(configured);
    }
    if (real == nullptr) {
        zul_log("%s %s get g_pf_org_%s fail !!!\n", zul_short_name(), name, name);
        return 0;
    }
    return real();
}

}  // namespace

extern "C" ZUL_EXPORT uid_t getuid(void) __THROW
{
    // The arguments are evaluated before configured_id tests zul_pass_through, so g_zul_cfg must
    // already point to a configuration, even for a call that then passes through.
    return configured_id<uid_t>(ZUL_REAL(getuid, "getuid"), SYS_getuid, "getuid", g_zul_cfg->uid);
}

extern "C" ZUL_EXPORT gid_t getgid(void) __THROW
{
    return configured_id<gid_t>(ZUL_REAL(getgid, "getgid"), SYS_getgid, "getgid", g_zul_cfg->gid);
}

extern "C" ZUL_EXPORT uid_t geteuid(void) __THROW
{
    // The effective id uses the same configured field as getuid. A listed program that compares
    // the two therefore finds them equal and does not take itself for a set-user-id program.
    return configured_id<uid_t>(ZUL_REAL(geteuid, "geteuid"), SYS_geteuid, "geteuid", g_zul_cfg->uid);
}

extern "C" ZUL_EXPORT gid_t getegid(void) __THROW
{
    return configured_id<gid_t>(ZUL_REAL(getegid, "getegid"), SYS_getegid, "getegid", g_zul_cfg->gid);
}
