/*
 * The character classes of the lexing rules: decimal and hexadecimal digits,
 * the letters, and the characters that start and continue an identifier.
 *
 * Identifier characters are those of the byte table in base/ChTypeLogger.h
 * (the ASCII letters, digits and "_"). The bytes from 0x80 on, the bytes of
 * UTF-8 sequences, are identifier characters only where a reader says so:
 * the reader of groups that are not taken keeps such a word in one piece,
 * the tokenizer takes no such byte.
 */
#ifndef DIVUVAZOV_CHARRULES_H
#define DIVUVAZOV_CHARRULES_H

#include <array>
#include <cstdint>

#include "base/ChTypeLogger.h"

namespace LexRules {

// Whether the bytes from 0x80 on continue an identifier.
enum class HighBytes : std::uint8_t {
    NOT_IDENTIFIER,
    IDENTIFIER,
};

namespace detail {

constexpr std::uint8_t CLASS_DIGIT = 0x1;
constexpr std::uint8_t CLASS_HEX_LETTER = 0x2;
constexpr std::uint8_t CLASS_LETTER = 0x4;
// An identifier character or a byte from 0x80 on.
constexpr std::uint8_t CLASS_WORD = 0x8;

constexpr std::array<std::uint8_t, 256> charClasses = [] {
    std::array<std::uint8_t, 256> table{};
    for (int c = 0; c < 256; ++c) {
        if (c >= '0' && c <= '9') {
            table[c] |= CLASS_DIGIT;
        }
        if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) {
            table[c] |= CLASS_HEX_LETTER;
        }
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            table[c] |= CLASS_LETTER;
        }
        if ((ChTypeLogger::chTypeRecords[c] & ChTypeLogger::CH_IDENTIFY) != 0 || c >= 0x80) {
            table[c] |= CLASS_WORD;
        }
    }
    return table;
}();

}  // namespace detail

// 0 to 9.
constexpr bool IsDigit(unsigned char c)
{
    return (detail::charClasses[c] & detail::CLASS_DIGIT) != 0;
}

// a to f and A to F.
constexpr bool IsHexLetter(unsigned char c)
{
    return (detail::charClasses[c] & detail::CLASS_HEX_LETTER) != 0;
}

// 0 to 9, a to f and A to F.
constexpr bool IsHexDigit(unsigned char c)
{
    return (detail::charClasses[c] & (detail::CLASS_DIGIT | detail::CLASS_HEX_LETTER)) != 0;
}

// The ASCII letters and digits, without "_".
constexpr bool IsLetterOrDigit(unsigned char c)
{
    return (detail::charClasses[c] & (detail::CLASS_DIGIT | detail::CLASS_LETTER)) != 0;
}

// A-Z, a-z and "_".
constexpr bool IsIdentifierStart(unsigned char c)
{
    return (ChTypeLogger::chTypeRecords[c] & ChTypeLogger::CH_IDENTIFY_START) != 0;
}

// A-Z, a-z, 0-9 and "_", and with HighBytes::IDENTIFIER the bytes from 0x80 on.
constexpr bool IsIdentifierChar(unsigned char c, HighBytes high = HighBytes::NOT_IDENTIFIER)
{
    if (high == HighBytes::IDENTIFIER) {
        return (detail::charClasses[c] & detail::CLASS_WORD) != 0;
    }
    return (ChTypeLogger::chTypeRecords[c] & ChTypeLogger::CH_IDENTIFY) != 0;
}

}  // namespace LexRules

#endif /* DIVUVAZOV_CHARRULES_H */
