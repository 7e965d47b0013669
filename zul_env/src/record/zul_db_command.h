/*
 * The command rows of the trace: the tool with its checksum, the working
 * directory, the command text with its start time and parent command, and
 * the parent id handed to child processes through ZUL_PCOMMAND_ID.
 */
#ifndef ZUL_RECORD_DB_COMMAND_H
#define ZUL_RECORD_DB_COMMAND_H

#include <stdint.h>

struct zul_trace_cmd;

extern "C" {
/* The arguments joined by single blanks, in new memory; null for none. */
char* zul_get_cmd_log(int argc, char* const* argv);

/* The tool_file_table id of the program (its absolute path), added with its
 * checksum when missing; 0 when not found, -1 on failure. */
int32_t zul_db_insert_tool(const char* program);

/* The path_file_table id of the current directory, added when missing; -1
 * when it cannot be had. */
int32_t zul_db_get_pwd_id(void);

/* Records the command row (tool, text, start time, working directory,
 * parent): its id, 0 when nothing was recorded, -1 for a null vector. */
int32_t zul_parse_build_command(int argc, char* const* argv, int32_t pwd_id);

/* ZUL_PCOMMAND_ID := id, for the commands this one starts. */
void zul_set_parentid(int32_t id);

/* Records an expanded argument list as a further command row, child of the
 * current one; its id becomes the row's command id and ZUL_PCOMMAND_ID. */
void zul_parse_cmd_default(int argc, char* const* argv, struct zul_trace_cmd* row);
}

/* The parent id from ZUL_PCOMMAND_ID: a non-negative decimal number, else 0. */
int32_t zul_parent_command_id();

/* The local time of now as "%F %T" into buffer (empty when it fails). */
void zul_format_start_time(char* buffer, unsigned size);

#endif
