/*
 * The bounded scanf family on strings: integer results with their
 * saturation and destination widths, character, string and scan-set fields
 * with their capacities, floating-point fields, and the front-end rules.
 * Every table runs through the narrow and the wide engine.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>

#include "format_input_test_support.h"

using namespace std::string_literals;

namespace {

// The parameter selects the engine: true is passed to ScanEither as wide, false as narrow. Each
// TEST_P body therefore runs twice with the same narrow literals and the same expectations, so a
// row added to a table has to hold for both engines.
class BothEngines : public ::testing::TestWithParam<bool> {};

INSTANTIATE_TEST_SUITE_P(Engines, BothEngines, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Wide" : "Narrow"; });

struct IntegerCase {
    const char* input;
    const char* format;
    int result;
    // For a signed result this is the two's complement pattern cut to the width stored: -12 in an
    // int is 0xFFFFFFF4, not a 64-bit negative.
    uint64_t value; /* the bytes stored, as a number */
    int bytes;      /* how many bytes of the destination are written */
};

constexpr uint64_t kAllOnes = ~0ULL;

// Conversion saturates at 64 bits first and is cut to the destination afterwards. So
// 99999999999999999999 under %d becomes INT64_MAX, whose low half is 0xFFFFFFFF, while its
// negative becomes INT64_MIN, whose low half is 0. Unsigned values are negated modulo 2^64, so
// -18446744073709551615 gives 1, but an overflow gives all ones whatever the sign. 4294967301 is
// 2^32 + 5 and leaves 5 in an int. A lone "-" returns -1 because the input ends there; "- 1"
// returns 0 because a wrong character follows.
const IntegerCase kIntegerCases[] = {
    /* 64-bit destinations saturate */
    {"99999999999999999999", "%ld", 1, INT64_MAX, 8},
    {"99999999999999999999", "%lu", 1, kAllOnes, 8},
    {"-99999999999999999999", "%ld", 1, static_cast<uint64_t>(INT64_MIN), 8},
    {"-99999999999999999999", "%lu", 1, kAllOnes, 8},
    {"9223372036854775807", "%lld", 1, INT64_MAX, 8},
    {"9223372036854775808", "%lld", 1, INT64_MAX, 8},
    {"-9223372036854775808", "%lld", 1, static_cast<uint64_t>(INT64_MIN), 8},
    {"-9223372036854775809", "%lld", 1, static_cast<uint64_t>(INT64_MIN), 8},
    {"18446744073709551615", "%llu", 1, kAllOnes, 8},
    {"18446744073709551616", "%llu", 1, kAllOnes, 8},
    {"-1", "%lu", 1, kAllOnes, 8},
    {"-18446744073709551615", "%lu", 1, 1, 8},
    {"ffffffffffffffff", "%lx", 1, kAllOnes, 8},
    {"10000000000000000", "%lx", 1, kAllOnes, 8},
    {"1777777777777777777777", "%lo", 1, kAllOnes, 8},
    {"2000000000000000000000", "%lo", 1, kAllOnes, 8},
    {"12", "%I64d", 1, 12, 8},
    {"-12", "%I64d", 1, static_cast<uint64_t>(-12LL), 8},
    {"12", "%Id", 1, 12, 8},
    {"12", "%I32d", 1, 12, 4},
    {"-7", "%jd", 1, static_cast<uint64_t>(-7LL), 8},
    {"7", "%zu", 1, 7, 8},
    {"0x1234", "%p", 1, 0x1234, 8},
    {"abcdef", "%p", 1, 0xabcdef, 8},
    /* int destinations: the 64-bit result cut to 32 bits */
    {"2147483647", "%d", 1, 0x7FFFFFFF, 4},
    {"-2147483648", "%d", 1, 0x80000000, 4},
    {"3000000000", "%d", 1, 3000000000U, 4},
    {"99999999999999999999", "%d", 1, 0xFFFFFFFF, 4},
    {"9223372036854775808", "%d", 1, 0xFFFFFFFF, 4},
    {"-99999999999999999999", "%d", 1, 0, 4},
    {"-9223372036854775809", "%d", 1, 0, 4},
    {"-9223372036854775808", "%d", 1, 0, 4},
    {"4294967295", "%u", 1, 0xFFFFFFFF, 4},
    {"4294967301", "%u", 1, 5, 4},
    {"99999999999999999999", "%u", 1, 0xFFFFFFFF, 4},
    {"-1", "%u", 1, 0xFFFFFFFF, 4},
    {"-4294967296", "%u", 1, 0, 4},
    {"-4294967297", "%u", 1, 0xFFFFFFFF, 4},
    {"-99999999999999999999", "%u", 1, 0xFFFFFFFF, 4},
    /* short and char destinations */
    {"70000", "%hd", 1, 70000 & 0xFFFF, 2},
    {"-1", "%hu", 1, 0xFFFF, 2},
    {"-4294967297", "%hu", 1, 0xFFFF, 2},
    {"99999999999999999999", "%hd", 1, 0xFFFF, 2},
    {"300", "%hhd", 1, 300 & 0xFF, 1},
    {"-1", "%hhu", 1, 0xFF, 1},
    /* bases and prefixes */
    {"0x1F", "%i", 1, 31, 4},
    {"0X1f", "%x", 1, 31, 4},
    {"1f", "%X", 1, 31, 4},
    {"017", "%i", 1, 15, 4},
    {"-0x10", "%i", 1, static_cast<uint32_t>(-16), 4},
    {"+42", "%d", 1, 42, 4},
    {"0789", "%o", 1, 7, 4},
    {"0", "%i", 1, 0, 4},
    {"  \t\n 5", "%d", 1, 5, 4},
    /* widths count the sign and the prefix */
    {"-1234", "%3d", 1, static_cast<uint32_t>(-12), 4},
    {"0x1234", "%4x", 1, 0x12, 4},
    {"123456", "%2d", 1, 12, 4},
    /* no digit: a matching failure */
    {"abc", "%d", 0, 0, 0},
    {"-", "%d", -1, 0, 0},
    {"- 1", "%d", 0, 0, 0},
    {"+x", "%d", 0, 0, 0},
    {"9", "%o", 0, 0, 0},
    {"   ", "%d", -1, 0, 0},
    {"g", "%x", 0, 0, 0},
};

TEST_P(BothEngines, IntegerResults)
{
    for (const IntegerCase& c : kIntegerCases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.format);
        unsigned char slot[16];
        // The fill makes stray writes visible. A failing row has bytes set to 0, so the whole slot
        // has to keep 0xAA.
        memset(slot, 0xAA, sizeof(slot));
        int r = ScanEither(GetParam(), c.input, c.format, slot);
        EXPECT_EQ(r, c.result);
        uint64_t stored = 0;
        for (int i = 0; i < c.bytes; ++i) {
            // The lowest address supplies the lowest eight bits, so the comparison assumes a
            // little-endian machine.
            stored |= static_cast<uint64_t>(slot[i]) << (8 * i);
        }
        EXPECT_EQ(stored, c.value);
        for (size_t i = static_cast<size_t>(c.bytes); i < sizeof(slot); ++i) {
            ASSERT_EQ(slot[i], 0xAA) << "byte " << i << " written";
        }
    }
}

struct CharsCase {
    const char* input;
    const char* format;
    // For strings and scan sets the capacity includes the terminator: "hello" fails with 5 and
    // fits with 6. %c stores no terminator, so "ab" fits in 2.
    unsigned capacity;
    int result;
    std::string expect; /* the leading bytes of the destination */
    // A field that outgrows its buffer may leave characters behind the zero put in its first byte.
    // With capacity 3, expect covers byte 0, bytes 1 and 2 are left unchecked, and the guard check
    // starts at 3.
    size_t reach = 0;   /* bytes that may have been written, when more than expect */
};

// A ']' directly after '[' or '[^' belongs to the set. The reversed "c-a" is no range but the
// three characters c, - and a, so "a-cb" stops at b. %5c accepts the two characters that are
// there. Capacities 0 and 0x80000000 fail without touching the buffer, as does width 0, whereas an
// unclosed set still gets its first byte cleared.
const CharsCase kCharsCases[] = {
    {"hello", "%s", 3, 0, "\0"s, 3},
    {"hello", "%s", 5, 0, "\0"s, 5},
    {"hello", "%s", 6, 1, "hello\0"s},
    {"  hello world", "%s", 16, 1, "hello\0"s},
    {"hello", "%3s", 16, 1, "hel\0"s},
    {"hello", "%3s", 3, 0, "\0"s, 3},
    {"hello", "%3s", 4, 1, "hel\0"s},
    {"abc", "%c", 1, 1, "a"s},
    {"abc", "%2c", 2, 1, "ab"s},
    {"abc", "%3c", 2, 0, "\0"s, 2},
    {"ab", "%5c", 16, 1, "ab"s},
    {" abc", "%c", 1, 1, " "s},
    {"abc]d", "%[]a-c]", 10, 1, "abc]\0"s},
    {"abc]d", "%[^]]", 10, 1, "abc\0"s},
    {"xyz,rest", "%[^,]", 10, 1, "xyz\0"s},
    {"a-cb", "%[c-a]", 10, 1, "a-c\0"s},
    {"-a-", "%[-a]", 10, 1, "-a-\0"s},
    {"-a-", "%[a-]", 10, 1, "-a-\0"s},
    {"dcba", "%[a-c]", 10, 0, ""s},
    {"aaaa", "%[a]", 4, 0, "\0"s, 4},
    {"aaa", "%[a]", 4, 1, "aaa\0"s},
    {"aaa", "%2[a]", 4, 1, "aa\0"s},
    {"abc", "%[abc", 10, 0, "\0"s},
    {"abc", "%s", 0, 0, ""s},
    {"abc", "%s", 0x80000000U, 0, ""s},
    {"abc", "%{", 10, 0, ""s},
    {"abc", "%0s", 10, 0, ""s},
    {"abc", "%hs", 10, 1, "abc\0"s},
};

TEST_P(BothEngines, CharacterStringAndScanSetFields)
{
    for (const CharsCase& c : kCharsCases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.format + " cap " + std::to_string(c.capacity));
        char buf[32];
        memset(buf, 'z', sizeof(buf));
        int r = ScanEither(GetParam(), c.input, c.format, buf, c.capacity);
        EXPECT_EQ(r, c.result);
        // Comparing by length rather than as a C string checks the terminator too, and lets %c
        // rows expect none.
        EXPECT_EQ(std::string(buf, c.expect.size()), c.expect);
        for (size_t i = std::max(c.expect.size(), c.reach); i < sizeof(buf); ++i) {
            ASSERT_EQ(buf[i], 'z') << "byte " << i << " written";
        }
    }
}

struct FloatCase {
    const char* input;
    const char* format;
    int result;
    long double value;
};

// An exponent without digits is left out of the value, so "1.5e" gives 1.5. A lone "." or "-" runs
// into the end of the input and returns -1, but ".x" is a mismatch and returns 0. The values are
// exactly representable in binary, which is what allows the test to compare with plain equality.
const FloatCase kFloatCases[] = {
    {"3.5", "%f", 1, 3.5L},
    {"-3.25e2x", "%lf", 1, -325.0L},
    {"+.5", "%le", 1, 0.5L},
    {"5.", "%g", 1, 5.0L},
    {"1E3", "%lG", 1, 1000.0L},
    {"1e+2", "%lE", 1, 100.0L},
    {"2.5e-1", "%Lf", 1, 0.25L},
    {"12345", "%3lf", 1, 123.0L},
    {"1.5e", "%lf", 1, 1.5L},
    {".", "%f", -1, 0},
    {".x", "%f", 0, 0},
    {"-", "%f", -1, 0},
    {"e5", "%f", 0, 0},
    {"abc", "%f", 0, 0},
    {"   7", "%lf", 1, 7.0L},
};

TEST_P(BothEngines, FloatingPointFields)
{
    for (const FloatCase& c : kFloatCases) {
        SCOPED_TRACE(std::string(c.input) + " " + c.format);
        std::string format = c.format;
        // The destination type has to follow the size letter, since the engine stores through an
        // untyped pointer. L means long double, l double, neither float.
        bool isLong = format.find('L') != std::string::npos;
        bool isDouble = !isLong && format.find('l') != std::string::npos;
        if (isLong) {
            long double v = -1;
            EXPECT_EQ(ScanEither(GetParam(), c.input, c.format, &v), c.result);
            if (c.result == 1) {
                EXPECT_EQ(v, c.value);
            }
        } else if (isDouble) {
            double v = -1;
            EXPECT_EQ(ScanEither(GetParam(), c.input, c.format, &v), c.result);
            if (c.result == 1) {
                EXPECT_EQ(v, static_cast<double>(c.value));
            }
        } else {
            float v = -1;
            EXPECT_EQ(ScanEither(GetParam(), c.input, c.format, &v), c.result);
            if (c.result == 1) {
                EXPECT_EQ(v, static_cast<float>(c.value));
            }
        }
    }
}

/* A field beyond the 350-character token buffer grows it on the heap. */
TEST_P(BothEngines, LongFloatTokenGrows)
{
    // The token is 1007 characters long and its value is 10^1000 * 10^-1000 = 1. Losing the tail
    // would lose the exponent and change the result completely.
    std::string input = "1" + std::string(1000, '0') + "e-1000";
    double v = 0;
    EXPECT_EQ(ScanEither(GetParam(), input, "%lf", &v), 1);
    EXPECT_EQ(v, 1.0);
    // The 1 is the 2001st decimal, so the exponent 2001 brings it back to 1. A token cut short
    // would hold only zeros.
    std::string tiny = "0." + std::string(2000, '0') + "1e2001";
    EXPECT_EQ(ScanEither(GetParam(), tiny, "%lf", &v), 1);
    EXPECT_DOUBLE_EQ(v, 1.0);
}

TEST_P(BothEngines, SeveralFields)
{
    long t[6] = {0, 0, 0, 0, 0, 0};
    EXPECT_EQ(ScanEither(GetParam(), "12,34,56,78,90,11", "%ld,%ld,%ld,%ld,%ld,%ld", &t[0], &t[1], &t[2], &t[3],
                         &t[4], &t[5]),
              6);
    EXPECT_EQ(t[0], 12);
    EXPECT_EQ(t[5], 11);
    /* A literal that does not match stops the scan. */
    EXPECT_EQ(ScanEither(GetParam(), "12;34", "%ld,%ld", &t[0], &t[1]), 1);
    int a = 0;
    int b = 0;
    char word[8];
    // The capacity follows its own buffer directly, before the next destination; the numbers take
    // none.
    EXPECT_EQ(ScanEither(GetParam(), "7 seven 8", "%d %s %d", &a, word, 8U, &b), 3);
    EXPECT_EQ(a, 7);
    EXPECT_STREQ(word, "seven");
    EXPECT_EQ(b, 8);
    /* '*' reads the field and assigns nothing; no capacity is passed. */
    EXPECT_EQ(ScanEither(GetParam(), "skip 9", "%*s %d", &a), 1);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(ScanEither(GetParam(), "abc9", "%*[a-c]%d", &a), 1);
    /* The field that does not fit is emptied; earlier ones keep their values. */
    char small[4];
    // a still holds 9 from the calls above; clearing it makes the check for 5 prove a new store.
    a = 0;
    // "toolong" needs eight units and has four. The scan ends there, so the result counts only the
    // 5 and the last %d is not reached.
    EXPECT_EQ(ScanEither(GetParam(), "5 toolong 6", "%d %s %d", &a, small, 4U, &b), 1);
    EXPECT_EQ(a, 5);
    EXPECT_STREQ(small, "");
}

TEST_P(BothEngines, WidthZeroStopsTheScan)
{
    int a = 0;
    int b = 77;
    // Width 0 counts as a failed field, not as "no width": the result is what was assigned before
    // it, and b keeps 77 although a 2 is waiting.
    EXPECT_EQ(ScanEither(GetParam(), "1 2", "%d %0d", &a, &b), 1);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 77);
    EXPECT_EQ(ScanEither(GetParam(), "1 2", "%0d", &a), 0);
}

TEST_P(BothEngines, CountOfCharactersRead)
{
    char word[8];
    int n = -1;
    long long n64 = -1;
    short n16 = -1;
    // The leading blanks count, so %n gives 2 + 3 = 5; the space in the format then consumes one
    // more, giving 6. The -1 presets expose a store of the wrong size: four bytes written into n64
    // would leave its upper half set. None of the three %n adds to the result of 1.
    EXPECT_EQ(ScanEither(GetParam(), "  abc def", "%s%n %lln%hn", word, 8U, &n, &n64, &n16), 1);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(n64, 6);
    EXPECT_EQ(n16, 6);
    /* %n at the very end, behind the last character */
    EXPECT_EQ(ScanEither(GetParam(), "42", "%*d%n", &n), 0);
    EXPECT_EQ(n, 2);
}

TEST_P(BothEngines, PercentAndOtherLetters)
{
    int a = 0;
    EXPECT_EQ(ScanEither(GetParam(), "5%", "%d%%", &a), 1);
    // %% skips white space in the input before it compares. The result of 1 shows that the sign
    // was found, as a mismatch would return -1.
    EXPECT_EQ(ScanEither(GetParam(), "5 %", "%d%%", &a), 1);
    /* A letter that does not match is an error, whatever was assigned. */
    EXPECT_EQ(ScanEither(GetParam(), "5x", "%d%%", &a), -1);
    // An unknown conversion letter is compared with the input like a literal, so %y matches the
    // 'y'.
    EXPECT_EQ(ScanEither(GetParam(), "5y", "%d%y", &a), 1);
    /* A lone 'I' is a 64-bit i conversion; the text after it is literal. */
    long long v = 0;
    // The i conversion takes the base from the prefix, so "0x10" is 16, and the 'u' in the format
    // then matches the 'u' in the input.
    EXPECT_EQ(ScanEither(GetParam(), "0x10u", "%Iu", &v), 1);
    EXPECT_EQ(v, 16);
    /* 'F' and 'N' are no conversions. */
    double d = 0;
    EXPECT_EQ(ScanEither(GetParam(), "2.5", "%Flf", &d), 1);
    EXPECT_EQ(d, 2.5);
}

TEST_P(BothEngines, FormatErrors)
{
    int a = 0;
    char buf[4];
    // A '%' at the end of the format turns the result into -1 even though the 5 was already
    // converted.
    EXPECT_EQ(ScanEither(GetParam(), "5 6", "%d %", &a), -1);
    // 2147483690 is above INT_MAX and rejected as a width; the nine-digit width below fits and
    // simply exceeds the input.
    EXPECT_EQ(ScanEither(GetParam(), "5", "%2147483690d", &a), -1);
    EXPECT_EQ(ScanEither(GetParam(), "5", "%214748369d", &a), 1);
    // The cast gives the null argument the pointer type that the conversion expects.
    EXPECT_EQ(ScanEither(GetParam(), "5", "%d", static_cast<int*>(nullptr)), -1);
    EXPECT_EQ(ScanEither(GetParam(), "ab", "%s", static_cast<char*>(nullptr), 4U), -1);
    EXPECT_EQ(ScanEither(GetParam(), "ab", "%s", buf, 4U), 1);
}

TEST_P(BothEngines, EndOfInputBeforeAnyConversion)
{
    int a = 0;
    // -1 means that the input ran out while the format still wanted some and no conversion had
    // been reached. Here it ends before the 'd'. With "abc" the format ends as well, and with
    // "abx" a character is present but differs, so both give 0.
    EXPECT_EQ(ScanEither(GetParam(), "abc", "abcd%d", &a), -1);
    EXPECT_EQ(ScanEither(GetParam(), "abc", "abc", &a), 0);
    EXPECT_EQ(ScanEither(GetParam(), "abc", "abx", &a), 0);
    EXPECT_EQ(ScanEither(GetParam(), "1", "%d%d", &a, &a), 1);
    /* A suppressed field counts as a conversion that was reached. */
    EXPECT_EQ(ScanEither(GetParam(), "12", "%*d%d", &a), 0);
}

TEST_P(BothEngines, EmptyInputEmptiesTheFirstDestination)
{
    struct Case {
        const char* format;
        // True where the first conversion that stores is a string, character or closed scan set,
        // even behind a literal x. Suppressed fields, numbers, an unclosed set and a leading %%
        // leave the buffer alone. The result is -1 either way.
        bool cleared;
    } cases[] = {
        {"%s", true},  {"%5s", true},    {"x%s", true},    {"%c", true},  {"%[a-z]", true},
        {"%[a-z", false}, {"%*s", false}, {"%d", false},   {"%%%s", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        char buf[4] = {'q', 'q', 'q', 'q'};
        EXPECT_EQ(ScanEither(GetParam(), "", c.format, buf, 4U), -1);
        EXPECT_EQ(buf[0], c.cleared ? '\0' : 'q');
        EXPECT_EQ(buf[1], 'q');
    }
    char buf[4] = {'q', 'q', 'q', 'q'};
    // With capacity 0 there is no room even for the terminator, so nothing is cleared.
    EXPECT_EQ(ScanEither(GetParam(), "", "%s", buf, 0U), -1);
    EXPECT_EQ(buf[0], 'q');
    wchar_t wbuf[2] = {L'q', L'q'};
    // For a wide destination the clearing writes one whole wchar_t and leaves its neighbour
    // intact.
    EXPECT_EQ(ScanEither(GetParam(), "", "%ls", wbuf, 2U), -1);
    EXPECT_EQ(wbuf[0], L'\0');
    EXPECT_EQ(wbuf[1], L'q');
}

TEST(FormatInputFrontEnds, NullArguments)
{
    int a = 0;
    EXPECT_EQ(sscanf_s(nullptr, "%d", &a), -1);
    EXPECT_EQ(sscanf_s("1", nullptr), -1);
    EXPECT_EQ(swscanf_s(nullptr, L"%d", &a), -1);
    EXPECT_EQ(swscanf_s(L"1", nullptr), -1);
    EXPECT_EQ(fscanf_s(nullptr, "%d", &a), -1);
    EXPECT_EQ(fwscanf_s(nullptr, L"%d", &a), -1);
    // stderr only stands in as a non-null stream, so that the null format alone causes the -1.
    EXPECT_EQ(fscanf_s(stderr, nullptr), -1);
    EXPECT_EQ(scanf_s(nullptr), -1);
    EXPECT_EQ(wscanf_s(nullptr), -1);
}

/* Wide destinations: the narrow engine converts multibyte input, the wide
   engine stores its characters as they are. */
class WideDestinations : public ::testing::Test {
protected:
    // Multibyte conversion follows the process locale, so these tests need C.UTF-8 installed; a
    // failed assertion here keeps the test body from running. TearDown goes back to "C" because
    // the setting would otherwise carry over into later tests.
    void SetUp() override { ASSERT_NE(setlocale(LC_ALL, "C.UTF-8"), nullptr); }
    void TearDown() override { setlocale(LC_ALL, "C"); }
};

TEST_F(WideDestinations, NarrowEngineConvertsMultibyte)
{
    wchar_t w[8];
    EXPECT_EQ(sscanf_s("h\xc3\xa9llo x", "%ls", w, 8U), 1);
    EXPECT_STREQ(w, L"h\u00e9llo");
    EXPECT_EQ(sscanf_s("h\xc3\xa9llo x", "%S", w, 8U), 1);
    EXPECT_STREQ(w, L"h\u00e9llo");
    /* One multibyte character is one unit of capacity. */
    EXPECT_EQ(sscanf_s("\xc3\xa9\xc3\xa9", "%ls", w, 3U), 1);
    EXPECT_STREQ(w, L"\u00e9\u00e9");
    // Three characters and a terminator need four units, one more than given, although the
    // two-character text above fitted exactly.
    EXPECT_EQ(sscanf_s("\xc3\xa9\xc3\xa9\xc3\xa9", "%ls", w, 3U), 0);
    EXPECT_STREQ(w, L"");
    wchar_t c[2] = {L'q', L'q'};
    // The three bytes of the euro sign become one wchar_t, so capacity 1 is enough; c[1] shows
    // that no terminator follows.
    EXPECT_EQ(sscanf_s("\xe2\x82\xac!", "%lc", c, 1U), 1);
    EXPECT_EQ(c[0], L'\u20ac');
    EXPECT_EQ(c[1], L'q');
    /* No sequence converts: '?', and the byte that broke one is kept. */
    EXPECT_EQ(sscanf_s("a\xff" "b\xc3z", "%ls", w, 8U), 1);
    EXPECT_STREQ(w, L"a?b?z");
    EXPECT_EQ(sscanf_s("\xc3", "%ls", w, 8U), 1);
    EXPECT_STREQ(w, L"?");
    /* %hS is a narrow destination again. */
    char n[8];
    EXPECT_EQ(sscanf_s("abc", "%hS", n, 8U), 1);
    EXPECT_STREQ(n, "abc");
}

TEST_F(WideDestinations, WideEngine)
{
    wchar_t w[8];
    char n[8];
    EXPECT_EQ(swscanf_s(L"\u00e9t\u00e9 x", L"%ls %s", w, 8U, n, 8U), 2);
    EXPECT_STREQ(w, L"\u00e9t\u00e9");
    EXPECT_STREQ(n, "x");
    /* A narrow destination takes the multibyte form of each character. */
    EXPECT_EQ(swscanf_s(L"\u00e9t\u00e9", L"%s", n, 8U), 1);
    EXPECT_STREQ(n, "\xc3\xa9t\xc3\xa9");
    // Narrow capacity counts bytes, not characters: the three characters take 2 + 1 + 2 = 5 bytes,
    // and the terminator makes 6.
    EXPECT_EQ(swscanf_s(L"\u00e9t\u00e9", L"%s", n, 5U), 0);
    EXPECT_STREQ(n, "");
    EXPECT_EQ(swscanf_s(L"\u00e9t\u00e9", L"%S", w, 8U), 1);
    EXPECT_STREQ(w, L"\u00e9t\u00e9");
    wchar_t c = 0;
    EXPECT_EQ(swscanf_s(L"\u4e2d", L"%C", &c, 1U), 1);
    EXPECT_EQ(c, L'\u4e2d');
    /* Scan sets over the whole 16-bit range; beyond it only by negation. */
    EXPECT_EQ(swscanf_s(L"\u4e2d\u4e2e\u4e30x", L"%l[\u4e2d-\u4e2f]", w, 8U), 1);
    EXPECT_STREQ(w, L"\u4e2d\u4e2e");
    // U+1F600 lies above 0xFFFF and is accepted because the set is negated; the comma ends the
    // field.
    EXPECT_EQ(swscanf_s(L"\U0001F600\U0001F600,", L"%l[^,]", w, 8U), 1);
    EXPECT_STREQ(w, L"\U0001F600\U0001F600");
    /* Characters above 255 are never digits or white space of the format. */
    int a = 0;
    // U+FF11 is the fullwidth digit one and does not count as a digit. U+3000 in the input,
    // however, is skipped as white space before the number.
    EXPECT_EQ(swscanf_s(L"\uff11", L"%d", &a), 0);
    EXPECT_EQ(swscanf_s(L"\u3000" L"12", L"%d", &a), 1);
    EXPECT_EQ(a, 12);
}

}  // namespace
