/*
 * The narrow front ends of the bounded scanf family: sscanf_s, vsscanf_s,
 * fscanf_s, vfscanf_s, scanf_s and vscanf_s.
 */
#include <stdio.h>
#include <string.h>

#include "format_input.h"
#include "sec_common.h"

// Checks the arguments, wraps the input in a SecInputSource<char> and leaves the scan itself to
// SecInputS. The variadic functions only open a va_list and hand it to their v-form, which holds
// the checks. Negative engine results come back as -1, while zero and positive results pass
// through unchanged.
extern "C" int vsscanf_s(const char* buffer, const char* format, va_list argList)
{
    using namespace bounded;
    if (format == nullptr || buffer == nullptr) {
        return -1;
    }
    // Looking one character past the limit tells a string of exactly kSecMaxLen characters, which
    // is accepted, from a longer one, which is refused, without measuring the rest.
    size_t length = strnlen(buffer, kSecMaxLen + 1);
    if (length == 0 || length > kSecMaxLen) {
        SecClearDestBuf(buffer, format, argList);
        return -1;
    }
    SecInputSource<char> source = SecInputSource<char>::ForString(buffer, length);
    int result = SecInputS(source, format, argList);
    return result < 0 ? -1 : result;
}

extern "C" int sscanf_s(const char* buffer, const char* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vsscanf_s(buffer, format, argList);
    // The v-form may have advanced argList, so it is only ended here and not read again.
    va_end(argList);
    return result;
}

extern "C" int vscanf_s(const char* format, va_list argList)
{
    using namespace bounded;
    if (format == nullptr || stdin == nullptr) {
        return -1;
    }
    SecInputSource<char> source = SecInputSource<char>::ForCharStream(stdin);
    int result = SecInputS(source, format, argList);
    return result < 0 ? -1 : result;
}

extern "C" int scanf_s(const char* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vscanf_s(format, argList);
    va_end(argList);
    return result;
}

extern "C" int vfscanf_s(FILE* stream, const char* format, va_list argList)
{
    using namespace bounded;
    if (stream == nullptr || format == nullptr) {
        return -1;
    }
    // Standard input is taken character by character, whereas ForFile would read ahead in blocks
    // and then seek back.
    if (stream == stdin) {
        return vscanf_s(format, argList);
    }
    SecInputSource<char> source = SecInputSource<char>::ForFile(stream);
    int result = SecInputS(source, format, argList);
    return result < 0 ? -1 : result;
}

extern "C" int fscanf_s(FILE* stream, const char* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vfscanf_s(stream, format, argList);
    va_end(argList);
    return result;
}
