/*
 * The rows of the trace database, one statement each.
 *
 * Writers return 0, or -1 when the statement cannot be made or fails (the
 * build goes on; a later lookup simply finds nothing). Files and relations
 * are added with insert-or-ignore: a row that the schema declares a
 * duplicate is skipped. A relation never links a row to itself.
 *
 * Lookups return an id, 0 when there is no row, -1 when the statement
 * cannot be made; where several rows match, the newest counts.
 */
#ifndef ZUL_RECORD_DB_ROWS_H
#define ZUL_RECORD_DB_ROWS_H

#include <stdint.h>

/* The tables that hold file names. */
enum zul_db_table {
    ZUL_TABLE_PATH,    /* path_file_table: working directories */
    ZUL_TABLE_TOOL,    /* tool_file_table: executables */
    ZUL_TABLE_SOURCE,  /* source_file_table */
    ZUL_TABLE_HEAD,    /* head_file_table */
    ZUL_TABLE_TARGET   /* target_file_table */
};

extern "C" {
int zul_insert_path_file(const char* path);
int insert_process_file(const char* path, const char* checksum);
int zul_insert_source_file(const char* name, int32_t pwd_id, const char* checksum, int32_t cmd_id);
int zul_insert_head_file_sqlite(const char* name, int32_t pwd_id, const char* checksum);
int zul_insert_target_file(const char* name, int32_t pwd_id, const char* checksum, int32_t cmd_id,
                           int32_t traced_cmd_id);
/* Sets the command_id of a target row. */
int zul_update_target_file(int32_t id, int32_t cmd_id);
int zul_insert_target_target(int32_t target_id, int32_t depend_id);
int zul_insert_target_source(int32_t target_id, int32_t source_id);
int zul_insert_source_source(int32_t source_id, int32_t depend_id);
int zul_insert_source_head(int32_t source_id, int32_t head_id);
/* A command row with the run time -1; the new row id, 0 when not added. */
int32_t zul_db_insert_command(const char* start_time, const char* text, int32_t tool_id, int32_t pwd_id,
                              int32_t parent_id);
int zul_update_build_command_runtime(int32_t cmd_id, int64_t runtime_ms);
/* A build_time_table row for the command: added, or replacing the row that
 * the command already has (keeping its id). */
int zul_write_build_time(int32_t cmd_id, int64_t runtime_ms, int64_t total_ms, int64_t checksum_ms,
                         int64_t statement_ms, int64_t query_ms);

int32_t zul_get_obj_id_by_filename(enum zul_db_table table, const char* name);
/* By checksum and name, and for a relative name also the working directory;
 * the file tables only (source, head, target). */
int32_t zul_get_obj_id_by_checksum(enum zul_db_table table, const char* name, int32_t pwd_id, const char* checksum);
int32_t zul_get_build_time_id(int32_t cmd_id);
/* The newest target row with that checksum, other than exclude_id. */
int32_t zul_get_target_obj_id(int32_t exclude_id, const char* checksum);
}

/* Runs a lookup statement with up to three bound values (texts or numbers,
 * in order): the first column of its first row. */
struct ZulValue {
    const char* text;
    int64_t number;
};
int32_t zul_get_data_id(const char* sql, const ZulValue* values, int count);

#endif
