// String literal, character constant and header-name bodies: every prefix
// and escape form, the multi-character rule and the errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "lex/StrLiteral.h"
#include "lexical_input.h"

namespace {

using Divuvazov::StrLitType;

// Runs tables of literal bodies through the StrLiteral functions and compares what comes back. A
// string row supplies the text after the opening character and checks four things: the result
// code, the stored bytes, the input left unread and the logged error. A character row checks one
// 64-bit value instead of bytes. The log capture is shared by all rows, so it is cleared before
// each of them; input and output are built anew per row. The later tests cover source files,
// back-to-back constants and the encoding helpers.
const StrLitType PLAIN = Divuvazov::STR_LIT_PLAIN;
const StrLitType RAW = Divuvazov::STR_LIT_UNESCAPED;
const StrLitType WIDE = Divuvazov::STR_LIT_WIDE;
const StrLitType UTF8 = Divuvazov::STR_LIT_UTF8;
const StrLitType UTF16 = Divuvazov::STR_LIT_UTF16;
const StrLitType UTF32 = Divuvazov::STR_LIT_UTF32;

// Bytes are compared as text so that a failure shows them readably: {0xC3, 0xA9} becomes "C3 A9 ".
// No bytes give an empty string.
std::string Hex(const std::vector<unsigned char>& bytes)
{
    std::string out;
    // Holds exactly two digits, the blank and the terminating zero; a longer format would be cut
    // off by snprintf.
    char b[4];
    for (unsigned char c : bytes) {
        std::snprintf(b, sizeof b, "%02X ", c);
        out += b;
    }
    return out;
}

std::vector<unsigned char> Bytes(const std::string& s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

// A row for ParseStringLiteral. The stored bytes and the rest are compared on failure too, so a
// failing row also fixes how far the parser got.
struct BodyCase {
    const char* name;
    StrLitType type;
    unsigned char closing;
    std::string input;  // after the opening character
    int result;
    // Bytes decoded before an error stay in the output: a\q fails but still stores "a".
    std::vector<unsigned char> stored;
    // The closing character is consumed on success. After a bad escape the offending character is
    // still unread, so \8 leaves 8 and the quote, while \400 has all its digits taken and leaves
    // the quote alone.
    std::string rest;
    // Empty means that no ERROR may be logged at all.
    std::string error;
};

class StrLiteralTest : public ::testing::Test {
protected:
    void SetUp() override { LogCapture::Clear(); }
};

TEST_F(StrLiteralTest, BodiesWithEveryEscapeAndEncoding)
{
    const std::string notClosed = "String literal is not close with \".";
    const BodyCase cases[] = {
        {"plain", PLAIN, '"', "abc\" x", 0, Bytes("abc"), " x", ""},
        {"simple escapes", PLAIN, '"', R"(\a\b\t\n\v\f\r")", 0, {7, 8, 9, 10, 11, 12, 13}, "", ""},
        {"GNU escapes e and E", PLAIN, '"', R"(\e\E")", 0, {27, 27}, "", ""},
        {"quoted characters", PLAIN, '"', R"(\"\'\\\?")", 0, Bytes("\"'\\?"), "", ""},
        {"octal", PLAIN, '"', R"(\0\7\101\377\1234")", 0, {0, 7, 'A', 255, 'S', '4'}, "", ""},
        {"octal 400", PLAIN, '"', R"(\400")", -1, {}, "\"", "Octal escape exceeds 0xFF."},
        {"8 is no octal digit", PLAIN, '"', R"(\8")", -1, {}, "8\"", "Invalid escape sequence."},
        {"unknown escape", PLAIN, '"', R"(a\q")", -1, Bytes("a"), "q\"", "Invalid escape sequence."},
        {"hexadecimal", PLAIN, '"', R"(\x41\x4g\xfF")", 0, {'A', 4, 'g', 0xFF}, "", ""},
        {"hexadecimal takes two digits", PLAIN, '"', R"(\x414")", 0, {0x41, '4'}, "", ""},
        {"hexadecimal without digit", PLAIN, '"', R"(\xg")", -1, {}, "g\"", "Radix 16 digit expected, saw 103."},
        {"u escape, plain", PLAIN, '"', R"(\u00e9")", 0, {0xE9}, "", ""},
        {"u escape, u8", UTF8, '"', R"(\u00E9")", 0, {0xC3, 0xA9}, "", ""},
        {"u escape, u", UTF16, '"', R"(\u20AC")", 0, {0xAC, 0x20}, "", ""},
        {"u escape, L", WIDE, '"', R"(\u20AC")", 0, {0xAC, 0x20, 0, 0}, "", ""},
        {"u escape, three digits", PLAIN, '"', R"(\u123")", -1, {}, "\"", "Radix 16 digit expected, saw 34."},
        {"U escape, u8", UTF8, '"', R"(\U0001F600")", 0, {0xF0, 0x9F, 0x98, 0x80}, "", ""},
        {"U escape, u", UTF16, '"', R"(\U0001F600")", 0, {0x3D, 0xD8, 0x00, 0xDE}, "", ""},
        {"U escape, U", UTF32, '"', R"(\U0001F600")", 0, {0x00, 0xF6, 0x01, 0x00}, "", ""},
        {"U escape, seven digits", UTF32, '"', R"(\U0001F60")", -1, {}, "\"", "Radix 16 digit expected, saw 34."},
        {"ordinary characters, L", WIDE, '"', "ab\"", 0, {'a', 0, 0, 0, 'b', 0, 0, 0}, "", ""},
        {"source byte in u8", UTF8, '"', "\xC3\"", 0, {0xC3, 0x83}, "", ""},
        {"unescaped keeps backslashes", RAW, '"', R"(a\b\")", 0, Bytes("a\\b\\"), "", ""},
        {"header name", RAW, '>', "sys\\dir/x.h> y", 0, Bytes("sys\\dir/x.h"), " y", ""},
        {"markers are not stored", PLAIN, '"', "a\xFC\xFD" "b\"", 0, Bytes("ab"), "", ""},
        {"backslash line feed", PLAIN, '"', "a\\\nb\"", 0, Bytes("ab"), "", ""},
        {"backslash carriage return line feed", PLAIN, '"', "a\\\r\nb\"", 0, Bytes("ab"), "", ""},
        {"line feed in a text", PLAIN, '"', "a\nb\"", 0, Bytes("a\nb"), "", ""},
        {"not closed", PLAIN, '"', "abc", -1, Bytes("abc"), "", notClosed},
        {"header name not closed", RAW, '>', "abc", -1, Bytes("abc"), "", "String literal is not close with >."},
        {"backslash at the end", PLAIN, '"', "a\\", -1, Bytes("a"), "", notClosed},
        {"no input", PLAIN, '"', "", -1, {}, "", "String literal context expected."},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per row; without this an earlier row's message could
        // satisfy or fail a later one.
        LogCapture::Clear();
        LexicalInput input(InputKind::TEXT, c.input);
        std::vector<unsigned char> out;
        EXPECT_EQ(StrLiteral::ParseStringLiteral(input.Handle(), out, c.closing, c.type), c.result);
        EXPECT_EQ(Hex(out), Hex(c.stored));
        EXPECT_EQ(input.Rest(), c.rest);
        if (c.error.empty()) {
            EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
        } else {
            EXPECT_TRUE(LogCapture::Has("ERROR", c.error)) << c.error;
        }
    }
}

// On a source file the body ends with its line: the line feed stays.
TEST_F(StrLiteralTest, OpenBodyEndsAtTheSourceLineEnd)
{
    // The quote on the second line is there to tempt the parser: reading past the line feed would
    // close the body and return 0.
    LexicalInput input(InputKind::FILE, "abc\nx\"\n");
    std::vector<unsigned char> out;
    EXPECT_EQ(StrLiteral::ParseStringLiteral(input.Handle(), out, '"', PLAIN), -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "String literal is not close with \"."));
    EXPECT_EQ(input.Rest(), "\nx\"\n");

    LexicalInput header(InputKind::FILE, "a.h\n#include <b.h>\n");
    out.clear();
    EXPECT_EQ(StrLiteral::ParseStringLiteral(header.Handle(), out, '>', RAW), -1);
    EXPECT_EQ(header.Rest(), "\n#include <b.h>\n");

    LexicalInput closed(InputKind::FILE, "a\\tb\" x\n");
    // Whatever the unclosed header name left in the vector must not reach the byte comparison
    // below.
    out.clear();
    EXPECT_EQ(StrLiteral::ParseStringLiteral(closed.Handle(), out, '"', PLAIN), 0);
    EXPECT_EQ(Hex(out), Hex(Bytes("a\tb")));
    EXPECT_EQ(closed.Rest(), " x\n");
}

// A row for ParseCharacterLiteral; the value counts only where the result is 0.
struct CharCase {
    const char* name;
    StrLitType type;
    std::string input;  // after the opening quote
    int result;
    // 64 bits keep the largest U constant, 0xFFFFFFFF, positive and apart from the -1 of four
    // plain \xff bytes.
    std::int64_t value;
    // Expected as a WARNING where the result is 0 and as an ERROR where it is -1.
    std::string error;
};

TEST_F(StrLiteralTest, CharacterConstantValues)
{
    const CharCase cases[] = {
        {"one character", PLAIN, "A'", 0, 65, ""},
        // One character is a signed char's value, as with gcc on x86.
        {"one byte is a signed char", PLAIN, R"(\xFF')", 0, -1, ""},
        {"one byte below 0x80", PLAIN, R"(\x7F')", 0, 127, ""},
        {"two characters, the first the most significant", PLAIN, "ab'", 0, 0x6162, ""},
        {"four characters", PLAIN, "abcd'", 0, 0x61626364, ""},
        {"four bytes with the top bit are a negative int", PLAIN, R"(\xff\xff\xff\xff')", 0, -1, ""},
        // More than four: a warning, and the last four count.
        {"five characters", PLAIN, "abcde'", 0, 0x62636465, "Too many characters in literal"},
        {"five characters of the issue", PLAIN, "wxyza'", 0, 0x78797a61, "Too many characters in literal"},
        {"six characters", PLAIN, "x86_64'", 0, 0x365f3634, "Too many characters in literal"},
        {"empty", PLAIN, "'", 0, 0, ""},
        {"hexadecimal escape and a digit", PLAIN, R"(\x414')", 0, 0x4134, ""},
        {"GNU escape e", PLAIN, R"(\e')", 0, 27, ""},
        {"GNU escape E", PLAIN, R"(\E')", 0, 27, ""},
        {"octal escape", PLAIN, R"(\377')", 0, -1, ""},
        {"escaped quote", PLAIN, R"(\'')", 0, '\'', ""},
        {"L", WIDE, "A'", 0, 65, ""},
        {"L with two characters takes the last", WIDE, "AB'", 0, 66, "Too many characters in literal"},
        {"u8 of U+00E9", UTF8, R"(\u00E9')", 0, 0xC3A9, ""},
        {"u8 of a hexadecimal code unit", UTF8, R"(\xe9')", 0, 0xe9, ""},
        {"u8 with five bytes", UTF8, R"(\U0001F600a')", 0, static_cast<std::int32_t>(0x9F988061), "Too many characters in literal"},
        {"u", UTF16, R"(\u20AC')", 0, 0x20AC, ""},
        {"u of a pair", UTF16, R"(\U0001F600')", 0, 0xD83D, ""},
        {"U", UTF32, R"(\U0001F600')", 0, 0x1F600, ""},
        {"U of the largest value", UTF32, R"(\UFFFFFFFF')", 0, 0xFFFFFFFF, ""},
        {"unescaped type", RAW, "a'", -1, 0, "Invalid string type in character literal."},
        {"not closed", PLAIN, "ab", -1, 0, "String literal is not close with '."},
        {"bad escape", PLAIN, R"(\z')", -1, 0, "Invalid escape sequence."},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture::Clear();
        LexicalInput input(InputKind::TEXT, c.input);
        // No row expects -7, so a successful call that never writes the value is caught, even for
        // the empty constant, which must give 0.
        std::int64_t value = -7;
        EXPECT_EQ(StrLiteral::ParseCharacterLiteral(input.Handle(), value, c.type), c.result);
        if (c.result == 0) {
            EXPECT_EQ(value, c.value);
            // Too many characters only warn, so those rows must leave ERROR empty as well.
            EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
            if (!c.error.empty()) {
                EXPECT_TRUE(LogCapture::Has("WARNING", c.error)) << c.error;
            }
        } else {
            EXPECT_TRUE(LogCapture::Has("ERROR", c.error)) << c.error;
        }
    }
}

TEST_F(StrLiteralTest, ConsecutiveConstantsAreIndependent)
{
    for (InputKind kind : {InputKind::TEXT, InputKind::FILE}) {
        SCOPED_TRACE(InputKindName(kind));
        // Holds 'a' and 'bc' back to back. If bytes of the first constant were carried over, the
        // second would read 0x616263 instead of 0x6263.
        LexicalInput input(kind, "a''bc'\n");
        std::int64_t first = 0;
        std::int64_t second = 0;
        // An assertion that stops the test, since the second read depends on the first having
        // consumed its closing quote.
        ASSERT_EQ(StrLiteral::ParseCharacterLiteral(input.Handle(), first, PLAIN), 0);
        input.Handle()->InputBufferQworkPopFront();  // the second opening quote
        ASSERT_EQ(StrLiteral::ParseCharacterLiteral(input.Handle(), second, PLAIN), 0);
        EXPECT_EQ(first, 'a');
        EXPECT_EQ(second, 0x6263);
        EXPECT_EQ(input.Rest(), "\n");
    }
}

TEST_F(StrLiteralTest, UnicodeEncodingsAtTheirBoundaries)
{
    // The code points sit on both sides of each change in length: 0x7F and 0x80, 0x7FF and 0x800,
    // 0xFFFF and 0x10000, then the last one, 0x10FFFF. That one less 0x10000 is 0xFFFFF, ten set
    // bits for each half, hence DBFF and DFFF.
    const struct {
        std::uint32_t codePoint;
        std::vector<unsigned char> utf8;
        std::vector<std::uint16_t> utf16;
    } cases[] = {
        {0x24, {0x24}, {0x24}},
        {0x7F, {0x7F}, {0x7F}},
        {0x80, {0xC2, 0x80}, {0x80}},
        {0x7FF, {0xDF, 0xBF}, {0x7FF}},
        {0x800, {0xE0, 0xA0, 0x80}, {0x800}},
        {0xFFFF, {0xEF, 0xBF, 0xBF}, {0xFFFF}},
        {0x10000, {0xF0, 0x90, 0x80, 0x80}, {0xD800, 0xDC00}},
        {0x10FFFF, {0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codePoint);
        std::vector<unsigned char> utf8;
        StrLiteral::UnicodeToUTF8(c.codePoint, utf8);
        EXPECT_EQ(Hex(utf8), Hex(c.utf8));
        std::vector<std::uint16_t> utf16;
        StrLiteral::UnicodeToUTF16(c.codePoint, utf16);
        EXPECT_EQ(utf16, c.utf16);
    }
    // The first byte is the least significant. With a width of 4 the absent fourth byte counts as
    // 0; with a width of 2 the third byte is ignored.
    EXPECT_EQ(StrLiteral::TransBytesToWChar({1, 2, 3}, 4), 0x030201u);
    EXPECT_EQ(StrLiteral::TransBytesToWChar({1, 2, 3}, 2), 0x0201u);
    std::vector<unsigned char> out;
    // A type outside the known ones is refused with 1, not the -1 of the parse functions, and
    // nothing is stored.
    EXPECT_EQ(StrLiteral::PutStrOut(nullptr, out, 'x', static_cast<StrLitType>(6)), 1);
    EXPECT_TRUE(out.empty());
}

}  // namespace
