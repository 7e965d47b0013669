/*
 * Binding of the real C library functions (see zul_real.h).
 */
#include "base/zul_real.h"

#include <sys/syscall.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"

// Expands the function list into one null pointer per entry and fills them from dlsym, first in
// list order and then, for four of them, through binders that can open a fallback library. The
// handles stay in globals so that they can be closed at exit. Closing first clears the pointers
// that may lead into a fallback library, which lets a later zul_real_with call bind them again.
#define ZUL_DEFINE_REAL(suffix, symbol, function) zul_##suffix##_fn g_pf_org_##suffix = nullptr;
ZUL_REAL_FUNCTIONS(ZUL_DEFINE_REAL)
#undef ZUL_DEFINE_REAL

void* g_dlhandle_zul_rt_lazy = nullptr;
void* g_dlhandle_zul_c_lazy = nullptr;
void* g_dlhandle_zul_bsd = nullptr;
void* g_dlhandle_zul_sqlite3_lazy = nullptr;

namespace {

/* Looks a name up in a library opened on first use; null when absent. */
void* symbol_from(void** handle, const char* library, const char* name)
{
    // The handle is kept between calls, so uname and _exit share one opening of libc.so.6. A
    // failed dlopen leaves it null, and the next call tries again.
    if (*handle == nullptr) {
        *handle = dlopen(library, RTLD_LAZY);
        if (*handle == nullptr) {
            return nullptr;
        }
    }
    return dlsym(*handle, name);
}

void report_dlerror(const char* name)
{
    // dlerror hands out its message once and clears it, so the text must be kept from this single
    // call.
    const char* error = dlerror();
    if (error != nullptr) {
        zul_note("ZUL_ENV: %s dlsym error: %s\n", name, error);
    }
}

}  // namespace

void* zul_next_symbol(const char* name)
{
    ZulBusyScope busy;
    return dlsym(RTLD_NEXT, name);
}

extern "C" zul_clock_gettime_fn zul_dlsym_clock_gettime(void)
{
    ZulBusyScope busy;
    (void)dlerror();
    void* f = dlsym(RTLD_NEXT, "clock_gettime");
    // This check uses up the first lookup's error. If the fallback fails as well, report_dlerror
    // therefore prints the error of the fallback attempt.
    if (dlerror() != nullptr || f == nullptr) {
        f = symbol_from(&g_dlhandle_zul_rt_lazy, "librt.so.1", "clock_gettime");
        if (f == nullptr) {
            report_dlerror("clock_gettime");
        }
    }
    return reinterpret_cast<zul_clock_gettime_fn>(f);
}

extern "C" zul_uname_fn zul_dlsym_uname(void)
{
    ZulBusyScope busy;
    (void)dlerror();
    void* f = dlsym(RTLD_NEXT, "uname");
    // The error is reported before the fallback is tried, so the note can appear even when
    // libc.so.6 then supplies the function.
    report_dlerror("uname");
    if (f == nullptr) {
        f = symbol_from(&g_dlhandle_zul_c_lazy, "libc.so.6", "uname");
    }
    return reinterpret_cast<zul_uname_fn>(f);
}

extern "C" zul__exit_fn zul_dlsym_exit(void)
{
    ZulBusyScope busy;
    (void)dlerror();
    void* f = dlsym(RTLD_NEXT, "_exit");
    const char* error = dlerror();
    if (error != nullptr) {
        // Unlike the other binders this one uses the log, which reads g_zul_cfg, so that pointer
        // must be set before the call.
        zul_log_at(LOG_ALERT, "%s dlsym error: %s.\n", "zul_dlsym_exit", error);
    }
    if (f == nullptr) {
        f = symbol_from(&g_dlhandle_zul_c_lazy, "libc.so.6", "_exit");
    }
    return reinterpret_cast<zul__exit_fn>(f);
}

extern "C" zul_arc4random_fn zul_dlsym_arc4random(void)
{
    ZulBusyScope busy;
    void* f = dlsym(RTLD_NEXT, "arc4random");
    if (f == nullptr) {
        f = symbol_from(&g_dlhandle_zul_bsd, "libbsd.so.0", "arc4random");
    }
    return reinterpret_cast<zul_arc4random_fn>(f);
}

void zul_bind_real_functions()
{
    ZulBusyScope busy;
#define ZUL_BIND_REAL(suffix, symbol, function) \
    g_pf_org_##suffix = reinterpret_cast<zul_##suffix##_fn>(dlsym(RTLD_NEXT, symbol));
    // This pass also sets the four pointers below; their binders then overwrite the plain results.
    ZUL_REAL_FUNCTIONS(ZUL_BIND_REAL)
#undef ZUL_BIND_REAL
    // The four with a fallback library.
    g_pf_org_clock_gettime = zul_dlsym_clock_gettime();
    g_pf_org_uname = zul_dlsym_uname();
    g_pf_org__exit = zul_dlsym_exit();
    g_pf_org_arc4random = zul_dlsym_arc4random();
}

void zul_close_real_handles()
{
    ZulBusyScope busy;
    // A pointer found in a fallback library must not outlive its handle: it
    // is looked up again if a later destructor still calls it.
    if (g_dlhandle_zul_rt_lazy != nullptr) {
        __atomic_store_n(&g_pf_org_clock_gettime, nullptr, __ATOMIC_RELAXED);
    }
    // An open handle does not tell which pointer came from it, so both are cleared. If only _exit
    // needed the fallback, uname merely costs one more lookup.
    if (g_dlhandle_zul_c_lazy != nullptr) {
        __atomic_store_n(&g_pf_org_uname, nullptr, __ATOMIC_RELAXED);
        __atomic_store_n(&g_pf_org__exit, nullptr, __ATOMIC_RELAXED);
    }
    if (g_dlhandle_zul_bsd != nullptr) {
        __atomic_store_n(&g_pf_org_arc4random, nullptr, __ATOMIC_RELAXED);
    }
    void** handles[] = {&g_dlhandle_zul_rt_lazy, &g_dlhandle_zul_c_lazy, &g_dlhandle_zul_bsd,
                        &g_dlhandle_zul_sqlite3_lazy};
    // Each handle is set back to null after closing, so a second call closes nothing twice and a
    // later lookup can open the library again.
    for (void** handle : handles) {
        if (*handle != nullptr) {
            dlclose(*handle);
            *handle = nullptr;
        }
    }
}

extern "C" pid_t zul_libc_getpid(void)
{
    zul_getpid_fn f = ZUL_REAL(getpid, "getpid");
    return f != nullptr ? f() : 0;
}

extern "C" pid_t zul_libc_getppid(void)
{
    zul_getppid_fn f = ZUL_REAL(getppid, "getppid");
    return f != nullptr ? f() : 0;
}
