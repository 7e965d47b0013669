/* What the build knows about the processor it targets. */
#ifndef CPU_FEATURES_H
#define CPU_FEATURES_H

#if defined(__x86_64__) || defined(_M_X64)
#define CPU_NAME "x86_64"
#define CACHE_LINE 64
#elif defined(__aarch64__)
#define CPU_NAME "aarch64"
#define CACHE_LINE 128
#else
#define CPU_NAME "generic"
#define CACHE_LINE 64
#endif

#ifndef EXAMPLE_VERSION
#define EXAMPLE_VERSION 1
#endif

#endif /* CPU_FEATURES_H */
