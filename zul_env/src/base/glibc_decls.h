/*
 * Declarations of the C library entry points that the headers of this
 * machine no longer declare (or declare only under _FORTIFY_SOURCE), written
 * as the C library defines them, and the stat interface version.
 */
#ifndef ZUL_BASE_GLIBC_DECLS_H
#define ZUL_BASE_GLIBC_DECLS_H

#include <stdio.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

extern "C" {
int __xstat(int ver, const char* path, struct stat* buf) __THROW;
int __lxstat(int ver, const char* path, struct stat* buf) __THROW;
int __fxstat(int ver, int fd, struct stat* buf) __THROW;
int __fxstatat(int ver, int dirfd, const char* path, struct stat* buf, int flags) __THROW;
int __xstat64(int ver, const char* path, struct stat64* buf) __THROW;
int __lxstat64(int ver, const char* path, struct stat64* buf) __THROW;
int __fxstat64(int ver, int fd, struct stat64* buf) __THROW;
int __fxstatat64(int ver, int dirfd, const char* path, struct stat64* buf, int flags) __THROW;
int __clock_gettime64(clockid_t clock, struct timespec* tp) __THROW;
ssize_t __read_chk(int fd, void* buf, size_t nbytes, size_t buflen);
size_t __fread_chk(void* __restrict ptr, size_t ptrlen, size_t size, size_t n, FILE* __restrict stream);
}

/* The version argument of the __xstat family: the C library headers stopped
 * defining _STAT_VER; x86-64 passes _STAT_VER_LINUX (1), the generic ABI of
 * aarch64 _STAT_VER_KERNEL (0). */
#if defined(_STAT_VER)
constexpr int kZulStatVersion = _STAT_VER;
#elif defined(__x86_64__)
constexpr int kZulStatVersion = 1;
#else
constexpr int kZulStatVersion = 0;
#endif

#endif
