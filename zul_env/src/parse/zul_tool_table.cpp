/*
 * The tool table (see zul_parsers.h): the rows in their fixed order, with
 * constant initial values only (no code runs to build it).
 */
#include <stdlib.h>
#include <string.h>

#include "parse/zul_parsers.h"
#include "parse/zul_template.h"

// Ties each known tool name to the function that parses its command line and to the state kept for
// that tool. get_compile_parse_cmd hands out pointers into the global table, so what is stored in
// a row's state stays there until zul_reset_tool_table frees it. The template and default rows
// stand outside the table and are not found by name, but are reset along with it. The macro leaves
// the state of a row zeroed.
#define ZUL_ROW(name, parser) {name, parser, {}}

// Rows with the same parser still have separate state, as gcc and g++ do. A null parser marks a
// name that is known but has no parser here, so test it before calling. Keep ZUL_TOOL_TABLE_ROWS
// equal to the number of rows: extra rows do not compile, and missing ones leave zeroed rows at
// the end that the lookup would compare too.
struct zul_trace_cmd g_trace_compile_group[ZUL_TOOL_TABLE_ROWS] = {
    ZUL_ROW("gcc", zul_parse_gcc_cmd),
    ZUL_ROW("cc1", zul_parse_cc1_cmd),
    ZUL_ROW("as", zul_parse_as_cmd),
    ZUL_ROW("ld", zul_parse_ld_cmd),
    ZUL_ROW("lld", zul_parse_ld_cmd),
    ZUL_ROW("ld.lld", zul_parse_ld_cmd),
    ZUL_ROW("collect2", nullptr),
    ZUL_ROW("g++", zul_parse_gcc_cmd),
    ZUL_ROW("cc1plus", zul_parse_cc1_cmd),
    ZUL_ROW("cc", zul_parse_gcc_cmd),
    ZUL_ROW("c++", zul_parse_gcc_cmd),
    ZUL_ROW("cpp", zul_parse_gcc_cmd),
    ZUL_ROW("xcc", zul_parse_gcc_cmd),
    ZUL_ROW("xgcc", zul_parse_gcc_cmd),
    ZUL_ROW("xg++", zul_parse_gcc_cmd),
    ZUL_ROW("gfortran", zul_parse_gcc_cmd),
    ZUL_ROW("f77", zul_parse_gcc_cmd),
    ZUL_ROW("f95", zul_parse_gcc_cmd),
    ZUL_ROW("ar", zul_parse_ar_cmd),
    ZUL_ROW("strip", zul_parse_strip_cmd),
    ZUL_ROW("elfedit", zul_parse_elfedit_cmd),
    ZUL_ROW("ld.gold", zul_parse_ld_cmd),
    ZUL_ROW("ld.bfd", zul_parse_ld_cmd),
    ZUL_ROW("ranlib", zul_parse_ranlib_cmd),
    ZUL_ROW("objcopy", zul_parse_objcopy_cmd),
    ZUL_ROW("dwz", zul_parse_dwz_cmd),
    ZUL_ROW("patch", zul_parse_patch_cmd),
    ZUL_ROW("build", zul_parse_build_cmd),
    ZUL_ROW("sortextable", zul_parse_sortextable_cmd),
    ZUL_ROW("pesign", zul_parse_pesign_cmd),
    ZUL_ROW("recordmcount", zul_parse_recordmcount_cmd),
    ZUL_ROW("perl", zul_parse_perl_cmd),
    ZUL_ROW("armar", zul_parse_armar_cmd),
    ZUL_ROW("armcc", zul_parse_armcc_cmd),
    ZUL_ROW("armasm", zul_parse_armasm_cmd),
    ZUL_ROW("armlink", zul_parse_armlink_cmd),
    ZUL_ROW("ocamlfind", nullptr),
    ZUL_ROW("ocamlc", nullptr),
    ZUL_ROW("ocamlc.byte", nullptr),
    ZUL_ROW("ocamlc.opt", nullptr),
    ZUL_ROW("ocamlcp", nullptr),
    ZUL_ROW("ocamlcp.byte", nullptr),
    ZUL_ROW("ocamlcp.opt", nullptr),
    ZUL_ROW("ocamlmklib", nullptr),
    ZUL_ROW("ocamlmklib.byte", nullptr),
    ZUL_ROW("ocamlmklib.opt", nullptr),
    ZUL_ROW("ocamlmktop", nullptr),
    ZUL_ROW("ocamlmktop.byte", nullptr),
    ZUL_ROW("ocamlmktop.opt", nullptr),
    ZUL_ROW("ocamldep", nullptr),
    ZUL_ROW("ocamllex", nullptr),
    ZUL_ROW("ocamlopt", nullptr),
    ZUL_ROW("ocamlopt.opt", nullptr),
    ZUL_ROW("fromelf", zul_parse_fromelf_cmd),
    ZUL_ROW("sepdebugcrcfix", zul_parse_sepdebugcrcfix_cmd),
    ZUL_ROW("debugedit", zul_parse_debugedit_cmd),
    ZUL_ROW("iarbuild", nullptr),
    ZUL_ROW("iccarm", zul_parse_iccarm_cmd),
    ZUL_ROW("iarchive", zul_parse_iarchive_cmd),
    ZUL_ROW("clang++", zul_parse_gcc_cmd),
    ZUL_ROW("clang.real", zul_parse_gcc_cmd),
    ZUL_ROW("clang", zul_parse_gcc_cmd),
    ZUL_ROW("vexc", zul_parse_gcc_cmd),
    ZUL_ROW("eu-strip", zul_parse_eu_strip_cmd),
    ZUL_ROW("eu-elfcompress", zul_parse_eu_elfcompress_cmd),
    ZUL_ROW("eu-unstrip", zul_parse_eu_unstrip_cmd),
    ZUL_ROW("nasm", zul_parse_nasm_cmd),
    ZUL_ROW("cp", zul_prase_cp_cmd),
    ZUL_ROW("mv", zul_prase_cp_cmd),
    ZUL_ROW("ln", zul_prase_cp_cmd),
    ZUL_ROW("install", zul_prase_cp_cmd),
    ZUL_ROW("ccache", nullptr),
};

// Serves whichever tool the loaded template section describes; that tool's own name is in
// g_zul_template_conf, not in this row.
struct zul_trace_cmd g_trace_template_cmd = ZUL_ROW("template", zul_parse_template_cmd);
struct zul_trace_cmd g_trace_build_default = ZUL_ROW("default", nullptr);

#undef ZUL_ROW

namespace {

void reset_row(struct zul_trace_cmd* row)
{
    // The row owns these three, so the two strings must come from malloc or be null. They are
    // freed before the state is cleared, since clearing first would lose the pointers. The name
    // and the parser stay.
    zul_free_trace_info(row->state.trace);
    free(row->state.ld_map_dir);
    free(row->state.user_map_file);
    row->state = {};
}

}  // namespace

extern "C" struct zul_trace_cmd* get_compile_parse_cmd(const char* name)
{
    if (name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    for (struct zul_trace_cmd& row : g_trace_compile_group) {
        // The whole name must match, with case: "ld.lld" finds its own row and not that of "ld".
        if (strcmp(row.name, name) == 0) {
            return &row;
        }
    }
    return nullptr;
}

void zul_reset_tool_table()
{
    for (struct zul_trace_cmd& row : g_trace_compile_group) {
        reset_row(&row);
    }
    reset_row(&g_trace_template_cmd);
    reset_row(&g_trace_build_default);
    // Pointers to rows stay good after a reset, but a trace or string taken from a row earlier is
    // gone. With the template configuration freed as well, the next zul_is_template_cmd reads the
    // file again.
    zul_free_template_cfg();
}
