/*
 * strcat_s, strncat_s, wcscat_s and wcsncat_s: append a string behind the
 * one the destination holds, within destMax characters in all.
 */
#include "block_copy.h"
#include "string_common.h"

namespace bounded {
namespace {

/* Length of the narrow src, at most room: strnlen when little room is left,
   else the first nine bytes one by one and strnlen only beyond them. */
size_t SecAppendLength(const char* src, size_t room)
{
    constexpr size_t kProbe = 9;
    if (room <= kProbe - 1) {
        return strnlen(src, room);
    }
    for (size_t i = 0; i < kProbe; ++i) {
        if (src[i] == '\0') {
            return i;
        }
    }
    return (kProbe - 1) + strnlen(src + (kProbe - 1), room - (kProbe - 1));
}

size_t SecAppendLength(const wchar_t* src, size_t room)
{
    return SecStringTraits<wchar_t>::BoundedLength(src, room);
}

/*
 * The shared decision of both appends. limitCount is the largest number of
 * source characters asked for (destMax for strcat_s, count for strncat_s).
 */
template <typename CharT>
int SecAppend(CharT* dest, size_t destMax, const CharT* src, size_t limitCount, bool counted)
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
    if (counted && limitCount > Traits::kMaxLen) {
        SecClearString(dest);
        return SEC_ERANGE_AND_RESET;
    }
    size_t len = Traits::BoundedLength(dest, destMax);
    size_t room = destMax - len;
    size_t n = SecAppendLength(src, limitCount < room ? limitCount : room);

    uintptr_t d = SecAddress(dest);
    uintptr_t s = SecAddress(src);
    if ((s > d && s <= SecAddressPlus(dest, len + n)) || (s < d && d <= SecAddressPlus(src, n))) {
        SecClearString(dest);
        return (s >= SecAddressPlus(dest, len) && len == destMax) ? SEC_EINVAL_AND_RESET
                                                                  : SEC_EOVERLAP_AND_RESET;
    }
    if (dest == src) {
        SecClearString(dest);
        return len == destMax ? SEC_EINVAL_AND_RESET : SEC_ERANGE_AND_RESET;
    }
    if (len + n >= destMax) {
        SecClearString(dest);
        /* len == destMax: the destination holds no terminator at all. */
        return len == destMax ? SEC_EINVAL_AND_RESET : SEC_ERANGE_AND_RESET;
    }
    SEC_BLOCK_COPY(dest + len, src, n * sizeof(CharT));
    dest[len + n] = CharT(0);
    return SEC_EOK;
}

}  // namespace
}  // namespace bounded

extern "C" int strcat_s(char* dest, size_t destMax, const char* src)
{
    return bounded::SecAppend(dest, destMax, src, destMax, false);
}

extern "C" int strncat_s(char* dest, size_t destMax, const char* src, size_t count)
{
    return bounded::SecAppend(dest, destMax, src, count, true);
}

extern "C" int wcscat_s(wchar_t* dest, size_t destMax, const wchar_t* src)
{
    return bounded::SecAppend(dest, destMax, src, destMax, false);
}

extern "C" int wcsncat_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count)
{
    return bounded::SecAppend(dest, destMax, src, count, true);
}
