/*
 * The choice of the traced row (see zul_trace_choice.h).
 */
#include "process/zul_trace_choice.h"

#include <stdlib.h>
#include <string.h>

#include "classify/program_groups.h"
#include "classify/zul_parent.h"
#include "config/zul_config.h"
#include "parse/zul_parsers.h"
#include "parse/zul_template.h"
#include "process/zul_ancestry.h"

// Filters out programs that are not traced, then finds the row for the others by name and by the
// processes above them. The name lookup goes from the most direct match to the mapped one, and the
// first hit wins.
extern "C" int zul_skip_trace(const char* name, int argc, char** argv)
{
    if (g_zul_cfg->trace_flag == 0 || name == nullptr) {
        return 1;
    }
    if (strcmp(name, "sh") == 0 && argc > 2 && argv != nullptr && argv[1] != nullptr && strcmp(argv[1], "-c") == 0) {
        return 1;
    }
    if (zul_get_trace_white_cmd(name) != nullptr) {
        return 1;
    }
    return is_in_zul_process_list(ZUL_KIND_TRACE_WHITE) != 0 ? 1 : 0;
}

extern "C" struct zul_trace_cmd* zul_find_trace_cmd(const char* name)
{
    const char* tool = zul_get_cmd_after_dash(name);
    struct zul_trace_cmd* row = get_compile_parse_cmd(tool);
    if (row != nullptr) {
        return row;
    }
    // The conversion starts from the full name, not from the part after the dash. Its result is
    // owned here and freed right after the lookup.
    char* unversioned = zul_convert_gnu_cmd_endswith_digit(name);
    if (unversioned != nullptr) {
        row = get_compile_parse_cmd(unversioned);
        free(unversioned);
        if (row != nullptr) {
            return row;
        }
    }
    return get_compile_parse_cmd(zul_get_trace_map(tool));
}

struct zul_trace_cmd* zul_choose_trace_cmd(const char* name, pid_t parent)
{
    struct zul_trace_cmd* row = zul_find_trace_cmd(name);
    // A result of 0 means that the template describes the program.
    if (row == nullptr && zul_is_template_cmd(name) == 0) {
        row = &g_trace_template_cmd;
    }
    if (row != nullptr) {
        if (zul_is_configure_or_test_process(parent) == 1) {
            // The mark must be set before row changes, or it would land on the shared default row,
            // whose skip state the start hook reads next.
            row->state.skip = 1;
            row = &g_trace_build_default;
        }
        return row;
    }
    return zul_is_valid_parent(parent) == 1 ? &g_trace_build_default : nullptr;
}
