/*
 * Replacements of the stat family: stat, lstat, fstat, fstatat, their 64-bit
 * names, the __xstat family of older programs and statx. Each calls the real
 * function and, when it succeeded, lets zul_stat, zul_stat64 or zul_statx
 * rewrite the record for a listed program.
 */
#include <errno.h>
#include <string.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "interpose/zul_hooks.h"

namespace {

/* The shape of every replacement: a real call, then the rewriting. */
template <class Record, class Call>
int stat_hook(bool bound, const char* name, void (*rewrite)(Record*, size_t, const char*, size_t),
              Record* record, Call call)
{
    // This test must stay ahead of both uses of call, including the pass-through one: the
    // callables passed in invoke the real pointer without checking it. An unbound function thus
    // ends as -1 with ENOSYS.
    if (!bound) {
        errno = ENOSYS;
        return -1;
    }
    if (zul_pass_through()) {
        return call();
    }
    ZUL_ENTER(name);
    int result = call();
    // A failed call leaves the record alone, since its fields may never have been filled. After a
    // success the rewriting and its logging run under the errno keeper, so the program does not
    // see errno values they cause.
    if (result == 0) {
        ZulErrnoKeeper keep;
        // The record size lets the rewriter refuse a record that is too small. The last argument
        // counts the name with its terminator, 5 for "stat".
        rewrite(record, sizeof *record, name, strlen(name) + 1);
    }
    return result;
}

}  // namespace

extern "C" ZUL_EXPORT int stat(const char* __restrict path, struct stat* __restrict buf) __THROW
{
    // Older C libraries export no stat symbol, only __xstat with a version argument in front. That
    // one is looked up only if stat cannot be bound, and the call is still logged as "stat".
    zul_stat_fn real = ZUL_REAL(stat, "stat");
    if (real != nullptr) {
        // The lambda captures by reference, which is sound because stat_hook calls it before
        // returning and does not store it.
        return stat_hook(true, "stat", zul_stat, buf, [&] { return real(path, buf); });
    }
    zul_xstat_fn old = ZUL_REAL(xstat, "__xstat");
    return stat_hook(old != nullptr, "stat", zul_stat, buf, [&] { return old(kZulStatVersion, path, buf); });
}

extern "C" ZUL_EXPORT int stat64(const char* __restrict path, struct stat64* __restrict buf) __THROW
{
    zul_stat64_fn real = ZUL_REAL(stat64, "stat64");
    if (real != nullptr) {
        return stat_hook(true, "stat64", zul_stat64, buf, [&] { return real(path, buf); });
    }
    zul_xstat64_fn old = ZUL_REAL(xstat64, "__xstat64");
    // The caller of stat64 supplies no version, so kZulStatVersion fills that argument. If
    // __xstat64 is unbound too, bound is false and stat_hook sets ENOSYS without running the
    // lambda.
    return stat_hook(old != nullptr, "stat64", zul_stat64, buf,
                     [&] { return old(kZulStatVersion, path, buf); });
}

extern "C" ZUL_EXPORT int lstat(const char* __restrict path, struct stat* __restrict buf) __THROW
{
    // For a symbolic link the record describes the link itself. Its mode is neither directory nor
    // regular file, so the size steps of zul_stat leave its size as it is, while the time, owner,
    // inode and device steps still apply.
    zul_lstat_fn real = ZUL_REAL(lstat, "lstat");
    return stat_hook(real != nullptr, "lstat", zul_stat, buf, [&] { return real(path, buf); });
}

extern "C" ZUL_EXPORT int lstat64(const char* __restrict path, struct stat64* __restrict buf) __THROW
{
    zul_lstat64_fn real = ZUL_REAL(lstat64, "lstat64");
    return stat_hook(real != nullptr, "lstat64", zul_stat64, buf, [&] { return real(path, buf); });
}

extern "C" ZUL_EXPORT int fstat(int fd, struct stat* buf) __THROW
{
    zul_fstat_fn real = ZUL_REAL(fstat, "fstat");
    // Record is deduced from both the rewriter and buf, so the two must name the same struct.
    // Pairing zul_stat with a stat64 buffer does not compile, which keeps the size passed to the
    // rewriter right.
    return stat_hook(real != nullptr, "fstat", zul_stat, buf, [&] { return real(fd, buf); });
}

extern "C" ZUL_EXPORT int fstat64(int fd, struct stat64* buf) __THROW
{
    zul_fstat64_fn real = ZUL_REAL(fstat64, "fstat64");
    return stat_hook(real != nullptr, "fstat64", zul_stat64, buf, [&] { return real(fd, buf); });
}

// dirfd and flags reach only the real call. The rewriting works from the filled record, so whether
// a link was followed shows there only through the mode.
extern "C" ZUL_EXPORT int fstatat(int dirfd, const char* __restrict path, struct stat* __restrict buf,
                                  int flags) __THROW
{
    zul_fstatat_fn real = ZUL_REAL(fstatat, "fstatat");
    return stat_hook(real != nullptr, "fstatat", zul_stat, buf, [&] { return real(dirfd, path, buf, flags); });
}

extern "C" ZUL_EXPORT int fstatat64(int dirfd, const char* __restrict path, struct stat64* __restrict buf,
                                    int flags) __THROW
{
    zul_fstatat64_fn real = ZUL_REAL(fstatat64, "fstatat64");
    return stat_hook(real != nullptr, "fstatat64", zul_stat64, buf,
                     [&] { return real(dirfd, path, buf, flags); });
}

// The caller's own ver is passed on unchanged, unlike the fallback in stat, which has to supply
// one. A version the real function rejects comes back as its error, and the record is not
// rewritten.
extern "C" ZUL_EXPORT int __xstat(int ver, const char* path, struct stat* buf) __THROW
{
    zul_xstat_fn real = ZUL_REAL(xstat, "__xstat");
    return stat_hook(real != nullptr, "__xstat", zul_stat, buf, [&] { return real(ver, path, buf); });
}

extern "C" ZUL_EXPORT int __lxstat(int ver, const char* path, struct stat* buf) __THROW
{
    zul_lxstat_fn real = ZUL_REAL(lxstat, "__lxstat");
    return stat_hook(real != nullptr, "__lxstat", zul_stat, buf, [&] { return real(ver, path, buf); });
}

extern "C" ZUL_EXPORT int __fxstat(int ver, int fd, struct stat* buf) __THROW
{
    zul_fxstat_fn real = ZUL_REAL(fxstat, "__fxstat");
    return stat_hook(real != nullptr, "__fxstat", zul_stat, buf, [&] { return real(ver, fd, buf); });
}

// The version comes first and flags last, in the order older programs were built to pass them.
// Changing the order would still compile in places, as most of these arguments are plain ints.
extern "C" ZUL_EXPORT int __fxstatat(int ver, int dirfd, const char* path, struct stat* buf, int flags) __THROW
{
    zul_fxstatat_fn real = ZUL_REAL(fxstatat, "__fxstatat");
    return stat_hook(real != nullptr, "__fxstatat", zul_stat, buf,
                     [&] { return real(ver, dirfd, path, buf, flags); });
}

// This is the fallback target of stat64 as well. A program calling __xstat64 directly gets the
// same rewriting through zul_stat64, but is logged under this name.
extern "C" ZUL_EXPORT int __xstat64(int ver, const char* path, struct stat64* buf) __THROW
{
    zul_xstat64_fn real = ZUL_REAL(xstat64, "__xstat64");
    return stat_hook(real != nullptr, "__xstat64", zul_stat64, buf, [&] { return real(ver, path, buf); });
}

extern "C" ZUL_EXPORT int __lxstat64(int ver, const char* path, struct stat64* buf) __THROW
{
    zul_lxstat64_fn real = ZUL_REAL(lxstat64, "__lxstat64");
    return stat_hook(real != nullptr, "__lxstat64", zul_stat64, buf, [&] { return real(ver, path, buf); });
}

extern "C" ZUL_EXPORT int __fxstat64(int ver, int fd, struct stat64* buf) __THROW
{
    zul_fxstat64_fn real = ZUL_REAL(fxstat64, "__fxstat64");
    return stat_hook(real != nullptr, "__fxstat64", zul_stat64, buf, [&] { return real(ver, fd, buf); });
}

// A listed program gets the same treatment here as through fstatat64: both hand the filled record
// to zul_stat64, and only the logged name differs.
extern "C" ZUL_EXPORT int __fxstatat64(int ver, int dirfd, const char* path, struct stat64* buf,
                                       int flags) __THROW
{
    zul_fxstatat64_fn real = ZUL_REAL(fxstatat64, "__fxstatat64");
    return stat_hook(real != nullptr, "__fxstatat64", zul_stat64, buf,
                     [&] { return real(ver, dirfd, path, buf, flags); });
}

// mask only tells the real call which fields are wanted. zul_statx does not look at it or at the
// returned stx_mask, so it can set a field the program did not ask for.
extern "C" ZUL_EXPORT int statx(int dirfd, const char* __restrict path, int flags, unsigned int mask,
                                struct statx* __restrict buf) __THROW
{
    zul_statx_fn real = ZUL_REAL(statx, "statx");
    return stat_hook(real != nullptr, "statx", zul_statx, buf,
                     [&] { return real(dirfd, path, flags, mask, buf); });
}
