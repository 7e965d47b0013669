/*
 * Bodies of string literals, character constants and header names: escape
 * sequences, the encoding of each character as the literal's kind asks, and
 * the value of a character constant.
 */
#ifndef DIVUVAZOV_STRLITERAL_H
#define DIVUVAZOV_STRLITERAL_H

#include <cstdint>
#include <vector>

#include "lex/LiteralOrigin.h"

class ScannerHandle;

namespace Divuvazov {
// The kind of a literal: whether it has escapes and how a character is stored.
enum StrLitType : std::uint32_t {
    STR_LIT_PLAIN = 0,      // one byte, escapes
    STR_LIT_UNESCAPED = 1,  // one byte, a backslash is ordinary (header names, string mode)
    STR_LIT_WIDE = 2,       // L: four bytes, least significant first
    STR_LIT_UTF8 = 3,       // u8: UTF-8
    STR_LIT_UTF16 = 4,      // u: UTF-16 units of two bytes, least significant first
    STR_LIT_UTF32 = 5,      // U: four bytes, least significant first
};
}  // namespace Divuvazov

class StrLiteral {
public:
    // Reads the body up to and including the closing character; the opening
    // one is already consumed. 0, or -1 after an ERROR line.
    static int ParseStringLiteral(ScannerHandle* handle, std::vector<unsigned char>& out, unsigned char closing,
                                  Divuvazov::StrLitType type);
    // For a reader that takes a body left open as gcc takes a lone quote:
    // where the quote stood, and whether its line, its text or the pushed
    // text that opened it ended first (the line feed then stays current and
    // nothing is logged: the caller tells what such a quote is).
    struct OpenBody {
        Divuvazov::LiteralOrigin origin;
        bool open = false;
    };
    // Reads a character constant's body up to its closing single quote and
    // computes its value. 0, or -1 after an ERROR line; with openBody, a
    // body left open is no failure.
    static int ParseCharacterLiteral(ScannerHandle* handle, std::int64_t& value, Divuvazov::StrLitType type,
                                     OpenBody* openBody = nullptr);

    // Appends one character in the form of the type; always 1.
    static int PutStrOut(ScannerHandle* handle, std::vector<unsigned char>& out, std::uint32_t value,
                         Divuvazov::StrLitType type);
    static void UnicodeToUTF8(std::uint32_t codePoint, std::vector<unsigned char>& out);
    static void UnicodeToUTF16(std::uint32_t codePoint, std::vector<std::uint16_t>& out);
    // The value of the first count bytes, least significant first; bytes
    // that are not there count as 0.
    static std::uint64_t TransBytesToWChar(const std::vector<unsigned char>& bytes, unsigned int count);

    // The body up to and including the closing character, as
    // ParseStringLiteral reads it; openBody as for ParseCharacterLiteral.
    static int ReadBody(ScannerHandle* handle, std::vector<unsigned char>& out, unsigned char closing,
                        Divuvazov::StrLitType type, OpenBody* openBody);

    // What the character at the front is to a literal's body: the input's
    // end, the end of the source line, a byte 0 of the file, ...
    enum class StrChar { END, LINE_END, NUL, CLOSING, MARKER, ESCAPE, ORDINARY };
    static StrChar ParseStrChar(ScannerHandle* handle, unsigned char closing, Divuvazov::StrLitType type);
    // An escape sequence, at its backslash.
    static int ParseSlash(ScannerHandle* handle, std::vector<unsigned char>& out, unsigned char closing,
                          Divuvazov::StrLitType type);
    // A numeric escape introduced by e (an octal digit, x, u or U).
    static int ParseSlashRadix(ScannerHandle* handle, unsigned char e, std::uint32_t& value);
    // Up to maxDigits digits of the base.
    static int ParseRadix(ScannerHandle* handle, unsigned int base, unsigned int maxDigits, std::uint32_t& value);

    // The kind of escape that e introduces.
    enum class SlashType { SYMBOL, ESCAPE, NUMBER, RADIX, INVALID };
    static SlashType GetSlashType(unsigned char e);
    static std::uint32_t GetEscapeValue(unsigned char e);
    static bool IsSymbolChar(unsigned char e);  // " ' \ ?
    static bool IsEscapeChar(unsigned char e);  // a b t n v f r
    static bool IsNumChar(unsigned char e);     // 0 to 7
    static bool IsRadixChar(unsigned char e);   // x u U

    StrLiteral() = delete;
};

#endif /* DIVUVAZOV_STRLITERAL_H */
