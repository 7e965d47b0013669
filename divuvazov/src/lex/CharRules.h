/*
 * The character classes of the lexing rules: decimal and hexadecimal digits,
 * the letters, and the characters that start and continue an identifier.
 *
 * Identifier characters are those of the byte table in base/ChTypeLogger.h
 * (the ASCII letters, digits, "_" and "$") and the UTF-8 sequences of the code
 * points that names may hold (base/Utf8Chars.h): NameCharLength tells a
 * name's character at a position of a text, with the bytes after it. The
 * byte tests below know only the ASCII ones, and for the bytes from 0x80 on
 * what a reader says: the reader of groups that are not taken keeps any
 * such word in one piece, a preprocessing number takes any byte of a UTF-8
 * sequence.
 */
#ifndef DIVUVAZOV_CHARRULES_H
#define DIVUVAZOV_CHARRULES_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/ChTypeLogger.h"
#include "base/Utf8Chars.h"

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

// A-Z, a-z, "_" and "$".
constexpr bool IsIdentifierStart(unsigned char c)
{
    return (ChTypeLogger::chTypeRecords[c] & ChTypeLogger::CH_IDENTIFY_START) != 0;
}

// A-Z, a-z, 0-9, "_" and "$", and with HighBytes::IDENTIFIER the bytes from 0x80 on.
constexpr bool IsIdentifierChar(unsigned char c, HighBytes high = HighBytes::NOT_IDENTIFIER)
{
    if (high == HighBytes::IDENTIFIER) {
        return (detail::charClasses[c] & detail::CLASS_WORD) != 0;
    }
    return (ChTypeLogger::chTypeRecords[c] & ChTypeLogger::CH_IDENTIFY) != 0;
}

// The length of the name character at the front of bytes (size of them
// there): 1 for A-Z, a-z, 0-9, "_" and "$", 2 to 4 for the UTF-8 of a code point
// that names may hold, 0 for any other. NameStartLength: the same for the
// first character of a name, which is no digit.
constexpr std::size_t NameCharLength(const unsigned char* bytes, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    if (bytes[0] < 0x80) {
        return IsIdentifierChar(bytes[0]) ? 1 : 0;
    }
    return Utf8::NameCharLength(bytes, size);
}

constexpr std::size_t NameStartLength(const unsigned char* bytes, std::size_t size)
{
    if (size != 0 && bytes[0] < 0x80) {
        return IsIdentifierStart(bytes[0]) ? 1 : 0;
    }
    return NameCharLength(bytes, size);
}

// The same at position pos of a text.
inline std::size_t NameCharLength(std::string_view text, std::size_t pos)
{
    return pos < text.size()
               ? NameCharLength(reinterpret_cast<const unsigned char*>(text.data()) + pos, text.size() - pos)
               : 0;
}

inline std::size_t NameStartLength(std::string_view text, std::size_t pos)
{
    return pos < text.size()
               ? NameStartLength(reinterpret_cast<const unsigned char*>(text.data()) + pos, text.size() - pos)
               : 0;
}

// Where the name characters that start at pos of text end (pos when none
// does).
inline std::size_t NameEnd(std::string_view text, std::size_t pos)
{
    for (std::size_t length = NameCharLength(text, pos); length != 0; length = NameCharLength(text, pos)) {
        pos += length;
    }
    return pos;
}

// A byte of a UTF-8 sequence (0x80 to 0xF4): never one of the marker bytes.
constexpr bool IsUtf8Byte(unsigned char c)
{
    return c >= 0x80 && c <= 0xF4;
}

}  // namespace LexRules

#endif /* DIVUVAZOV_CHARRULES_H */
