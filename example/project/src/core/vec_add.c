/*
 * Adds two float arrays, four elements at a time where SSE2 or NEON exists.
 */
#include "simd_util.h"

void vec_add(float* out, const float* a, const float* b, size_t n)
{
    size_t i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) {
        __m128 va = _mm_loadu_ps(a + i);
        __m128 vb = _mm_loadu_ps(b + i);
        _mm_storeu_ps(out + i, _mm_add_ps(va, vb));
    }
#elif defined(__aarch64__)
    for (; i + 4 <= n; i += 4) {
        vst1q_f32(out + i, vaddq_f32(vld1q_f32(a + i), vld1q_f32(b + i)));
    }
#endif
    /* With n = 10 the vector loop stops at i = 8, leaving two. */
    for (; i < n; ++i) {
        out[i] = a[i] + b[i];
    }
}
