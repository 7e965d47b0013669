/*
 * The wide formatted-output engine (SecFormatOutputW) and its core,
 * SecVswprintfImpl, behind swprintf_s and vswprintf_s.
 */
#include "format_output_engine.h"

namespace bounded::output {

namespace {

struct SecWideTraits {
    using CharT = wchar_t;

    /* Format characters beyond the ASCII range are plain text. */
    static unsigned ClassOf(wchar_t ch)
    {
        uint32_t c = static_cast<uint32_t>(ch);
        return c > 0x7E ? static_cast<unsigned>(SEC_CLASS_OTHER) : kSecCharClasses[c];
    }

    /* c is wide unless h is given; C is narrow unless l or w is given
       without h. */
    static bool WideChar(wchar_t conversion, uint32_t flags)
    {
        if (conversion == L'c') {
            return (flags & SEC_FLAG_SHORT) == 0;
        }
        return (flags & (SEC_FLAG_LONG | SEC_FLAG_WIDECHAR)) != 0 && (flags & SEC_FLAG_SHORT) == 0;
    }

    /* s and S take a wide string only with l and without h. */
    static bool WideString(wchar_t, uint32_t flags)
    {
        return (flags & SEC_FLAG_LONG) != 0 && (flags & SEC_FLAG_SHORT) == 0;
    }
};

}  // namespace

int SecFormatOutputW(SecPrintfStream<wchar_t>& out, const wchar_t* format, va_list argList)
{
    SecArgs args;
    va_copy(args.ap, argList);
    int result = SecFormatOutputEngine<SecWideTraits>(out, format, args);
    va_end(args.ap);
    return result;
}

}  // namespace bounded::output

extern "C" int SecVswprintfImpl(wchar_t* dest, size_t count, const wchar_t* format, va_list argList)
{
    /* The front ends never pass these; a direct caller gets no write. */
    if (dest == nullptr || format == nullptr || !bounded::SecWideCapacityValid(count)) {
        return -1;
    }
    bounded::output::SecPrintfStream<wchar_t> out{static_cast<int>(count), dest};
    int result = bounded::output::SecFormatOutputW(out, format, argList);
    if (result < 0) {
        if (out.count >= 0) {
            dest[0] = L'\0';
            return -1;
        }
        dest[count - 1] = L'\0';
        return -2;
    }
    if (--out.count >= 0) {
        *out.cur = L'\0';
        return result;
    }
    dest[count - 1] = L'\0';
    return -2;
}
