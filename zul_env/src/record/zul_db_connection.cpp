/*
 * The trace database connection (see zul_db_connection.h).
 */
#include "record/zul_db_connection.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"
#include "record/zul_db_descriptors.h"
#include "record/zul_sqlite_api.h"

namespace {

// Holds the process's SQLite connection in g_zul_cfg->db_handle and runs statements on it through
// zul_db_exec, which notes the first failure and, in build time mode, adds the time spent to a
// shared clock. The noted error outlives closing, so after a reopen at the end of a command
// zul_db_error still tells of a failure at its start. Only zul_db_reset clears it, along with the
// clock and the wait state. Transaction objects tie BEGIN and COMMIT to a scope.
constexpr int kBusyStepMs = 5;
constexpr const char kConnectionPragmas[] =
    "PRAGMA synchronous = NORMAL; PRAGMA cache_size = 5000; PRAGMA temp_store = MEMORY;";

/* The state of the busy wait. */
struct BusyWait {
    int limit_ms = kZulBusyLimitMs;
    int64_t started_us = 0;
    bool gave_up = false;
};

BusyWait g_busy;
ZulDbClock g_clock;
int g_first_error = 0;

bool build_time_mode() { return g_zul_cfg->log_mode == ZUL_LOG_BUILDTIME; }

int busy_wait(void*, int count)
{
    // Once a wait has run out, later locked statements fail at once, so the program is held up for
    // the full limit no more than once until zul_db_reset.
    if (g_busy.gave_up) {
        return 0;
    }
    int64_t now = zul_now_us();
    // SQLite passes 0 on the first call for a lock, which starts the clock anew for each wait.
    // Returning 1 makes it try again, 0 makes the statement fail as busy. With a limit of 2000 ms
    // the wait ends at the first call after 2000000 microseconds.
    if (count == 0) {
        g_busy.started_us = now;
    } else if (now - g_busy.started_us >= static_cast<int64_t>(g_busy.limit_ms) * 1000) {
        g_busy.gave_up = true;
        char what[ZUL_TRACE_PATH_MAX + 64];
        snprintf(what, sizeof what, "the trace database %s stayed locked for %d s", g_zul_cfg->trace_db_path,
                 g_busy.limit_ms / 1000);
        zul_note_trace_failure(what, "this command's trace is incomplete");
        return 0;
    }
    struct timespec step = {0, kBusyStepMs * 1000000L};
    nanosleep(&step, nullptr);
    return 1;
}

}  // namespace

int64_t zul_now_us()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

ZulDbClock& zul_db_clock() { return g_clock; }

void zul_db_set_busy_limit_ms(int limit_ms) { g_busy.limit_ms = limit_ms; }

sqlite3* zul_db() { return static_cast<sqlite3*>(g_zul_cfg->db_handle); }

int zul_db_error() { return g_first_error; }

void zul_db_note_error(int code)
{
    if (g_first_error == 0 && code != SQLITE_OK) {
        g_first_error = code;
    }
}

const char* zul_db_error_text(int code)
{
    // The low byte is the primary result code, so extended codes share its text: 517 & 0xff is 5,
    // SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return "database or disk is full";
    case SQLITE_IOERR:
        return "disk I/O error";
    case SQLITE_READONLY:
        return "the database is read-only";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "the database is locked";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return "the file is not a trace database or is damaged";
    case SQLITE_CANTOPEN:
        return "the database cannot be opened";
    case SQLITE_ERROR:
        return "the database lacks the trace tables";
    case SQLITE_NOMEM:
        return "out of memory";
    default:
        return "SQLite error";
    }
}

void zul_db_reset()
{
    zul_close_sqlite();
    g_busy = BusyWait();
    g_clock = ZulDbClock();
    g_first_error = 0;
}

bool zul_take_trace_output()
{
    const char* path = getenv("ZUL_TRACE_OUTPUT");
    if (path == nullptr || path[0] == '\0' || strlen(path) > ZUL_TRACE_PATH_MAX) {
        return false;
    }
    return strcpy_s(g_zul_cfg->trace_db_path, sizeof g_zul_cfg->trace_db_path, path) == SEC_EOK;
}

extern "C" int zul_open_sqlite(void)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    const char* path = g_zul_cfg->trace_db_path;
    if (path[0] == '\0') {
        return -1;
    }
    if (g_zul_sqlite3_open == nullptr || !zul_sqlite_bound()) {
        zul_log_always(LOG_ALERT, "%s g_zul_sqlite3_open is null\n", "zul_open_sqlite");
        return -1;
    }
    if (zul_db() != nullptr) {
        return 0;
    }
    // The database must exist: opening a missing file would create an empty
    // database without tables beside the build.
    struct stat st;
    sqlite3* db = nullptr;
    // This setting lasts while the connection is open; the failure path below and zul_close_sqlite
    // both undo it.
    zul_db_descriptors_high();
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || g_zul_sqlite3_open(path, &db) != SQLITE_OK) {
        zul_log_always(LOG_ALERT, "%s sqlite3_open %s failed.\n", "zul_open_sqlite", path);
        // SQLite can hand out a handle even when opening fails, and it must be closed all the
        // same.
        if (db != nullptr) {
            g_zul_sqlite3_close(db);
        }
        zul_db_descriptors_default();
        return -1;
    }
    g_zul_cfg->db_handle = db;
    g_zul_sqlite3_busy_handler(db, busy_wait, nullptr);
    zul_db_exec(kConnectionPragmas);
    return 0;
}

extern "C" void zul_close_sqlite(void)
{
    sqlite3* db = zul_db();
    if (db == nullptr) {
        return;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    if (g_zul_sqlite3_close != nullptr) {
        g_zul_sqlite3_close(db);
    }
    g_zul_cfg->db_handle = nullptr;
    zul_db_descriptors_default();
}

bool zul_db_exec(const char* sql)
{
    sqlite3* db = zul_db();
    if (db == nullptr) {
        return false;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    int64_t start = zul_now_us();
    int result = g_zul_sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    zul_db_note_error(result);
    bool ok = result == SQLITE_OK;
    if (build_time_mode()) {
        g_clock.statement_us += zul_now_us() - start;
    }
    return ok;
}

ZulDbTransaction::ZulDbTransaction(bool wanted)
{
    if (wanted) {
        // IMMEDIATE takes the write lock here, so waiting for other processes happens before the
        // first statement and not midway. If it fails, open_ is false and the destructor does
        // nothing.
        open_ = zul_db_exec("BEGIN IMMEDIATE;");
    }
}

ZulDbTransaction::~ZulDbTransaction()
{
    // A failed COMMIT can leave the transaction open, so it is rolled back to free the connection
    // for later statements.
    if (open_ && !zul_db_exec("COMMIT;")) {
        zul_db_exec("ROLLBACK;");
    }
}
