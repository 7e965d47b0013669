/*
 * UTF-8 in names, as gcc 10 and later read it: a name may hold the UTF-8
 * sequence of any code point of the ranges gcc allows outside its pedantic
 * modes (those of C11's annex D, with U+FD3E and U+FD3F), and writes such a
 * character in its preprocessed output as a universal character name
 * ("\U" and eight lowercase hexadecimal digits).
 *
 * A sequence is valid as RFC 3629 says: a lead byte C2 to F4 and its
 * continuation bytes, no overlong form, no surrogate, nothing past
 * U+10FFFF. Every other byte from 0x80 on (and a valid sequence of a code
 * point that names may not hold) is a character of its own outside names.
 *
 * The byte classes are a constant 256-entry table and the code point
 * ranges a constant sorted array: nothing here allocates.
 */
#ifndef DIVUVAZOV_UTF8CHARS_H
#define DIVUVAZOV_UTF8CHARS_H

#include <array>
#include <cstddef>
#include <cstdint>

namespace Utf8 {

namespace detail {

// The length of the sequence a lead byte starts; 0 for a byte that starts
// none (a continuation byte, C0, C1, F5 to FF). An ASCII byte is 1.
constexpr std::array<std::uint8_t, 256> sequenceLengths = [] {
    std::array<std::uint8_t, 256> lengths{};
    for (int c = 0; c < 256; ++c) {
        if (c < 0x80) {
            lengths[c] = 1;
        } else if (c >= 0xC2 && c <= 0xDF) {
            lengths[c] = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            lengths[c] = 3;
        } else if (c >= 0xF0 && c <= 0xF4) {
            lengths[c] = 4;
        }
    }
    return lengths;
}();

struct Range {
    std::uint32_t first;
    std::uint32_t last;
};

// The code points a name may hold, in order.
constexpr Range nameRanges[] = {
    {0xA8, 0xA8},         {0xAA, 0xAA},         {0xAD, 0xAD},         {0xAF, 0xAF},         {0xB2, 0xB5},
    {0xB7, 0xBA},         {0xBC, 0xBE},         {0xC0, 0xD6},         {0xD8, 0xF6},         {0xF8, 0x167F},
    {0x1681, 0x180D},     {0x180F, 0x1FFF},     {0x200B, 0x200D},     {0x202A, 0x202E},     {0x203F, 0x2040},
    {0x2054, 0x2054},     {0x2060, 0x218F},     {0x2460, 0x24FF},     {0x2776, 0x2793},     {0x2C00, 0x2DFF},
    {0x2E80, 0x2FFF},     {0x3004, 0x3007},     {0x3021, 0x302F},     {0x3031, 0xD7FF},     {0xF900, 0xFDCF},
    {0xFDF0, 0xFE44},     {0xFE47, 0xFFFD},     {0x10000, 0x1FFFD},   {0x20000, 0x2FFFD},   {0x30000, 0x3FFFD},
    {0x40000, 0x4FFFD},   {0x50000, 0x5FFFD},   {0x60000, 0x6FFFD},   {0x70000, 0x7FFFD},   {0x80000, 0x8FFFD},
    {0x90000, 0x9FFFD},   {0xA0000, 0xAFFFD},   {0xB0000, 0xBFFFD},   {0xC0000, 0xCFFFD},   {0xD0000, 0xDFFFD},
    {0xE0000, 0xEFFFD},
};

}  // namespace detail

// Whether a byte is the first of a sequence of two to four bytes.
constexpr bool IsLeadByte(unsigned char c)
{
    return detail::sequenceLengths[c] > 1;
}

// The valid sequence of two to four bytes at the front of bytes (size of
// them there): its length and code point; 0 when they start none.
constexpr std::size_t Decode(const unsigned char* bytes, std::size_t size, std::uint32_t& codePoint)
{
    if (size == 0) {
        return 0;
    }
    const std::size_t length = detail::sequenceLengths[bytes[0]];
    if (length < 2 || length > size) {
        return 0;
    }
    std::uint32_t value = bytes[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    codePoint = value;
    return length;
}

// Whether a name may hold the code point.
constexpr bool InName(std::uint32_t codePoint)
{
    std::size_t low = 0;
    std::size_t high = sizeof detail::nameRanges / sizeof detail::nameRanges[0];
    while (low < high) {
        const std::size_t mid = (low + high) / 2;
        if (codePoint < detail::nameRanges[mid].first) {
            high = mid;
        } else if (codePoint > detail::nameRanges[mid].last) {
            low = mid + 1;
        } else {
            return true;
        }
    }
    return false;
}

// The length (two to four) of the UTF-8 name character at the front of
// bytes; 0 when they start none.
constexpr std::size_t NameCharLength(const unsigned char* bytes, std::size_t size)
{
    std::uint32_t codePoint = 0;
    const std::size_t length = Decode(bytes, size, codePoint);
    return length != 0 && InName(codePoint) ? length : 0;
}

// The length of the character at the front of bytes outside a name: the
// valid sequence it starts, or the byte alone.
constexpr std::size_t CharLength(const unsigned char* bytes, std::size_t size)
{
    std::uint32_t codePoint = 0;
    const std::size_t length = Decode(bytes, size, codePoint);
    return length != 0 ? length : 1;
}

// The universal character name of a code point as gcc writes it in its
// output: "\U" and eight lowercase hexadecimal digits.
constexpr std::size_t UCN_LENGTH = 10;
constexpr void WriteUcn(std::uint32_t codePoint, char (&out)[UCN_LENGTH])
{
    out[0] = '\\';
    out[1] = 'U';
    for (int i = 0; i < 8; ++i) {
        out[2 + i] = "0123456789abcdef"[(codePoint >> (4 * (7 - i))) & 0xF];
    }
}

}  // namespace Utf8

#endif /* DIVUVAZOV_UTF8CHARS_H */
