/*
 * The formatted-output engine, shared by the narrow and the wide front ends.
 *
 * A table-driven state machine walks the format: every character is
 * classified, the class and the current state give the next state, and the
 * state says what to do with the character.  Integers, characters, strings
 * and pointers are formatted here; floats by SecFloatText.  Everything is
 * written through the call's SecPrintfStream, which never writes past the
 * caller's buffer.
 *
 * The Traits type names the character type of the format and the output and
 * answers the questions on which the two engines differ:
 *   Traits::CharT                      format and output character
 *   Traits::ClassOf(CharT)             character class
 *   Traits::WideChar(conversion, flags)    c / C takes a wide character
 *   Traits::WideString(conversion, flags)  s / S takes a wide string
 */
#ifndef BOUNDED_FORMAT_OUTPUT_ENGINE_H
#define BOUNDED_FORMAT_OUTPUT_ENGINE_H

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>

#include "format_output_float.h"
#include "format_output_sink.h"
#include "format_output_tables.h"
#include "sec_common.h"

namespace bounded::output {

/* The arguments of one call; helpers take it by reference and fetch from it. */
struct SecArgs {
    va_list ap;
};

/* Per-conversion state, reset at every '%'. */
struct SecFormatSpec {
    uint32_t flags = 0;
    int width = 0;
    int precision = -1;
    bool widthFromArg = false;
    bool precisionFromArg = false;

    void Reset() { *this = SecFormatSpec(); }
};

/* The text a conversion produced: narrow or wide characters, plus a prefix
   (sign or "0x") of at most two characters. */
struct SecConvertedText {
    const char* narrow = nullptr;
    const wchar_t* wide = nullptr;
    int length = 0;
    char prefix[2] = {0, 0};
    int prefixLength = 0;
};

/* ---- Writing narrow and wide texts into either kind of sink. ---- */

inline bool SecWriteNarrow(SecPrintfStream<char>& out, const char* text, int n)
{
    return out.PutText(text, n);
}

/* Narrow text into a wide sink: converted with the current locale; an
   invalid sequence fails the call. */
inline bool SecWriteNarrow(SecPrintfStream<wchar_t>& out, const char* text, int n)
{
    std::mbstate_t state{};
    const char* end = text + n;
    while (text < end) {
        wchar_t wc = 0;
        size_t used = std::mbrtowc(&wc, text, static_cast<size_t>(end - text), &state);
        if (used == static_cast<size_t>(-1) || used == static_cast<size_t>(-2)) {
            return false;
        }
        text += used == 0 ? 1 : used;
        if (!out.PutChar(wc)) {
            return false;
        }
    }
    return true;
}

/* Wide text into a narrow sink: one character at a time with the current
   locale; a character that does not convert fails the call. */
inline bool SecWriteWide(SecPrintfStream<char>& out, const wchar_t* text, int n)
{
    std::mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (int i = 0; i < n; ++i) {
        size_t len = std::wcrtomb(bytes, text[i], &state);
        if (len == static_cast<size_t>(-1)) {
            return false;
        }
        for (size_t k = 0; k < len; ++k) {
            if (!out.PutChar(bytes[k])) {
                return false;
            }
        }
    }
    return true;
}

inline bool SecWriteWide(SecPrintfStream<wchar_t>& out, const wchar_t* text, int n)
{
    return out.PutText(text, n);
}

/* Pads and writes a converted text: leading spaces, prefix, leading zeros,
   text, trailing spaces. */
template <typename CharT>
bool SecWritePadded(SecPrintfStream<CharT>& out, const SecFormatSpec& spec, const SecConvertedText& text)
{
    long long pad = static_cast<long long>(spec.width) - text.length - text.prefixLength;
    bool left = (spec.flags & SEC_FLAG_LEFT) != 0;
    bool zero = (spec.flags & SEC_FLAG_LEADZERO) != 0;
    if (!left && !zero && !out.PutRepeated(static_cast<CharT>(' '), pad)) {
        return false;
    }
    for (int i = 0; i < text.prefixLength; ++i) {
        if (!out.PutChar(static_cast<CharT>(text.prefix[i]))) {
            return false;
        }
    }
    if (zero && !left && !out.PutRepeated(static_cast<CharT>('0'), pad)) {
        return false;
    }
    bool ok = text.wide != nullptr ? SecWriteWide(out, text.wide, text.length)
                                   : SecWriteNarrow(out, text.narrow, text.length);
    if (!ok) {
        return false;
    }
    return !left || out.PutRepeated(static_cast<CharT>(' '), pad);
}

/* ---- Integers. ---- */

/* Fetches an integer argument of the size the flags name, sign- or
   zero-extended to 64 bits. */
inline uint64_t SecFetchInteger(SecArgs& args, uint32_t flags)
{
    bool isSigned = (flags & SEC_FLAG_SIGNED) != 0;
    if (flags & kSecFlags64Bit) {
        return va_arg(args.ap, unsigned long long);
    }
    int v = va_arg(args.ap, int);
    if (flags & SEC_FLAG_CHAR) {
        return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(v)))
                        : static_cast<uint64_t>(static_cast<unsigned char>(v));
    }
    if (flags & SEC_FLAG_SHORT) {
        return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(static_cast<short>(v)))
                        : static_cast<uint64_t>(static_cast<unsigned short>(v));
    }
    return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(v))
                    : static_cast<uint64_t>(static_cast<unsigned int>(v));
}

/* Builds the digits of number right to left, ending at end; at least
   minDigits of them.  Returns the first digit. */
template <unsigned Radix, typename Number>
char* SecBuildDigitsOf(char* end, Number number, int minDigits, const char* digits)
{
    char* p = end;
    while (minDigits > 0 || number != 0) {
        *--p = digits[number % Radix];
        number /= Radix;
        --minDigits;
    }
    return p;
}

/* Values that fit 32 bits take the cheaper 32-bit division. */
template <unsigned Radix>
char* SecBuildDigits(char* end, uint64_t number, int minDigits, const char* digits)
{
    if (number <= UINT32_MAX) {
        return SecBuildDigitsOf<Radix>(end, static_cast<uint32_t>(number), minDigits, digits);
    }
    return SecBuildDigitsOf<Radix>(end, number, minDigits, digits);
}

/* d i u o x X p.  Fills text with digits built in workArea. */
inline void SecConvertInteger(SecFormatSpec& spec, char conversion, uint64_t number, char* workArea,
                              SecConvertedText& text)
{
    static const char kLower[] = "0123456789abcdefx";
    static const char kUpper[] = "0123456789ABCDEFX";
    const char* digits = conversion == 'X' ? kUpper : kLower;

    if ((spec.flags & SEC_FLAG_SIGNED) && static_cast<int64_t>(number) < 0) {
        spec.flags |= SEC_FLAG_NEGATIVE;
        number = 0 - number;
    }
    int minDigits = 1;
    if (spec.precision >= 0) {
        if (!(spec.flags & SEC_FLAG_POINTER)) {
            spec.flags &= ~SEC_FLAG_LEADZERO;
        }
        minDigits = spec.precision > kSecWorkAreaSize ? kSecWorkAreaSize : spec.precision;
    }
    /* At most max(512, 22) digits, and the forced octal zero only when the
       precision added none: the 512-byte work area always holds them. */
    char* end = workArea + kSecWorkAreaSize;
    char* first;
    switch (conversion) {
    case 'o': first = SecBuildDigits<8>(end, number, minDigits, digits); break;
    case 'x':
    case 'X':
    case 'p': first = SecBuildDigits<16>(end, number, minDigits, digits); break;
    default: first = SecBuildDigits<10>(end, number, minDigits, digits); break;
    }
    if (spec.flags & SEC_FLAG_FORCE_OCTAL) {
        if (first == end || *first != '0') {
            *--first = '0';
        }
    }
    text.narrow = first;
    text.length = static_cast<int>(end - first);

    if ((spec.flags & SEC_FLAG_ALTERNATE) && number != 0 &&
        (conversion == 'x' || conversion == 'X' || conversion == 'p')) {
        text.prefix[0] = '0';
        text.prefix[1] = digits[16];
        text.prefixLength = 2;
    } else if (spec.flags & SEC_FLAG_SIGNED) {
        if (spec.flags & SEC_FLAG_NEGATIVE) {
            text.prefix[0] = '-';
            text.prefixLength = 1;
        } else if (spec.flags & SEC_FLAG_SIGN) {
            text.prefix[0] = '+';
            text.prefixLength = 1;
        } else if (spec.flags & SEC_FLAG_SIGN_SPACE) {
            text.prefix[0] = ' ';
            text.prefixLength = 1;
        }
    }
}

/* ---- Strings. ---- */

inline int SecNarrowLength(const char* s, int precision)
{
    size_t n = precision < 0 ? std::strlen(s) : strnlen(s, static_cast<size_t>(precision));
    return n > kSecMaxLen ? 0 : static_cast<int>(n);
}

inline int SecWideLength(const wchar_t* s, int precision)
{
    size_t n = precision < 0 ? std::wcslen(s) : wcsnlen(s, static_cast<size_t>(precision));
    return n > kSecWideMaxLen ? 0 : static_cast<int>(n);
}

/* ---- Floats. ---- */

/* e E f F g G: fetches the double (long double with L or q), lets the C
   library format it with flags, width and precision, and writes the text.
   A conversion that yields no text writes nothing and does not fail.  The
   engine's work area serves as scratch buffer when it is large enough. */
template <typename CharT>
__attribute__((noinline)) bool SecConvertFloat(SecPrintfStream<CharT>& out, const SecFormatSpec& spec,
                                               char conversion, SecArgs& args, char* workArea)
{
    SecFloatSpec floatSpec{spec.flags, spec.width, spec.precision, conversion, 0.0, 0.0L};
    if (spec.flags & SEC_FLAG_LONG_DOUBLE) {
        floatSpec.longValue = va_arg(args.ap, long double);
    } else {
        floatSpec.value = va_arg(args.ap, double);
    }
    SecFloatText text;
    if (!text.Format(floatSpec, workArea)) {
        return true;
    }
    return SecWriteNarrow(out, text.text(), text.length());
}

/* ---- The engine. ---- */

inline constexpr int kSecMaxTextRun = 1 << 20;

/* Reads the next width or precision digit into value; false when the value
   runs past the guard. */
inline bool SecAddDigit(int& value, int digit)
{
    if (value > kSecMaxWidthBeforeDigit) {
        return false;
    }
    value = value * 10 + digit;
    return true;
}

/* Formats format with args into out.  Returns the number of characters
   written, or -1 for a malformed format, a failed character conversion or
   an exhausted sink (out.count then is negative). */
template <typename Traits>
int SecFormatOutputEngine(SecPrintfStream<typename Traits::CharT>& out, const typename Traits::CharT* format,
                          SecArgs& args)
{
    using CharT = typename Traits::CharT;
    CharT* const start = out.cur;
    SecFormatSpec spec;
    char workArea[kSecWorkAreaSize];
    unsigned state = SEC_STATE_NORMAL;
    CharT ch;

    while ((ch = *format++) != 0) {
        unsigned previous = state;
        state = kSecStateTable[Traits::ClassOf(ch)][state];
        switch (state) {
        case SEC_STATE_NORMAL: {
            /* The characters up to the next '%' are plain text as well
               (taken in pieces of at most 1 MiB characters). */
            int run = 0;
            while (format[run] != 0 && format[run] != '%' && run < kSecMaxTextRun) {
                ++run;
            }
            if (!out.PutChar(ch) || !out.PutText(format, run)) {
                return -1;
            }
            format += run;
            break;
        }

        case SEC_STATE_PERCENT:
            spec.Reset();
            break;

        case SEC_STATE_FLAG:
            switch (ch) {
            case ' ': spec.flags |= SEC_FLAG_SIGN_SPACE; break;
            case '#': spec.flags |= SEC_FLAG_ALTERNATE; break;
            case '+': spec.flags |= SEC_FLAG_SIGN; break;
            case '-': spec.flags |= SEC_FLAG_LEFT; break;
            default: spec.flags |= SEC_FLAG_LEADZERO; break; /* '0' */
            }
            break;

        case SEC_STATE_WIDTH:
            if (ch == '*') {
                long long w = va_arg(args.ap, int);
                spec.widthFromArg = true;
                if (w < 0) {
                    spec.flags |= SEC_FLAG_LEFT;
                    w = -w;
                }
                if (w > kSecMaxWidthFromArg) {
                    return -1;
                }
                spec.width = static_cast<int>(w);
            } else if (spec.widthFromArg) {
                if (spec.width > kSecMaxWidthFromArg) {
                    return -1;
                }
            } else if (previous != SEC_STATE_WIDTH) {
                spec.width = static_cast<int>(ch - '0');
            } else if (!SecAddDigit(spec.width, static_cast<int>(ch - '0'))) {
                return -1;
            }
            break;

        case SEC_STATE_DOT:
            spec.precision = 0;
            break;

        case SEC_STATE_PRECISION:
            if (ch == '*') {
                int p = va_arg(args.ap, int);
                spec.precisionFromArg = true;
                spec.precision = p < 0 ? -1 : p;
                if (spec.precision > kSecMaxWidthFromArg) {
                    return -1;
                }
            } else if (spec.precisionFromArg) {
                if (spec.precision > kSecMaxWidthFromArg) {
                    return -1;
                }
            } else if (!SecAddDigit(spec.precision, static_cast<int>(ch - '0'))) {
                return -1;
            }
            break;

        case SEC_STATE_SIZE:
            switch (ch) {
            case 'h':
                if (*format == 'h') {
                    ++format;
                    spec.flags |= SEC_FLAG_CHAR;
                } else {
                    spec.flags |= SEC_FLAG_SHORT;
                }
                break;
            case 'l':
                if (*format == 'l') {
                    ++format;
                    spec.flags |= SEC_FLAG_LONGLONG;
                } else {
                    spec.flags |= SEC_FLAG_LONG;
                }
                break;
            case 'L':
            case 'q': spec.flags |= SEC_FLAG_LONGLONG | SEC_FLAG_LONG_DOUBLE; break;
            case 'j': spec.flags |= SEC_FLAG_INTMAX; break;
            case 'z':
            case 'Z': spec.flags |= SEC_FLAG_SIZE; break;
            case 't': spec.flags |= SEC_FLAG_PTRDIFF; break;
            case 'w': spec.flags |= SEC_FLAG_WIDECHAR; break;
            case 'I':
                spec.flags |= SEC_FLAG_I64;
                if (format[0] == '6' && format[1] == '4') {
                    format += 2;
                } else if (format[0] == '3' && format[1] == '2') {
                    format += 2;
                    spec.flags &= ~SEC_FLAG_I64;
                } else if (format[0] == 'd' || format[0] == 'i' || format[0] == 'o' || format[0] == 'u' ||
                           format[0] == 'x' || format[0] == 'X') {
                    /* the conversion follows */
                } else {
                    /* Not a size after all: the letter stands for itself and
                       the rest of the format is plain text again. */
                    if (!out.PutChar(static_cast<CharT>('I'))) {
                        return -1;
                    }
                    state = SEC_STATE_NORMAL;
                }
                break;
            default: break; /* 'N' */
            }
            break;

        case SEC_STATE_TYPE: {
            SecConvertedText text;
            bool hasText = true;
            wchar_t wideChar = 0;
            switch (ch) {
            case 'd':
            case 'i':
                spec.flags |= SEC_FLAG_SIGNED;
                SecConvertInteger(spec, 'd', SecFetchInteger(args, spec.flags), workArea, text);
                break;
            case 'u':
                SecConvertInteger(spec, 'u', SecFetchInteger(args, spec.flags), workArea, text);
                break;
            case 'o':
                if (spec.flags & SEC_FLAG_ALTERNATE) {
                    spec.flags |= SEC_FLAG_FORCE_OCTAL;
                }
                SecConvertInteger(spec, 'o', SecFetchInteger(args, spec.flags), workArea, text);
                break;
            case 'x':
            case 'X':
                SecConvertInteger(spec, static_cast<char>(ch), SecFetchInteger(args, spec.flags), workArea, text);
                break;
            case 'p': {
                spec.precision = 0;
                spec.flags |= SEC_FLAG_ALTERNATE | SEC_FLAG_POINTER | SEC_FLAG_I64;
                uint64_t address = reinterpret_cast<uintptr_t>(va_arg(args.ap, void*));
                if (address == 0) {
                    spec.flags &= ~SEC_FLAG_LEADZERO;
                    text.narrow = "(nil)";
                    text.length = 5;
                } else {
                    SecConvertInteger(spec, 'p', address, workArea, text);
                }
                break;
            }
            case 'c':
            case 'C':
                spec.flags &= ~SEC_FLAG_LEADZERO;
                if (Traits::WideChar(ch, spec.flags)) {
                    wideChar = static_cast<wchar_t>(va_arg(args.ap, int));
                    text.wide = &wideChar;
                } else {
                    workArea[0] = static_cast<char>(va_arg(args.ap, int));
                    text.narrow = workArea;
                }
                text.length = 1;
                break;
            case 's':
            case 'S':
                spec.flags &= ~SEC_FLAG_LEADZERO;
                if (Traits::WideString(ch, spec.flags)) {
                    const wchar_t* s = va_arg(args.ap, const wchar_t*);
                    text.wide = s != nullptr ? s : L"(null)";
                    text.length = SecWideLength(text.wide, spec.precision);
                } else {
                    const char* s = va_arg(args.ap, const char*);
                    text.narrow = s != nullptr ? s : "(null)";
                    text.length = SecNarrowLength(text.narrow, spec.precision);
                }
                break;
            default: /* e E f F g G */
                if (!SecConvertFloat(out, spec, static_cast<char>(ch), args, workArea)) {
                    return -1;
                }
                hasText = false; /* written, padded by the C library */
                break;
            }
            if (hasText && !SecWritePadded(out, spec, text)) {
                return -1;
            }
            break;
        }

        default: /* SEC_STATE_INVALID */
            return -1;
        }
    }
    if (state != SEC_STATE_NORMAL && state != SEC_STATE_TYPE) {
        return -1;
    }
    return static_cast<int>(out.cur - start);
}

/* The two instances, each in its own file. */
int SecFormatOutput(SecPrintfStream<char>& out, const char* format, va_list argList);
int SecFormatOutputW(SecPrintfStream<wchar_t>& out, const wchar_t* format, va_list argList);

}  // namespace bounded::output

#endif /* BOUNDED_FORMAT_OUTPUT_ENGINE_H */
