/*
 * memmove_s: a copy whose ranges may overlap.
 */
#include <string.h>

#include "sec_common.h"

extern "C" int memmove_s(void* dest, size_t destMax, const void* src, size_t count)
{
    // destMax must be in range before the two clears below write that many bytes.
    if (!bounded::SecNarrowCapacityValid(destMax)) {
        return SEC_ERANGE;
    }
    if (dest == nullptr) {
        return SEC_EINVAL;
    }
    if (src == nullptr) {
        memset(dest, 0, destMax);
        return SEC_EINVAL_AND_RESET;
    }
    if (count > destMax) {
        memset(dest, 0, destMax);
        return SEC_ERANGE_AND_RESET;
    }
    // Tested after the argument checks, so a count of 0 with a null src still clears dest and
    // reports an error.
    if (dest == src || count == 0) {
        return SEC_EOK;
    }
    memmove(dest, src, count);
    return SEC_EOK;
}
