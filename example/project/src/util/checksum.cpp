// A checksum over a byte buffer: the SSE4.2 CRC instruction when the build
// targets it, a table-free bitwise CRC-32C otherwise.
#include "cpu_features.h"

#include <cstddef>
#include <cstdint>
#if defined(__x86_64__) && defined(__SSE4_2__)
#include <nmmintrin.h>
#endif

namespace util {

std::uint32_t crc32c(const unsigned char* data, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFu;
#if defined(__x86_64__) && defined(__SSE4_2__)
    for (std::size_t i = 0; i < size; ++i) {
        crc = _mm_crc32_u8(crc, data[i]);
    }
#else
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0x82F63B78u & (0u - (crc & 1u)));
        }
    }
#endif
    return crc ^ 0xFFFFFFFFu;
}

std::size_t cache_line() { return CACHE_LINE; }

}  // namespace util
