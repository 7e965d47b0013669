/*
 * Names that libzul_env defines for its own use and must not export: the
 * bounded functions its code calls, the copy routine of their wrap variant
 * and its internal tables. A traced program may define any of them itself;
 * zul_own_names_lib.c does, and zul_own_names.c prints what it gets.
 */
#ifndef ZUL_OWN_NAMES_H
#define ZUL_OWN_NAMES_H

#include <stddef.h>
#include <stdio.h>

/* Every one of these gives 4242 when the program's own definition runs. */
#define ZUL_OWN_VALUE 4242

int memcpy_s(void* dest, size_t destMax, const void* src, size_t count);
int memmove_s(void* dest, size_t destMax, const void* src, size_t count);
int memset_s(void* dest, size_t destMax, int c, size_t count);
int strcpy_s(char* dest, size_t destMax, const char* src);
int sprintf_s(char* dest, size_t destMax, const char* format, ...);
int sscanf_s(const char* buffer, const char* format, ...);
int fscanf_s(FILE* stream, const char* format, ...);
void* __wrap_memcpy(void* dest, const void* src, size_t n);

/* The library's own tables, as plain numbers of the program's. */
#define ZUL_OWN_DATA(X)                 \
    X(g_zul_sqlite3_open)               \
    X(g_zul_sqlite3_close)              \
    X(g_zul_sqlite3_exec)               \
    X(g_zul_sqlite3_get_table)          \
    X(g_zul_sqlite3_free_table)         \
    X(g_zul_sqlite3_busy_handler)       \
    X(g_zul_sqlite3_last_insert_rowid)  \
    X(g_zul_sqlite3_prepare_v2)         \
    X(g_zul_sqlite3_bind_text)          \
    X(g_zul_sqlite3_bind_int64)         \
    X(g_zul_sqlite3_step)               \
    X(g_zul_sqlite3_column_int64)       \
    X(g_zul_sqlite3_reset)              \
    X(g_zul_sqlite3_finalize)           \
    X(g_trace_compile_group)            \
    X(g_trace_template_cmd)             \
    X(g_trace_build_default)

/* The value of one table as the library that defines it reads it (through
 * its own global offset table, as any library reads its globals); -1 for
 * an index past the last. */
long zul_own_data(int index, const char** name);

#endif
