/*
 * Replacements of read, __read_chk, fread and __fread_chk: after the real
 * call, bytes read from /dev/random or /dev/urandom by a program of
 * ZUL_REPLAYLIST or ZUL_RANDOMLIST are recorded, replayed or derived
 * (zul_read). The library's own reads, including the bounded functions'
 * file input, pass straight through while it is busy.
 */
#include <stdio.h>
#include <string.h>
#include <sys/syscall.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "base/zul_export.h"
#include "base/zul_real.h"
#include "bounded/bounded.h"
#include "classify/program_groups.h"
#include "config/zul_config.h"
#include "interpose/zul_hooks.h"
#include "random/zul_random.h"

namespace {

constexpr int kRandomFiles = 16;
// Slots 3 to 15 are null, and the first null slot ends the search. Slot 0 is never compared,
// because index 0 means "no random device". A path added in slot 3 also needs its own section in
// zul_read, which treats any device other than 1 as /dev/urandom.
const char* const g_zul_random_file[kRandomFiles] = {"", "/dev/random", "/dev/urandom"};

}  // namespace

/* The random-device index of a descriptor: 1 /dev/random, 2 /dev/urandom, 0
 * for anything else. */
extern "C" int is_open_randmom_file(int fd)
{
    char link[64];
    char target[256];
    if (sprintf_s(link, sizeof link, "/proc/self/fd/%d", fd) < 0) {
        return 0;
    }
    // readlink writes no terminator, so one byte is held back for the one added below. A target
    // longer than 255 bytes is cut off, which does no harm, as the names it is compared with are
    // far shorter.
    ssize_t n = readlink(link, target, sizeof target - 1);
    if (n < 0) {
        return 0;
    }
    target[n] = '\0';
    for (int i = 1; i < kRandomFiles && g_zul_random_file[i] != nullptr && g_zul_random_file[i][0] != '\0'; ++i) {
        if (strcmp(target, g_zul_random_file[i]) == 0) {
            return i;
        }
    }
    return 0;
}

// count is the number of bytes the real call already put in buf. Each path returns it unchanged:
// the contents may be replaced, the length never.
extern "C" ssize_t zul_read(int fd, void* buf, ssize_t count, const char* caller)
{
    if (count <= 0 || zul_pass_through()) {
        return count;
    }
    // Replay needs a loaded g_random_conf as well as the list entry. A program on both lists is
    // replayed, because the replay branch is tested first below.
    const bool replay = g_random_conf != nullptr && is_in_zul_process_list(ZUL_KIND_REPLAY);
    const bool derive = is_in_zul_process_list(ZUL_KIND_RANDOM) != 0;
    if (!replay && !derive) {
        ZUL_KEPT(caller, "%s %s get real read info\n");
        return count;
    }
    if (zul_process_is_make(zul_short_name())) {
        return count;
    }
    // The busy mark is set before the descriptor lookup and the recording, so reads made by that
    // work pass straight through and do not come back into zul_read. The errno keeper also goes
    // first, since the readlink in the lookup can change errno.
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    const int device = is_open_randmom_file(fd);
    zul_log("%s %s is read random file: %s \n", zul_short_name(), caller,
            device != 0 ? g_zul_random_file[device] : "no");
    if (device == 0) {
        return count;
    }
    if (replay) {
        zul_random_record_repaly(buf, static_cast<size_t>(count),
                                 device == 1 ? ZUL_SECTION_DEV_RANDOM : ZUL_SECTION_DEV_URANDOM);
    } else {
        zul_fill_device_bytes(buf, static_cast<size_t>(count));
        record_message(zul_short_name(), static_cast<size_t>(count));
        zul_get_stack_info("zul_read");
    }
    return count;
}

extern "C" ZUL_EXPORT ssize_t read(int fd, void* buf, size_t nbytes)
{
    zul_read_fn real = ZUL_REAL(read, "read");
    // The system call keeps read working while the real function is unbound. End of file and
    // errors return below, so zul_read gets only positive counts from here.
    ssize_t result = real != nullptr ? real(fd, buf, nbytes) : ::syscall(SYS_read, fd, buf, nbytes);
    if (result <= 0 || zul_pass_through()) {
        return result;
    }
    return zul_read(fd, buf, result, "read");
}

extern "C" ZUL_EXPORT ssize_t __read_chk(int fd, void* buf, size_t nbytes, size_t buflen)
{
    zul_read_chk_fn real = ZUL_REAL(read_chk, "__read_chk");
    ssize_t result = real != nullptr ? real(fd, buf, nbytes, buflen) : 0;
    if (result <= 0 || zul_pass_through()) {
        return result;
    }
    return zul_read(fd, buf, result, "__read_chk");
}

extern "C" ZUL_EXPORT size_t fread(void* __restrict ptr, size_t size, size_t n, FILE* __restrict stream)
{
    zul_fread_fn real = ZUL_REAL(fread, "fread");
    size_t items = real != nullptr ? real(ptr, size, n, stream) : 0;
    if (items == 0 || zul_pass_through()) {
        return items;
    }
    // fread counts whole items, so the byte count is a product: 3 items of 4 bytes give 12. The
    // return value is dropped because the number of items does not change.
    zul_read(fileno(stream), ptr, static_cast<ssize_t>(items * size), "fread");
    return items;
}

extern "C" ZUL_EXPORT size_t __fread_chk(void* __restrict ptr, size_t ptrlen, size_t size, size_t n,
                                         FILE* __restrict stream)
{
    zul_fread_chk_fn real = ZUL_REAL(fread_chk, "__fread_chk");
    size_t items = real != nullptr ? real(ptr, ptrlen, size, n, stream) : 0;
    if (items == 0 || zul_pass_through()) {
        return items;
    }
    // ptrlen matters only to the real call, which checks the buffer size before filling it. The
    // bytes rewritten here are ones it has already stored.
    zul_read(fileno(stream), ptr, static_cast<ssize_t>(items * size), "__fread_chk");
    return items;
}
