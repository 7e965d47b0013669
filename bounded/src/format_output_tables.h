/*
 * The parse tables of the formatted-output engines: character classes,
 * parse states, the state transition table and the conversion flag bits.
 */
#ifndef BOUNDED_FORMAT_OUTPUT_TABLES_H
#define BOUNDED_FORMAT_OUTPUT_TABLES_H

#include <array>
#include <cstdint>

namespace bounded::output {

/* Classes of format characters. */
enum SecCharClass : unsigned char {
    SEC_CLASS_OTHER = 0,
    SEC_CLASS_PERCENT = 1,
    SEC_CLASS_DOT = 2,
    SEC_CLASS_STAR = 3,
    SEC_CLASS_ZERO = 4,
    SEC_CLASS_DIGIT = 5,
    SEC_CLASS_FLAG = 6,
    SEC_CLASS_SIZE = 7,
    SEC_CLASS_TYPE = 8,
};

/* Parse states. */
enum SecParseState : unsigned char {
    SEC_STATE_NORMAL = 0,
    SEC_STATE_PERCENT = 1,
    SEC_STATE_FLAG = 2,
    SEC_STATE_WIDTH = 3,
    SEC_STATE_DOT = 4,
    SEC_STATE_PRECISION = 5,
    SEC_STATE_SIZE = 6,
    SEC_STATE_TYPE = 7,
    SEC_STATE_INVALID = 8,
};

/* Conversion flags. */
enum SecFormatFlag : uint32_t {
    SEC_FLAG_SIGN = 0x1,
    SEC_FLAG_SIGN_SPACE = 0x2,
    SEC_FLAG_LEFT = 0x4,
    SEC_FLAG_LEADZERO = 0x8,
    SEC_FLAG_LONG = 0x10,
    SEC_FLAG_SHORT = 0x20,
    SEC_FLAG_SIGNED = 0x40,
    SEC_FLAG_ALTERNATE = 0x80,
    SEC_FLAG_NEGATIVE = 0x100,
    SEC_FLAG_FORCE_OCTAL = 0x200,
    SEC_FLAG_LONG_DOUBLE = 0x400,
    SEC_FLAG_WIDECHAR = 0x800,
    SEC_FLAG_LONGLONG = 0x1000,
    SEC_FLAG_CHAR = 0x2000,
    SEC_FLAG_POINTER = 0x4000,
    SEC_FLAG_I64 = 0x8000,
    SEC_FLAG_PTRDIFF = 0x10000,
    SEC_FLAG_SIZE = 0x20000,
    SEC_FLAG_INTMAX = 0x40000,
};

/* Any of these makes an integer argument a 64-bit one. */
inline constexpr uint32_t kSecFlags64Bit = SEC_FLAG_LONG | SEC_FLAG_LONGLONG | SEC_FLAG_I64 |
                                           SEC_FLAG_PTRDIFF | SEC_FLAG_SIZE | SEC_FLAG_INTMAX;

inline constexpr std::array<unsigned char, 256> SecMakeCharClasses()
{
    std::array<unsigned char, 256> table{};
    table['%'] = SEC_CLASS_PERCENT;
    table['.'] = SEC_CLASS_DOT;
    table['*'] = SEC_CLASS_STAR;
    table['0'] = SEC_CLASS_ZERO;
    for (unsigned char c = '1'; c <= '9'; ++c) {
        table[c] = SEC_CLASS_DIGIT;
    }
    for (unsigned char c : {' ', '#', '+', '-'}) {
        table[c] = SEC_CLASS_FLAG;
    }
    for (unsigned char c : {'I', 'L', 'N', 'Z', 'h', 'j', 'l', 'q', 't', 'w', 'z'}) {
        table[c] = SEC_CLASS_SIZE;
    }
    for (unsigned char c : {'C', 'E', 'F', 'G', 'S', 'X', 'c', 'd', 'e', 'f', 'g', 'i', 'o', 'p', 's', 'u', 'x'}) {
        table[c] = SEC_CLASS_TYPE;
    }
    return table;
}

/* Class of every narrow format byte. */
inline constexpr std::array<unsigned char, 256> kSecCharClasses = SecMakeCharClasses();

/* Next state, indexed by [class][current state]. */
inline constexpr unsigned char kSecStateTable[9][9] = {
    /* other   */ {0, 8, 8, 8, 8, 8, 8, 0, 0},
    /* percent */ {1, 0, 8, 8, 8, 8, 8, 1, 0},
    /* dot     */ {0, 4, 4, 4, 8, 8, 8, 0, 0},
    /* star    */ {0, 3, 3, 8, 5, 8, 8, 0, 0},
    /* zero    */ {0, 2, 2, 3, 5, 5, 8, 0, 0},
    /* digit   */ {0, 3, 3, 3, 5, 5, 8, 0, 0},
    /* flag    */ {0, 2, 2, 2, 8, 8, 8, 0, 0},
    /* size    */ {0, 6, 6, 6, 6, 6, 6, 0, 0},
    /* type    */ {0, 7, 7, 7, 7, 7, 7, 0, 0},
};

/* Guards on width and precision. */
inline constexpr int kSecMaxWidthFromArg = 214748360;     /* '*' values above this fail */
inline constexpr int kSecMaxWidthBeforeDigit = 21474836;  /* digit after a larger value fails */

/* Size of the work area in which integer digits are built (and the largest
   float scratch buffer that is not taken from the heap). */
inline constexpr int kSecWorkAreaSize = 512;

}  // namespace bounded::output

#endif /* BOUNDED_FORMAT_OUTPUT_TABLES_H */
