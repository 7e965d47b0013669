/*
 * The wide printf front ends.
 */
#include <cstdarg>

#include "sec_common.h"

extern "C" int vswprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, va_list argList)
{
    if (format == nullptr || dest == nullptr || !bounded::SecWideCapacityValid(destMax)) {
        // With destMax 0 not even dest[0] belongs to the buffer, so it is emptied only when
        // destMax is in range.
        if (dest != nullptr && bounded::SecWideCapacityValid(destMax)) {
            dest[0] = L'\0';
        }
        return -1;
    }
    int result = SecVswprintfImpl(dest, destMax, format, argList);
    if (result < 0) {
        // SecVswprintfImpl can leave truncated text behind with -2; callers see only -1 and an
        // empty string.
        dest[0] = L'\0';
        return -1;
    }
    return result;
}

extern "C" int swprintf_s(wchar_t* dest, size_t destMax, const wchar_t* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vswprintf_s(dest, destMax, format, argList);
    va_end(argList);
    return result;
}
