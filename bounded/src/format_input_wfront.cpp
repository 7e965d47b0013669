/*
 * The wide front ends of the bounded scanf family: swscanf_s, vswscanf_s,
 * fwscanf_s, vfwscanf_s, wscanf_s and vwscanf_s.
 */
#include <stdio.h>
#include <wchar.h>

#include "format_input.h"
#include "sec_common.h"

// Wide counterpart of the narrow front ends: checks the arguments, builds a
// SecInputSource<wchar_t> for a string, standard input or another stream, and runs SecInputSW on
// it. The variadic functions forward to their v-forms, and any negative result becomes -1.
extern "C" int vswscanf_s(const wchar_t* buffer, const wchar_t* format, va_list argList)
{
    using namespace bounded;
    if (format == nullptr || buffer == nullptr) {
        return -1;
    }
    // The search stops at kSecWideMaxLen, so that result means no terminator was found in time;
    // the longest accepted string has kSecWideMaxLen - 1 characters.
    size_t length = wcsnlen(buffer, kSecWideMaxLen);
    if (length == 0 || length >= kSecWideMaxLen) {
        SecClearDestBufW(buffer, format, argList);
        return -1;
    }
    SecInputSource<wchar_t> source = SecInputSource<wchar_t>::ForString(buffer, length);
    int result = SecInputSW(source, format, argList);
    return result < 0 ? -1 : result;
}

extern "C" int swscanf_s(const wchar_t* buffer, const wchar_t* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vswscanf_s(buffer, format, argList);
    va_end(argList);
    return result;
}

extern "C" int vwscanf_s(const wchar_t* format, va_list argList)
{
    using namespace bounded;
    if (format == nullptr || stdin == nullptr) {
        return -1;
    }
    SecInputSource<wchar_t> source = SecInputSource<wchar_t>::ForCharStream(stdin);
    int result = SecInputSW(source, format, argList);
    return result < 0 ? -1 : result;
}

extern "C" int wscanf_s(const wchar_t* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vwscanf_s(format, argList);
    va_end(argList);
    return result;
}

extern "C" int vfwscanf_s(FILE* stream, const wchar_t* format, va_list argList)
{
    using namespace bounded;
    if (stream == nullptr || format == nullptr) {
        return -1;
    }
    // The two paths also decode differently. Standard input goes through fgetwc, which converts
    // multibyte text, while ForFile takes the bytes of a seekable file as raw 4-byte characters.
    if (stream == stdin) {
        return vwscanf_s(format, argList);
    }
    SecInputSource<wchar_t> source = SecInputSource<wchar_t>::ForFile(stream);
    int result = SecInputSW(source, format, argList);
    return result < 0 ? -1 : result;
}

extern "C" int fwscanf_s(FILE* stream, const wchar_t* format, ...)
{
    va_list argList;
    va_start(argList, format);
    int result = vfwscanf_s(stream, format, argList);
    // Each va_start needs its va_end in the same function, so the result is held until the list is
    // closed.
    va_end(argList);
    return result;
}
