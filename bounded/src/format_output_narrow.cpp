/*
 * The narrow formatted-output engine (SecFormatOutput) and its core,
 * SecVsnprintfImpl, behind every narrow printf front end.
 */
#include "format_output_engine.h"

namespace bounded::output {

namespace {

struct SecNarrowTraits {
    using CharT = char;

    static unsigned ClassOf(char ch) { return kSecCharClasses[static_cast<unsigned char>(ch)]; }

    /* c is narrow unless l or w is given; C is wide unless h is given. */
    static bool WideChar(char conversion, uint32_t flags)
    {
        if (conversion == 'c') {
            return (flags & (SEC_FLAG_LONG | SEC_FLAG_WIDECHAR)) != 0;
        }
        return (flags & SEC_FLAG_SHORT) == 0;
    }

    /* s and S follow the same rules as c and C. */
    static bool WideString(char conversion, uint32_t flags)
    {
        return WideChar(conversion == 's' ? 'c' : 'C', flags);
    }
};

}  // namespace

int SecFormatOutput(SecPrintfStream<char>& out, const char* format, va_list argList)
{
    SecArgs args;
    va_copy(args.ap, argList);
    int result = SecFormatOutputEngine<SecNarrowTraits>(out, format, args);
    va_end(args.ap);
    return result;
}

}  // namespace bounded::output

extern "C" int SecVsnprintfImpl(char* dest, size_t count, const char* format, va_list argList)
{
    /* The front ends never pass these; a direct caller gets no write. */
    if (dest == nullptr || format == nullptr || !bounded::SecNarrowCapacityValid(count)) {
        return -1;
    }
    bounded::output::SecPrintfStream<char> out{static_cast<int>(count), dest};
    int result = bounded::output::SecFormatOutput(out, format, argList);
    if (result < 0) {
        if (out.count >= 0) {
            dest[0] = '\0';
            return -1;
        }
        dest[count - 1] = '\0';
        return -2;
    }
    if (--out.count >= 0) {
        *out.cur = '\0';
        return result;
    }
    dest[count - 1] = '\0';
    return -2;
}
