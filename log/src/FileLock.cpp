/*
 * Locks whole files through fcntl, repeating calls that a signal interrupts, and opens log files
 * under such a lock. Since a file can only be locked after it is opened, OpenLockedForAppend
 * checks afterwards that the path still names the file it holds.
 */
#include "FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace Logging {
namespace {

// Opening again after another writer's rotation: each round means that one
// more rotation went by, so this is never reached while lines go on.
constexpr int kOpenAttempts = 1000;

int SetWholeFileLock(int fd, short type, int command)
{
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;
    int ret;
    do {
        ret = fcntl(fd, command, &lock);
    } while (ret == -1 && errno == EINTR);
    return ret;
}

}  // namespace

int LockWholeFile(int fd, short type)
{
    return SetWholeFileLock(fd, type, F_OFD_SETLKW);
}

void UnlockWholeFile(int fd)
{
    (void)SetWholeFileLock(fd, F_UNLCK, F_OFD_SETLK);
}

bool FileWasReplaced(int fd)
{
    struct stat st {};
    // A failed fstat counts as not replaced.
    return fstat(fd, &st) == 0 && st.st_nlink == 0;
}

int OpenLockedForAppend(const std::string& path)
{
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0660);
        if (fd < 0) {
            return -1;
        }
        if (LockWholeFile(fd, F_WRLCK) != 0) {
            return fd;
        }
        // The wait for the lock may outlast a rotation. Device and inode together identify a file,
        // so a difference, or a name that is gone, means opening again.
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            return fd;
        }
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace Logging
