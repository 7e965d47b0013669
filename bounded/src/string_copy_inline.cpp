/*
 * strcpy_s and wcscpy_s.
 *
 * The success path is a few tests and the copy; every call that misses it
 * is classified by strcpy_error, which walks the checks in their fixed order.
 * Short narrow strings are copied here by hand (this file is built without
 * builtins so that the loops stay loops); longer ones with one block copy.
 */
#include "block_copy.h"
#include "string_common.h"

namespace bounded {
namespace {

/* Largest narrow string, terminator included, copied without a call. */
constexpr size_t kShortCopyBytes = 32;

typedef uint64_t __attribute__((may_alias)) SecCopyWord;

void SecShortCopy(char* dest, const char* src, size_t bytes)
{
    if (((SecAddress(dest) | SecAddress(src)) & 7U) == 0) {
        while (bytes >= sizeof(SecCopyWord)) {
            *reinterpret_cast<SecCopyWord*>(dest) = *reinterpret_cast<const SecCopyWord*>(src);
            dest += sizeof(SecCopyWord);
            src += sizeof(SecCopyWord);
            bytes -= sizeof(SecCopyWord);
        }
    }
    while (bytes > 0) {
        *dest++ = *src++;
        --bytes;
    }
}

/* The full ordered classification of a copy request. */
template <typename CharT>
int strcpy_error(CharT* dest, size_t destMax, const CharT* src)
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
    size_t n = Traits::BoundedLength(src, destMax);
    if (n == destMax) {
        SecClearString(dest);
        return SEC_ERANGE_AND_RESET;
    }
    if (dest == src) {
        return SEC_EOK;
    }
    if (SecStringRangesOverlap(dest, src, n)) {
        SecClearString(dest);
        return SEC_EOVERLAP_AND_RESET;
    }
    SEC_BLOCK_COPY(dest, src, (n + 1) * sizeof(CharT));
    return SEC_EOK;
}

}  // namespace
}  // namespace bounded

extern "C" int strcpy_s(char* dest, size_t destMax, const char* src)
{
    using namespace bounded;
    if (SEC_LIKELY(SecNarrowCapacityValid(destMax) && dest != nullptr && src != nullptr && dest != src)) {
        size_t n = strnlen(src, destMax);
        if (SEC_LIKELY(n < destMax && !SecStringRangesOverlap(dest, src, n))) {
            if (n < kShortCopyBytes) {
                SecShortCopy(dest, src, n + 1);
            } else {
                SEC_BLOCK_COPY(dest, src, n + 1);
            }
            return SEC_EOK;
        }
    }
    return strcpy_error(dest, destMax, src);
}

extern "C" int wcscpy_s(wchar_t* dest, size_t destMax, const wchar_t* src)
{
    using namespace bounded;
    if (SEC_LIKELY(SecWideCapacityValid(destMax) && dest != nullptr && src != nullptr && dest != src)) {
        size_t n = SecStringTraits<wchar_t>::BoundedLength(src, destMax);
        if (SEC_LIKELY(n < destMax && !SecStringRangesOverlap(dest, src, n))) {
            SEC_BLOCK_COPY(dest, src, (n + 1) * sizeof(wchar_t));
            return SEC_EOK;
        }
    }
    return strcpy_error(dest, destMax, src);
}
