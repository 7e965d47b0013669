/*
 * Changes the process for good from the launcher's account to the worker's. The account is looked
 * up and the real user id of the caller is checked before anything changes; then come the groups,
 * the user id and a test that root cannot be regained.
 */
#include "WorkerSwitch.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace seatswap {

void WorkerSwitch::become(const std::string& worker)
{
    // Holds the texts that `entry` points to, such as pw_name, so it has to live until
    // initgroups() has used them.
    std::vector<char> scratch(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    int rc = ::getpwnam_r(worker.c_str(), &entry, scratch.data(), scratch.size(), &found);
    if (rc != 0 || found == nullptr) {
        throw std::runtime_error("unknown worker '" + worker + "'");
    }
    const uid_t caller = ::getuid();
    if (!may_act_as(caller, found->pw_uid)) {
        throw std::runtime_error("the caller may not act as the worker '" + worker + "'");
    }
    const uid_t uid = found->pw_uid;
    const gid_t gid = found->pw_gid;
    const bool privileged = ::geteuid() == 0;
    // Groups go before the user id, because once root is given up they could no longer be set.
    if (privileged) {
        if (::initgroups(found->pw_name, gid) != 0 || ::setresgid(gid, gid, gid) != 0) {
            throw std::runtime_error("cannot take the groups of '" + worker + "': " + std::strerror(errno));
        }
    }
    if (::setresuid(uid, uid, uid) != 0) {
        throw std::runtime_error("cannot become '" + worker + "': " + std::strerror(errno));
    }
    // No way back to the launcher's rights once they are dropped.
    if (uid != 0 && (::setuid(0) == 0 || ::geteuid() != uid)) {
        throw std::runtime_error("the rights of the launcher were not dropped");
    }
}

}  // namespace seatswap
