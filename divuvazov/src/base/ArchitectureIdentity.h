/*
 * The identity names of the two platforms that have them: the names that
 * every build for x86-64 (or aarch64) predefines and no build for any other
 * processor does, so that their negation means "not this platform". Every
 * other architecture name of a white list is only a part of its platform (a
 * 32-bit variant, a feature, a level, another compiler's name): it can hold
 * there, and its negation anywhere.
 *
 * Written by scripts/derive-arch-tables.py from the compilers of the
 * machine and the documented names of other compilers; do not edit.
 */
#ifndef DIVUVAZOV_ARCHITECTUREIDENTITY_H
#define DIVUVAZOV_ARCHITECTUREIDENTITY_H

#include <cstdint>
#include <string_view>

#include "base/IdentifyInfo.h"

namespace Divuvazov {

inline constexpr std::string_view X86_IDENTITY_NAMES[] = {
    "_M_AMD64", "_M_X64", "__amd64", "__amd64__", "__x86_64", "__x86_64__",
};

inline constexpr std::string_view ARM_IDENTITY_NAMES[] = {
    "_M_ARM64", "__ARM_64BIT_STATE", "__ARM_ALIGN_MAX_PWR", "__ARM_ALIGN_MAX_STACK_PWR", "__ARM_ARCH_8A",
    "__ARM_ARCH_ISA_A64", "__ARM_PCS_AAPCS64", "__aarch64__", "__arm64", "__arm64__",
};

// Whether name names the whole of the platform with bit platform.
inline bool IsIdentityName(std::string_view name, std::uint32_t platform)
{
    if (platform == PLATFORM_X86) {
        for (std::string_view identity : X86_IDENTITY_NAMES) {
            if (identity == name) {
                return true;
            }
        }
    } else if (platform == PLATFORM_ARM) {
        for (std::string_view identity : ARM_IDENTITY_NAMES) {
            if (identity == name) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace Divuvazov

#endif /* DIVUVAZOV_ARCHITECTUREIDENTITY_H */
