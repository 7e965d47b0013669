/*
 * Prepared statements (see zul_db_statement.h).
 */
#include "record/zul_db_statement.h"

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "config/zul_config.h"
#include "record/zul_db_connection.h"
#include "record/zul_sqlite_api.h"

// Wraps one SQLite statement from preparation to finalizing. The constructor prepares it on the
// open connection; with no connection or a failed prepare the pointer stays null, binds do
// nothing, run() gives false and first_id() gives -1. Binds chain and record any failure in
// bound_, which run() and first_id() check before stepping and set back to true afterwards. Time
// spent preparing and stepping goes to the shared clock.
ZulStatement::ZulStatement(const char* sql, ZulStatementKind kind) : kind_(kind)
{
    sqlite3* db = zul_db();
    if (db == nullptr || g_zul_sqlite3_prepare_v2 == nullptr) {
        return;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    int64_t start = zul_now_us();
    int result = g_zul_sqlite3_prepare_v2(db, sql, -1, &statement_, nullptr);
    if (result != SQLITE_OK) {
        zul_db_note_error(result);
        statement_ = nullptr;
    }
    // Preparing reads the schema: its time belongs to the statement's kind.
    int64_t spent = zul_now_us() - start;
    if (kind_ == ZulStatementKind::Lookup) {
        zul_db_clock().query_us += spent;
    } else if (g_zul_cfg->log_mode == ZUL_LOG_BUILDTIME) {
        zul_db_clock().statement_us += spent;
    }
}

ZulStatement::~ZulStatement()
{
    if (statement_ != nullptr) {
        ZulBusyScope busy;
        ZulErrnoKeeper keep;
        g_zul_sqlite3_finalize(statement_);
    }
}

ZulStatement& ZulStatement::text(int index, const char* value)
{
    if (statement_ != nullptr) {
        ZulBusyScope busy;
        // SQLITE_STATIC means SQLite keeps the pointer without copying, so the text must stay
        // alive and unchanged until the statement has run. After one failed bind the later ones
        // are skipped.
        bound_ = bound_ && value != nullptr &&
                 g_zul_sqlite3_bind_text(statement_, index, value, -1, SQLITE_STATIC) == SQLITE_OK;
    }
    return *this;
}

ZulStatement& ZulStatement::number(int index, int64_t value)
{
    if (statement_ != nullptr) {
        ZulBusyScope busy;
        bound_ = bound_ && g_zul_sqlite3_bind_int64(statement_, index, value) == SQLITE_OK;
    }
    return *this;
}

int ZulStatement::step()
{
    int64_t start = zul_now_us();
    int result = g_zul_sqlite3_step(statement_);
    int64_t spent = zul_now_us() - start;
    if (kind_ == ZulStatementKind::Lookup) {
        zul_db_clock().query_us += spent;
    } else if (g_zul_cfg->log_mode == ZUL_LOG_BUILDTIME) {
        zul_db_clock().statement_us += spent;
    }
    return result;
}

bool ZulStatement::run()
{
    if (statement_ == nullptr) {
        return false;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    bool ok = bound_;
    if (ok) {
        int result;
        do {
            result = step();
        } while (result == SQLITE_ROW);
        // Rows are stepped over, and any result other than SQLITE_DONE counts as a failure.
        ok = result == SQLITE_DONE;
        if (!ok) {
            zul_db_note_error(result);
        }
    }
    // Reset keeps the bound values, so a parameter not bound again carries its old value into the
    // next run.
    g_zul_sqlite3_reset(statement_);
    bound_ = true;
    return ok;
}

int64_t ZulStatement::first_id()
{
    if (statement_ == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    // Stays -1 when a bind or the step failed, which keeps failure apart from 0 for no row.
    int64_t id = -1;
    if (bound_) {
        int result = step();
        if (result == SQLITE_ROW) {
            id = g_zul_sqlite3_column_int64(statement_, 0);
        } else if (result == SQLITE_DONE) {
            id = 0;
        } else {
            zul_db_note_error(result);
        }
    }
    g_zul_sqlite3_reset(statement_);
    bound_ = true;
    return id;
}

int32_t zul_id_of(int64_t id)
{
    // 2147483647 passes, while 2147483648 gives -1 instead of being cut to a wrong id.
    if (id < 0 || id > INT32_MAX) {
        return -1;
    }
    return static_cast<int32_t>(id);
}
