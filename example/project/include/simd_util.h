/* Vector helpers: SSE2 on x86, NEON on aarch64, plain C elsewhere. */
#ifndef SIMD_UTIL_H
#define SIMD_UTIL_H

#include <stddef.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#define SIMD_WIDTH 4
#elif defined(__aarch64__)
#include <arm_neon.h>
#define SIMD_WIDTH 4
#else
#define SIMD_WIDTH 1
#endif

#ifdef __cplusplus
extern "C" {
#endif

void vec_add(float* out, const float* a, const float* b, size_t n);
unsigned long long cycle_count(void);
void cpu_relax(void);

#ifdef __cplusplus
}
#endif

#endif /* SIMD_UTIL_H */
