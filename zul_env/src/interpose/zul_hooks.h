/*
 * Support functions of the replacements that other parts of the library call:
 * the derived process id, the system-information filling, the random-device
 * read handling and the stat rewriting.
 */
#ifndef ZUL_INTERPOSE_HOOKS_H
#define ZUL_INTERPOSE_HOOKS_H

#include <stddef.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/types.h>

extern "C" {
/* The derived process id, for a program of the random list. */
pid_t zul_getpid(const char* caller);

/* Replaces the fields of a real sysinfo record for a listed program; the
 * result is -1 when a plain number variable is negative, else 0. */
int zul_sysinfo(struct sysinfo* info);

/* Random-device handling after a real read of count bytes into buf. */
ssize_t zul_read(int fd, void* buf, ssize_t count, const char* caller);

/* Rewrite a filled stat or statx record for a listed program. */
void zul_stat(struct stat* st, size_t size, const char* caller, size_t caller_size);
void zul_stat64(struct stat64* st, size_t size, const char* caller, size_t caller_size);
void zul_statx(struct statx* stx, size_t size, const char* caller, size_t caller_size);
}

/* A stream a listed program opened for reading: wrapped when it reads a
 * random device (stream_hooks.cpp), else itself; and the same for the
 * standard input, at the start of the program. */
FILE* zul_random_stream(FILE* stream, const char* mode);
void zul_wrap_random_stdin();

#endif
