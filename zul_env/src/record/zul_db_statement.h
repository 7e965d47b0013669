/*
 * One prepared statement of the trace database: its values are bound
 * (texts as texts, numbers as 64-bit integers), never pasted into the
 * statement text. A write counts its time as statement time (in the
 * "buildtime" log mode), a lookup as query time.
 *
 * The statement is finalized when the object goes; run() and first_id()
 * reset it, so it can be bound and run again for the next row.
 */
#ifndef ZUL_RECORD_DB_STATEMENT_H
#define ZUL_RECORD_DB_STATEMENT_H

#include <sqlite3.h>
#include <stdint.h>

enum class ZulStatementKind { Write, Lookup };

class ZulStatement {
public:
    ZulStatement(const char* sql, ZulStatementKind kind);
    ~ZulStatement();
    ZulStatement(const ZulStatement&) = delete;
    ZulStatement& operator=(const ZulStatement&) = delete;

    /* True when the statement was prepared. */
    bool ok() const { return statement_ != nullptr; }

    /* Binds parameter index (from 1); a failed bind fails the next run. */
    ZulStatement& text(int index, const char* value);
    ZulStatement& number(int index, int64_t value);

    /* Runs a write to its end: true when it succeeded. */
    bool run();

    /* Runs a lookup: the first column of the first row, 0 when there is no
     * row, -1 when it fails. */
    int64_t first_id();

private:
    int step();

    sqlite3_stmt* statement_ = nullptr;
    ZulStatementKind kind_;
    bool bound_ = true;
};

/* The id a lookup gives, as the 32-bit ids of the trace record: 0 for no
 * row, -1 for a failure or an id out of range. */
int32_t zul_id_of(int64_t id);

#endif
