/*
 * Exclusive open-file-description locks with a bounded wait: the lock is
 * tried without blocking, and tried again after short, growing pauses.
 */
#include "base/log_lock.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace recipe_loom {

namespace {

bool try_lock(int fd, short type)
{
    // Zero initialisation also clears l_pid, which the kernel requires to be 0 for
    // open-file-description locks.
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of 0 reaches to the end of the file however far it grows, so appended lines are
    // covered too.
    lock.l_len = 0;
    while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool lock_log_file(int fd, std::chrono::milliseconds wait)
{
    auto deadline = std::chrono::steady_clock::now() + wait;
    auto pause = std::chrono::microseconds(50);
    while (true) {
        if (try_lock(fd, F_WRLCK)) {
            return true;
        }
        // These two codes mean that another holder has the lock; no other failure would pass by
        // waiting.
        if (errno != EAGAIN && errno != EACCES) {
            return false;
        }
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // Pauses run 50, 100, 200 microseconds and so on up to 5000, cut to the time left, so one
        // last try follows the deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::microseconds(5000));
    }
}

void unlock_log_file(int fd) { try_lock(fd, F_UNLCK); }

}  // namespace recipe_loom
