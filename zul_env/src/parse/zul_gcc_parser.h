/*
 * The compiler driver's command line (gcc, g++, clang and their like): what
 * the driver is asked to do, and the files it reads and writes.
 *
 * Modes (get_gcc_parse_mode):
 *  0  an output is named (-o X or -oX): that output, and the sources, are
 *     recorded; object files are never compiler inputs;
 *  1  -c without -o: each source gives an object of its base name (.o);
 *  2  -S without -o: each source gives assembly of its base name (.s);
 *  3  -E, or linking to the default output: no files are recorded.
 * A header compiled in modes 1 and 2 gives its path followed by ".gch".
 *
 * The ARM compiler reads the same way (parse/zul_arm_parsers.cpp).
 */
#ifndef ZUL_PARSE_GCC_PARSER_H
#define ZUL_PARSE_GCC_PARSER_H

#include "parse/zul_cmdline_scan.h"

struct zul_trace_cmd;
struct zul_trace_info;
struct zul_trace_file;

enum zul_gcc_mode {
    ZUL_GCC_OUTPUT_NAMED = 0,
    ZUL_GCC_COMPILE = 1,
    ZUL_GCC_ASSEMBLY = 2,
    ZUL_GCC_NO_FILES = 3
};

extern "C" {
int zul_parse_gcc_cmd(int argc, char** argv, struct zul_trace_cmd* row);

/* The mode of an argument vector (enum zul_gcc_mode). */
int get_gcc_parse_mode(int argc, char** argv);

/* Names the output of every pair of the record for mode 1 or 2; 0, or -1
 * for another mode or a null record. */
int zul_parse_gcc_multi_output_file(int mode, struct zul_trace_info* info);

/* 1 for an existing regular file (or symbolic link) that is not an object
 * file, else 0; -1 for null. */
int zul_gcc_check_input_valid(const char* path);

/* 1 unless the name is "-" or "/dev/null"; -1 for null. */
int zul_gcc_output_name_valid(const char* name);

/* The output that compiling input gives in mode 1 or 2, in new memory, or
 * null (object files, names without '.'). */
char* zul_get_gcc_output_name(const char* input, int mode);

/* The readable folders of the -L options (-L X and -LX), as a file list
 * (free with zul_free_trace_file). */
struct zul_trace_file* zul_get_gcc_lib_path(int argc, char** argv);
}

/* How one compiler driver's command line reads. */
struct ZulCompilerDialect {
    ZulOptionList value_options;              /* options whose next argument is their value */
    const char* glued_output = nullptr;       /* "-o" when -oNAME names the output too */
    ZulArgTest compile_input_test = nullptr;  /* inputs in modes 1 and 2; null: zul_check_input_valid */
    const char* output_dir_option = nullptr;  /* "OPTION=FOLDER" that puts mode 1 and 2 outputs in FOLDER */
};

/* The compiler driver's road for a dialect: response files (the expanded
 * command recorded), the mode, then the files of that mode. */
int zul_parse_compiler_command(int argc, char** argv, struct zul_trace_cmd* row, const ZulCompilerDialect& dialect);

#endif
