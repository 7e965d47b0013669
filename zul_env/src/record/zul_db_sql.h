/*
 * Every statement text of the trace database, in one place. Values are
 * bound parameters (?1, ?2, ...); table names come from the fixed list
 * below, never from outside. Inserts name no columns: they rely on the
 * column order of the tables, which the schema file gives; lookups use the
 * column names filename, checksum, path_file_id, command_id, build_id and
 * id, and take the newest row (highest id) where several match.
 */
#ifndef ZUL_RECORD_DB_SQL_H
#define ZUL_RECORD_DB_SQL_H

#define ZUL_NEWEST " ORDER BY id DESC LIMIT 1;"

#define ZUL_SQL_BY_NAME(table) "SELECT id FROM " table " WHERE filename = ?1" ZUL_NEWEST
#define ZUL_SQL_BY_CHECKSUM(table) "SELECT id FROM " table " WHERE checksum = ?1 AND filename = ?2" ZUL_NEWEST
#define ZUL_SQL_BY_CHECKSUM_IN_DIR(table) \
    "SELECT id FROM " table " WHERE checksum = ?1 AND filename = ?2 AND path_file_id = ?3" ZUL_NEWEST

namespace zul_sql {

constexpr const char kInsertPath[] = "INSERT OR IGNORE INTO path_file_table VALUES (NULL, ?1);";
constexpr const char kInsertTool[] = "INSERT OR IGNORE INTO tool_file_table VALUES (NULL, ?1, ?2);";
constexpr const char kInsertCommand[] = "INSERT INTO build_command_table VALUES (NULL, ?1, ?2, ?3, ?4, ?5, -1);";
constexpr const char kUpdateRuntime[] = "UPDATE build_command_table SET runtime = ?1 WHERE id = ?2;";
constexpr const char kInsertSource[] = "INSERT OR IGNORE INTO source_file_table VALUES (NULL, ?1, ?2, ?3, ?4);";
constexpr const char kInsertHead[] = "INSERT OR IGNORE INTO head_file_table VALUES (NULL, ?1, ?2, ?3);";
constexpr const char kInsertTarget[] = "INSERT OR IGNORE INTO target_file_table VALUES (NULL, ?1, ?2, ?3, ?4, ?5);";
constexpr const char kUpdateTarget[] = "UPDATE target_file_table SET command_id = ?1 WHERE id = ?2;";
constexpr const char kInsertTargetTarget[] = "INSERT OR IGNORE INTO target_target_table VALUES (NULL, ?1, ?2);";
constexpr const char kInsertTargetSource[] = "INSERT OR IGNORE INTO target_source_table VALUES (NULL, ?1, ?2);";
constexpr const char kInsertSourceSource[] = "INSERT OR IGNORE INTO source_source_table VALUES (NULL, ?1, ?2);";
constexpr const char kInsertSourceHead[] = "INSERT OR IGNORE INTO source_head_table VALUES (NULL, ?1, ?2);";
constexpr const char kInsertBuildTime[] = "INSERT INTO build_time_table VALUES (NULL, ?1, ?2, ?3, ?4, ?5, ?6);";
constexpr const char kReplaceBuildTime[] = "REPLACE INTO build_time_table VALUES (?7, ?1, ?2, ?3, ?4, ?5, ?6);";

constexpr const char kBuildTimeId[] = "SELECT id FROM build_time_table WHERE build_id = ?1" ZUL_NEWEST;
constexpr const char kTargetByChecksum[] =
    "SELECT id FROM target_file_table WHERE checksum = ?1 AND id <> ?2" ZUL_NEWEST;

}  // namespace zul_sql

#endif
