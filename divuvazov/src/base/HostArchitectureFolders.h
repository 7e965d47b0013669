/*
 * The system folders of the host's own architecture: those that a build for
 * another processor replaces with its own. Debian puts a library's headers
 * that differ between architectures into the folder named by the target's
 * triplet (/usr/include/x86_64-linux-gnu, with bits/wordsize.h and asm/),
 * and gcc's own headers lie under /usr/lib/gcc/x86_64-linux-gnu/12/include;
 * an aarch64 build reads /usr/include/aarch64-linux-gnu and its compiler's
 * folder instead, while the headers directly in /usr/include (and Boost's,
 * and a project's) are the same for every architecture.
 *
 * Such a folder is told by a part of its path that is one of the host's
 * target names, as "gcc -dumpmachine" and "gcc -print-multiarch" print them
 * (they differ on some hosts: i686-linux-gnu and i386-linux-gnu). Without
 * the names no folder is one.
 */
#ifndef DIVUVAZOV_HOSTARCHITECTUREFOLDERS_H
#define DIVUVAZOV_HOSTARCHITECTUREFOLDERS_H

#include <string>
#include <string_view>
#include <vector>

namespace Divuvazov {

class HostArchitectureFolders {
public:
    // The target names, one a line, as the host compiler printed them.
    void SetTargetNames(std::string_view listing);
    // Whether path lies in a folder of the host's architecture: one of its
    // folders is named as a target of the host.
    bool Holds(std::string_view path) const;

private:
    std::vector<std::string> names;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HOSTARCHITECTUREFOLDERS_H */
