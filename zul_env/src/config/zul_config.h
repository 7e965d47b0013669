/*
 * The load-time configuration: what the constructor reads from the ZUL_
 * environment variables into the record of zul_env.h, and the one question
 * every replacement asks of it (is_in_zul_process_list).
 *
 * Files: zul_cfg_record.cpp (the record, its reset, the short name),
 * zul_cfg_read.cpp (the order of reading), zul_prog_lists.cpp (list
 * variables, the program table, the per-kind decision), zul_trace_map.cpp
 * (ZUL_TRACE_MAP), zul_cfg_values.cpp (value variables), zul_gnu_name.cpp
 * (GNU form of cross tool names).
 */
#ifndef ZUL_CONFIG_CONFIG_H
#define ZUL_CONFIG_CONFIG_H

#include <stddef.h>
#include <stdint.h>

#include "zul_env/zul_env.h"

/* The fixed time when ZUL_TIME is unset or bad: 2022-02-28 02:42:14 UTC. */
constexpr int32_t kZulDefaultTime = 1646016134;
constexpr int32_t kZulDefaultDevId = 801;
constexpr int32_t kZulDefaultRdevId = 2049;
constexpr const char* kZulDefaultHostName = "ZUL_LINUX";

/* The banner of the start and end log lines. */
extern const char g_zul_env_version[];

#define ZUL_TMAP_SLOTS 32

/* ZUL_TRACE_MAP items name:tool: program names, then their target tools. */
struct zul_trace_map {
    char name[ZUL_TMAP_SLOTS][ZUL_PROG_NAME_MAX];
    char tool[ZUL_TMAP_SLOTS][ZUL_PROG_NAME_MAX];
};
extern struct zul_trace_map g_zul_tmap;

extern "C" {
void get_zul_cfg(void);
void zul_get_prog_env_cfg(void);
void init_zul_process_list(const char* prog, const char* var, uint32_t bit);
int insert_zul_blacklist(const char* name, uint32_t bit);
const char* zul_convert_gnu_cmd(const char* name);
/* The length of name without its final version parts (".11" of
 * python3.11, "-12" of gcc-12): a list item of that length matches. */
size_t zul_versionless_length(const char* name);
int zul_get_prog_name(char* buf, size_t size);
uint32_t zul_get_program_mask(void);
int is_in_zul_process_list(uint32_t kind);
const char* zul_get_trace_map(const char* tool);
struct zul_trace_map* zul_get_tmap_cfg(void);
}

/* Puts the record and the trace map back to their initial values. */
void zul_reset_cfg();

/* The list variables in the order they are read, with their bits. */
struct ZulListVariable {
    const char* name;
    uint32_t bit;
};
extern const ZulListVariable kZulListVariables[];
extern const size_t kZulListVariableCount;

/* Reads the value variables (ZUL_TIME, ZUL_HOSTNAME, ...) for the program. */
void zul_read_values(bool known, uint32_t mask);

/* Stores one ZUL_TRACE_MAP item; returns the length of the name part to
 * compare, or the whole length when the item was not stored. */
size_t zul_store_trace_map_item(const char* item, size_t length);

/* The program's short name for messages and derived values: entry 0 when the
 * program is known, else the C library's short name, else "". */
const char* zul_short_name();

/* The entry-0 name, or "NULL" when it is empty (start and end lines). */
const char* zul_entry_name_or_null();

#endif
