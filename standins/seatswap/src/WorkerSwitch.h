// Becoming the worker account. Only root may act as another account; any
// other caller may act only as itself. When the launcher runs with more
// rights than its caller (installed set-user-id), they are dropped for good
// before the program starts.
#pragma once

#include <string>
#include <sys/types.h>

namespace seatswap {

class WorkerSwitch {
public:
    static bool may_act_as(uid_t caller, uid_t worker) { return caller == 0 || caller == worker; }

    // Switches the process to `worker` (groups, group id, user id), or throws
    // std::runtime_error when the caller may not or the switch fails.
    static void become(const std::string& worker);
};

}  // namespace seatswap
