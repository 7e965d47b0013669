/*
 * Writers and lookups of the trace database (see zul_db_rows.h).
 */
#include "record/zul_db_rows.h"

#include "record/zul_db_connection.h"
#include "record/zul_db_sql.h"
#include "record/zul_db_statement.h"
#include "record/zul_sqlite_api.h"

namespace {

// Adds, updates and looks up rows by pairing a fixed statement text with bound values. Each writer
// makes a ZulStatement, binds in the order of the text's parameters and turns the outcome of run()
// into 0 or -1. The lookups check their arguments, pack them as ZulValue entries and go through
// zul_get_data_id. Ids link the two halves: a command or file row has to exist before its id can
// be used in a relation or a timing row. The arrays here are indexed by zul_db_table, so their
// order must follow that enum.
const char* const kByName[] = {
    ZUL_SQL_BY_NAME("path_file_table"),   ZUL_SQL_BY_NAME("tool_file_table"),
    ZUL_SQL_BY_NAME("source_file_table"), ZUL_SQL_BY_NAME("head_file_table"),
    ZUL_SQL_BY_NAME("target_file_table"),
};
// The two nulls hold the places of the path and tool tables, which zul_get_obj_id_by_checksum
// refuses.
const char* const kByChecksum[] = {
    nullptr, nullptr, ZUL_SQL_BY_CHECKSUM("source_file_table"), ZUL_SQL_BY_CHECKSUM("head_file_table"),
    ZUL_SQL_BY_CHECKSUM("target_file_table"),
};
// Null at the same indexes as kByChecksum, so the one null check made on that array covers this
// one too.
const char* const kByChecksumInDir[] = {
    nullptr,
    nullptr,
    ZUL_SQL_BY_CHECKSUM_IN_DIR("source_file_table"),
    ZUL_SQL_BY_CHECKSUM_IN_DIR("head_file_table"),
    ZUL_SQL_BY_CHECKSUM_IN_DIR("target_file_table"),
};

// Guards the array indexing. A table added to the enum after ZUL_TABLE_TARGET is refused until
// this range and the three arrays grow with it.
bool valid_table(enum zul_db_table table) { return table >= ZUL_TABLE_PATH && table <= ZUL_TABLE_TARGET; }

int result_of(bool ok) { return ok ? 0 : -1; }

/* A relation of two rows; none between a row and itself where the two ids
 * are of one table. */
int relate(const char* sql, int32_t first, int32_t second, bool same_table)
{
    // Lookup results can be passed in unchecked, since 0 (no row) and -1 (failure) both stop here.
    // Target 7 depending on target 7 is refused, while target 7 with source 7 is written, because
    // those ids come from different tables.
    if (first <= 0 || second <= 0 || (same_table && first == second)) {
        return -1;
    }
    ZulStatement statement(sql, ZulStatementKind::Write);
    return result_of(statement.number(1, first).number(2, second).run());
}

}  // namespace

extern "C" int zul_insert_path_file(const char* path)
{
    ZulStatement statement(zul_sql::kInsertPath, ZulStatementKind::Write);
    // A null text fails the bind, so nothing is executed and the result is -1. A duplicate that is
    // ignored still counts as success, so 0 does not prove that a new row was added.
    return result_of(statement.text(1, path).run());
}

extern "C" int insert_process_file(const char* path, const char* checksum)
{
    ZulStatement statement(zul_sql::kInsertTool, ZulStatementKind::Write);
    return result_of(statement.text(1, path).text(2, checksum).run());
}

extern "C" int zul_insert_source_file(const char* name, int32_t pwd_id, const char* checksum, int32_t cmd_id)
{
    ZulStatement statement(zul_sql::kInsertSource, ZulStatementKind::Write);
    return result_of(statement.text(1, name).number(2, pwd_id).text(3, checksum).number(4, cmd_id).run());
}

extern "C" int zul_insert_head_file_sqlite(const char* name, int32_t pwd_id, const char* checksum)
{
    ZulStatement statement(zul_sql::kInsertHead, ZulStatementKind::Write);
    return result_of(statement.text(1, name).number(2, pwd_id).text(3, checksum).run());
}

extern "C" int zul_insert_target_file(const char* name, int32_t pwd_id, const char* checksum, int32_t cmd_id,
                                      int32_t traced_cmd_id)
{
    ZulStatement statement(zul_sql::kInsertTarget, ZulStatementKind::Write);
    statement.text(1, name).number(2, pwd_id).text(3, checksum).number(4, cmd_id).number(5, traced_cmd_id);
    return result_of(statement.run());
}

extern "C" int zul_update_target_file(int32_t id, int32_t cmd_id)
{
    ZulStatement statement(zul_sql::kUpdateTarget, ZulStatementKind::Write);
    // The text has the command as ?1 and the row as ?2, the reverse of the arguments. An id that
    // matches no row changes nothing and still gives 0.
    return result_of(statement.number(1, cmd_id).number(2, id).run());
}

extern "C" int zul_insert_target_target(int32_t target_id, int32_t depend_id)
{
    return relate(zul_sql::kInsertTargetTarget, target_id, depend_id, true);
}

extern "C" int zul_insert_target_source(int32_t target_id, int32_t source_id)
{
    return relate(zul_sql::kInsertTargetSource, target_id, source_id, false);
}

extern "C" int zul_insert_source_source(int32_t source_id, int32_t depend_id)
{
    return relate(zul_sql::kInsertSourceSource, source_id, depend_id, true);
}

extern "C" int zul_insert_source_head(int32_t source_id, int32_t head_id)
{
    return relate(zul_sql::kInsertSourceHead, source_id, head_id, false);
}

extern "C" int32_t zul_db_insert_command(const char* start_time, const char* text, int32_t tool_id, int32_t pwd_id,
                                         int32_t parent_id)
{
    ZulStatement statement(zul_sql::kInsertCommand, ZulStatementKind::Write);
    statement.text(1, start_time).text(2, text).number(3, tool_id).number(4, pwd_id).number(5, parent_id);
    // Must return before the row id is read: after a failed insert SQLite would still report the
    // id of an earlier one. The statement is a plain INSERT, so success means that a row was
    // really added.
    if (!statement.run()) {
        return 0;
    }
    // The row id of this connection's last insert: other processes' inserts
    // do not change it.
    int32_t id = zul_id_of(g_zul_sqlite3_last_insert_rowid(zul_db()));
    return id > 0 ? id : 0;
}

extern "C" int zul_update_build_command_runtime(int32_t cmd_id, int64_t runtime_ms)
{
    if (cmd_id <= 0) {
        return -1;
    }
    ZulStatement statement(zul_sql::kUpdateRuntime, ZulStatementKind::Write);
    return result_of(statement.number(1, runtime_ms).number(2, cmd_id).run());
}

extern "C" int zul_write_build_time(int32_t cmd_id, int64_t runtime_ms, int64_t total_ms, int64_t checksum_ms,
                                    int64_t statement_ms, int64_t query_ms)
{
    if (cmd_id <= 0) {
        return -1;
    }
    int32_t existing = zul_get_build_time_id(cmd_id);
    // A failed lookup stops here, because inserting without knowing whether a row exists could
    // give the command a second one.
    if (existing < 0) {
        return -1;
    }
    ZulStatement statement(existing > 0 ? zul_sql::kReplaceBuildTime : zul_sql::kInsertBuildTime,
                           ZulStatementKind::Write);
    statement.number(1, cmd_id).number(2, runtime_ms).number(3, total_ms).number(4, checksum_ms);
    statement.number(5, statement_ms).number(6, query_ms);
    if (existing > 0) {
        // Only the replacing text has a ?7. Binding it on the six-parameter insert would fail and
        // make run() return false.
        statement.number(7, existing);
    }
    return result_of(statement.run());
}

int32_t zul_get_data_id(const char* sql, const ZulValue* values, int count)
{
    ZulStatement statement(sql, ZulStatementKind::Lookup);
    for (int i = 0; i < count; ++i) {
        // The text pointer alone decides the type, so a null text is bound as its number. SQLite
        // counts parameters from 1, hence i + 1.
        if (values[i].text != nullptr) {
            statement.text(i + 1, values[i].text);
        } else {
            statement.number(i + 1, values[i].number);
        }
    }
    return zul_id_of(statement.first_id());
}

extern "C" int32_t zul_get_obj_id_by_filename(enum zul_db_table table, const char* name)
{
    // The null name has to be caught here, since zul_get_data_id would take it for the number 0.
    if (!valid_table(table) || name == nullptr) {
        return -1;
    }
    const ZulValue values[] = {{name, 0}};
    return zul_get_data_id(kByName[table], values, 1);
}

extern "C" int32_t zul_get_obj_id_by_checksum(enum zul_db_table table, const char* name, int32_t pwd_id,
                                              const char* checksum)
{
    if (!valid_table(table) || kByChecksum[table] == nullptr || name == nullptr || checksum == nullptr ||
        checksum[0] == '\0') {
        return -1;
    }
    // One array serves both statements. For "/usr/include/a.h" only the first two values are
    // bound, as that text has no ?3; for "src/a.h" the directory id is bound as well, because the
    // same relative name can occur in several directories.
    const ZulValue values[] = {{checksum, 0}, {name, 0}, {nullptr, pwd_id}};
    if (name[0] == '/') {
        return zul_get_data_id(kByChecksum[table], values, 2);
    }
    return zul_get_data_id(kByChecksumInDir[table], values, 3);
}

extern "C" int32_t zul_get_build_time_id(int32_t cmd_id)
{
    const ZulValue values[] = {{nullptr, cmd_id}};
    return zul_get_data_id(zul_sql::kBuildTimeId, values, 1);
}

extern "C" int32_t zul_get_target_obj_id(int32_t exclude_id, const char* checksum)
{
    if (checksum == nullptr || checksum[0] == '\0') {
        return -1;
    }
    const ZulValue values[] = {{checksum, 0}, {nullptr, exclude_id}};
    return zul_get_data_id(zul_sql::kTargetByChecksum, values, 2);
}
