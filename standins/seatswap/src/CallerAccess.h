// Opening a file with the caller's rights. Installed set-user-id, the
// launcher runs with more rights than its caller; a path the caller names
// is opened with the caller's own user and group ids, so that the launcher
// neither reads for the caller what the caller could not read, nor tells it
// through its answers what lies in folders the caller may not look into.
#pragma once

#include <string>

namespace seatswap {

class CallerAccess {
public:
    // The descriptor of `path` opened with `flags` as the caller, or -1
    // with errno. Throws std::runtime_error when the launcher's rights
    // cannot be taken back afterwards.
    static int open(const std::string& path, int flags);
};

}  // namespace seatswap
