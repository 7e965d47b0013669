/*
 * Reading /proc entries (see zul_proc.h).
 */
#include "util/zul_proc.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "bounded/bounded.h"

namespace {

// Builds /proc/<pid>/<entry> paths and brings what lies behind them into a caller's buffer or into
// new memory. The extern "C" functions take a ZulBusyScope and a ZulErrnoKeeper before they format
// a path or touch a file, so both cover the whole read and end on every way out. Short reads of
// known size go through read_file, while an entry of unknown length is gathered in a growing
// block.
constexpr size_t kProcPathSize = 64;
constexpr size_t kStatTextSize = 1024;
/* A whole entry is read into memory that doubles from 4 KiB up to 16 MiB. */
constexpr size_t kEntryStartSize = 4096;
constexpr size_t kEntryMaxSize = size_t{16} << 20;

// Needs a path of kProcPathSize bytes. A pid of ten digits uses 17 characters up to the second
// slash, which leaves 46 for entry and one for the terminator; a longer name makes the formatting
// fail.
bool proc_path(char* path, pid_t pid, const char* entry)
{
    return sprintf_s(path, kProcPathSize, "/proc/%u/%s", static_cast<unsigned>(pid), entry) > 0;
}

/* Reads up to size bytes of a file; -1 when it cannot be opened. */
long read_file(const char* path, char* buffer, size_t size)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    size_t filled = 0;
    while (filled < size) {
        // One read may return less than was asked for, so the loop goes on until the buffer is
        // full or nothing more comes.
        ssize_t n = read(fd, buffer + filled, size - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file and a read error both end the loop, and the caller gets the count so far; -1
        // is kept for a failed open.
        if (n <= 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    close(fd);
    return static_cast<long>(filled);
}

}  // namespace

extern "C" long zul_get_proc_info(pid_t pid, const char* entry, char* buffer, size_t size)
{
    if (entry == nullptr || buffer == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char path[kProcPathSize];
    if (!proc_path(path, pid, entry)) {
        return -1;
    }
    return read_file(path, buffer, size);
}

extern "C" char* zul_read_proc_entry(pid_t pid, const char* entry, size_t* length)
{
    if (entry == nullptr || length == nullptr) {
        return nullptr;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char path[kProcPathSize];
    if (!proc_path(path, pid, entry)) {
        return nullptr;
    }
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    size_t size = kEntryStartSize;
    size_t filled = 0;
    char* text = static_cast<char*>(malloc(size));
    while (text != nullptr) {
        // One byte stays reserved for the NUL. With 4096 bytes the block doubles once 4095 are
        // filled, and at the 16 MiB limit a block filled that far gives null.
        if (filled + 1 == size) {
            // The result goes into a second pointer because a failed realloc leaves the old block
            // allocated, and it must still be freed.
            char* larger = size < kEntryMaxSize ? static_cast<char*>(realloc(text, size * 2)) : nullptr;
            if (larger == nullptr) {
                free(text);
                text = nullptr;
                break;
            }
            text = larger;
            size *= 2;
        }
        ssize_t n = read(fd, text + filled, size - 1 - filled);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            free(text);
            text = nullptr;
            break;
        }
        // Only a read of 0 proves the entry is complete, so the terminator and *length are set
        // nowhere else.
        if (n == 0) {
            text[filled] = '\0';
            *length = filled;
            break;
        }
        filled += static_cast<size_t>(n);
    }
    close(fd);
    return text;
}

extern "C" char* zul_get_proc_exec(pid_t pid, char* buffer, size_t size)
{
    if (buffer == nullptr || size < 2) {
        return nullptr;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char path[kProcPathSize];
    if (!proc_path(path, pid, "exe")) {
        return nullptr;
    }
    // readlink writes no terminator, hence the byte held back for it.
    ssize_t n = readlink(path, buffer, size - 1);
    if (n < 0) {
        return nullptr;
    }
    buffer[n] = '\0';
    return buffer;
}

pid_t zul_ppid_from_stat_text(const char* text)
{
    // For "12 (a) b) S 7" the last ')' leaves " S 7": the state letter is skipped and 7 is the
    // parent id.
    const char* close_paren = strrchr(text, ')');
    if (close_paren == nullptr) {
        return 0;
    }
    int ppid = 0;
    if (sscanf_s(close_paren + 1, " %*c %d", &ppid) != 1 || ppid < 0) {
        return 0;
    }
    return static_cast<pid_t>(ppid);
}

extern "C" pid_t zul_get_ppid_by_proc(pid_t pid)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char path[kProcPathSize];
    if (!proc_path(path, pid, "stat")) {
        return -1;
    }
    char text[kStatTextSize];
    // The parent id stands near the start of the entry, so a cut text still parses.
    long n = read_file(path, text, sizeof text - 1);
    if (n <= 0) {
        return 0;
    }
    text[n] = '\0';
    return zul_ppid_from_stat_text(text);
}
