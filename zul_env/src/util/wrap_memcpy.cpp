/*
 * __wrap_memcpy: the bounded functions linked into this library make every
 * block copy through it (their wrap variant), so the library controls the
 * one copy routine that its own code and the bounded code share. The name
 * is bound inside the library when it is linked and is not exported: a
 * traced program with a __wrap_memcpy of its own (one linked with
 * --wrap=memcpy) keeps that one.
 */
#include <string.h>

extern "C" void* __wrap_memcpy(void* dest, const void* src, size_t n)
{
    return memcpy(dest, src, n);
}
