/*
 * Writing a traced command's files into the trace database.
 *
 * At start (before the program's main): the inputs, the extra inputs and
 * the pair inputs get their types, checksums and ids; those the database
 * does not know yet are added. Files under the system library folders are
 * looked up by name first and need no checksum.
 *
 * At exit (after the outputs exist): the outputs get their checksums and
 * rows, the output tool runs on the main output, and the relations between
 * outputs and inputs are added: target_source_table for source inputs,
 * target_target_table otherwise, source_source_table in source mode.
 *
 * Several writes of one step share one transaction. A file that cannot be
 * read gets no checksum and is left out; a failed statement leaves its row
 * and the relations that need it out, and the build goes on.
 */
#ifndef ZUL_RECORD_TRACE_DB_H
#define ZUL_RECORD_TRACE_DB_H

#include "record/zul_db_rows.h"
#include "trace/zul_trace_record.h"

extern "C" {
/* Types, checksums and ids of a file list (inputs or extra inputs). */
void zul_init_trace_input(struct zul_trace_info* info, struct zul_trace_file* list);
/* Adds the files of the list that have a checksum and no id. */
void zul_insert_input_file(struct zul_trace_info* info, struct zul_trace_file* list);
/* Types, checksums and ids of the pair inputs. */
void zul_init_trace_paired_input(struct zul_trace_info* info);
/* Adds the pair inputs that have a checksum and no id. */
void zul_insert_paired_in_file(struct zul_trace_info* info);

/* The whole start step: the four above for the inputs, the extra inputs and
 * the pairs. */
void zul_record_trace_inputs(struct zul_trace_info* info);

/* The exit step: outputs, pair outputs and relations. 0, or -1 for a null
 * record. */
int zul_parse_trace_info(struct zul_trace_info* info);

/* 1 when the main output (or else the first pair's output) is a configure
 * product: its base name begins with "conftest" or "libconftest". */
int zul_outfile_is_test(const struct zul_trace_info* info);

/* 1 when the base name of path begins with "conftest" or "libconftest". */
int zul_is_conftest_name(const char* path);

/* The build_time_table row of the command (log mode "buildtime"): the total
 * trace time from the start of tracing to now, the run time and the time
 * spent in checksums, statements and lookups, also kept in the state. */
int zul_insert_trace_time(struct zul_cmd_state* state);
}

/* The table of a file of that type: source_file_table for the source
 * types, else target_file_table. */
enum zul_db_table zul_table_of_type(int32_t type);

/* True when path lies under one of the system library folders. */
bool zul_is_system_file(const char* path);

#endif
