/*
 * memset_s and the shared classification of failed fill requests.
 */
#include <string.h>

#include "sec_common.h"

namespace bounded {

int SecSetFailed(void* dest, size_t destMax, int c, size_t count)
{
    (void)count;
    if (!SecNarrowCapacityValid(destMax)) {
        return SEC_ERANGE;
    }
    if (dest == nullptr) {
        return SEC_EINVAL;
    }
    /* The request is longer than the destination: fill what there is. */
    memset(dest, c, destMax);
    return SEC_ERANGE_AND_RESET;
}

}  // namespace bounded

extern "C" int memset_s(void* dest, size_t destMax, int c, size_t count)
{
    if (SEC_LIKELY(destMax <= bounded::kSecMaxLen && dest != nullptr && count <= destMax)) {
        memset(dest, c, count);
        return SEC_EOK;
    }
    return bounded::SecSetFailed(dest, destMax, c, count);
}
