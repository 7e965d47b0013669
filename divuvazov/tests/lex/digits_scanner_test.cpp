// Numeric literals: every radix and suffix, overflow, the errors, and the
// states of the floating recogniser, read from a text handle.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lex/DigitsScanner.h"
#include "LogCapture.h"
#include "input/ScannerHandle.h"

namespace {

// Feeds literal text through a text handle to the number reader and compares what comes back with
// tables of expected results. Each row gets a fresh input, so no characters carry over from one
// case to the next, and the rest of the queue shows where reading stopped. Whole literals go
// through ParseDigit; the floating states, the digit accumulator and the character classes are
// also called directly, to pin cases that are hard to single out through a literal. The log
// capture is shared by the tests and has to be cleared before the log is checked.
struct TextInput {
    ScannerHandle handle{Divuvazov::SCANNER_TEXT_HANDLE};

    explicit TextInput(const std::string& text)
    {
        // On a text handle the first queued character is current at once; no pop is needed first,
        // unlike text pushed over a file.
        handle.TextBufferPushBack(std::vector<unsigned char>(text.begin(), text.end()));
    }

    // Copies what is still queued, beginning with the current character, so a character that
    // stopped the reader shows up first: "42)" leaves ")".
    std::string Rest() const
    {
        std::vector<unsigned char> rest;
        handle.ReadRestOfTextBuffer(rest);
        return std::string(rest.begin(), rest.end());
    }
};

// INT and FLOAT both mean a result of 0 and differ in the isInteger flag; FAIL means -1.
enum Kind { INT, FLOAT, FAIL };

struct LiteralCase {
    const char* text;
    Kind kind;
    // Held unsigned so that values above the signed range can be written; float rows carry a 0
    // here that is not compared.
    std::uint64_t value;  // integers: the 64 bits
    bool isUnsigned;
    const char* rest;     // what is left current and after
    const char* error;    // the ERROR line of a failure
};

// Boundary rows mark where behaviour changes: 9223372036854775807 (2^63 - 1) stays signed, one
// more turns unsigned without a suffix, and 18446744073709551616 (2^64) overflows. In "0b1a" the
// value is 1 * 2 + 10 = 12. A bare "0x" is accepted as 0. "12f" is a float, but "0f" fails as a
// bad octal digit.
const LiteralCase literalCases[] = {
    // radixes
    {"0", INT, 0, false, "", ""},
    {"0;", INT, 0, false, ";", ""},
    {"7", INT, 7, false, "", ""},
    {"42)", INT, 42, false, ")", ""},
    {"010", INT, 8, false, "", ""},
    {"077", INT, 63, false, "", ""},
    {"09", INT, 9, false, "", ""},
    {"0x1F", INT, 31, false, "", ""},
    {"0XfF+1", INT, 255, false, "+1", ""},
    {"0b101", INT, 5, false, "", ""},
    {"0B11 ", INT, 3, false, " ", ""},
    {"0x", INT, 0, false, "", ""},
    {"0xg", INT, 0, false, "g", ""},
    {"0b1a", INT, 12, false, "", ""},  // a letter in a binary literal counts as its hex value
    {"123abc", INT, 123, false, "abc", ""},
    {"0x1Fz", INT, 31, false, "z", ""},
    // suffixes and signedness
    {"1u", INT, 1, true, "", ""},
    {"1U;", INT, 1, true, ";", ""},
    {"1ULL", INT, 1, true, "", ""},
    {"1lL", INT, 1, false, "", ""},
    {"1LUL", INT, 1, true, "", ""},
    {"0x10l", INT, 16, false, "", ""},
    {"9223372036854775807", INT, 9223372036854775807ull, false, "", ""},
    {"9223372036854775808", INT, 9223372036854775808ull, true, "", ""},
    {"18446744073709551615", INT, 18446744073709551615ull, true, "", ""},
    {"0xFFFFFFFFFFFFFFFF", INT, 18446744073709551615ull, true, "", ""},
    {"01777777777777777777777", INT, 18446744073709551615ull, true, "", ""},
    // floating literals
    {"1.5", FLOAT, 0, false, "", ""},
    {"1.5;", FLOAT, 0, false, ";", ""},
    {"1e10", FLOAT, 0, false, "", ""},
    {"1E+10)", FLOAT, 0, false, ")", ""},
    {"1.5e-3f", FLOAT, 0, false, "", ""},
    {"1.5e-3fx", FLOAT, 0, false, "x", ""},
    {"2.L+", FLOAT, 0, false, "+", ""},
    {"1..2 ", FLOAT, 0, false, " ", ""},
    {"0.", FLOAT, 0, false, "", ""},
    {"0.25 ", FLOAT, 0, false, " ", ""},
    {"0e5 ", FLOAT, 0, false, " ", ""},
    {"0x1p3", FLOAT, 0, false, "", ""},
    {"0x1.8p3 ", FLOAT, 0, false, " ", ""},
    {"0x1.p-2f;", FLOAT, 0, false, ";", ""},
    {"12f", FLOAT, 0, false, "", ""},
    {"12F+", FLOAT, 0, false, "+", ""},
    {"12e3 ", FLOAT, 0, false, " ", ""},
    // errors
    {"0b102", FAIL, 0, false, "2", "Binary digits can only consist of 0,1"},
    {"0b2", FAIL, 0, false, "2", "Binary digits can only consist of 0,1"},
    {"0a", FAIL, 0, false, "", "Out of octal digits range."},
    {"0Cx", FAIL, 0, false, "x", "Out of octal digits range."},
    {"0f", FAIL, 0, false, "", "Out of octal digits range."},
    {"18446744073709551616", FAIL, 0, false, "", "Overflow."},
    {"99999999999999999999u", FAIL, 0, false, "", "Overflow."},
    {"0x10000000000000000", FAIL, 0, false, "", "Overflow."},
    {"0b10000000000000000000000000000000000000000000000000000000000000000", FAIL, 0, false, "", "Overflow."},
    {"1LLL", FAIL, 0, false, "L", "Redundant L suffix."},
    {"1uU", FAIL, 0, false, "U", "Redundant U suffix."},
    {"0x1.8 ", FAIL, 0, false, " ", "Exponent required for hex float."},
    {"0x.8;", FAIL, 0, false, ";", "Exponent required for hex float."},
    {"1e", FAIL, 0, false, "", "Exponent digits missing."},
    {"1e-", FAIL, 0, false, "", "Exponent digits missing."},
    {"1e+x", FAIL, 0, false, "x", "Missing exponent."},
    {"1.5eq", FAIL, 0, false, "q", "Missing exponent."},
    {"0x1p;", FAIL, 0, false, ";", "Missing exponent."},
};

TEST(DigitsScanner, ReadsLiterals)
{
    for (const LiteralCase& c : literalCases) {
        SCOPED_TRACE(c.text);
        LogCapture::Clear();
        TextInput input(c.text);
        // No row expects -7, so an integer parse that returned 0 without storing a value would be
        // noticed.
        std::int64_t value = -7;
        bool isUnsigned = false;
        bool isInteger = false;
        const int result = DigitsScanner::ParseDigit(&input.handle, value, isUnsigned, isInteger);
        // Checked for failures too, because the stopping point differs by error: "0b102" leaves
        // the "2" current, while "0a" has already consumed the letter.
        EXPECT_EQ(input.Rest(), c.rest);
        if (c.kind == FAIL) {
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(LogCapture::Has("ERROR", c.error));
            // A failure has to be reported once, not again by each caller on the way out.
            EXPECT_EQ(LogCapture::Lines().size(), 1u);
            continue;
        }
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(LogCapture::Lines().empty());
        EXPECT_EQ(isInteger, c.kind == INT);
        // Only integers have their value and signedness compared; for a float the test relies on
        // isInteger and the remaining text.
        if (c.kind == INT) {
            EXPECT_EQ(static_cast<std::uint64_t>(value), c.value);
            EXPECT_EQ(isUnsigned, c.isUnsigned);
        }
    }
}

TEST(DigitsScanner, SuffixLettersMayAlternate)
{
    // L, U, L is one long long suffix; a third L after that is refused.
    for (const char* text : {"1lul;", "1LuL;", "1Ull;"}) {
        SCOPED_TRACE(text);
        LogCapture::Clear();
        TextInput input(text);
        std::int64_t value = 0;
        bool isUnsigned = false;
        bool isInteger = false;
        EXPECT_EQ(DigitsScanner::ParseDigit(&input.handle, value, isUnsigned, isInteger), 0);
        EXPECT_TRUE(isUnsigned);
        EXPECT_EQ(value, 1);
        EXPECT_EQ(input.Rest(), ";");
    }
    // The letters l, u, l use up both L places, so the final L is refused even though a U
    // separated the first two.
    TextInput input("1lulL");
    std::int64_t value = 0;
    bool isUnsigned = false;
    bool isInteger = false;
    LogCapture::Clear();
    EXPECT_EQ(DigitsScanner::ParseDigit(&input.handle, value, isUnsigned, isInteger), -1);
    EXPECT_TRUE(LogCapture::Has("ERROR", "Redundant L suffix."));
}

TEST(DigitsScanner, SignednessIsDecidedPerLiteral)
{
    // A literal without U after an unsigned one is signed again.
    TextInput input("1u 2");
    std::int64_t value = 0;
    bool isUnsigned = false;
    bool isInteger = false;
    ASSERT_EQ(DigitsScanner::ParseDigit(&input.handle, value, isUnsigned, isInteger), 0);
    EXPECT_TRUE(isUnsigned);
    input.handle.InputBufferQworkPopFront();  // the blank
    // The same variables are passed again, so isUnsigned is still true from "1u" on entry; the
    // parser has to reset it rather than only ever set it.
    ASSERT_EQ(DigitsScanner::ParseDigit(&input.handle, value, isUnsigned, isInteger), 0);
    EXPECT_FALSE(isUnsigned);
    EXPECT_EQ(value, 2);
}

TEST(DigitsScanner, ErrorsNameTheirSource)
{
    LogCapture::Clear();
    TextInput input("1uu");
    std::int64_t value = 0;
    bool isUnsigned = false;
    bool isInteger = false;
    EXPECT_EQ(DigitsScanner::ParseDigit(&input.handle, value, isUnsigned, isInteger), -1);
    // An assertion rather than an expectation, since the lines below index the first entry.
    ASSERT_EQ(LogCapture::Lines().size(), 1u);
    EXPECT_EQ(LogCapture::Lines()[0].file, "DigitsScanner");
    // The name is that of the suffix step, not of ParseDigit, which the test called.
    EXPECT_EQ(LogCapture::Lines()[0].function, "ParseDigitSuffix");
}

TEST(DigitsScanner, EmptyInputIsNoLiteral)
{
    TextInput input("");
    std::int64_t value = 0;
    bool isUnsigned = false;
    bool isInteger = false;
    EXPECT_EQ(DigitsScanner::ParseDigit(&input.handle, value, isUnsigned, isInteger), -1);
}

// The floating recogniser entered as the tokenizer does for ".5" (the "."
// consumed) and at its other starting states.
struct FloatCase {
    const char* text;
    bool isHex;
    bool dotConsumed;
    // Set when the "." was taken before the call, so the text starts with the digits after it.
    bool atExponent;
    // Set when the text starts at the exponent letter itself, which is still to be read.
    int result;
    const char* consumed;  // the float text
    // On failure this holds the characters taken so far: a lone "e" gives -1 and still yields "e".
    const char* rest;
};

// The same kind of text can end differently by state: ".5.5" is accepted in decimal, second dot
// included, while ".8" in hex fails for want of a "p" exponent. An empty text after a consumed "."
// returns 0, so a result of 0 alone does not prove that digits followed.
const FloatCase floatCases[] = {
    {"5", false, true, false, 0, "5", ""},
    {"5;", false, true, false, 0, "5", ";"},
    {"25e-1f)", false, true, false, 0, "25e-1f", ")"},
    {"e", false, true, false, -1, "e", ""},
    {"", false, true, false, 0, "", ""},
    {";", false, true, false, 0, "", ";"},  // nothing after the "."
    {"e+7L ", false, false, true, 0, "e+7L", " "},
    {".5.5 ", false, false, false, 0, ".5.5", " "},
    {".8p1 ", true, false, false, 0, ".8p1", " "},
    {".8 ", true, false, false, -1, ".8", " "},
    {"p1f0", true, false, true, 0, "p1f0", ""},  // hex exponent digits run on
};

TEST(DigitsScanner, FloatRecogniserStates)
{
    for (const FloatCase& c : floatCases) {
        SCOPED_TRACE(c.text);
        TextInput input(c.text);
        std::vector<unsigned char> floatText;
        EXPECT_EQ(DigitsScanner::ParseFloat(&input.handle, floatText, c.isHex, c.dotConsumed, c.atExponent),
                  c.result);
        EXPECT_EQ(std::string(floatText.begin(), floatText.end()), c.consumed);
        EXPECT_EQ(input.Rest(), c.rest);
    }
}

struct AppendCase {
    std::uint32_t radix;
    std::uint32_t digit;
    std::uint64_t before;
    std::uint64_t after;
    bool overflow;
};

// The expected result is before * radix + digit, modulo 2^64. 1844674407370955161 * 10 + 5 is
// exactly the maximum; with digit 6 the product still fits and only the sum wraps, to 0. In the
// last row 0x2000000000000000 * 8 wraps to 0 and adding 7 does not carry, so a check on the sum
// alone would miss it. Both steps need their own test.
const AppendCase appendCases[] = {
    {10, 5, 0, 5, false},
    {10, 5, 1844674407370955161ull, 18446744073709551615ull, false},
    {10, 6, 1844674407370955161ull, 0, true},         // the sum wraps
    {10, 0, 1844674407370955162ull, 4ull, true},      // the product wraps
    {16, 0, 0x1000000000000000ull, 0, true},
    {16, 15, 0x0FFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, false},
    {2, 1, 0x7FFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull, false},
    {8, 7, 0x2000000000000000ull, 7, true},
};

TEST(DigitsScanner, NumberAppendWrapsAndFlagsOverflow)
{
    for (const AppendCase& c : appendCases) {
        SCOPED_TRACE(std::to_string(c.radix) + " " + std::to_string(c.before));
        std::uint64_t accumulator = c.before;
        // Reset for each row because NumberAppend does not clear the flag.
        bool overflow = false;
        DigitsScanner::NumberAppend(c.radix, c.digit, accumulator, overflow);
        EXPECT_EQ(accumulator, c.after);
        EXPECT_EQ(overflow, c.overflow);
    }
    // Once set, the flag stays set.
    std::uint64_t accumulator = 0;
    bool overflow = true;
    // Appending 1 to 0 cannot overflow, so the flag is true here only if the earlier value was
    // kept. A caller can therefore test it once after a whole run of digits.
    DigitsScanner::NumberAppend(10, 1, accumulator, overflow);
    EXPECT_TRUE(overflow);
}

TEST(DigitsScanner, CharacterClasses)
{
    // "b" and "e" have classes of their own because they can start a binary prefix or an exponent,
    // which is why the hex letters of class 5 are listed without them.
    const std::pair<const char*, int> radixClasses[] = {
        {"0123456789", 0}, {"xX", 1}, {"bB", 2}, {".", 3}, {"eE", 4}, {"acdfACDF", 5}, {"gGzZ_;uUlLpP \n", 6}};
    for (const auto& [chars, type] : radixClasses) {
        for (const char* p = chars; *p != '\0'; ++p) {
            EXPECT_EQ(DigitsScanner::GetRadixCharType(static_cast<unsigned char>(*p)), type) << *p;
        }
    }
    // The zero byte needs its own check, as the loop above stops at it. An empty text handle also
    // reads as 0, so this is the class met at the end of the input.
    EXPECT_EQ(DigitsScanner::GetRadixCharType(0), 6);
    EXPECT_EQ(DigitsScanner::GetRadixCharType(0xE1), 6);

    // Here "b" and "e" count as plain hex digits, and "p" gets a class of its own as the hex
    // exponent letter.
    const std::pair<const char*, int> digitClasses[] = {
        {"0123456789abcdefABCDEF", 0}, {"pP", 1}, {".", 2}, {"gxXuUlL_; ", 3}};
    for (const auto& [chars, type] : digitClasses) {
        for (const char* p = chars; *p != '\0'; ++p) {
            EXPECT_EQ(DigitsScanner::GetDigCharType(static_cast<unsigned char>(*p)), type) << *p;
        }
    }
    // Zero is accepted so that a lone "0" stays a literal, and "b" because it starts a binary one;
    // "D" is refused, in line with the failing "0a" and "0Cx" rows.
    EXPECT_FALSE(DigitsScanner::IsInvalidRadixChar(0));
    EXPECT_FALSE(DigitsScanner::IsInvalidRadixChar('b'));
    EXPECT_TRUE(DigitsScanner::IsInvalidRadixChar('D'));
}

}  // namespace
