/*
 * The one command a process traces, from the start hook to the end of the
 * process.
 *
 * At start (zul_trace_command, before the program's main): the command row
 * is recorded and its id handed to child processes through
 * ZUL_PCOMMAND_ID; the row's parser fills the trace record; a configure
 * product (conftest) marks the row skipped; otherwise the inputs are
 * resolved and written. Then the database is closed: the program runs
 * without any descriptor of the library.
 *
 * At the end (zul_trace_fini, from the destructor or the _exit
 * replacements): on the way through exit every stdio stream is flushed
 * first, so that outputs are summed whole; then the linker map copy, the
 * backward tools, and, with the database opened again, the command's run
 * time, its outputs and relations and, in log mode "buildtime", its timing
 * row; then the record, the template configuration and the database
 * connection are released.
 *
 * A trace that fails (the database cannot be written, the command's lists
 * cannot be built for lack of memory) leaves the command untraced with one
 * line on standard error; the program itself runs and ends as it would
 * without the library.
 */
#ifndef ZUL_PROCESS_TRACED_COMMAND_H
#define ZUL_PROCESS_TRACED_COMMAND_H

#include <stdint.h>

struct zul_trace_cmd;
struct zul_arg_bak;

/* The row chosen at start, or null; the copy of the arguments kept for the
 * backward tools, or null. */
extern struct zul_trace_cmd* g_zul_trace_cmd;
extern struct zul_arg_bak* g_zul_arg_bak;

extern "C" {
/* Records and parses the command (the database is open). */
void zul_trace_command(int argc, char** argv, struct zul_trace_cmd* row);
}

/* How the process ends: through exit (the C library flushes its streams
 * after the destructors) or through _exit (it does not, and the library
 * must not either). */
enum class ZulExitRoad { Exit, UnderscoreExit };

/* The end of the traced command of g_zul_trace_cmd. */
void zul_trace_fini(ZulExitRoad road);

/* The one line of a trace database that cannot be written (after a failed
 * statement), with what follows for the command. */
void zul_note_database_error(const char* consequence);

/* The real time of day in seconds and microseconds. */
void zul_take_time(int64_t* sec, int64_t* usec);

/* Milliseconds from the given time of day to now. */
int64_t zul_ms_since(int64_t sec, int64_t usec);

/* Forgets the chosen row and releases the argument copy. */
void zul_reset_traced_command();

#endif
