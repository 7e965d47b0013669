#include "FileLock.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>

namespace Logging {
namespace {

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
    return fstat(fd, &st) == 0 && st.st_nlink == 0;
}

}  // namespace Logging
