/*
 * String literal, character constant and header-name bodies.
 *
 * A body is read up to its closing character; a line end does not end it,
 * except on a source file, where a body that is still open at the line feed
 * ending its line is not closed (the line feed stays in the input). A byte 0
 * of a source file is a character of the body, with gcc's warning. Readers
 * that take a body left open (a lone quote) as gcc takes it say so with an
 * OpenBody: such a body also ends with its text, or with the pushed text
 * that opened it.
 */
#include "lex/StrLiteral.h"

#include "base/DivuvazovLog.h"
#include "base/DivuvazovMarkers.h"
#include "input/ScannerHandle.h"
#include "lex/Omit.h"

namespace {

// Turns the text after an opening quote into the bytes the literal stands for. ReadBody drives it:
// ParseStrChar classifies the front of the input without taking it, ReadBody or ParseSlash
// consumes it, and PutStrOut writes the value in the width and encoding of the StrLitType.
// ParseCharacterLiteral runs the same loop and then folds the bytes into one integer. Functions
// that can fail log an error and return -1, which the callers pass up; by then the input is partly
// consumed and out may hold part of the body.
bool IsFileHandle(ScannerHandle* handle)
{
    return static_cast<unsigned>(handle->GetScannerHandleType()) == 1;
}

// The value of a digit of any base up to 16, -1 for anything else.
int DigitValue(unsigned char c)
{
    // The caller compares the result with its base, so '9' gives 9 here and is still refused as an
    // octal digit.
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Writes the lowest byte first, whatever the host's byte order: 0x1F600 in 4 bytes becomes 00 F6
// 01 00. TransBytesToWChar reads this order back, so the two must change together.
void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, unsigned int bytes)
{
    for (unsigned int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>((value >> (8 * i)) & 0xFF));
    }
}

// Returns -1 so that a caller can log and fail in a single return statement.
int NotClosed(unsigned char closing)
{
    DIVUVAZOV_ERROR("String literal is not close with %c.", closing);
    return -1;
}

}  // namespace

int StrLiteral::ParseStringLiteral(ScannerHandle* handle, std::vector<unsigned char>& out, unsigned char closing,
                                   Divuvazov::StrLitType type)
{
    // Without an OpenBody, a body that its line or its text leaves open is an error rather than a
    // result.
    return ReadBody(handle, out, closing, type, nullptr);
}

// Appends to out and leaves what it already held. With an openBody, a body left open returns 0,
// the same as a closed one, so the caller has to look at openBody->open to tell them apart. That
// flag is set here but never cleared, so it should be false on entry.
int StrLiteral::ReadBody(ScannerHandle* handle, std::vector<unsigned char>& out, unsigned char closing,
                         Divuvazov::StrLitType type, OpenBody* openBody)
{
    // The byte 0 test lets a body that begins with a byte 0 of a source file through to the NUL
    // case below.
    if (handle->InputBufferQworkEmpty() && !handle->AtNulByte()) {
        DIVUVAZOV_ERROR("String literal context expected.");
        return -1;
    }
    bool nulSeen = false;
    for (;;) {
        // Asked before each character, since after the expansion's last byte the front already
        // belongs to the text behind it, which the body must not take in.
        if (openBody != nullptr && openBody->origin.TextEnded(*handle)) {
            openBody->open = true;
            return 0;
        }
        switch (ParseStrChar(handle, closing, type)) {
            // Nothing is popped, so the line feed is still there for whoever reads the end of the
            // line.
            case StrChar::LINE_END:
            case StrChar::END:
                if (openBody != nullptr) {
                    openBody->open = true;
                    return 0;
                }
                return NotClosed(closing);
            case StrChar::NUL:
                // One warning per body however many such bytes it holds, given before the pop so
                // that it names the place of the byte itself.
                if (!nulSeen) {
                    Omit::ReportNulInLiteral(*handle);
                    nulSeen = true;
                }
                handle->InputBufferQworkPopFront();
                PutStrOut(handle, out, 0, type);
                break;
            case StrChar::CLOSING:
                handle->InputBufferQworkPopFront();
                return 0;
            // Markers are dropped without output; they are left by macro expansion and are no part
            // of the literal's value.
            case StrChar::MARKER:
                handle->InputBufferQworkPopFront();
                break;
            case StrChar::ESCAPE:
                // ParseSlash takes the whole escape, the backslash included, so an escaped quote
                // never comes up as CLOSING.
                if (ParseSlash(handle, out, closing, type) < 0) {
                    return -1;
                }
                break;
            case StrChar::ORDINARY: {
                unsigned char c = handle->InputBufferQworkFront();
                handle->InputBufferQworkPopFront();
                PutStrOut(handle, out, c, type);
                break;
            }
        }
    }
}

// Only looks at the front; ReadBody relies on this and pops in each case itself. The order of the
// tests matters: AtNulByte comes before the empty test so that a file's byte 0 counts as a
// character, and the empty test comes before the front is read.
StrLiteral::StrChar StrLiteral::ParseStrChar(ScannerHandle* handle, unsigned char closing,
                                             Divuvazov::StrLitType type)
{
    if (handle->AtNulByte()) {
        return StrChar::NUL;
    }
    if (handle->InputBufferQworkEmpty()) {
        return StrChar::END;
    }
    unsigned char c = handle->InputBufferQworkFront();
    if (c == closing) {
        return StrChar::CLOSING;
    }
    // On a text handle a line feed falls through to ORDINARY and becomes part of the body.
    if (c == '\n' && IsFileHandle(handle)) {
        return StrChar::LINE_END;  // the source line ends inside the body
    }
    if (c == Divuvazov::EXPANSION_SEPARATOR || c == Divuvazov::PLACEHOLDER) {
        return StrChar::MARKER;
    }
    // In an UNESCAPED body a backslash is a character like any other: a\n stays three bytes, where
    // other types give two.
    if (c == '\\' && type != Divuvazov::STR_LIT_UNESCAPED) {
        return StrChar::ESCAPE;
    }
    return StrChar::ORDINARY;
}

// Reads one escape, starting with the backslash at the front. It puts out one value, or none when
// the backslash joins two lines.
int StrLiteral::ParseSlash(ScannerHandle* handle, std::vector<unsigned char>& out, unsigned char closing,
                           Divuvazov::StrLitType type)
{
    handle->InputBufferQworkPopFront();  // the backslash
    if (handle->InputBufferQworkEmpty()) {
        return NotClosed(closing);
    }
    unsigned char e = handle->InputBufferQworkFront();
    // A carriage return after the backslash is passed over so that a line ending in CR LF is
    // joined like one ending in LF.
    if (e == '\r') {
        handle->InputBufferQworkPopFront();
        if (handle->InputBufferQworkEmpty()) {
            return NotClosed(closing);
        }
        e = handle->InputBufferQworkFront();
    }
    if (e == '\n') {
        handle->InputBufferQworkPopFront();  // the body goes on on the next line
        return 0;
    }
    // e is still at the front here. SYMBOL and ESCAPE pop it, while ParseSlashRadix needs it in
    // place: for an octal escape it is the first digit.
    switch (GetSlashType(e)) {
        case SlashType::SYMBOL:
            handle->InputBufferQworkPopFront();
            PutStrOut(handle, out, e, type);
            return 0;
        case SlashType::ESCAPE:
            handle->InputBufferQworkPopFront();
            PutStrOut(handle, out, GetEscapeValue(e), type);
            return 0;
        case SlashType::NUMBER:
        case SlashType::RADIX: {
            std::uint32_t value = 0;
            if (ParseSlashRadix(handle, e, value) < 0) {
                return -1;
            }
            // An octal or hexadecimal escape of a UTF-8 literal is one code
            // unit (u8'\xe9' is 0xe9), not a code point to encode.
            const bool codeUnit = type == Divuvazov::STR_LIT_UTF8 && e != 'u' && e != 'U';
            PutStrOut(handle, out, value, codeUnit ? Divuvazov::STR_LIT_PLAIN : type);
            return 0;
        }
        case SlashType::INVALID:
            break;
    }
    DIVUVAZOV_ERROR("Invalid escape sequence.");
    return -1;
}

int StrLiteral::ParseSlashRadix(ScannerHandle* handle, unsigned char e, std::uint32_t& value)
{
    if (IsNumChar(e)) {
        if (ParseRadix(handle, 8, 3, value) < 0) {
            return -1;
        }
        // Three octal digits reach 511: \377 is 255 and passes, \777 is refused. The limit holds
        // for wide literals too.
        if (value > 0xFF) {
            DIVUVAZOV_ERROR("Octal escape exceeds 0xFF.");
            return -1;
        }
        return 0;
    }
    handle->InputBufferQworkPopFront();  // x, u or U
    // Two digits at most for \x, so \x414 is 0x41 followed by an ordinary '4'. Whatever is neither
    // x nor u counts as U here.
    unsigned int digits = (e == 'x') ? 2 : (e == 'u') ? 4 : 8;
    return ParseRadix(handle, 16, digits, value);
}

// Reads up to maxDigits digits and leaves the first character that is no digit of the base in the
// input. The callers ask for at most eight hexadecimal digits, which fit the 32 bits of value.
int StrLiteral::ParseRadix(ScannerHandle* handle, unsigned int base, unsigned int maxDigits, std::uint32_t& value)
{
    std::uint64_t accumulated = 0;
    unsigned int count = 0;
    unsigned char c = 0;
    while (count < maxDigits) {
        if (handle->InputBufferQworkEmpty()) {
            value = static_cast<std::uint32_t>(accumulated);
            return 0;
        }
        c = handle->InputBufferQworkFront();
        int digit = DigitValue(c);
        if (digit < 0 || static_cast<unsigned int>(digit) >= base) {
            break;
        }
        accumulated = accumulated * base + static_cast<unsigned int>(digit);
        handle->InputBufferQworkPopFront();
        ++count;
    }
    if (count < maxDigits && (count == 0 || maxDigits > 3)) {
        DIVUVAZOV_ERROR("Radix %d digit expected, saw %d.", static_cast<int>(base), static_cast<int>(c));
        return -1;
    }
    value = static_cast<std::uint32_t>(accumulated);
    return 0;
}

// Writes one value in the literal's type. 'A' is the single byte 41 in a plain or UTF-8 literal,
// 41 00 in UTF-16 and 41 00 00 00 in a wide or UTF-32 one. The result is 1 in every case, so it
// tells nothing about failure.
int StrLiteral::PutStrOut(ScannerHandle*, std::vector<unsigned char>& out, std::uint32_t value,
                          Divuvazov::StrLitType type)
{
    switch (type) {
        case Divuvazov::STR_LIT_PLAIN:
        case Divuvazov::STR_LIT_UNESCAPED:
            out.push_back(static_cast<unsigned char>(value & 0xFF));
            break;
        case Divuvazov::STR_LIT_WIDE:
        case Divuvazov::STR_LIT_UTF32:
            PutLittleEndian(out, value, 4);
            break;
        case Divuvazov::STR_LIT_UTF8:
            UnicodeToUTF8(value, out);
            break;
        case Divuvazov::STR_LIT_UTF16: {
            // One or two units come back, each written low byte first.
            std::vector<std::uint16_t> units;
            UnicodeToUTF16(value, units);
            for (std::uint16_t unit : units) {
                PutLittleEndian(out, unit, 2);
            }
            break;
        }
        default:
            break;
    }
    return 1;
}

// Appends one to four bytes, by the size of the code point: 0xE9 gives C3 A9, 0x20AC gives E2 82
// AC and 0x1F600 gives F0 9F 98 80.
void StrLiteral::UnicodeToUTF8(std::uint32_t codePoint, std::vector<unsigned char>& out)
{
    if (codePoint < 0x80) {
        out.push_back(static_cast<unsigned char>(codePoint));
    } else if (codePoint < 0x800) {
        out.push_back(static_cast<unsigned char>(0xC0 | (codePoint >> 6)));
        out.push_back(static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.push_back(static_cast<unsigned char>(0xE0 | (codePoint >> 12)));
        out.push_back(static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.push_back(static_cast<unsigned char>(0xF0 | ((codePoint >> 18) & 0x07)));
        out.push_back(static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.push_back(static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.push_back(static_cast<unsigned char>(0x80 | (codePoint & 0x3F)));
    }
}

// Appends one unit below 0x10000, else a surrogate pair. For 0x1F600 the offset is 0xF600, the
// high unit 0xD800 + 0x3D = 0xD83D and the low one 0xDC00 + 0x200 = 0xDE00.
void StrLiteral::UnicodeToUTF16(std::uint32_t codePoint, std::vector<std::uint16_t>& out)
{
    if (codePoint < 0x10000) {
        out.push_back(static_cast<std::uint16_t>(codePoint));
        return;
    }
    std::uint32_t offset = codePoint - 0x10000;
    out.push_back(static_cast<std::uint16_t>(0xD800 + ((offset >> 10) & 0x3FF)));
    // The low ten bits may come from codePoint itself, since taking 0x10000 away leaves them as
    // they were.
    out.push_back(static_cast<std::uint16_t>(0xDC00 + (codePoint & 0x3FF)));
}

// Puts together the first count bytes, lowest first: 41 30 with a count of 2 gives 0x3041. Bytes
// that are not there count as 0.
std::uint64_t StrLiteral::TransBytesToWChar(const std::vector<unsigned char>& bytes, unsigned int count)
{
    std::uint64_t value = 0;
    // The bound of 8 keeps the shift below the 64 bits of value.
    for (unsigned int i = 0; i < count && i < bytes.size() && i < 8; ++i) {
        value |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    }
    return value;
}

int StrLiteral::ParseCharacterLiteral(ScannerHandle* handle, std::int64_t& value, Divuvazov::StrLitType type,
                                      OpenBody* openBody)
{
    std::vector<unsigned char> body;
    if (ReadBody(handle, body, '\'', type, openBody) < 0) {
        return -1;
    }
    // A lone quote is no failure: the value is 0, the result is 0, and the caller learns of it
    // from openBody->open.
    if (openBody != nullptr && openBody->open) {
        value = 0;
        return 0;
    }
    switch (type) {
        case Divuvazov::STR_LIT_PLAIN:
        case Divuvazov::STR_LIT_UTF8:
            if (body.size() == 1) {
                // One character is a char's value: the host compiler's
                // plain char is signed, as gcc's is on x86 ('\xff' == -1).
                value = type == Divuvazov::STR_LIT_PLAIN ? static_cast<std::int8_t>(body[0]) : body[0];
                return 0;
            }
            if (body.size() > 4) {
                // As gcc: a warning, and the constant is worth its last four
                // characters ('abcde' == 'bcde').
                DIVUVAZOV_WARNING("Too many characters in literal");
                // Leaves four bytes, so the packing below shifts nothing out of its 32 bits.
                body.erase(body.begin(), body.end() - 4);
            }
            // As gcc: an int of the characters, the first the most
            // significant ('ab' == 0x6162, '\xff\xff\xff\xff' == -1).
            {
                std::uint32_t packed = 0;
                for (const unsigned char c : body) {
                    packed = (packed << 8) | c;
                }
                // The sign comes from bit 31 and is carried on into the 64 bits, so only four
                // characters can give a negative value: '\xff\xff' stays 65535.
                value = static_cast<std::int32_t>(packed);
            }
            return 0;
        case Divuvazov::STR_LIT_WIDE:
            // Of more than one wide character the last counts (L'ab' == L'b').
            if (body.size() > 4) {
                DIVUVAZOV_WARNING("Too many characters in literal");
                // Each wide character is four bytes, so L'ab' is 61 00 00 00 62 00 00 00 and the
                // last four are those of 'b'.
                body.erase(body.begin(), body.end() - 4);
            }
            value = static_cast<std::int64_t>(TransBytesToWChar(body, 4));
            return 0;
        case Divuvazov::STR_LIT_UTF32:
            value = static_cast<std::int64_t>(TransBytesToWChar(body, 4));
            return 0;
        case Divuvazov::STR_LIT_UTF16:
            value = static_cast<std::int64_t>(TransBytesToWChar(body, 2));
            return 0;
        default:
            break;
    }
    // STR_LIT_UNESCAPED has no case above and ends up here: it is a type for string bodies, not
    // for character constants.
    DIVUVAZOV_ERROR("Invalid string type in character literal.");
    return -1;
}

// The four sets share no character, so the order of the tests does not matter. The digits 8 and 9
// are in none of them and come out INVALID.
StrLiteral::SlashType StrLiteral::GetSlashType(unsigned char e)
{
    if (IsSymbolChar(e)) {
        return SlashType::SYMBOL;
    }
    if (IsEscapeChar(e)) {
        return SlashType::ESCAPE;
    }
    if (IsNumChar(e)) {
        return SlashType::NUMBER;
    }
    if (IsRadixChar(e)) {
        return SlashType::RADIX;
    }
    return SlashType::INVALID;
}

// Has to cover the same letters as IsEscapeChar: one added there without a case here would fall to
// the default and stand for itself.
std::uint32_t StrLiteral::GetEscapeValue(unsigned char e)
{
    switch (e) {
        case 'a': return 7;
        case 'b': return 8;
        case 't': return 9;
        case 'n': return 10;
        case 'v': return 11;
        case 'f': return 12;
        case 'r': return 13;
        case 'e':  // a GNU extension: ESC
        case 'E':
            return 27;
        default: return e;
    }
}

// These stand for themselves after a backslash, whichever quote closes the literal: \" is also
// good inside single quotes.
bool StrLiteral::IsSymbolChar(unsigned char e)
{
    return e == '"' || e == '\'' || e == '\\' || e == '?';
}

bool StrLiteral::IsEscapeChar(unsigned char e)
{
    return e == 'a' || e == 'b' || e == 't' || e == 'n' || e == 'v' || e == 'f' || e == 'r' || e == 'e' ||
           e == 'E';
}

// Octal digits only, as these begin an escape that has no letter in front.
bool StrLiteral::IsNumChar(unsigned char e)
{
    return e >= '0' && e <= '7';
}

// A letter added here also needs its digit count in ParseSlashRadix, which would otherwise read
// eight digits for it.
bool StrLiteral::IsRadixChar(unsigned char e)
{
    return e == 'x' || e == 'u' || e == 'U';
}
