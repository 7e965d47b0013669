/*
 * The Debian strip list: the files under ./debian that
 * dh_strip_nondeterminism rewrites in place (archives, GNU message
 * catalogs, EPUB documents), recorded as pairs of a file with itself.
 *
 * The list comes from "find ./debian -type f -print0 | xargs -0 -r file -r
 * -00 --" run by /bin/sh without any preloaded library. file writes each
 * name and each description raw, each ended by a NUL byte, so a name is
 * taken whole (blanks, colons and line feeds included) and only the
 * description is matched.
 */
#ifndef ZUL_CHILD_STRIP_LIST_H
#define ZUL_CHILD_STRIP_LIST_H

#include <stddef.h>

struct zul_trace_cmd;

extern "C" {
/* The names under ./debian whose description matches, as a null-terminated
 * list through names (free with zul_free_str_list, then free): 0, or -1
 * when the temporary file or the shell cannot be had. */
int zul_get_cmd_for_dh_strip(char*** names);

/* Fills the row's trace record: one pair (name, name) per listed valid
 * input, and the in-place flag. 0, or -1 when the list cannot be made. */
int zul_parse_dh_strip_cmd(struct zul_trace_cmd* row);
}

/* Parses file's NUL-separated output (size bytes): calls keep for every name whose
 * description names an archive, a GNU message catalog or an EPUB document.
 * Names of 4096 bytes or more are left out. */
void zul_parse_file_print0(const char* output, size_t size, void (*keep)(const char* name, void* context),
                           void* context);

#endif
