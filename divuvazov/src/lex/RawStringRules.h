/*
 * The lexing rules of raw string literals: the prefixes that make a double
 * quote open one (R, LR, uR, UR, u8R), the characters a delimiter may not
 * hold, and the longest delimiter.
 */
#ifndef DIVUVAZOV_RAWSTRINGRULES_H
#define DIVUVAZOV_RAWSTRINGRULES_H

#include <array>
#include <cstddef>
#include <string_view>

#include "lex/CharRules.h"

namespace LexRules {

constexpr std::array<std::string_view, 5> RAW_STRING_PREFIXES = {"R", "LR", "uR", "UR", "u8R"};

// Longest delimiter of a raw string literal.
constexpr std::size_t RAW_DELIMITER_MAX = 16;

// The whole word is a raw-string prefix.
constexpr bool IsRawStringPrefix(std::string_view word)
{
    for (std::string_view prefix : RAW_STRING_PREFIXES) {
        if (word == prefix) {
            return true;
        }
    }
    return false;
}

// The identifier characters at the end of text are a raw-string prefix, as
// when a double quote follows text copied so far.
constexpr bool EndsInRawStringPrefix(std::string_view text)
{
    std::size_t start = text.size();
    while (start > 0 && (IsIdentifierChar(static_cast<unsigned char>(text[start - 1])) ||
                         IsUtf8Byte(static_cast<unsigned char>(text[start - 1])))) {
        --start;
    }
    return IsRawStringPrefix(text.substr(start));
}

// A character that may stand in a delimiter: anything but blanks, line
// ends, parentheses closing and backslashes.
constexpr bool IsRawDelimiterChar(unsigned char c)
{
    return c != ' ' && c != ')' && c != '\\' && c != '\t' && c != '\v' && c != '\f' && c != '\n' && c != '\r';
}

}  // namespace LexRules

#endif /* DIVUVAZOV_RAWSTRINGRULES_H */
