/*
 * Recording a command at its start (see zul_traced_command.h).
 */
#include <stdio.h>
#include <time.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "child/zul_follow_tools.h"
#include "config/zul_config.h"
#include "process/zul_traced_command.h"
#include "record/zul_db_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_trace_db.h"
#include "trace/zul_trace_record.h"
#include "util/zul_text.h"

// Records a starting command and holds the process-wide pointers to its row and argument backup.
// zul_trace_command stores the command first to get its id, lets the row's parser fill
// state->trace, then writes the inputs from it. A step that fails ends the recording, and a record
// already built is dropped rather than kept in part.
struct zul_trace_cmd* g_zul_trace_cmd = nullptr;
struct zul_arg_bak* g_zul_arg_bak = nullptr;

namespace {

constexpr const char kNotTraced[] = "the command is not traced";

void drop_record(struct zul_cmd_state* state)
{
    zul_free_trace_info(state->trace);
    // Later code tests this pointer for null, so it must not keep pointing at the freed record.
    state->trace = nullptr;
}

}  // namespace

void zul_note_database_error(const char* consequence)
{
    char what[ZUL_TRACE_PATH_MAX + 96];
    snprintf(what, sizeof what, "the trace database %s cannot be written (%s)", g_zul_cfg->trace_db_path,
             zul_db_error_text(zul_db_error()));
    zul_note_trace_failure(what, consequence);
}

void zul_take_time(int64_t* sec, int64_t* usec)
{
    ZulBusyScope busy;
    // Zeroed so that a failed clock call gives time 0 instead of stack contents.
    struct timespec now = {};
    clock_gettime(CLOCK_REALTIME, &now);
    *sec = now.tv_sec;
    *usec = now.tv_nsec / 1000;
}

int64_t zul_ms_since(int64_t sec, int64_t usec)
{
    int64_t now_sec = 0;
    int64_t now_usec = 0;
    zul_take_time(&now_sec, &now_usec);
    // The microsecond part may be negative and still adds up: from 10 s 900000 to 12 s 100000 is
    // 2000 - 800 = 1200 ms.
    return (now_sec - sec) * 1000 + (now_usec - usec) / 1000;
}

extern "C" void zul_trace_command(int argc, char** argv, struct zul_trace_cmd* row)
{
    if (row == nullptr) {
        return;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    struct zul_cmd_state* state = &row->state;
    zul_take_time(&state->timing.trace_start_sec, &state->timing.trace_start_usec);
    state->pwd_id = zul_db_get_pwd_id();
    const int32_t id = zul_parse_build_command(argc, argv, state->pwd_id);
    // A negative id ends the recording without a note; an id of 0 is a failure only when the
    // database also reports an error.
    if (id < 0) {
        return;
    }
    if (id == 0 && zul_db_error() != 0) {
        zul_note_database_error(kNotTraced);
        return;
    }
    zul_set_parentid(id);
    state->cmd_id = id;
    if (row->parse != nullptr) {
        // The count is compared with its value before the parse, so earlier failures do not spoil
        // this record.
        const long failures = zul_alloc_failures();
        row->parse(argc, argv, row);
        if (zul_alloc_failures() != failures) {
            // The lists miss what could not be allocated: an incomplete
            // record would relate the outputs to only some of the inputs.
            drop_record(state);
            zul_note_trace_failure("out of memory while reading the command line", kNotTraced);
            return;
        }
    }
    struct zul_trace_info* info = state->trace;
    if (info == nullptr) {
        return;
    }
    // The skip mark also keeps the start hook from forwarding the command and backing up its
    // arguments.
    if (zul_outfile_is_test(info) == 1) {
        state->skip = 1;
        return;
    }
    info->pwd_id = state->pwd_id;
    zul_record_trace_inputs(info);
    // One check after all inputs are written; cmd_id stays set even when the record is dropped.
    if (zul_db_error() != 0) {
        drop_record(state);
        zul_note_database_error(kNotTraced);
    }
}

void zul_reset_traced_command()
{
    // The backup is freed, but the row is only forgotten, since it belongs to the tool table or is
    // a global.
    zul_free_arg_bak(g_zul_arg_bak);
    g_zul_arg_bak = nullptr;
    g_zul_trace_cmd = nullptr;
}
