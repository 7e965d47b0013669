/*
 * The traced program's own library: it defines the names of own_names.h,
 * each giving 4242.
 */
#include <stdarg.h>
#include <string.h>

#include "own_names.h"

int memcpy_s(void* dest, size_t destMax, const void* src, size_t count)
{
    (void)dest, (void)destMax, (void)src, (void)count;
    return ZUL_OWN_VALUE;
}

int memmove_s(void* dest, size_t destMax, const void* src, size_t count)
{
    (void)dest, (void)destMax, (void)src, (void)count;
    return ZUL_OWN_VALUE;
}

int memset_s(void* dest, size_t destMax, int c, size_t count)
{
    (void)dest, (void)destMax, (void)c, (void)count;
    return ZUL_OWN_VALUE;
}

int strcpy_s(char* dest, size_t destMax, const char* src)
{
    (void)dest, (void)destMax, (void)src;
    return ZUL_OWN_VALUE;
}

/* Writes 4242 whatever the format asks for. */
int sprintf_s(char* dest, size_t destMax, const char* format, ...)
{
    (void)format;
    if (destMax < 5) {
        return -1;
    }
    memcpy(dest, "4242", 5);
    return 4;
}

int sscanf_s(const char* buffer, const char* format, ...)
{
    (void)buffer, (void)format;
    return ZUL_OWN_VALUE;
}

int fscanf_s(FILE* stream, const char* format, ...)
{
    (void)stream, (void)format;
    return ZUL_OWN_VALUE;
}

/* A program linked with --wrap=memcpy has one of these; this one writes
 * 4242 whatever it is given. */
void* __wrap_memcpy(void* dest, const void* src, size_t n)
{
    (void)src, (void)n;
    memcpy(dest, "4242", 5);
    return dest;
}

#define ZUL_DEFINE(name) long name = ZUL_OWN_VALUE;
ZUL_OWN_DATA(ZUL_DEFINE)
#undef ZUL_DEFINE

long zul_own_data(int index, const char** name)
{
#define ZUL_ROW(n) {#n, &n},
    static const struct {
        const char* name;
        const long* value;
    } rows[] = {ZUL_OWN_DATA(ZUL_ROW)};
#undef ZUL_ROW
    if (index < 0 || (size_t)index >= sizeof rows / sizeof rows[0]) {
        return -1;
    }
    *name = rows[index].name;
    return *rows[index].value;
}
