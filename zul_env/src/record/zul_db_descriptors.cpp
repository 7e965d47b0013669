/*
 * Trace database descriptors kept high (see zul_db_descriptors.h).
 */
#include "record/zul_db_descriptors.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include "base/zul_busy.h"

namespace {

// Puts SQLite's files on high descriptor numbers by replacing the "open" call of its unix layer.
// zul_bind_sqlite_descriptors has to run first: until it has found the lookup function, unix_layer
// gives null and installing or restoring does nothing. Once installed, open_high opens each file
// as usual and passes the result to zul_move_descriptor_high, which falls back to the original
// number when it cannot move.
constexpr int kTopMargin = 64;
constexpr int kHighestFloor = 1024 - kTopMargin;
/* Below this the floor would fall into the range programs use. */
constexpr int kLowestFloor = 256;

using zul_vfs_find_fn = decltype(&sqlite3_vfs_find);
zul_vfs_find_fn g_vfs_find = nullptr;

int open_high(const char* path, int flags, int mode)
{
    int fd = open(path, flags | O_CLOEXEC, mode);
    if (fd < 0) {
        return fd;
    }
    ZulErrnoKeeper keep;
    return zul_move_descriptor_high(fd);
}

/* SQLite's unix layer, or null. */
sqlite3_vfs* unix_layer()
{
    if (g_vfs_find == nullptr) {
        return nullptr;
    }
    sqlite3_vfs* vfs = g_vfs_find("unix");
    return vfs != nullptr && vfs->iVersion >= 3 && vfs->xSetSystemCall != nullptr ? vfs : nullptr;
}

}  // namespace

void zul_bind_sqlite_descriptors(void* handle)
{
    g_vfs_find = handle != nullptr ? reinterpret_cast<zul_vfs_find_fn>(dlsym(handle, "sqlite3_vfs_find")) : nullptr;
}

int zul_db_descriptor_floor()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return 0;
    }
    rlim_t floor = limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > 1024 ? kHighestFloor
                                                                            : limit.rlim_cur - kTopMargin;
    // A soft limit of 1024 gives 960 and 512 gives 448. Under 320 the result is 0, which also
    // discards the unsigned wrap of the subtraction for limits below 64.
    return limit.rlim_cur < kTopMargin + kLowestFloor ? 0 : static_cast<int>(floor);
}

int zul_move_descriptor_high(int fd)
{
    const int floor = zul_db_descriptor_floor();
    if (fd < 0 || floor == 0 || fd >= floor) {
        return fd;
    }
    int high = fcntl(fd, F_DUPFD_CLOEXEC, floor);
    if (high < 0) {
        return fd;
    }
    // Closed only after the copy exists, so a failed fcntl still leaves the caller a usable
    // descriptor.
    close(fd);
    return high;
}

void zul_db_descriptors_high()
{
    sqlite3_vfs* vfs = unix_layer();
    if (vfs != nullptr) {
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(open_high));
    }
}

void zul_db_descriptors_default()
{
    sqlite3_vfs* vfs = unix_layer();
    if (vfs != nullptr) {
        // A null pointer makes SQLite restore its built-in call.
        vfs->xSetSystemCall(vfs, "open", nullptr);
    }
}
