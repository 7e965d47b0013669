/*
 * Replacement of sysinfo: the real record, with its fields replaced for the
 * programs of ZUL_SYSINFOLIST (sysinfo_fill.cpp).
 */
#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "interpose/zul_hooks.h"

extern "C" ZUL_EXPORT int sysinfo(struct sysinfo* info) __THROW
{
    zul_sysinfo_fn real = ZUL_REAL(sysinfo, "sysinfo");
    if (real == nullptr) {
        return -1;
    }
    if (zul_pass_through()) {
        return real(info);
    }
    ZUL_ENTER("sysinfo");
    int result = real(info);
    if (result != 0) {
        return result;
    }
    return zul_sysinfo(info) != 0 ? -1 : result;
}
