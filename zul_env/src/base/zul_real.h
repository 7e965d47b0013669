/*
 * The real C library functions behind the replacements.
 *
 * Each pointer g_pf_org_<name> holds the next definition after this library
 * (the dynamic linker's RTLD_NEXT lookup), bound at load in a fixed order by
 * zul_bind_real_functions; a pointer that is still null is looked up again
 * by the replacement on its first call (zul_real). clock_gettime, uname,
 * _exit and arc4random have a fallback library each. The dlopen handles of
 * the fallback libraries and of SQLite are closed at exit.
 */
#ifndef ZUL_BASE_REAL_H
#define ZUL_BASE_REAL_H

#include <dirent.h>
#include <dlfcn.h>
#include <ftw.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <sys/timeb.h>
#include <sys/times.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#include "base/glibc_decls.h"

/* X(pointer suffix, C library name, function whose type the pointer has) */
#define ZUL_REAL_FUNCTIONS(X)                      \
    X(time, "time", ::time)                        \
    X(ftime, "ftime", ::ftime)                     \
    X(gettimeofday, "gettimeofday", ::gettimeofday) \
    X(clock_gettime64, "__clock_gettime64", ::__clock_gettime64) \
    X(clock_gettime, "clock_gettime", ::clock_gettime) \
    X(times, "times", ::times)                     \
    X(stat, "stat", ::stat)                        \
    X(stat64, "stat64", ::stat64)                  \
    X(lstat, "lstat", ::lstat)                     \
    X(lstat64, "lstat64", ::lstat64)               \
    X(xstat, "__xstat", ::__xstat)                 \
    X(xstat64, "__xstat64", ::__xstat64)           \
    X(lxstat, "__lxstat", ::__lxstat)              \
    X(lxstat64, "__lxstat64", ::__lxstat64)        \
    X(fxstat, "__fxstat", ::__fxstat)              \
    X(fxstat64, "__fxstat64", ::__fxstat64)        \
    X(fxstatat, "__fxstatat", ::__fxstatat)        \
    X(fxstatat64, "__fxstatat64", ::__fxstatat64)  \
    X(fstatat, "fstatat", ::fstatat)               \
    X(fstatat64, "fstatat64", ::fstatat64)         \
    X(fstat, "fstat", ::fstat)                     \
    X(fstat64, "fstat64", ::fstat64)               \
    X(statx, "statx", ::statx)                     \
    X(readdir, "readdir", ::readdir)               \
    X(closedir, "closedir", ::closedir)            \
    X(readdir64, "readdir64", ::readdir64)         \
    X(readdir_r, "readdir_r", ::readdir_r)         \
    X(readdir64_r, "readdir64_r", ::readdir64_r)   \
    X(nftw, "nftw", ::nftw)                        \
    X(nftw64, "nftw64", ::nftw64)                  \
    X(random, "random", ::random)                  \
    X(rand, "rand", ::rand)                        \
    X(getpid, "getpid", ::getpid)                  \
    X(getppid, "getppid", ::getppid)               \
    X(read, "read", ::read)                        \
    X(read_chk, "__read_chk", ::__read_chk)        \
    X(fread, "fread", ::fread)                     \
    X(fread_chk, "__fread_chk", ::__fread_chk)     \
    X(getuid, "getuid", ::getuid)                  \
    X(getgid, "getgid", ::getgid)                  \
    X(gethostname, "gethostname", ::gethostname)   \
    X(sysinfo, "sysinfo", ::sysinfo)               \
    X(syscall, "syscall", ::syscall)               \
    X(_exit, "_exit", ::_exit)                     \
    X(uname, "uname", ::uname)                     \
    X(arc4random, "arc4random", ::arc4random)      \
    X(getrandom, "getrandom", ::getrandom)         \
    X(execve, "execve", ::execve)                  \
    X(execvpe, "execvpe", ::execvpe)               \
    X(fexecve, "fexecve", ::fexecve)               \
    X(execveat, "execveat", ::execveat)            \
    X(posix_spawn, "posix_spawn", ::posix_spawn)   \
    X(posix_spawnp, "posix_spawnp", ::posix_spawnp) \
    X(fopen, "fopen", ::fopen)                     \
    X(fopen64, "fopen64", ::fopen64)               \
    X(fdopen, "fdopen", ::fdopen)                  \
    X(timespec_get, "timespec_get", ::timespec_get) \
    X(geteuid, "geteuid", ::geteuid)               \
    X(getegid, "getegid", ::getegid)               \
    X(getentropy, "getentropy", ::getentropy)

// ftime and readdir_r are deprecated; programs still call them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define ZUL_DECLARE_REAL(suffix, symbol, function) \
    using zul_##suffix##_fn = decltype(&function);   \
    extern zul_##suffix##_fn g_pf_org_##suffix;
ZUL_REAL_FUNCTIONS(ZUL_DECLARE_REAL)
#undef ZUL_DECLARE_REAL
#pragma GCC diagnostic pop

extern void* g_dlhandle_zul_rt_lazy;
extern void* g_dlhandle_zul_c_lazy;
extern void* g_dlhandle_zul_bsd;
extern void* g_dlhandle_zul_sqlite3_lazy;

/* Binds every pointer, in the order of the list. */
void zul_bind_real_functions();

/* Closes the fallback libraries' handles (at exit). */
void zul_close_real_handles();

/* The next definition of a name after this library, or null. */
void* zul_next_symbol(const char* name);

/* Binds one pointer when it is still null; returns it. */
template <class F>
F zul_real(F& slot, const char* name)
{
    F f = __atomic_load_n(&slot, __ATOMIC_RELAXED);
    if (__builtin_expect(f == nullptr, 0)) {
        f = reinterpret_cast<F>(zul_next_symbol(name));
        __atomic_store_n(&slot, f, __ATOMIC_RELAXED);
    }
    return f;
}

/* Binds one pointer through its own binder (one with a fallback library)
 * when it is still null; returns it. */
template <class F>
F zul_real_with(F& slot, F (*binder)())
{
    F f = __atomic_load_n(&slot, __ATOMIC_RELAXED);
    if (__builtin_expect(f == nullptr, 0)) {
        f = binder();
        __atomic_store_n(&slot, f, __ATOMIC_RELAXED);
    }
    return f;
}

extern "C" {
zul_clock_gettime_fn zul_dlsym_clock_gettime(void);
zul_uname_fn zul_dlsym_uname(void);
zul__exit_fn zul_dlsym_exit(void);
zul_arc4random_fn zul_dlsym_arc4random(void);

/* The true process and parent ids (the replacements may return derived ones). */
pid_t zul_libc_getpid(void);
pid_t zul_libc_getppid(void);
}

#define ZUL_REAL(suffix, symbol) zul_real(g_pf_org_##suffix, symbol)

#endif
