/*
 * Replacements of the host-name queries: gethostname and uname give the
 * configured host name (ZUL_HOSTNAME, "ZUL_LINUX" by default) to the
 * programs of ZUL_NAMELIST.
 */
#include <errno.h>
#include <string.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"

namespace {

/* The nodename field of struct utsname holds 65 bytes on Linux. */
constexpr size_t kNodeNameSize = sizeof(((struct utsname*)nullptr)->nodename);


}  // namespace

// The real call runs first and its failure is returned as it is. The configured name replaces the
// buffer only after a success and only for a listed program, so other programs see just the real
// function's result.
extern "C" ZUL_EXPORT int gethostname(char* name, size_t len) __THROW
{
    zul_gethostname_fn real = ZUL_REAL(gethostname, "gethostname");
    if (zul_pass_through()) {
        return real != nullptr ? real(name, len) : -1;
    }
    ZUL_ENTER("gethostname");
    int result = real != nullptr ? real(name, len) : -1;
    if (result != 0 || !is_in_zul_process_list(ZUL_KIND_HOSTNAME)) {
        return result;
    }
    const char* host = g_zul_cfg->host_name;
    // A short buffer is only logged here. The call goes on, and the strcpy_s below decides whether
    // it fails.
    if (len < strlen(host)) {
        zul_log_at(LOG_ALERT,
                   "%s ZUL_ERR:!!!Fatal Error,current hostname (%s) space is limited (%zu),stop building\n",
                   "gethostname", name, len);
    }
    // The copy needs room for the terminator too: "ZUL_LINUX" has 9 characters, so len must be at
    // least 10. A failed copy is reported as ENAMETOOLONG, the error programs expect from
    // gethostname for a short buffer.
    int err = strcpy_s(name, len, host);
    if (err != SEC_EOK) {
        zul_log("strcpy_s failed, err = %d, function %s line %d\n", err, "gethostname", __LINE__);
        ZUL_KEPT("gethostname", "%s %s get real hostname\n");
        errno = ENAMETOOLONG;
        return -1;
    }
    ZUL_GAVE("gethostname", "%s %s get zul_hostname\n");
    return 0;
}

extern "C" ZUL_EXPORT int uname(struct utsname* buf) __THROW
{
    if (zul_pass_through()) {
        zul_uname_fn real = zul_real_with(g_pf_org_uname, zul_dlsym_uname);
        return real != nullptr ? real(buf) : -1;
    }
    ZUL_ENTER("uname");
    // A null record is turned away before the real call, since the nodename copy further down
    // writes through buf.
    if (buf == nullptr) {
        return -1;
    }
    zul_uname_fn real = zul_real_with(g_pf_org_uname, zul_dlsym_uname);
    if (real == nullptr) {
        return -1;
    }
    int result = real(buf);
    if (result != 0) {
        return result;
    }
    if (!is_in_zul_process_list(ZUL_KIND_HOSTNAME)) {
        ZUL_KEPT("uname", "%s %s get real hostname\n");
        return result;
    }
    // Only nodename is overwritten; the system name, release and machine stay as the real call
    // filled them. The name may have at most 64 characters plus the terminator. A longer one makes
    // uname return -1 although the real call succeeded.
    int err = strcpy_s(buf->nodename, kNodeNameSize, g_zul_cfg->host_name);
    if (err != SEC_EOK) {
        zul_log("strcpy_s failed, err = %d, function %s line %d\n", err, "uname", __LINE__);
        return -1;
    }
    ZUL_GAVE("uname", "%s %s get zul_hostname\n");
    return 0;
}
