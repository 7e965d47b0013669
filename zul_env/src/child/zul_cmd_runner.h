/*
 * The command runner behind checksums and file types: a helper program runs
 * without any preloaded library, its standard output goes to a temporary
 * file, and the caller gets one block of it.
 */
#ifndef ZUL_CHILD_CMD_RUNNER_H
#define ZUL_CHILD_CMD_RUNNER_H

#include <stddef.h>

extern "C" {
/* Runs argv (argv[0] an absolute path, every argument passed as it is,
 * never through a shell) and reads up to size bytes of its output into
 * buffer: 1 when a whole block of size bytes was read, 0 when less was read
 * (those bytes are in the buffer), -1 when the temporary file cannot be
 * made or the program cannot be started. */
int zul_get_cmd_callback_from_tmpfile(const char* const* argv, char* buffer, size_t size);
}

/* Like the runner, and also returns the number of bytes read through
 * filled. */
int zul_run_for_output(const char* const* argv, char* buffer, size_t size, size_t* filled);

/* A temporary file made from pattern (its X's replaced), opened for reading
 * and writing, close-on-exec, and already removed from its folder: it is
 * gone whatever happens to the process. -1 when it cannot be made. */
int zul_open_unlinked_tmpfile(char* pattern);

/* Reads up to size bytes from the start of fd. */
size_t zul_read_from_start(int fd, char* buffer, size_t size);

#endif
