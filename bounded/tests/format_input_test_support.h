/*
 * Helpers of the formatted input tests: the narrow and wide scan of one
 * string behind one call, and widening of ASCII texts.
 */
#ifndef BOUNDED_TESTS_FORMAT_INPUT_TEST_SUPPORT_H
#define BOUNDED_TESTS_FORMAT_INPUT_TEST_SUPPORT_H

#include <cstdarg>
#include <string>

#include "bounded/bounded.h"

inline std::wstring Widen(const std::string& s)
{
    std::wstring w;
    for (unsigned char c : s) {
        w.push_back(static_cast<wchar_t>(c));
    }
    return w;
}

/* sscanf_s, or swscanf_s on the widened input and format. */
inline int ScanEither(bool wide, const std::string& input, const std::string& format, ...)
{
    va_list args;
    va_start(args, format);
    int r;
    if (wide) {
        std::wstring winput = Widen(input);
        std::wstring wformat = Widen(format);
        r = vswscanf_s(winput.c_str(), wformat.c_str(), args);
    } else {
        r = vsscanf_s(input.c_str(), format.c_str(), args);
    }
    va_end(args);
    return r;
}

#endif /* BOUNDED_TESTS_FORMAT_INPUT_TEST_SUPPORT_H */
