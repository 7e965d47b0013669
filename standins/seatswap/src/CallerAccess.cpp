#include "CallerAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace seatswap {

int CallerAccess::open(const std::string& path, int flags)
{
    const uid_t own_uid = ::geteuid();
    const gid_t own_gid = ::getegid();
    const uid_t caller_uid = ::getuid();
    const gid_t caller_gid = ::getgid();
    const bool switched = own_uid != caller_uid || own_gid != caller_gid;
    // The group first: once the user id is the caller's, the group id could
    // no longer be changed.
    if (switched && (::setresgid(-1, caller_gid, -1) != 0 || ::setresuid(-1, caller_uid, -1) != 0)) {
        throw std::runtime_error("cannot take the caller's rights to open '" + path + "'");
    }
    const int fd = ::open(path.c_str(), flags);
    const int err = errno;
    if (switched && (::setresuid(-1, own_uid, -1) != 0 || ::setresgid(-1, own_gid, -1) != 0)) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw std::runtime_error("cannot take the launcher's rights back");
    }
    errno = err;
    return fd;
}

}  // namespace seatswap
