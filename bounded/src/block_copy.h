/*
 * The one place where the bounded functions copy a block of bytes.
 *
 * Built with BOUNDED_COPY_VIA_WRAP (the build tracer's copy of the library),
 * every block copy goes through the __wrap_memcpy of that library (its own,
 * not exported);
 * otherwise through the C library's memcpy.
 */
#ifndef BOUNDED_BLOCK_COPY_H
#define BOUNDED_BLOCK_COPY_H

#include <stddef.h>
#include <string.h>

#ifdef BOUNDED_COPY_VIA_WRAP
#ifdef __cplusplus
extern "C"
#endif
    void* __wrap_memcpy(void* dest, const void* src, size_t n);
#define SEC_BLOCK_COPY(dest, src, n) __wrap_memcpy((dest), (src), (n))
#else
#define SEC_BLOCK_COPY(dest, src, n) memcpy((dest), (src), (n))
#endif

#endif /* BOUNDED_BLOCK_COPY_H */
