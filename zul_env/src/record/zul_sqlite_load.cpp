/*
 * SQLite for the preloaded library: the library handle kept with the other
 * dlopen handles (closed at the end of the process) and the configuration
 * of the trace database.
 */
#include "base/zul_real.h"
#include "record/zul_db_connection.h"
#include "record/zul_sqlite_api.h"

extern "C" int zul_dlsym_sqlite3(void) { return zul_bind_sqlite_library(&g_dlhandle_zul_sqlite3_lazy); }

extern "C" int init_zul_sqlite3_cfg(void)
{
    if (zul_dlsym_sqlite3() != 0) {
        return -1;
    }
    return zul_take_trace_output() ? 0 : -1;
}
