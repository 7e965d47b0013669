/*
 * The trace database connection of this process.
 *
 * The database named by ZUL_TRACE_OUTPUT must exist with its tables (the
 * schema file installed beside the library sets WAL journaling, under which
 * readers never block the writer). The connection, kept in the
 * configuration record, writes with relaxed syncing, a 5000-page cache and
 * temporary storage in memory. It is open only while the library writes:
 * at the start of a command and at its end, never while the program runs;
 * its files sit on high close-on-exec descriptors (zul_db_descriptors.h).
 *
 * Many processes of a build write at once. A write that finds the database
 * locked waits in steps of 5 milliseconds, but not forever: after about a
 * minute it gives up with one line on standard error, and from then on this
 * process no longer waits (its further rows may be missing, the build goes
 * on). Transactions that group several writes start with BEGIN IMMEDIATE,
 * so they take the write lock at once instead of failing on an upgrade.
 *
 * The time spent in statements, lookups and checksums is counted for the
 * command's timing row.
 */
#ifndef ZUL_RECORD_DB_CONNECTION_H
#define ZUL_RECORD_DB_CONNECTION_H

#include <sqlite3.h>
#include <stdint.h>

/* Most characters of the database path. */
#define ZUL_TRACE_PATH_MAX 4094

extern "C" {
/* Inside the preloaded library: opens "libsqlite3.so.0" and binds it
 * (zul_dlsym_sqlite3), then also takes the database path (init_...). */
int zul_dlsym_sqlite3(void);
int init_zul_sqlite3_cfg(void);

/* Opens the database of the configuration: 0, or -1 (logged at alert
 * level) for an empty path, unbound SQLite or a failed open. */
int zul_open_sqlite(void);

/* Closes the connection, when open. */
void zul_close_sqlite(void);
}

/* Copies ZUL_TRACE_OUTPUT into the configuration when it is non-empty and at
 * most 4094 characters; true when taken. */
bool zul_take_trace_output();

/* The open connection, or null. */
sqlite3* zul_db();

/* Time spent on the trace, in microseconds. */
struct ZulDbClock {
    int64_t checksum_us = 0;
    int64_t statement_us = 0;
    int64_t query_us = 0;
};
ZulDbClock& zul_db_clock();

/* A monotonic clock in microseconds. */
int64_t zul_now_us();

/* How long a write waits for a locked database before it gives up. */
constexpr int kZulBusyLimitMs = 60000;
void zul_db_set_busy_limit_ms(int limit_ms);

/* The first SQLite result code of a failed statement of this process (0:
 * none yet): a full disk, a read-only or damaged database, a schema
 * without the tables. The process's command is then reported untraced. */
int zul_db_error();
void zul_db_note_error(int code);

/* A short text for a SQLite result code. */
const char* zul_db_error_text(int code);

/* Puts the connection state back to its start: closes the connection,
 * clears the clock, the busy limit, the given-up mark and the error. */
void zul_db_reset();

/* Runs one statement text without values (pragmas, transaction control):
 * true when it succeeded. */
bool zul_db_exec(const char* sql);

/* BEGIN IMMEDIATE ... COMMIT around a group of writes, when wanted. */
class ZulDbTransaction {
public:
    explicit ZulDbTransaction(bool wanted);
    ~ZulDbTransaction();
    ZulDbTransaction(const ZulDbTransaction&) = delete;
    ZulDbTransaction& operator=(const ZulDbTransaction&) = delete;

private:
    bool open_ = false;
};

#endif
