/*
 * Calls each helper once on fixed input and prints the results on one line, as a smoke test of the
 * build.
 */
#include "cpu_features.h"
#include "simd_util.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace util {
std::uint32_t crc32c(const unsigned char* data, std::size_t size);
std::size_t cache_line();
}  // namespace util

int main()
{
    float a[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    float b[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    float sum[8];
    vec_add(sum, a, b, 8);
    unsigned long long start = cycle_count();
    cpu_relax();
    // The array has ten bytes with its terminator; the length 9 passed below keeps that out of the
    // checksum.
    const unsigned char text[] = "123456789";
    std::printf("%s v%d: sum[0]=%g crc=%08x line=%zu width=%d ticks>=0:%d\n", CPU_NAME, EXAMPLE_VERSION,
                static_cast<double>(sum[0]), static_cast<unsigned>(util::crc32c(text, 9)), util::cache_line(),
                SIMD_WIDTH, cycle_count() >= start);
    return 0;
}
