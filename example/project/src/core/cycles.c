/*
 * Reads a running counter and hints the processor during spin waits, one inline instruction each;
 * on other targets the count comes from clock() and the hint is empty.
 */
#include "simd_util.h"

#include <time.h>

unsigned long long cycle_count(void)
{
#if defined(__x86_64__)
    unsigned int lo, hi;
    __asm__ __volatile__("rdtsc" : "=a"(lo), "=d"(hi));
    return ((unsigned long long)hi << 32) | lo;
#elif defined(__aarch64__)
    unsigned long long value;
    __asm__ __volatile__("mrs %0, cntvct_el0" : "=r"(value));
    return value;
#else
    return (unsigned long long)clock();
#endif
}

void cpu_relax(void)
{
#ifdef __x86_64__
    __asm__ __volatile__("pause");
#endif
#ifdef __aarch64__
    __asm__ __volatile__("yield");
#endif
}
