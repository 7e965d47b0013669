/*
 * gets_s: one line of standard input into a buffer of known size, without
 * its line end.
 */
#include <stdio.h>
#include <string.h>

#include "sec_common.h"

extern "C" char* gets_s(char* buffer, size_t size)
{
    if (!bounded::SecNarrowCapacityValid(size) || buffer == nullptr) {
        return nullptr;
    }
    if (fgets(buffer, static_cast<int>(size), stdin) == nullptr) {
        return nullptr;
    }
    size_t len = strnlen(buffer, size);
    while (len > 0 && (buffer[len - 1] == '\n' || buffer[len - 1] == '\r')) {
        buffer[--len] = '\0';
    }
    return buffer;
}
