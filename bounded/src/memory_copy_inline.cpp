/*
 * memcpy_sOptAsm and memcpy_sOptTc: memcpy_s with copies of up to 64 bytes
 * made in place, without a call.  This file is compiled so that the compiler
 * keeps the short-copy loop as written.
 */
#include "block_copy.h"
#include "sec_common.h"

namespace {

constexpr size_t kShortCopyMax = 64;

typedef uint64_t __attribute__((may_alias)) SecWord;

/* Copies count (at most kShortCopyMax) bytes: whole 8-byte words when both
   addresses are word aligned, byte by byte otherwise. */
inline void SecShortCopy(void* dest, const void* src, size_t count)
{
    unsigned char* d = static_cast<unsigned char*>(dest);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    if (((reinterpret_cast<uintptr_t>(d) | reinterpret_cast<uintptr_t>(s)) & 7U) == 0) {
        for (; count >= sizeof(SecWord); count -= sizeof(SecWord)) {
            *reinterpret_cast<SecWord*>(d) = *reinterpret_cast<const SecWord*>(s);
            d += sizeof(SecWord);
            s += sizeof(SecWord);
        }
    }
    while (count-- != 0) {
        *d++ = *s++;
    }
}

inline void SecCopyBlock(void* dest, const void* src, size_t count)
{
    if (count <= kShortCopyMax) {
        SecShortCopy(dest, src, count);
    } else {
        SEC_BLOCK_COPY(dest, src, count);
    }
}

}  // namespace

extern "C" int memcpy_sOptAsm(void* dest, size_t destMax, const void* src, size_t count)
{
    if (SEC_LIKELY(count <= destMax && dest != nullptr && src != nullptr &&
                   destMax <= bounded::kSecMaxLen && count != 0 &&
                   bounded::SecRangesDisjoint(dest, src, count))) {
        SecCopyBlock(dest, src, count);
        return SEC_EOK;
    }
    return bounded::SecCopyFailed(dest, destMax, src, count);
}

/* As memcpy_sOptAsm, but the success path does not bound destMax. */
extern "C" int memcpy_sOptTc(void* dest, size_t destMax, const void* src, size_t count)
{
    if (SEC_LIKELY(count <= destMax && dest != nullptr && src != nullptr && count != 0 &&
                   bounded::SecRangesDisjoint(dest, src, count))) {
        SecCopyBlock(dest, src, count);
        return SEC_EOK;
    }
    return bounded::SecCopyFailed(dest, destMax, src, count);
}
