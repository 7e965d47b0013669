/*
 * Turns the characters of a numeric literal, read one at a time from the handle, into a 64-bit
 * integer, or steps over them when the literal is floating. Control starts in ParseDigit:
 * ParseBase settles the radix, the digit loop accumulates, and the suffix and range checks finish
 * an integer. A dot, exponent letter or "f" suffix found on the way clears isInteger, and a dot or
 * exponent letter hands the rest to ParseFloat, a small state machine. The functions keep no state
 * of their own; the handle's position and the reference parameters carry everything, so consumed
 * characters are never revisited.
 */
#include "lex/DigitsScanner.h"

#include <cstring>
#include <limits>

#include "base/DivuvazovLog.h"
#include "input/ScannerHandle.h"
#include "lex/CharRules.h"

namespace {

using LexRules::IsDigit;
using LexRules::IsHexDigit;
using LexRules::IsHexLetter;

// A digit of the floating scanner: decimal, or hexadecimal in a hex literal.
bool IsFloatDigit(unsigned char c, bool isHex)
{
    return isHex ? IsHexDigit(c) : IsDigit(c);
}

// Consumes the current character into the float text. False when the input
// is exhausted afterwards.
bool ConsumeInto(ScannerHandle* handle, std::vector<unsigned char>& floatText)
{
    // The byte is copied before the pop, which makes the next one current. A character must be
    // current on entry.
    floatText.push_back(handle->InputBufferQworkFront());
    handle->InputBufferQworkPopFront();
    return !handle->InputBufferQworkEmpty();
}

}  // namespace

int DigitsScanner::GetRadixCharType(unsigned char c)
{
    // Digits, "b" and "e" are sorted out before the invalid-letter test, so class 5 is left with
    // the letters that can continue neither a prefix nor a float.
    if (IsDigit(c)) {
        return 0;
    }
    switch (c) {
        case 'x':
        case 'X':
            return 1;
        case 'b':
        case 'B':
            return 2;
        case '.':
            return 3;
        case 'e':
        case 'E':
            return 4;
        default:
            return IsInvalidRadixChar(c) ? 5 : 6;
    }
}

bool DigitsScanner::IsInvalidRadixChar(unsigned char c)
{
    static const char invalid[] = "acdf";
    const unsigned char lower = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
    // The size leaves out the string's terminator, so only the four letters can match.
    return lower != 0 && std::memchr(invalid, lower, sizeof(invalid) - 1) != nullptr;
}

int DigitsScanner::GetDigCharType(unsigned char c)
{
    // The letters a to f count as digits whatever the radix, so the "e" of 12e5 comes out as class
    // 0 and is recognised as an exponent later, in ParseHexDigit.
    if (IsHexDigit(c)) {
        return 0;
    }
    if (c == 'p' || c == 'P') {
        return 1;
    }
    return c == '.' ? 2 : 3;
}

void DigitsScanner::NumberAppend(std::uint32_t radix, std::uint32_t digit, std::uint64_t& accumulator, bool& overflow)
{
    const std::uint64_t old = accumulator;
    const std::uint64_t product = old * radix;
    const std::uint64_t result = product + digit;
    // Dividing back exposes a wrapped product, the comparison a wrapped addition. With radix 10
    // and old 1844674407370955161 the product 18446744073709551610 fits; adding 5 gives the
    // largest 64-bit value, adding 6 wraps to 0, which is below old. The flag is only ever set
    // here, so one wrap marks the whole literal.
    if ((radix != 0 && product / radix != old) || result < old) {
        overflow = true;
    }
    accumulator = result;
}

// Needs a current character. A leading "0" is consumed before the next character is classified, so
// for 017 the "1" is still current when radix 8 is returned, while for 0x1F the "x" is taken as
// well.
int DigitsScanner::ParseBase(ScannerHandle* handle, std::uint32_t& radix, bool& isInteger)
{
    radix = 10;
    if (handle->InputBufferQworkFront() != '0') {
        return 1;
    }
    handle->InputBufferQworkPopFront();
    if (handle->InputBufferQworkEmpty()) {
        return 0;  // the literal 0
    }
    std::vector<unsigned char> floatText;
    const unsigned char c = handle->InputBufferQworkFront();
    switch (GetRadixCharType(c)) {
        case 0:
            radix = 8;  // the digit is the first of the value
            return 1;
        case 1:
            handle->InputBufferQworkPopFront();
            radix = 16;
            return 1;
        case 2:
            handle->InputBufferQworkPopFront();
            radix = 2;
            return 1;
        case 3:
            isInteger = false;
            // For 0.5 the dot is still current, so the scan starts in the state that takes it.
            return ParseFloat(handle, floatText, false, false, false);
        case 4:
            isInteger = false;
            return ParseFloat(handle, floatText, false, false, true);
        case 5:
            DIVUVAZOV_ERROR("Out of octal digits range.");
            handle->InputBufferQworkPopFront();
            return -1;
        default:
            // Covers input such as "0;" or "0u": the digit loop stops at once, the accumulator
            // stays 0 and the suffix is read as usual.
            return 1;  // "0" so far, in radix 10
    }
}

int DigitsScanner::ParseHexDigit(ScannerHandle* handle, unsigned char c, std::uint32_t radix, bool& isInteger,
                                 std::uint32_t& digit)
{
    // "A" is 65 and "a" is 97, so both give 10, and "F" and "f" give 15.
    const std::uint32_t value = (c >= 'A' && c <= 'F') ? c - 55u : c - 87u;
    // Radix 16 must be tested first, because there "e" and "f" are plain digits: 0xE is 14, not
    // the start of an exponent.
    if (radix == 16) {
        handle->InputBufferQworkPopFront();
        digit = value;
        return 1;
    }
    if (c == 'e' || c == 'E') {
        isInteger = false;
        std::vector<unsigned char> floatText;
        // The "e" is left current because Exponent checks and consumes it itself.
        return ParseFloat(handle, floatText, false, false, true);
    }
    if (c == 'f' || c == 'F') {
        // The float suffix of a literal such as 12f.
        handle->InputBufferQworkPopFront();
        isInteger = false;
        return 0;
    }
    handle->InputBufferQworkPopFront();
    digit = value;
    return 1;
}

int DigitsScanner::ParseDigChar(ScannerHandle* handle, std::uint32_t radix, bool& isInteger, std::uint32_t& digit)
{
    const unsigned char c = handle->InputBufferQworkFront();
    if (!IsDigit(c)) {
        return ParseHexDigit(handle, c, radix, isInteger, digit);
    }
    if (radix == 2 && c >= '2') {
        DIVUVAZOV_ERROR("Binary digits can only consist of 0,1");
        return -1;
    }
    handle->InputBufferQworkPopFront();
    digit = c - '0';
    return 1;
}

// Takes U and L in either case and order, and succeeds with suffix 0 when there is none. A second
// L adds SUFFIX_LL while SUFFIX_L stays set, so LL leaves both bits; a third L is an error.
int DigitsScanner::ParseDigitSuffix(ScannerHandle* handle, std::uint32_t& suffix)
{
    suffix = 0;
    while (!handle->InputBufferQworkEmpty()) {
        const unsigned char c = handle->InputBufferQworkFront();
        if (c == 'u' || c == 'U') {
            if (suffix & SUFFIX_U) {
                DIVUVAZOV_ERROR("Redundant U suffix.");
                return -1;
            }
            suffix |= SUFFIX_U;
        } else if (c == 'l' || c == 'L') {
            if (suffix & SUFFIX_LL) {
                DIVUVAZOV_ERROR("Redundant L suffix.");
                return -1;
            }
            suffix |= (suffix & SUFFIX_L) ? SUFFIX_LL : SUFFIX_L;
        } else {
            break;
        }
        handle->InputBufferQworkPopFront();
    }
    return 0;
}

int DigitsScanner::ParseDigitDone(ScannerHandle* /*handle*/, std::uint64_t accumulator, bool overflow,
                                  bool /*isInteger*/, std::uint32_t suffix, bool& isUnsigned, std::int64_t& value)
{
    // A value above 9223372036854775807 is unsigned even without a U. Its bits are kept in the
    // signed value, so 18446744073709551615 is handed back as -1 with isUnsigned true.
    isUnsigned = (suffix & SUFFIX_U) != 0 ||
                 accumulator > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (overflow) {
        DIVUVAZOV_ERROR("Overflow.");
        return -1;
    }
    value = static_cast<std::int64_t>(accumulator);
    return 0;
}

int DigitsScanner::ParseDigit(ScannerHandle* handle, std::int64_t& value, bool& isUnsigned, bool& isInteger)
{
    // Set once here; the helpers only ever clear it.
    isInteger = true;
    bool overflow = false;
    std::uint32_t radix = 10;
    std::uint64_t accumulator = 0;
    if (handle->InputBufferQworkEmpty()) {
        return -1;
    }

    const int base = ParseBase(handle, radix, isInteger);
    if (base <= 0) {
        // Only the bare literal 0 gets its value here. After a float such as 0.5, value and
        // isUnsigned keep what the caller had in them.
        if (base == 0 && isInteger) {
            value = 0;
            isUnsigned = false;
        }
        return base;
    }

    std::vector<unsigned char> floatText;
    while (!handle->InputBufferQworkEmpty()) {
        const unsigned char c = handle->InputBufferQworkFront();
        const int type = GetDigCharType(c);
        if (type == 1) {
            isInteger = false;
            // In 0x1p3 the "p" is current and the digits before it are already consumed, so
            // scanning resumes at the exponent.
            return ParseFloat(handle, floatText, radix == 16, false, true);
        }
        if (type == 2) {
            isInteger = false;
            // The digits before the dot went into the accumulator, not floatText, which for 12.5
            // therefore receives ".5".
            return ParseFloat(handle, floatText, radix == 16, false, false);
        }
        if (type == 3) {
            break;
        }
        if (radix == 10 && IsHexLetter(c) && c != 'e' && c != 'E' && c != 'f' && c != 'F') {
            break;  // 123abc: the letter starts the next token
        }
        std::uint32_t digit = 0;
        const int read = ParseDigChar(handle, radix, isInteger, digit);
        // Anything but 1 ends the literal: 0 when it proved floating and has been read to its end,
        // -1 after an error.
        if (read != 1) {
            return read;
        }
        NumberAppend(radix, digit, accumulator, overflow);
    }

    std::uint32_t suffix = 0;
    if (ParseDigitSuffix(handle, suffix) != 0) {
        return -1;
    }
    // Overflow is reported only now, once all digits and the suffix are consumed.
    return ParseDigitDone(handle, accumulator, overflow, isInteger, suffix, isUnsigned, value);
}

// Digits after the dot are taken here too, so DotRightNum has digits to read only when ParseFloat
// starts with the dot already consumed.
int DigitsScanner::DotLeftNum(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex, bool& seen)
{
    while (!handle->InputBufferQworkEmpty()) {
        const unsigned char c = handle->InputBufferQworkFront();
        if (c == '.') {
            seen = true;
        } else if (!IsFloatDigit(c, isHex)) {
            return FLOAT_DOT_RIGHT;
        }
        if (!ConsumeInto(handle, floatText)) {
            return FLOAT_DONE;
        }
    }
    return FLOAT_DONE;
}

int DigitsScanner::DotRightNum(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex)
{
    while (!handle->InputBufferQworkEmpty()) {
        if (!IsFloatDigit(handle->InputBufferQworkFront(), isHex)) {
            return FLOAT_EXPONENT;
        }
        if (!ConsumeInto(handle, floatText)) {
            return FLOAT_DONE;
        }
    }
    return FLOAT_DONE;
}

int DigitsScanner::Exponent(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex, bool seen)
{
    if (handle->InputBufferQworkEmpty()) {
        return FLOAT_DONE;
    }
    const unsigned char c = handle->InputBufferQworkFront();
    const bool isExponentLetter = isHex ? (c == 'p' || c == 'P') : (c == 'e' || c == 'E');
    if (!isExponentLetter) {
        // 0x1.8 followed by ";" fails here, since a hexadecimal literal with a dot needs a "p"
        // exponent; a decimal 1.8 goes on to its suffix.
        if (isHex && seen) {
            DIVUVAZOV_ERROR("Exponent required for hex float.");
            return FLOAT_ERROR;
        }
        return FLOAT_SUFFIX;
    }
    if (!ConsumeInto(handle, floatText)) {
        DIVUVAZOV_ERROR("Exponent digits missing.");
        return FLOAT_ERROR;
    }
    const unsigned char sign = handle->InputBufferQworkFront();
    // The sign is optional, but input that ends right after it, as in "1e+", is an error.
    if ((sign == '+' || sign == '-') && !ConsumeInto(handle, floatText)) {
        DIVUVAZOV_ERROR("Exponent digits missing.");
        return FLOAT_ERROR;
    }
    return ExponentDigit(handle, floatText, isHex);
}

int DigitsScanner::ExponentDigit(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex)
{
    bool anyDigit = false;
    while (!handle->InputBufferQworkEmpty() && IsFloatDigit(handle->InputBufferQworkFront(), isHex)) {
        anyDigit = true;
        if (!ConsumeInto(handle, floatText)) {
            return FLOAT_DONE;
        }
    }
    // Reached when a character that is no digit follows the letter or sign, as in "1e+;".
    if (!anyDigit) {
        DIVUVAZOV_ERROR("Missing exponent.");
        return FLOAT_ERROR;
    }
    return FLOAT_SUFFIX;
}

int DigitsScanner::FloatSuffix(ScannerHandle* handle, std::vector<unsigned char>& floatText)
{
    if (!handle->InputBufferQworkEmpty()) {
        const unsigned char c = handle->InputBufferQworkFront();
        if (c == 'f' || c == 'F' || c == 'l' || c == 'L') {
            // The result can be ignored: the literal is complete whether or not input remains.
            ConsumeInto(handle, floatText);
        }
    }
    return FLOAT_DONE;
}

int DigitsScanner::ParseFloat(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex,
                              bool dotConsumed, bool atExponent)
{
    if (handle->InputBufferQworkEmpty()) {
        // With the dot already consumed as the last character, nothing is left to read and the
        // literal is accepted.
        return 0;
    }
    // dotConsumed takes precedence over atExponent. Each state returns its successor, and the loop
    // runs until one returns FLOAT_DONE or FLOAT_ERROR, the latter ending in the default branch.
    int state = dotConsumed ? FLOAT_DOT_RIGHT : (atExponent ? FLOAT_EXPONENT : FLOAT_DOT_LEFT);
    bool seen = dotConsumed || atExponent;
    for (;;) {
        switch (state) {
            case FLOAT_DOT_LEFT:
                state = DotLeftNum(handle, floatText, isHex, seen);
                break;
            case FLOAT_DOT_RIGHT:
                state = DotRightNum(handle, floatText, isHex);
                break;
            case FLOAT_EXPONENT:
                state = Exponent(handle, floatText, isHex, seen);
                break;
            case FLOAT_SUFFIX:
                state = FloatSuffix(handle, floatText);
                break;
            case FLOAT_DONE:
                return 0;
            default:
                return -1;
        }
    }
}
