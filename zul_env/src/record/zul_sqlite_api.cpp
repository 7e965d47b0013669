/*
 * Binding SQLite by name (see zul_sqlite_api.h).
 */
#include "record/zul_sqlite_api.h"

#include <dlfcn.h>

#include "base/zul_busy.h"
#include "config/zul_config.h"
#include "record/zul_db_descriptors.h"

extern "C" {
// Defines one function pointer per name in ZUL_SQLITE_FUNCTIONS and fills, checks or clears them
// by expanding that same list, so a name added there reaches every step. Binding is all or
// nothing: a missing symbol clears the pointers already set.
#define ZUL_DEFINE_SQLITE(name) zul_sqlite3_##name##_fn g_zul_sqlite3_##name = nullptr;
ZUL_SQLITE_FUNCTIONS(ZUL_DEFINE_SQLITE)
#undef ZUL_DEFINE_SQLITE
}

int zul_bind_sqlite_library(void** handle)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    // Cleared first, so each early return leaves tracing off. A library opened here stays in
    // *handle even when binding fails.
    g_zul_cfg->trace_flag = 0;
    if (*handle == nullptr) {
        *handle = dlopen("libsqlite3.so.0", RTLD_LAZY);
        if (*handle == nullptr) {
            return -1;
        }
    }
    zul_unbind_sqlite();
#define ZUL_BIND_SQLITE(name)                                                                     \
    g_zul_sqlite3_##name = reinterpret_cast<zul_sqlite3_##name##_fn>(dlsym(*handle, "sqlite3_" #name)); \
    if (g_zul_sqlite3_##name == nullptr) {                                                         \
        zul_unbind_sqlite();                                                                      \
        return -1;                                                                                \
    }
    ZUL_SQLITE_FUNCTIONS(ZUL_BIND_SQLITE)
#undef ZUL_BIND_SQLITE
    zul_bind_sqlite_descriptors(*handle);
    g_zul_cfg->trace_flag = 1;
    return 0;
}

bool zul_sqlite_bound()
{
// Each name expands to a test ending in &&, and the final true completes the chain.
#define ZUL_CHECK_SQLITE(name) g_zul_sqlite3_##name != nullptr&&
    return ZUL_SQLITE_FUNCTIONS(ZUL_CHECK_SQLITE) true;
#undef ZUL_CHECK_SQLITE
}

void zul_unbind_sqlite()
{
#define ZUL_CLEAR_SQLITE(name) g_zul_sqlite3_##name = nullptr;
    ZUL_SQLITE_FUNCTIONS(ZUL_CLEAR_SQLITE)
#undef ZUL_CLEAR_SQLITE
}
