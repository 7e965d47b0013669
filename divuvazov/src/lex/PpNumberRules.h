/*
 * The lexing rules of preprocessing numbers: a digit, or a dot and a digit,
 * then any identifier characters (the bytes of UTF-8 sequences among them)
 * and dots, a sign right after an exponent
 * letter, and apostrophes between digits or letters (digit separators,
 * 10'000). Its letters (a suffix, an exponent, hexadecimal digits) belong to
 * the number and are never names.
 */
#ifndef DIVUVAZOV_PPNUMBERRULES_H
#define DIVUVAZOV_PPNUMBERRULES_H

#include <cstddef>
#include <string_view>

#include "lex/CharRules.h"

namespace LexRules {

// A "+" or "-" right after e, E, p or P.
constexpr bool IsExponentSign(unsigned char previous, unsigned char c)
{
    return (c == '+' || c == '-') && (previous == 'e' || previous == 'E' || previous == 'p' || previous == 'P');
}

// c goes on with a number whose last character is previous (digit
// separators apart).
constexpr bool ContinuesPpNumber(unsigned char previous, unsigned char c)
{
    return IsIdentifierChar(c) || IsUtf8Byte(c) || c == '.' || IsExponentSign(previous, c);
}

// An apostrophe between previous and next is a digit separator.
constexpr bool IsDigitSeparatorBetween(unsigned char previous, unsigned char next)
{
    return IsIdentifierChar(previous) && IsIdentifierChar(next);
}

// The text ends in a number: a run of identifier characters, dots and
// apostrophes that starts with a digit, its last character an identifier
// character. An apostrophe that follows is then a digit separator.
constexpr bool EndsInPpNumber(std::string_view text)
{
    if (text.empty() || !IsIdentifierChar(static_cast<unsigned char>(text.back()))) {
        return false;
    }
    std::size_t begin = text.size();
    while (begin > 0) {
        const auto previous = static_cast<unsigned char>(text[begin - 1]);
        if (!IsIdentifierChar(previous) && previous != '.' && previous != '\'') {
            break;
        }
        --begin;
    }
    return IsDigit(static_cast<unsigned char>(text[begin]));
}

// The length of the preprocessing number at the front of bytes (size of
// them there), 0 when none starts there.
constexpr std::size_t PpNumberLength(const unsigned char* bytes, std::size_t size)
{
    std::size_t n = 0;
    if (size > 0 && IsDigit(bytes[0])) {
        n = 1;
    } else if (size > 1 && bytes[0] == '.' && IsDigit(bytes[1])) {
        n = 2;
    }
    while (n != 0 && n < size) {
        if (ContinuesPpNumber(bytes[n - 1], bytes[n])) {
            ++n;
        } else if (bytes[n] == '\'' && n + 1 < size && IsDigitSeparatorBetween(bytes[n - 1], bytes[n + 1])) {
            n += 2;
        } else {
            break;
        }
    }
    return n;
}

}  // namespace LexRules

#endif /* DIVUVAZOV_PPNUMBERRULES_H */
