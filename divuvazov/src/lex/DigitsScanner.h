/*
 * The numeric-literal scanner. Called with a digit current (or, for a
 * literal such as ".5", right after its "."), it reads the literal through
 * the handle's one-character look-ahead and stops at the first character that
 * does not belong to it, which stays current.
 *
 * An integer literal yields its 64-bit value and whether it is unsigned; a
 * floating literal is only recognised and consumed.
 */
#ifndef DIVUVAZOV_DIGITSSCANNER_H
#define DIVUVAZOV_DIGITSSCANNER_H

#include <cstdint>
#include <vector>

class ScannerHandle;

class DigitsScanner {
public:
    // Integer-suffix bits.
    static constexpr std::uint32_t SUFFIX_U = 0x1;
    static constexpr std::uint32_t SUFFIX_L = 0x2;
    static constexpr std::uint32_t SUFFIX_LL = 0x4;

    // States of the floating scanner.
    enum FloatState : int {
        FLOAT_DOT_LEFT = 0,
        FLOAT_DOT_RIGHT = 1,
        FLOAT_EXPONENT = 2,
        FLOAT_SUFFIX = 3,
        FLOAT_DONE = 4,
        FLOAT_ERROR = 5,
    };

    // 0 when a literal was read (integer or floating, as isInteger tells;
    // value and isUnsigned are set for an integer), -1 on an error.
    static int ParseDigit(ScannerHandle* handle, std::int64_t& value, bool& isUnsigned, bool& isInteger);
    // Reads a floating literal from the "." (consumed or current), the
    // exponent letter (current) or the digits before the "."; 0 or -1.
    static int ParseFloat(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex, bool dotConsumed,
                          bool atExponent);

    // The prefix: 1 digits follow in radix, 0 a complete literal was read,
    // -1 an error.
    static int ParseBase(ScannerHandle* handle, std::uint32_t& radix, bool& isInteger);
    // One digit: 1 read into digit; otherwise the literal turned out to be
    // floating and this is the floating scanner's result (0 or -1).
    static int ParseDigChar(ScannerHandle* handle, std::uint32_t radix, bool& isInteger, std::uint32_t& digit);
    static int ParseHexDigit(ScannerHandle* handle, unsigned char c, std::uint32_t radix, bool& isInteger,
                             std::uint32_t& digit);
    // accumulator = accumulator * radix + digit, modulo 2^64; overflow is set
    // when that wraps.
    static void NumberAppend(std::uint32_t radix, std::uint32_t digit, std::uint64_t& accumulator, bool& overflow);
    static int ParseDigitSuffix(ScannerHandle* handle, std::uint32_t& suffix);
    static int ParseDigitDone(ScannerHandle* handle, std::uint64_t accumulator, bool overflow, bool isInteger,
                              std::uint32_t suffix, bool& isUnsigned, std::int64_t& value);

    // The floating scanner's states; each returns the next state.
    static int DotLeftNum(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex, bool& seen);
    static int DotRightNum(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex);
    static int Exponent(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex, bool seen);
    static int ExponentDigit(ScannerHandle* handle, std::vector<unsigned char>& floatText, bool isHex);
    static int FloatSuffix(ScannerHandle* handle, std::vector<unsigned char>& floatText);

    // The class of the character after a leading "0": 0 decimal digit,
    // 1 "x", 2 "b", 3 ".", 4 "e", 5 "a", "c", "d" or "f", 6 anything else
    // (letters in either case).
    static int GetRadixCharType(unsigned char c);
    // The class of a character inside the digits: 0 hexadecimal digit,
    // 1 "p", 2 ".", 3 anything else.
    static int GetDigCharType(unsigned char c);
    static bool IsInvalidRadixChar(unsigned char c);
};

#endif /* DIVUVAZOV_DIGITSSCANNER_H */
