/*
 * memcpy_s and the shared classification of failed copy requests.
 */
#include <string.h>

#include "block_copy.h"
#include "sec_common.h"

namespace bounded {

int SecCopyFailed(void* dest, size_t destMax, const void* src, size_t count)
{
    // The clears below write destMax bytes, so its range is settled before anything else.
    if (!SecNarrowCapacityValid(destMax)) {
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
    uintptr_t d = reinterpret_cast<uintptr_t>(dest);
    uintptr_t s = reinterpret_cast<uintptr_t>(src);
    // With dest 4 bytes above src and count 8, the difference 4 is below 8, so four bytes are
    // shared; equal addresses match neither half and count as success.
    if ((d > s && d - s < count) || (d < s && s - d < count)) {
        memset(dest, 0, destMax);
        return SEC_EOVERLAP_AND_RESET;
    }
    /* Nothing to copy: count 0, or the destination is the source. */
    return SEC_EOK;
}

}  // namespace bounded

extern "C" int memcpy_s(void* dest, size_t destMax, const void* src, size_t count)
{
    // With otherwise valid arguments, a zero count or dest equal to src also misses this path, but
    // SecCopyFailed then returns SEC_EOK without writing.
    if (SEC_LIKELY(count <= destMax && dest != nullptr && src != nullptr &&
                   destMax <= bounded::kSecMaxLen && count != 0 &&
                   bounded::SecRangesDisjoint(dest, src, count))) {
        SEC_BLOCK_COPY(dest, src, count);
        return SEC_EOK;
    }
    return bounded::SecCopyFailed(dest, destMax, src, count);
}
