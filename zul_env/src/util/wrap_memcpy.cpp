/*
 * __wrap_memcpy: the bounded functions linked into this library make every
 * block copy through it (their wrap variant), so the library controls the
 * one copy routine that its own code and the bounded code share.
 */
#include <string.h>

#include "base/zul_export.h"

extern "C" ZUL_EXPORT void* __wrap_memcpy(void* dest, const void* src, size_t n)
{
    return memcpy(dest, src, n);
}
