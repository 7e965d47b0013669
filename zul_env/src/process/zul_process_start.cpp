/*
 * The replacement of __libc_start_main, which every dynamically linked
 * program calls before its main: it decides whether the starting program
 * is a build tool to trace, records its command while the program has not
 * run yet, starts the forward tools, and calls the C library's own
 * __libc_start_main.
 *
 * Every argument reaches the real function as the program passed it (init
 * and fini are null in programs built against a C library of 2.34 or
 * later, and must stay so). Only the argument vector may differ: a traced
 * link asked for a map file gets one more argument, in a new vector that
 * ends with a null pointer like the original and lives as long as the
 * program.
 */
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "child/zul_follow_tools.h"
#include "config/zul_config.h"
#include "interpose/zul_hooks.h"
#include "process/zul_lifecycle.h"
#include "process/zul_linker_map.h"
#include "process/zul_tool_cfg.h"
#include "process/zul_trace_choice.h"
#include "process/zul_traced_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_sqlite_api.h"
#include "trace/zul_trace_record.h"

namespace {

using zul_main_fn = int (*)(int, char**, char**);
using zul_void_fn = void (*)(void);
using zul_start_main_fn = int (*)(zul_main_fn, int, char**, zul_main_fn, zul_void_fn, zul_void_fn, void*);

constexpr const char kNotTraced[] = "the command is not traced";

/* Binds SQLite and opens the database: false, with the one line on
 * standard error, when the command cannot be traced. */
bool open_trace_database()
{
    if (init_zul_sqlite3_cfg() != 0) {
        zul_note_trace_failure(zul_sqlite_bound() ? "ZUL_TRACE_OUTPUT names no trace database (unset or too long)"
                                                  : "the SQLite library libsqlite3.so.0 cannot be loaded",
                               kNotTraced);
        return false;
    }
    if (zul_open_sqlite() != 0) {
        char what[ZUL_TRACE_PATH_MAX + 64];
        snprintf(what, sizeof what, "the trace database %s cannot be opened", g_zul_cfg->trace_db_path);
        zul_note_trace_failure(what, kNotTraced);
        return false;
    }
    return true;
}

/* The start of the process up to the program's own run: the argument
 * vector the program runs with (argv, or a widened copy with its count in
 * *run_argc). */
char** start_process(int argc, char** argv, int* run_argc)
{
    ZulBusyScope busy;
    modify_build_tool_cfg(argc, argv);
    g_zul_pid = zul_libc_getpid();
    const char* name = zul_short_name();
    // A program started without even its own name has no command to record.
    if (argc < 1 || argv == nullptr || argv[0] == nullptr || zul_skip_trace(name, argc, argv) == 1) {
        return argv;
    }
    struct zul_trace_cmd* row = zul_choose_trace_cmd(name, zul_libc_getppid());
    g_zul_trace_cmd = row;
    if (row != nullptr && open_trace_database()) {
        zul_trace_command(argc, argv, row);
        // The program runs with none of the library's descriptors open: the
        // end of the process opens the database again.
        zul_close_sqlite();
    }
    const int32_t cmd_id = row != nullptr ? row->state.cmd_id : 0;
    if (row == nullptr || row->state.skip == 0) {
        zul_forward_build_command(argc, argv, cmd_id);
        g_zul_arg_bak = zul_copyargv_if_backcall_enable(argc, argv, cmd_id);
    }
    if (row == nullptr) {
        return argv;
    }
    zul_take_time(&row->state.timing.run_start_sec, &row->state.timing.run_start_usec);
    if (row->state.ld_map_dir != nullptr && row->state.user_map_file == nullptr) {
        char** widened = zul_add_ld_map_argument(argc, argv, row->state.ld_map_dir, cmd_id);
        if (widened != nullptr) {
            *run_argc = argc + 1;
            return widened;
        }
    }
    return argv;
}

}  // namespace

extern "C" ZUL_EXPORT int __libc_start_main(zul_main_fn main, int argc, char** argv, zul_main_fn init,
                                            zul_void_fn fini, zul_void_fn rtld_fini, void* stack_end)
{
    const int saved_errno = errno;
    auto real = reinterpret_cast<zul_start_main_fn>(zul_next_symbol("__libc_start_main"));
    if (real == nullptr) {
        zul_note("ZUL_ENV: __libc_start_main cannot be bound\n");
        _exit(127);
    }
    int run_argc = argc;
    char** run_argv = argv;
    if (__atomic_load_n(&g_zul_ready, __ATOMIC_ACQUIRE) != 0) {
        run_argv = start_process(argc, argv, &run_argc);
        zul_wrap_random_stdin();
    }
    errno = saved_errno;
    return real(main, run_argc, run_argv, init, fini, rtld_fini, stack_end);
}
