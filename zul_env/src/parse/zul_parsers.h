/*
 * The command-line parsers of the traced tools and the tool table that
 * chooses them.
 *
 * A parser reads the argument vector of the starting program and fills the
 * trace record of its tool-table row (trace/zul_trace_record.h) with the
 * command's outputs, inputs, input-output pairs and extra inputs; the record
 * is written to the trace database around the program's run. Parsers run
 * once per process, in the start hook, before the program's main; a parser
 * that finds nothing records nothing. Their int result is not used.
 *
 * Sources, one concern each:
 *   zul_response_file    @FILE and --via=FILE arguments, word splitting
 *   zul_cmdline_scan     the generic option scanner and option readers
 *   zul_gcc_parser       the compiler driver
 *   zul_cc1_as_parsers   the compiler proper and the assembler
 *   zul_header_pass      headers of a compilation, asked of the compiler
 *   zul_dep_file         the compiler's dependency rule
 *   zul_ld_parser        the linker's command line
 *   zul_ld_inputs        the linker's inputs and library resolution
 *   zul_ld_script        INPUT, GROUP and SEARCH_DIR of linker scripts
 *   zul_ar_parser        ar and armar
 *   zul_binutils_parsers strip, objcopy, elfedit, ranlib
 *   zul_elfutils_parsers eu-strip, eu-elfcompress, eu-unstrip
 *   zul_debuginfo_parsers dwz, sepdebugcrcfix, debugedit
 *   zul_kernel_parsers   build, sortextable, recordmcount, pesign, perl
 *   zul_patch_parser     patch
 *   zul_arm_parsers      armcc, armasm, armlink, fromelf
 *   zul_iar_parsers      iccarm, iarchive
 *   zul_nasm_parser      nasm
 *   zul_copy_parser      cp, mv, ln, install
 *   zul_template_*       tools described in the template file
 *   zul_tool_table       the rows and their look-up
 */
#ifndef ZUL_PARSE_PARSERS_H
#define ZUL_PARSE_PARSERS_H

#include "trace/zul_trace_record.h"

/* The number of rows of the tool table. */
#define ZUL_TOOL_TABLE_ROWS 72

extern "C" {
int zul_parse_gcc_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_cc1_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_as_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_ld_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_ar_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_armar_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_strip_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_elfedit_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_ranlib_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_objcopy_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_dwz_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_patch_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_build_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_sortextable_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_pesign_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_recordmcount_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_perl_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_armcc_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_armasm_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_armlink_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_fromelf_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_sepdebugcrcfix_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_debugedit_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_iccarm_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_iarchive_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_eu_strip_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_eu_elfcompress_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_eu_unstrip_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_nasm_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_prase_cp_cmd(int argc, char** argv, struct zul_trace_cmd* row);
int zul_parse_template_cmd(int argc, char** argv, struct zul_trace_cmd* row);

/* The tool table: 72 rows, each a tool name, its parser (or none: the
 * command row alone is recorded) and the per-command trace state. */
extern struct zul_trace_cmd g_trace_compile_group[ZUL_TOOL_TABLE_ROWS];
/* The row of tools described in the template file. */
extern struct zul_trace_cmd g_trace_template_cmd;
/* The row of commands recorded without files. */
extern struct zul_trace_cmd g_trace_build_default;

/* The table row of a tool name (compared exactly), or null for a null or
 * empty name or an unknown tool. */
struct zul_trace_cmd* get_compile_parse_cmd(const char* name);
}

/* Releases and clears the trace state of every row (the end of a traced
 * command clears its own row; tests reset them all). */
void zul_reset_tool_table();

#endif
