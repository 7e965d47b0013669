/*
 * The end of a traced command (see zul_traced_command.h).
 */
#include <stdio.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "child/zul_follow_tools.h"
#include "config/zul_config.h"
#include "parse/zul_template.h"
#include "process/zul_linker_map.h"
#include "process/zul_traced_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "record/zul_trace_db.h"
#include "trace/zul_trace_record.h"

namespace {

/* The linker's map: written where ZUL_LD_MAP_PATH asked (the start hook
 * added the option), or copied there from the command's own map file. */
void finish_linker_map(const struct zul_cmd_state& state)
{
    if (state.ld_map_dir == nullptr) {
        return;
    }
    if (state.user_map_file != nullptr && state.cmd_id > 0) {
        zul_copy_ld_map(state.user_map_file, state.ld_map_dir, state.cmd_id);
    }
}

/* The connection, closed while the program ran, for the end of the
 * command's trace. */
void reopen_trace_database()
{
    if (zul_db() == nullptr && zul_open_sqlite() != 0) {
        char what[ZUL_TRACE_PATH_MAX + 64];
        snprintf(what, sizeof what, "the trace database %s cannot be opened", g_zul_cfg->trace_db_path);
        zul_note_trace_failure(what, "the command's files are not recorded");
    }
}

void run_backward_tools(const struct zul_cmd_state& state)
{
    struct zul_arg_bak* copy = g_zul_arg_bak;
    g_zul_arg_bak = nullptr;
    if (copy != nullptr && state.skip == 0) {
        zul_backward_build_command(copy->argc, copy->argv, copy->cmd_id);
    }
    zul_free_arg_bak(copy);
}

void record_files(struct zul_cmd_state* state)
{
    struct zul_trace_info* info = state->trace;
    if (info == nullptr) {
        return;
    }
    info->cmd_id = state->cmd_id;
    if (state->skip == 0) {
        zul_parse_trace_info(info);
        if (g_zul_cfg->log_mode == ZUL_LOG_BUILDTIME) {
            zul_insert_trace_time(state);
        }
    }
    zul_free_trace_info(info);
    state->trace = nullptr;
}

}  // namespace

void zul_trace_fini(ZulExitRoad road)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    struct zul_trace_cmd* row = g_zul_trace_cmd;
    if (row != nullptr) {
        struct zul_cmd_state* state = &row->state;
        // Outputs and the linker's map may still lie in stream buffers.
        // Through exit the C library flushes every stream right after the
        // destructors anyway, so flushing them first writes nothing the
        // program would not have written; a program that leaves through
        // _exit has chosen to drop its buffers.
        if (road == ZulExitRoad::Exit) {
            fflush(nullptr);
        }
        finish_linker_map(*state);
        run_backward_tools(*state);
        if (state->cmd_id > 0) {
            state->timing.runtime_ms = zul_ms_since(state->timing.run_start_sec, state->timing.run_start_usec);
        }
        if (state->cmd_id > 0 || state->trace != nullptr) {
            reopen_trace_database();
        }
        if (state->cmd_id > 0) {
            zul_update_build_command_runtime(state->cmd_id, state->timing.runtime_ms);
        }
        record_files(state);
        if (zul_db_error() != 0) {
            zul_note_database_error("the trace of the command is incomplete");
        }
    }
    zul_free_template_cfg();
    zul_close_sqlite();
}
