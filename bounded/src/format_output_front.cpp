/*
 * The narrow printf front ends: argument checks, the call of the core and
 * what each front end leaves in the destination when the text does not fit.
 */
#include <cstdarg>

#include "sec_common.h"

namespace {

constexpr size_t kMaxCount = 0x7FFFFFFEUL;

/* The test every narrow front end makes first.  On failure the destination,
   when usable, is emptied. */
bool SecFrontArgumentsValid(char* dest, size_t destMax, const char* format)
{
    if (format == nullptr || dest == nullptr || !bounded::SecNarrowCapacityValid(destMax)) {
        if (dest != nullptr && bounded::SecNarrowCapacityValid(destMax)) {
            dest[0] = '\0';
        }
        return false;
    }
    return true;
}

}  // namespace

extern "C" int vsprintf_s(char* dest, size_t destMax, const char* format, va_list argList)
{
    if (!SecFrontArgumentsValid(dest, destMax, format)) {
        return -1;
    }
    int result = SecVsnprintfImpl(dest, destMax, format, argList);
    if (result < 0) {
        dest[0] = '\0';
        return -1;
    }
    return result;
}

extern "C" int sprintf_s(char* dest, size_t destMax, const char* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vsprintf_s(dest, destMax, format, argList);
    va_end(argList);
    return result;
}

extern "C" int vsnprintf_s(char* dest, size_t destMax, size_t count, const char* format, va_list argList)
{
    if (!SecFrontArgumentsValid(dest, destMax, format)) {
        return -1;
    }
    if (count > kMaxCount) {
        dest[0] = '\0';
        return -1;
    }
    int result;
    if (count < destMax) {
        /* At most count characters and the terminator. */
        result = SecVsnprintfImpl(dest, count + 1, format, argList);
        if (result == -2) {
            return -1; /* the text cut after count characters stays */
        }
    } else {
        result = SecVsnprintfImpl(dest, destMax, format, argList);
    }
    if (result < 0) {
        dest[0] = '\0';
        return -1;
    }
    return result;
}

extern "C" int snprintf_s(char* dest, size_t destMax, size_t count, const char* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vsnprintf_s(dest, destMax, count, format, argList);
    va_end(argList);
    return result;
}

extern "C" int vsnprintf_truncated_s(char* dest, size_t destMax, const char* format, va_list argList)
{
    if (!SecFrontArgumentsValid(dest, destMax, format)) {
        return -1;
    }
    int result = SecVsnprintfImpl(dest, destMax, format, argList);
    if (result == -2) {
        return static_cast<int>(destMax - 1); /* the cut text stays */
    }
    if (result < 0) {
        dest[0] = '\0';
        return -1;
    }
    return result;
}

extern "C" int snprintf_truncated_s(char* dest, size_t destMax, const char* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vsnprintf_truncated_s(dest, destMax, format, argList);
    va_end(argList);
    return result;
}
