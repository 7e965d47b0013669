/*
 * Replacements of fopen, fopen64 and fdopen, and the standard input of a
 * listed program: a stream that a program of ZUL_RANDOMLIST or
 * ZUL_REPLAYLIST opens for reading on /dev/random or /dev/urandom is
 * handed back wrapped, so that every way of reading it through stdio
 * (fread and its unlocked form, getc, fgets, fscanf, ...) takes the road
 * of read: the C library fills the wrapper's buffer through the wrapped
 * stream, and the bytes are recorded, replayed or derived (zul_read) as
 * they arrive. The wrapper owns the stream it wraps and closes it.
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/zul_busy.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "config/zul_config.h"
#include "interpose/zul_hooks.h"
#include "random/zul_random.h"

extern "C" int is_open_randmom_file(int fd);

namespace {

bool random_reader()
{
    return is_in_zul_process_list(ZUL_KIND_RANDOM) != 0 || is_in_zul_process_list(ZUL_KIND_REPLAY) != 0;
}

bool read_only(const char* mode) { return mode != nullptr && mode[0] == 'r' && strchr(mode, '+') == nullptr; }

ssize_t wrapped_read(void* cookie, char* buf, size_t size)
{
    FILE* inner = static_cast<FILE*>(cookie);
    zul_fread_fn real = ZUL_REAL(fread, "fread");
    if (real == nullptr) {
        return -1;
    }
    size_t got = real(buf, 1, size, inner);
    if (got == 0) {
        return ferror(inner) ? -1 : 0;
    }
    return zul_read(fileno(inner), buf, static_cast<ssize_t>(got), "fread");
}

int wrapped_seek(void* cookie, off64_t* offset, int whence)
{
    FILE* inner = static_cast<FILE*>(cookie);
    if (fseeko64(inner, *offset, whence) != 0) {
        return -1;
    }
    *offset = ftello64(inner);
    return 0;
}

int wrapped_close(void* cookie) { return fclose(static_cast<FILE*>(cookie)); }

}  // namespace

FILE* zul_random_stream(FILE* stream, const char* mode)
{
    if (stream == nullptr || zul_pass_through() || !read_only(mode) || !random_reader()) {
        return stream;
    }
    ZulErrnoKeeper keep;
    if (is_open_randmom_file(fileno(stream)) == 0) {
        return stream;
    }
    cookie_io_functions_t functions = {};
    functions.read = wrapped_read;
    functions.seek = wrapped_seek;
    functions.close = wrapped_close;
    FILE* wrapper = fopencookie(stream, "r", functions);
    if (wrapper == nullptr) {
        return stream;  // without memory the stream reads as without the library
    }
    // The wrapper buffers; the wrapped stream passes each read through.
    setvbuf(stream, nullptr, _IONBF, 0);
    return wrapper;
}

void zul_wrap_random_stdin()
{
    if (stdin != nullptr && random_reader()) {
        stdin = zul_random_stream(stdin, "r");
    }
}

extern "C" ZUL_EXPORT FILE* fopen(const char* path, const char* mode)
{
    zul_fopen_fn real = ZUL_REAL(fopen, "fopen");
    return real != nullptr ? zul_random_stream(real(path, mode), mode) : nullptr;
}

extern "C" ZUL_EXPORT FILE* fopen64(const char* path, const char* mode)
{
    zul_fopen64_fn real = ZUL_REAL(fopen64, "fopen64");
    return real != nullptr ? zul_random_stream(real(path, mode), mode) : nullptr;
}

extern "C" ZUL_EXPORT FILE* fdopen(int fd, const char* mode) __THROW
{
    zul_fdopen_fn real = ZUL_REAL(fdopen, "fdopen");
    return real != nullptr ? zul_random_stream(real(fd, mode), mode) : nullptr;
}
