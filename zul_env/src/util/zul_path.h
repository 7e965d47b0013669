/*
 * Tests of the files that command lines name, and the absolute path of a
 * program as it was invoked.
 *
 * They run as the library's own work: the stat calls behind them reach the
 * real C library function, never a rewritten result.
 */
#ifndef ZUL_UTIL_PATH_H
#define ZUL_UTIL_PATH_H

#include <stddef.h>

extern "C" {
/* -1 for null; 1 when path names an existing regular file (or symbolic
 * link) and does not begin with '-', '#' or '@'; else 0. */
int zul_check_input_valid(const char* path);

/* 0 when path names an existing directory, else -1. */
int zul_check_dir_exist(const char* path);

/* The absolute path of the program name (length bytes): an absolute name
 * as it is, a name with '/' resolved, a bare name searched in PATH; 0, or -1
 * when it cannot be found or does not fit into size bytes. */
int zul_get_absolute_path(const char* name, size_t length, char* buffer, size_t size);
}

/* True when path can be opened for reading. */
bool zul_is_readable(const char* path);

#endif
