/*
 * strncpy_s and wcsncpy_s: copy at most count characters and terminate.
 *
 * The success path is short; a request that misses it goes to
 * strncpy_error, which takes the checks in their fixed order.
 */
#include "block_copy.h"
#include "string_common.h"

namespace bounded {
namespace {

/* Length of src, at most count, scanning no further than needed: when
   count reaches destMax the caller has made sure that src ends in time. */
template <typename CharT>
size_t SecCopyLength(const CharT* src, size_t destMax, size_t count)
{
    return SecStringTraits<CharT>::BoundedLength(src, count < destMax ? count : destMax);
}

/* The range to be written [dest, dest + n] against the source
   [src, src + n]. */
template <typename CharT>
bool SecNCopyOverlap(const CharT* dest, const CharT* src, size_t n)
{
    uintptr_t d = SecAddress(dest);
    uintptr_t s = SecAddress(src);
    return (d > s && d <= SecAddressPlus(src, n)) || (d < s && SecAddressPlus(dest, n) >= s);
}

template <typename CharT>
int strncpy_error(CharT* dest, size_t destMax, const CharT* src, size_t count)
{
    using Traits = SecStringTraits<CharT>;
    if (!Traits::CapacityValid(destMax)) {
        return SEC_ERANGE;
    }
    if (dest == nullptr) {
        return SEC_EINVAL;
    }
    if (src == nullptr) {
        SecClearString(dest);
        return SEC_EINVAL_AND_RESET;
    }
    if (count == 0) {
        SecClearString(dest);
        return SEC_EOK;
    }
    if (count > Traits::kMaxLen) {
        SecClearString(dest);
        return SEC_ERANGE_AND_RESET;
    }
    if (count >= destMax && Traits::BoundedLength(src, destMax) == destMax) {
        SecClearString(dest);
        return SEC_ERANGE_AND_RESET;
    }
    size_t n = SecCopyLength(src, destMax, count);
    if (dest == src) {
        if constexpr (sizeof(CharT) == 1) {
            /* The same string: cut it to count characters. */
            dest[n] = CharT(0);
        }
        return SEC_EOK;
    }
    if (SecNCopyOverlap(dest, src, n)) {
        SecClearString(dest);
        return SEC_EOVERLAP_AND_RESET;
    }
    SEC_BLOCK_COPY(dest, src, n * sizeof(CharT));
    dest[n] = CharT(0);
    return SEC_EOK;
}

template <typename CharT>
int SecNCopy(CharT* dest, size_t destMax, const CharT* src, size_t count)
{
    using Traits = SecStringTraits<CharT>;
    if (SEC_LIKELY(Traits::CapacityValid(destMax) && dest != nullptr && src != nullptr && dest != src &&
                   count != 0 && count <= Traits::kMaxLen)) {
        size_t n = SecCopyLength(src, destMax, count);
        /* n < destMax: either count < destMax, or src ended in time. */
        if (SEC_LIKELY(n < destMax && !SecNCopyOverlap(dest, src, n))) {
            SEC_BLOCK_COPY(dest, src, n * sizeof(CharT));
            dest[n] = CharT(0);
            return SEC_EOK;
        }
    }
    return strncpy_error(dest, destMax, src, count);
}

}  // namespace
}  // namespace bounded

extern "C" int strncpy_s(char* dest, size_t destMax, const char* src, size_t count)
{
    return bounded::SecNCopy(dest, destMax, src, count);
}

extern "C" int wcsncpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count)
{
    return bounded::SecNCopy(dest, destMax, src, count);
}
