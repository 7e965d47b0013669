/*
 * wmemcpy_s and wmemmove_s: the byte functions with capacities and counts in
 * wide characters.
 */
#include <string.h>

#include "sec_common.h"

namespace {

/* A count above the capacity: the destination is cleared when there is one. */
int SecWideCountTooLarge(wchar_t* dest, size_t destMax)
{
    if (dest == nullptr) {
        return SEC_ERANGE;
    }
    memset(dest, 0, destMax * sizeof(wchar_t));
    return SEC_ERANGE_AND_RESET;
}

}  // namespace

extern "C" int wmemcpy_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count)
{
    if (!bounded::SecWideCapacityValid(destMax)) {
        return SEC_ERANGE;
    }
    if (count <= destMax) {
        return memcpy_s(dest, destMax * sizeof(wchar_t), src, count * sizeof(wchar_t));
    }
    return SecWideCountTooLarge(dest, destMax);
}

extern "C" int wmemmove_s(wchar_t* dest, size_t destMax, const wchar_t* src, size_t count)
{
    if (!bounded::SecWideCapacityValid(destMax)) {
        return SEC_ERANGE;
    }
    if (count <= destMax) {
        return memmove_s(dest, destMax * sizeof(wchar_t), src, count * sizeof(wchar_t));
    }
    return SecWideCountTooLarge(dest, destMax);
}
