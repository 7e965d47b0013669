/*
 * The header pass: the headers a compilation reads, asked of the compiler
 * itself and recorded as relations of the source in the trace database.
 *
 * Started by the compiler proper (cc1, cc1plus) when ZUL_TRACE_HDEPS is "m"
 * (every header, as -M lists them) or "mm" (project headers only, as -MM).
 * The compiler runs a second time, before the traced run, as a child:
 *  - the same image (/proc/self/exe, not a name looked up anywhere) with
 *    the same argument vector, argv[0] kept, its output redirected and
 *    "-E -M" (or "-MM") "-MF" appended: it only preprocesses, so nothing
 *    but the dependency rule is written and no auxiliary output of the
 *    build is written twice;
 *  - without any preloaded library, standard input /dev/null, standard
 *    error /dev/null (the traced run prints the same messages);
 *  - its ".s" and ".d" files are created exclusively in a private folder
 *    (mode 0700) made for the pass and removed with it.
 * A source read from standard input has no header pass.
 */
#ifndef ZUL_PARSE_HEADER_PASS_H
#define ZUL_PARSE_HEADER_PASS_H

struct zul_trace_file;

enum zul_hdeps_mode {
    ZUL_HDEPS_OFF = 0,
    ZUL_HDEPS_ALL = 1,     /* "m": -M */
    ZUL_HDEPS_PROJECT = 2  /* "mm": -MM */
};

extern "C" {
/* The whole pass for the compiler proper's argument vector: runs the
 * compiler image of this process and records what it lists. Nothing
 * happens without a trace database or with ZUL_TRACE_HDEPS unset. */
void zul_trace_hfile(int argc, char** argv);
}

/* The compiler proper's condition for the pass: an output after the last
 * -o that is not /dev/null, and no -fpreprocessed (the input is already
 * preprocessed, its headers were recorded when it was made). */
bool zul_header_pass_wanted(int argc, char** argv);

/* The pass with a given compiler program (zul_trace_hfile passes the image
 * of this process). */
void zul_run_header_pass(int argc, char** argv, const char* program);

/* The mode that ZUL_TRACE_HDEPS asks for. */
int zul_hdeps_mode();

/* Runs the compiler program with the argument vector changed as above and
 * reads its rule: 0 with the source (new memory) and the headers, or -1
 * (standard input as the source, the compiler failed, no rule). */
int zul_collect_headers(int argc, char** argv, const char* program, int mode, char** source,
                        struct zul_trace_file** headers);

/* Records the source and its headers: their rows (added when missing) and
 * one source_head_table row per header. */
void zul_record_headers(const char* source, struct zul_trace_file* headers);

#endif
