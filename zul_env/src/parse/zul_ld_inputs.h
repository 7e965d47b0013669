/*
 * What a link reads: the inputs named on the linker's command line and in
 * its linker scripts, with the libraries (-lNAME) resolved along the
 * search folders the way the linker finds them.
 *
 * The lists live for one parse (zul_ld_lists); the inputs end up in the
 * command's trace record. A library name is kept in the inputs, in its
 * place, as an unresolved entry (file type 15) until the folders are all
 * known; then each is resolved by the folders in command-line order:
 * ":FILE" as FOLDER/FILE, NAME as FOLDER/libNAME.so, then FOLDER/libNAME.a.
 * A library that is a text file (such as libc.so) is a linker script and is
 * read in turn; a library found nowhere is dropped.
 *
 * Files: zul_ld_inputs.cpp (lists and resolution), zul_ld_script.cpp
 * (linker scripts), zul_ld_parser.cpp (the command line).
 */
#ifndef ZUL_PARSE_LD_INPUTS_H
#define ZUL_PARSE_LD_INPUTS_H

struct zul_trace_file;

struct zul_ld_lists {
    struct zul_trace_file* input;  /* files and unresolved libraries, in order */
    struct zul_trace_file* path;   /* search folders, in order */
    struct zul_trace_file* lib;    /* library names met so far */
    char* sysroot;                 /* the first --sysroot= value; nothing reads it */
};

extern "C" {
/* Adds a search folder when it is readable; values beginning with "=" or
 * "$SYSROOT" are ignored. 0 added, 1 ignored, -1 without memory. */
int zul_append_trace_path(struct zul_ld_lists* lists, const char* folder);

/* Adds a library name not met before to the inputs, unresolved. 0 added, 1
 * met before, -1 without memory. */
int zul_append_trace_lib(struct zul_ld_lists* lists, const char* name);

/* The path of a library along the search folders, in new memory, or null. */
char* zul_get_single_lib(const struct zul_ld_lists* lists, const char* name);

/* Reads the INPUT, GROUP and SEARCH_DIR commands of a linker script. 0, or
 * -1 when the script cannot be read. */
int zul_parse_script_file(struct zul_ld_lists* lists, const char* path);

/* Reads the inputs, folders, libraries and scripts of the arguments. */
int zul_get_ld_input_file(int argc, char** argv, struct zul_ld_lists* lists);
}

/* Resolves every unresolved library of the inputs (also those that scripts
 * read on the way name). */
void zul_resolve_ld_libs(struct zul_ld_lists* lists);

/* Releases the lists. */
void zul_free_ld_lists(struct zul_ld_lists* lists);

#endif
