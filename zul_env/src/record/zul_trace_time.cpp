/*
 * The timing row of a traced command (see zul_trace_db.h).
 */
#include <time.h>

#include "base/zul_busy.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "record/zul_trace_db.h"

// Computes the trace time of a command, turns the database clock's microseconds into milliseconds,
// keeps both in the state and writes the row; without a command id it returns -1 and changes
// nothing.
extern "C" int zul_insert_trace_time(struct zul_cmd_state* state)
{
    if (state == nullptr || state->cmd_id <= 0) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct zul_trace_timing& timing = state->timing;
    // The microsecond part may be negative: from 10 s 900000 us to 12 s 100000 us gives 2000 - 800
    // = 1200 ms.
    timing.total_ms = (static_cast<int64_t>(now.tv_sec) - timing.trace_start_sec) * 1000 +
                      (now.tv_nsec / 1000 - timing.trace_start_usec) / 1000;
    const ZulDbClock& clock = zul_db_clock();
    timing.checksum_ms = clock.checksum_us / 1000;
    timing.statement_ms = clock.statement_us / 1000;
    timing.query_ms = clock.query_us / 1000;
    return zul_write_build_time(state->cmd_id, timing.runtime_ms, timing.total_ms, timing.checksum_ms,
                                timing.statement_ms, timing.query_ms);
}
