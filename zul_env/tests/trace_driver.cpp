/*
 * A small driver of the trace database for the tests: it records COUNT
 * compile commands the way a traced process does (command row, inputs at
 * start, the output at exit), so several drivers started at once write the
 * same database from several processes.
 *
 *   zul_trace_driver DB WORKDIR TAG COUNT
 *
 * Each command TAG.i reads "TAG.i it's.c" and the shared "common.h" and
 * writes "TAG.i.o" in WORKDIR. Exit status 0 when every command got a row.
 */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "config/zul_config.h"
#include "record/zul_db_command.h"
#include "record/zul_db_connection.h"
#include "record/zul_db_rows.h"
#include "record/zul_sqlite_api.h"
#include "record/zul_trace_db.h"
#include "trace/zul_trace_record.h"

int main(int argc, char** argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: %s DB WORKDIR TAG COUNT\n", argv[0]);
        return 2;
    }
    const std::string tag = argv[3];
    const int count = atoi(argv[4]);
    void* sqlite = nullptr;
    setenv("ZUL_TRACE_OUTPUT", argv[1], 1);
    if (zul_bind_sqlite_library(&sqlite) != 0 || !zul_take_trace_output() || zul_open_sqlite() != 0 ||
        chdir(argv[2]) != 0) {
        fprintf(stderr, "%s: cannot open the trace database\n", argv[0]);
        return 2;
    }
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::string stem = tag + "." + std::to_string(i);
        const std::string source = stem + " it's.c";
        const std::string object = stem + ".o";
        std::ofstream(source) << "int f_" << i << ";\n";
        char* cmd_argv[] = {const_cast<char*>("/bin/true"), const_cast<char*>("-c"), const_cast<char*>(source.c_str()),
                            const_cast<char*>("-o"), const_cast<char*>(object.c_str()), nullptr};
        struct zul_trace_cmd row = {};
        row.state.pwd_id = zul_db_get_pwd_id();
        row.state.cmd_id = zul_parse_build_command(5, cmd_argv, row.state.pwd_id);
        if (row.state.cmd_id <= 0) {
            ++failures;
            continue;
        }
        struct zul_trace_info* info = zul_init_trace_info(&row, object.c_str());
        zul_append_trace_file(&info->inputs, source.c_str(), 0);
        zul_append_trace_file(&info->inputs, "common.h", 0);
        info->flags |= ZUL_TRACE_COMPILER_OUT;
        zul_record_trace_inputs(info);
        std::ofstream(object) << "object of " << stem << "\n";
        zul_update_build_command_runtime(row.state.cmd_id, i);
        zul_parse_trace_info(info);
        zul_free_trace_info(info);
    }
    zul_close_sqlite();
    return failures == 0 ? 0 : 1;
}
