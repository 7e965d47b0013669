// Which program the launcher may start as another account: the installed
// macro_sieve itself, or a copy with the same content. Both files must be
// regular, owned by root (or by the launcher's own account, which gains
// nothing by it) and writable by nobody else, so that nobody but their
// owner can change them between the check and the start. The check is made
// on an open descriptor, which is then what is started: renaming or
// replacing the path afterwards changes nothing. The program is opened with
// the caller's rights (CallerAccess.h), and only a regular file passes.
#pragma once

#include <string>

namespace seatswap {

class ProgramCheck {
public:
    // The descriptor of `program` once it passed against `installed`;
    // throws std::runtime_error with the reason otherwise.
    static int open_checked(const std::string& program, const std::string& installed);

    // The SHA-256 digest of what the descriptor holds, read from its start.
    static std::string digest_of(int fd);
};

}  // namespace seatswap
