/*
 * Limits and helpers shared by the bounded memory and format functions.
 */
#ifndef BOUNDED_SEC_COMMON_H
#define BOUNDED_SEC_COMMON_H

#include <stddef.h>
#include <stdint.h>

#include "bounded/bounded.h"

#define SEC_LIKELY(x) __builtin_expect(!!(x), 1)
#define SEC_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace bounded {

/* Largest accepted narrow capacity, in bytes. */
inline constexpr size_t kSecMaxLen = 0x7FFFFFFFUL;
/* Largest accepted wide capacity, in wide characters of 4 bytes. */
inline constexpr size_t kSecWideMaxLen = 0x1FFFFFFFUL;

/* destMax in 1 .. kSecMaxLen, tested as one unsigned comparison (0 wraps). */
inline bool SecNarrowCapacityValid(size_t destMax)
{
    return destMax - 1 <= kSecMaxLen - 1;
}

/* destMax in 1 .. kSecWideMaxLen, tested as one unsigned comparison. */
inline bool SecWideCapacityValid(size_t destMax)
{
    return destMax - 1 <= kSecWideMaxLen - 1;
}

/* True when [dest, dest + count) and [src, src + count) share no byte and
   the two addresses differ. */
inline bool SecRangesDisjoint(const void* dest, const void* src, size_t count)
{
    uintptr_t d = reinterpret_cast<uintptr_t>(dest);
    uintptr_t s = reinterpret_cast<uintptr_t>(src);
    return (d > s && d - s >= count) || (d < s && s - d >= count);
}

/* Classifies a copy request that missed the success path of memcpy_s and its
   variants; clears the destination where the result code says so. */
int SecCopyFailed(void* dest, size_t destMax, const void* src, size_t count);

/* Classifies a fill request that missed the success path of memset_s and
   its variants; fills the whole destination with c for a short one. */
int SecSetFailed(void* dest, size_t destMax, int c, size_t count);

}  // namespace bounded

#endif /* BOUNDED_SEC_COMMON_H */
