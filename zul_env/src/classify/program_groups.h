/*
 * Groups of programs recognised by their short name: the white group
 * (never traced), the make family (whose random-device reads are also never
 * replaced), the shells, and the cross-tool prefixes of names such as
 * aarch64-linux-gnu-gcc.
 */
#ifndef ZUL_CLASSIFY_PROGRAM_GROUPS_H
#define ZUL_CLASSIFY_PROGRAM_GROUPS_H

extern "C" {
/* The 65 programs that are never traced. */
extern const char* const g_trace_white_group[];

/* The white-group entry equal to name, or null. */
const char* zul_get_trace_white_cmd(const char* name);

/* 1 for make, cmake, gmake, qmake, dmake, pmake, emake and remake, else 0. */
int zul_process_is_make(const char* name);

/* 1 for sh, fish, ash, bash, dash, csh, ksh, tcsh and zsh, else 0. */
int zul_process_is_shell(const char* name);

/* 1 when the program (a path or a short name) is GCC's wrapper of ar or
 * ranlib, with or without a cross prefix and a version (gcc-ar,
 * x86_64-linux-gnu-gcc-ranlib-12), else 0. The wrapper runs the real tool
 * as its child, with the plugin of the link-time optimiser: the child's
 * command writes the archive. */
int zul_is_gcc_archive_wrapper(const char* program);

/* The tool name after a cross prefix, a pointer into name: the three names
 * that keep their dash (eu-strip, eu-elfcompress, eu-unstrip) as they are,
 * also after a prefix; otherwise the text after the last '-'. */
const char* zul_get_cmd_after_dash(const char* name);

/* The name cut at its last '-' and then without its cross prefix, in new
 * memory (gcc-9 and aarch64-linux-gnu-gcc-12 give gcc); null when the name
 * has no '-'. */
char* zul_convert_gnu_cmd_endswith_digit(const char* name);
}

#endif
