/*
 * The trace record of one traced command and the tool-table row that owns
 * it.
 *
 * The command-line parsers fill the record (zul_init_trace_info and the
 * list operations below); at start the inputs are resolved and written, at
 * exit the outputs and the relations (record/zul_trace_db.h). A file list
 * keeps insertion order and never holds the same path twice; a pair list
 * never holds two pairs of the same input (or, for pairs without an input,
 * of the same output). Every node and text is malloc'd and released with
 * the record.
 */
#ifndef ZUL_TRACE_TRACE_RECORD_H
#define ZUL_TRACE_TRACE_RECORD_H

#include <stdint.h>

/* Room for a SHA-256 checksum in hexadecimal and its terminator. */
#define ZUL_CHECKSUM_SIZE 65

/* Flags of a trace record. */
enum zul_trace_flag {
    ZUL_TRACE_IN_PLACE = 0x1,     /* some output is also an input */
    ZUL_TRACE_SOURCE_MODE = 0x2,  /* patched files are sources */
    ZUL_TRACE_COMPILER_OUT = 0x4, /* look for an earlier row of the same object */
    ZUL_TRACE_MULTIFILE = 0x10,   /* the outputs include a shared multifile (dwz) */
    ZUL_TRACE_CHILD_WRITES = 0x20 /* a child command wrote the outputs (gcc-ar's ar): take over its rows */
};

extern "C" {

struct zul_trace_file {
    char* path;
    int32_t type;  /* file type, 0 until known */
    int32_t id;    /* database row id, 0 or negative until known */
    char checksum[ZUL_CHECKSUM_SIZE];  /* empty until computed */
    struct zul_trace_file* next;
};

struct zul_trace_pair {
    char* in;   /* may be null (a file that a patch creates) */
    char* out;  /* may be null */
    int32_t unchanged;  /* an in-place output with the input's checksum */
    int32_t in_type;
    int32_t in_id;
    int32_t out_id;
    char in_checksum[ZUL_CHECKSUM_SIZE];
    char out_checksum[ZUL_CHECKSUM_SIZE];
    struct zul_trace_pair* next;
};

struct zul_trace_info {
    int32_t pwd_id;   /* working-directory id */
    int32_t cmd_id;   /* the command's row id */
    uint32_t flags;   /* enum zul_trace_flag */
    struct zul_trace_file* inputs;
    struct zul_trace_pair* pairs;
    struct zul_trace_file* extra_inputs;  /* what every pair depends on */
    struct zul_trace_file* outputs;       /* the first one is the main output */
};

/* Times of one traced command: seconds and microseconds of the start of
 * tracing and of the program's own run, then milliseconds. */
struct zul_trace_timing {
    int64_t trace_start_sec;
    int64_t trace_start_usec;
    int64_t run_start_sec;
    int64_t run_start_usec;
    int64_t runtime_ms;
    int64_t total_ms;
    int64_t checksum_ms;
    int64_t statement_ms;
    int64_t query_ms;
};

/* The trace state of the one command a process traces. */
struct zul_cmd_state {
    int32_t pwd_id;
    int32_t cmd_id;        /* 0 when not recorded */
    int32_t skip;          /* 1: no files recorded, no follow-up tools */
    char* ld_map_dir;      /* ZUL_LD_MAP_PATH accepted by the linker parser */
    char* user_map_file;   /* the command's own -Map file */
    struct zul_trace_info* trace;
    struct zul_trace_timing timing;
};

struct zul_trace_cmd;

/* A command-line parser: fills the row's trace record. */
typedef int (*zul_cmd_parser)(int argc, char** argv, struct zul_trace_cmd* row);

/* A row of the tool table. */
struct zul_trace_cmd {
    const char* name;
    zul_cmd_parser parse;
    struct zul_cmd_state state;
};

/* The row's trace record, created on first use, with first_output (when not
 * null) appended to its outputs; null without memory. */
struct zul_trace_info* zul_init_trace_info(struct zul_trace_cmd* row, const char* first_output);

/* Appends a file: 0 appended, 1 when the path is already present, -1 for a
 * null path or without memory. */
int zul_append_trace_file(struct zul_trace_file** list, const char* path, int32_t type);

/* Appends a copy of one node (path, type, id, checksum); results as above. */
int zul_copy_trace_file(struct zul_trace_file** list, const struct zul_trace_file* node);

/* Appends a pair: 0 appended, 1 when a pair of that input is present, -1
 * when both paths are null or without memory. */
int zul_append_trace_paired_file(struct zul_trace_pair** list, const char* in, const char* out);

void zul_free_trace_file(struct zul_trace_file* list);
void zul_free_trace_paired_file(struct zul_trace_pair* list);
void zul_free_trace_info(struct zul_trace_info* info);
}

#endif
