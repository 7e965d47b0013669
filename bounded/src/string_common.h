/*
 * Helpers shared by the bounded string functions: the per-character-type
 * limits, bounded length scans and the overlap tests on string ranges.
 */
#ifndef BOUNDED_STRING_COMMON_H
#define BOUNDED_STRING_COMMON_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <wchar.h>

#include "sec_common.h"

namespace bounded {

template <typename CharT>
struct SecStringTraits;

template <>
struct SecStringTraits<char> {
    static constexpr size_t kMaxLen = kSecMaxLen;
    static bool CapacityValid(size_t destMax) { return SecNarrowCapacityValid(destMax); }
    /* Length of s, scanning at most maxLen bytes. */
    static size_t BoundedLength(const char* s, size_t maxLen) { return strnlen(s, maxLen); }
};

template <>
struct SecStringTraits<wchar_t> {
    static constexpr size_t kMaxLen = kSecWideMaxLen;
    static bool CapacityValid(size_t destMax) { return SecWideCapacityValid(destMax); }
    /* Length of s, scanning character by character, at most maxLen. */
    static size_t BoundedLength(const wchar_t* s, size_t maxLen)
    {
        size_t n = 0;
        while (n < maxLen && s[n] != L'\0') {
            ++n;
        }
        return n;
    }
};

inline uintptr_t SecAddress(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

/* Pointer arithmetic on addresses, in characters, without forming
   pointers outside the objects. */
template <typename CharT>
inline uintptr_t SecAddressPlus(const CharT* p, size_t chars)
{
    return SecAddress(p) + chars * sizeof(CharT);
}

/* The source [src, src + n] and the written range [dest, dest + n] (both
   with their terminator) share a character: dest > src and dest <= src + n,
   or dest < src and src <= dest + n. */
template <typename CharT>
inline bool SecStringRangesOverlap(const CharT* dest, const CharT* src, size_t n)
{
    uintptr_t d = SecAddress(dest);
    uintptr_t s = SecAddress(src);
    return (d > s && d <= SecAddressPlus(src, n)) || (d < s && s <= SecAddressPlus(dest, n));
}

/* A cleared string destination: its first character is the terminator. */
template <typename CharT>
inline void SecClearString(CharT* dest)
{
    dest[0] = CharT(0);
}

}  // namespace bounded

#endif /* BOUNDED_STRING_COMMON_H */
