/*
 * memset_sOptAsm and memset_sOptTc: memset_s with fills of up to 32 bytes
 * made in place, without a call.  This file is compiled so that the compiler
 * keeps the short-fill loop as written.
 */
#include <string.h>

#include "sec_common.h"

namespace {

constexpr size_t kShortFillMax = 32;

typedef uint64_t __attribute__((may_alias)) SecWord;

/* Fills count (at most kShortFillMax) bytes with the byte of c: by 8-byte
   words when dest is word aligned, byte by byte otherwise. */
inline void SecShortFill(void* dest, int c, size_t count)
{
    unsigned char* d = static_cast<unsigned char*>(dest);
    unsigned char byte = static_cast<unsigned char>(c);
    if ((reinterpret_cast<uintptr_t>(d) & 7U) == 0) {
        SecWord word = byte == 0 ? 0 : byte == 0xFF ? ~static_cast<SecWord>(0)
                                                    : 0x0101010101010101ULL * byte;
        for (; count >= sizeof(SecWord); count -= sizeof(SecWord)) {
            *reinterpret_cast<SecWord*>(d) = word;
            d += sizeof(SecWord);
        }
    }
    while (count-- != 0) {
        *d++ = byte;
    }
}

inline void SecFillBlock(void* dest, int c, size_t count)
{
    if (count <= kShortFillMax) {
        SecShortFill(dest, c, count);
    } else {
        memset(dest, c, count);
    }
}

}  // namespace

extern "C" int memset_sOptAsm(void* dest, size_t destMax, int c, size_t count)
{
    if (SEC_LIKELY(destMax <= bounded::kSecMaxLen && dest != nullptr && count <= destMax)) {
        SecFillBlock(dest, c, count);
        return SEC_EOK;
    }
    return bounded::SecSetFailed(dest, destMax, c, count);
}

/* As memset_sOptAsm, but the success path does not bound destMax. */
extern "C" int memset_sOptTc(void* dest, size_t destMax, int c, size_t count)
{
    if (SEC_LIKELY(dest != nullptr && count <= destMax)) {
        SecFillBlock(dest, c, count);
        return SEC_EOK;
    }
    return bounded::SecSetFailed(dest, destMax, c, count);
}
