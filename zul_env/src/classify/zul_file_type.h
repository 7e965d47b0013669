/*
 * File types of the trace: what a path is, judged by the text from its last
 * '.' (the suffix table) and, for suffixes outside the table, by the host's
 * file command.
 */
#ifndef ZUL_CLASSIFY_FILE_TYPE_H
#define ZUL_CLASSIFY_FILE_TYPE_H

#include <stdint.h>

enum zul_file_type {
    ZUL_FILE_UNKNOWN = 0,          /* not typed yet */
    ZUL_FILE_C_SOURCE = 1,         /* C, C++ and Objective-C sources */
    ZUL_FILE_FORTRAN_SOURCE = 2,
    ZUL_FILE_HEADER = 3,
    ZUL_FILE_PREPROCESSED = 4,
    ZUL_FILE_ASM_SOURCE = 5,
    ZUL_FILE_OBJECT = 6,
    ZUL_FILE_LIBRARY = 7,
    ZUL_FILE_PCH = 8,              /* precompiled header */
    ZUL_FILE_LINKER_SCRIPT = 9,
    ZUL_FILE_DEPENDENCY = 10,
    ZUL_FILE_SOURCE_11 = 11,       /* counted as a source; nothing produces it */
    ZUL_FILE_PATCH = 12,           /* given by the patch parser */
    ZUL_FILE_VEX_SOURCE = 13,
    ZUL_FILE_TEXT = 14,            /* other text files, by the file command */
    ZUL_FILE_LIBRARY_NAME = 15,    /* a linker library name still to be resolved */
    ZUL_FILE_OTHER = 16            /* anything else, and names without '.' */
};

/* What the file command tells of a file's content. */
enum zul_content_kind {
    ZUL_CONTENT_OTHER = 0,     /* anything else, or the command failed */
    ZUL_CONTENT_TEXT = 1,
    ZUL_CONTENT_BINARY_LIB = 2 /* shared library or archive */
};

extern "C" {
/* The type of path: by suffix, else by content (text 14, else 16). */
int32_t zul_input_file_type(const char* path);

/* The content kind from "file -b -L -i -- path". */
int zul_get_file_type(const char* path);

/* 1 for the source types 1, 2, 3, 5, 9, 11, 12, 13, 14, else 0. */
int zul_is_source_file(int32_t type);
}

/* The type of a suffix (the text from the last '.', dot included) in the
 * table, or 0 when it is not there. */
int32_t zul_suffix_file_type(const char* suffix);

/* The content kind of a file command output (its MIME type line). */
int zul_content_kind_of(const char* mime, bool whole_buffer);

#endif
