/*
 * SQLite, bound at run time.
 *
 * The library never links SQLite: it opens "libsqlite3.so.0" when a traced
 * command starts and binds, by name, the functions it calls into the
 * pointers g_zul_sqlite3_<name>: the seven of the connection and the
 * one-shot calls (open, close, exec, get_table, free_table, busy_handler,
 * last_insert_rowid) and the seven of prepared statements (prepare_v2,
 * bind_text, bind_int64, step, column_int64, reset, finalize), through which
 * every outside value reaches a statement as a bound parameter. Without the
 * library or any one function the build runs untraced.
 *
 * sqlite3.h is read for the types and constants only.
 */
#ifndef ZUL_RECORD_SQLITE_API_H
#define ZUL_RECORD_SQLITE_API_H

#include <sqlite3.h>

/* X(name) for every bound function, in the order of binding. */
#define ZUL_SQLITE_FUNCTIONS(X) \
    X(open)                     \
    X(close)                    \
    X(exec)                     \
    X(get_table)                \
    X(free_table)               \
    X(busy_handler)             \
    X(last_insert_rowid)        \
    X(prepare_v2)               \
    X(bind_text)                \
    X(bind_int64)               \
    X(step)                     \
    X(column_int64)             \
    X(reset)                    \
    X(finalize)

extern "C" {
#define ZUL_DECLARE_SQLITE(name)                               \
    typedef decltype(&sqlite3_##name) zul_sqlite3_##name##_fn; \
    extern zul_sqlite3_##name##_fn g_zul_sqlite3_##name;
ZUL_SQLITE_FUNCTIONS(ZUL_DECLARE_SQLITE)
#undef ZUL_DECLARE_SQLITE
}

/* Opens "libsqlite3.so.0" into *handle when it is null and binds every
 * function in order; the first one missing ends the binding. The trace flag
 * of the configuration becomes 1 only when all were found. 0, or -1. */
int zul_bind_sqlite_library(void** handle);

/* True when every function is bound. */
bool zul_sqlite_bound();

/* Forgets the bound functions (the library's handle is closed elsewhere). */
void zul_unbind_sqlite();

#endif
