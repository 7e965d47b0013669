/*
 * A driver that traces one command the way the start and exit hooks of the
 * preloaded library do, for the tests of the tool parsers:
 *
 *   zul_parse_driver PROGRAM ARGS...
 *
 * with ZUL_TRACE_OUTPUT naming the trace database. It picks the tool-table
 * row by the program's name (after a cross prefix; failing that a section
 * of the template file, failing that no parser), records the command row
 * and the parser's inputs, runs the program (with the driver's standard
 * input, without any preloaded library), then records the outputs and the
 * relations. Its exit status is the program's.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "classify/program_groups.h"
#include "config/zul_config.h"
#include "parse/zul_parsers.h"
#include "parse/zul_template.h"
#include "record/zul_db_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "record/zul_sqlite_api.h"
#include "record/zul_trace_db.h"
#include "util/zul_text.h"

namespace {

struct zul_trace_cmd* choose_row(const char* program)
{
    const char* name = zul_base_name(program);
    struct zul_trace_cmd* row = get_compile_parse_cmd(zul_get_cmd_after_dash(name));
    if (row == nullptr && zul_is_template_cmd(name) == 0) {
        row = &g_trace_template_cmd;
    }
    return row != nullptr ? row : &g_trace_build_default;
}

int run_program(char** argv)
{
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("LD_PRELOAD");
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) {
        return 127;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s PROGRAM ARGS...\n", argv[0]);
        return 2;
    }
    void* sqlite = nullptr;
    if (zul_bind_sqlite_library(&sqlite) != 0 || !zul_take_trace_output() || zul_open_sqlite() != 0) {
        fprintf(stderr, "%s: cannot open the trace database\n", argv[0]);
        return 2;
    }
    const int count = argc - 1;
    char** command = argv + 1;
    struct zul_trace_cmd* row = choose_row(command[0]);
    row->state.pwd_id = zul_db_get_pwd_id();
    row->state.cmd_id = zul_parse_build_command(count, command, row->state.pwd_id);
    zul_set_parentid(row->state.cmd_id);
    if (row->parse != nullptr) {
        row->parse(count, command, row);
    }
    struct zul_trace_info* info = row->state.trace;
    if (info != nullptr && zul_outfile_is_test(info)) {
        row->state.skip = 1;
    } else if (info != nullptr) {
        info->pwd_id = row->state.pwd_id;
        zul_record_trace_inputs(info);
    }
    const int status = run_program(command);
    if (row->state.cmd_id > 0) {
        zul_update_build_command_runtime(row->state.cmd_id, 0);
    }
    if (info != nullptr && row->state.skip == 0) {
        info->cmd_id = row->state.cmd_id;
        zul_parse_trace_info(info);
    }
    zul_reset_tool_table();
    zul_close_sqlite();
    return status;
}
