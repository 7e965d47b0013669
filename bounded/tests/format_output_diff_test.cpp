/*
 * sprintf_s against the C library's snprintf: many generated formats and
 * arguments must give the same text and length; the few places where the
 * bounded engine formats differently on purpose are pinned one by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "bounded/bounded.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-overflow"
#pragma GCC diagnostic ignored "-Wformat-truncation"

namespace {

// Longest case: "%f" of the largest double has 309 digits, and with sign, point, 20 decimals and
// literal text it stays under 400 bytes, so neither function runs out of room.
constexpr size_t kOut = 2048;

class Differ {
public:
    // The arguments are taken by value and handed to both functions with the same types, so a
    // mismatch comes from the formatting and not from the call.
    template <typename... A>
    void Compare(const std::string& format, A... args)
    {
        char ours[kOut];
        char theirs[kOut];
        int a = sprintf_s(ours, kOut, format.c_str(), args...);
        int b = std::snprintf(theirs, kOut, format.c_str(), args...);
        ++compared_;
        // The + 1 takes in the terminator. memcmp is needed because "%c" of a value such as 256
        // puts a zero byte inside the text, where strcmp would stop. Two negative results count as
        // a mismatch, and the check of a comes before the cast to size_t.
        bool same = a == b && a >= 0 && std::memcmp(ours, theirs, static_cast<size_t>(a) + 1) == 0;
        // Storing stops at 20 so that one broken conversion cannot flood the report; compared_
        // goes on counting.
        if (!same && failures_.size() < 20) {
            failures_.push_back("format \"" + format + "\": sprintf_s " + std::to_string(a) + " \"" +
                                (a >= 0 ? std::string(ours, static_cast<size_t>(a)) : std::string()) +
                                "\", snprintf " + std::to_string(b) + " \"" +
                                (b >= 0 ? std::string(theirs, static_cast<size_t>(b)) : std::string()) + "\"");
        }
    }

    /* The conversion's value behind zero, one or two '*' arguments. */
    template <typename T>
    void CompareWithStars(const std::string& format, const std::vector<int>& stars, T value)
    {
        // Head stores the width before the precision and at most one of each, so this order is the
        // one in which the format consumes them.
        switch (stars.size()) {
        case 0: Compare(format, value); break;
        case 1: Compare(format, stars[0], value); break;
        default: Compare(format, stars[0], stars[1], value); break;
        }
    }

    const std::vector<std::string>& failures() const { return failures_; }
    int compared() const { return compared_; }

private:
    std::vector<std::string> failures_;
    int compared_ = 0;
};

// Every draw comes from the one engine, so the sequence depends on the seed and on the order of
// calls; adding a draw anywhere changes the formats that follow.
class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    // Both ends are inclusive, which is why index draws end at the length minus one.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool Chance(int percent) { return Uniform(1, 100) <= percent; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) { return items[static_cast<size_t>(Uniform(0, N - 1))]; }

    /* Plain text, sometimes with an escaped percent sign. */
    std::string Literal()
    {
        static const char kChars[] = "abc XYZ:[]=-_/.,09\t";
        std::string s;
        int n = Uniform(0, 6);
        for (int i = 0; i < n; ++i) {
            // The bound is sizeof minus 2 because the array also holds its terminator; a zero byte
            // here would end the format early.
            s += Chance(8) ? std::string("%%") : std::string(1, kChars[Uniform(0, sizeof kChars - 2)]);
        }
        return s;
    }

    /* Flags, width and precision; '*' values go to stars. */
    std::string Head(const char* allowedFlags, bool precisionAllowed, std::vector<int>& stars)
    {
        std::string s = "%";
        int flags = Uniform(0, 3);
        size_t nflags = std::strlen(allowedFlags);
        // Flags are drawn with repetition, so "--0" or "+ +" can occur and both parsers must cope
        // with them.
        for (int i = 0; i < flags && nflags != 0; ++i) {
            s += allowedFlags[Uniform(0, static_cast<int>(nflags) - 1)];
        }
        // Of ten values, 0 to 2 give no width, 3 to 6 give digits and 7 to 9 give a star. Digits
        // start at 1 because a 0 there would be read as a flag.
        int w = Uniform(0, 9);
        if (w >= 7) {
            s += '*';
            // A negative star width means left alignment in the absolute width: -6 acts like "-"
            // with 6.
            stars.push_back(Uniform(-30, 30));
        } else if (w >= 3) {
            s += std::to_string(Uniform(1, 30));
        }
        if (precisionAllowed) {
            // Values 0 to 4 give no precision, 5 a lone point, which means precision 0, 6 to 8
            // digits and 9 a star. A negative star precision counts as none given.
            int p = Uniform(0, 9);
            if (p == 9) {
                s += ".*";
                stars.push_back(Uniform(-5, 20));
            } else if (p >= 6) {
                s += '.';
                s += std::to_string(Uniform(0, 20));
            } else if (p == 5) {
                s += ".";
            }
        }
        return s;
    }

    long long Integer()
    {
        static const long long kEdges[] = {0, 1, -1, 7, 8, 9, 10, 15, 16, 255, 256, -128, 32767, -32768, 65535,
                                           2147483647LL, -2147483647LL - 1, 4294967295LL,
                                           std::numeric_limits<long long>::max(),
                                           std::numeric_limits<long long>::min()};
        if (Chance(30)) {
            return Pick(kEdges);
        }
        long long v = static_cast<long long>(rng_()) << 32 | rng_();
        // Shifting by a random amount spreads the magnitudes; without it nearly all values would
        // have 18 or 19 digits. A shift of 63 leaves just 0 or -1.
        return v >> Uniform(0, 63);
    }

    double Double()
    {
        // These values reach signed zero, the smallest denormal, rounding near a tie, infinities
        // and NaN, which the random product below would hardly ever hit.
        static const double kEdges[] = {0.0, -0.0, 1.0, -1.0, 0.5, 0.1, 9.5, 99.995, 1e-5, 123456789.0, 1e15,
                                        1e300, 1e-300, 5e-324,
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::max()};
        if (Chance(25)) {
            return Pick(kEdges);
        }
        double mantissa = std::uniform_real_distribution<double>(-10.0, 10.0)(rng_);
        return mantissa * std::pow(10.0, Uniform(-12, 22));
    }

    std::string Ascii(int maxLength)
    {
        std::string s;
        int n = Uniform(0, maxLength);
        for (int i = 0; i < n; ++i) {
            // The text may contain '%', which does no harm because it is passed as an argument and
            // not as the format.
            s += static_cast<char>(Uniform(32, 126));
        }
        return s;
    }

private:
    std::mt19937 rng_;
};

/* One conversion of every kind, flags, width, precision and size, between
   pieces of plain text. */
void CompareOneConversion(Generator& gen, Differ& differ)
{
    // The empty size stands three times to make plain int conversions more frequent than any
    // single size letter.
    static const char* const kIntSizes[] = {"", "", "", "hh", "h", "l", "ll", "z", "j", "t", "L", "q"};
    static const char kIntConversions[] = {'d', 'i', 'u', 'o', 'x', 'X'};
    static const char kFloatConversions[] = {'e', 'E', 'f', 'F', 'g', 'G'};
    std::vector<int> stars;
    std::string before = gen.Literal();
    std::string after = gen.Literal();
    switch (gen.Uniform(0, 9)) {
    case 0:
    case 1:
    case 2: {
        std::string size = gen.Pick(kIntSizes);
        std::string format = before + gen.Head("-+ #0", true, stars) + size + gen.Pick(kIntConversions) + after;
        long long v = gen.Integer();
        // The argument type must match what the size makes the functions read: none, "h" and "hh"
        // read an int, the others are given 64 bits. The cast keeps the low half, so 4294967295
        // becomes -1.
        if (size.empty() || size[0] == 'h') {
            differ.CompareWithStars(format, stars, static_cast<int>(v));
        } else {
            differ.CompareWithStars(format, stars, v);
        }
        break;
    }
    case 3:
    case 4: {
        bool isLong = gen.Chance(25);
        std::string format = before + gen.Head("-+ #0", true, stars) + (isLong ? "L" : gen.Chance(20) ? "l" : "") +
                             gen.Pick(kFloatConversions) + after;
        double v = gen.Double();
        // With "L" both functions read a long double, so passing a double would be undefined; "l"
        // changes nothing for a float conversion.
        if (isLong) {
            differ.CompareWithStars(format, stars, static_cast<long double>(v));
        } else {
            differ.CompareWithStars(format, stars, v);
        }
        break;
    }
    case 5:
    case 6: {
        bool wide = gen.Chance(30);
        std::string format = before + gen.Head("-0 ", true, stars) + (wide ? "ls" : "s") + after;
        std::string text = gen.Ascii(24);
        if (wide) {
            // One wide character per byte is enough because the text is ASCII, so a precision in
            // bytes cuts both forms at the same place.
            std::wstring wtext(text.begin(), text.end());
            differ.CompareWithStars(format, stars, wtext.c_str());
        } else {
            differ.CompareWithStars(format, stars, text.c_str());
        }
        break;
    }
    case 7: {
        bool wide = gen.Chance(30);
        std::string format = before + gen.Head("-0", true, stars) + (wide ? "lc" : "c") + after;
        int c = gen.Uniform(32, 126);
        if (wide) {
            differ.CompareWithStars(format, stars, static_cast<wint_t>(c));
        } else {
            differ.CompareWithStars(format, stars, c);
        }
        break;
    }
    default: {
        /* Pointers: sign flags and precision are specified differently. */
        std::string format = before + gen.Head("-0#", false, stars) + "p" + after;
        // The extra zeros exercise the null pointer text, which Integer alone would produce
        // rarely.
        long long v = gen.Chance(15) ? 0 : gen.Integer();
        // The pointer is merely printed and never followed, so any bit pattern will do.
        differ.CompareWithStars(format, stars, reinterpret_cast<void*>(static_cast<uintptr_t>(v)));
        break;
    }
    }
}

/* Several int conversions in one format, as log lines have them. */
void CompareIntMix(Generator& gen, Differ& differ)
{
    // Only sizes that still read an int are listed, so stars and values can share one vector of
    // int.
    static const char* const kSizes[] = {"", "", "h", "hh"};
    static const char kConversions[] = {'d', 'i', 'u', 'o', 'x', 'X', 'c'};
    std::string format = gen.Literal();
    std::vector<int> args;
    int conversions = gen.Uniform(2, 5);
    for (int i = 0; i < conversions; ++i) {
        format += gen.Head("-+ #0", true, args);
        char conversion = gen.Pick(kConversions);
        if (conversion != 'c') {
            format += gen.Pick(kSizes);
        }
        format += conversion;
        format += gen.Literal();
        // The value goes in behind the stars that Head just added, giving the order width,
        // precision, value.
        args.push_back(static_cast<int>(gen.Integer()));
    }
    // Five conversions with two stars each need 5 * 3 = 15 arguments. Missing ones are filled with
    // 0, and printf-style functions ignore arguments that the format does not use.
    args.resize(15, 0);
    differ.Compare(format, args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7], args[8], args[9],
                   args[10], args[11], args[12], args[13], args[14]);
}

TEST(FormatOutputDiff, GeneratedFormatsMatchTheCLibrary)
{
    Generator gen(20261215);
    Differ differ;
    for (int i = 0; i < 40000; ++i) {
        CompareOneConversion(gen, differ);
    }
    for (int i = 0; i < 8000; ++i) {
        CompareIntMix(gen, differ);
    }
    // 40000 + 8000 comparisons; a branch of the generators that returned without comparing would
    // show up here.
    EXPECT_EQ(differ.compared(), 48000);
    for (const std::string& f : differ.failures()) {
        ADD_FAILURE() << f;
    }
}

/* The differences from the C library, each once: what the bounded engine
   gives, and that the C library gives something else. */
TEST(FormatOutputDiff, SpecifiedDifferences)
{
    char ours[1024];
    char theirs[1024];
    void* p = reinterpret_cast<void*>(0x1234);

    /* A pointer takes no sign. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%+p|% p", p, p), 13);
    EXPECT_STREQ(ours, "0x1234|0x1234");
    std::snprintf(theirs, sizeof theirs, "%+p|% p", p, p);
    // The other library's text is not pinned here, just that it differs.
    EXPECT_STRNE(ours, theirs);

    /* A pointer's precision is always 0. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%.8p", p), 6);
    EXPECT_STREQ(ours, "0x1234");
    std::snprintf(theirs, sizeof theirs, "%.8p", p);
    EXPECT_STREQ(theirs, "0x00001234");

    /* A null string prints "(null)" cut to the precision. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "[%.3s]", static_cast<char*>(nullptr)), 5);
    // Three characters of "(null)" between two brackets make the 5 returned.
    EXPECT_STREQ(ours, "[(nu]");
    std::snprintf(theirs, sizeof theirs, "[%.3s]", static_cast<char*>(nullptr));
    EXPECT_STREQ(theirs, "[]");

    /* An integer precision stops at 512 digits. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%.600d", 1), 512);
    // Only the lengths are compared: 512 against the full 600 digits.
    EXPECT_EQ(std::snprintf(theirs, sizeof theirs, "%.600d", 1), 600);

    /* A flag after the width is accepted. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%5-d|", 1), 6);
    // The width of 5 holds and the late '-' aligns left: "1", four spaces and the bar give 6.
    EXPECT_STREQ(ours, "1    |");
    std::snprintf(theirs, sizeof theirs, "%5-d|", 1);
    EXPECT_STREQ(theirs, "%5-d|");

    /* %a and %n are not conversions here. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%a", 1.0), -1);
    EXPECT_STREQ(ours, "");
    EXPECT_GT(std::snprintf(theirs, sizeof theirs, "%a", 1.0), 0);

    /* Text that does not fit leaves an empty destination and -1. */
    EXPECT_EQ(sprintf_s(ours, 4, "%s", "abcdef"), -1);
    EXPECT_STREQ(ours, "");
    // snprintf reports the 6 characters it wanted to write and keeps a cut text, where sprintf_s
    // reports failure.
    EXPECT_EQ(std::snprintf(theirs, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(theirs, "abc");

    /* Size letters of other libraries: I64, I32, w, N. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%I64d %I32d %wc %Nd", 1LL << 40, 5, L'w', 6), 19);
    // 2 to the 40th has 13 digits; three spaces and three single characters bring the length to
    // 19.
    EXPECT_STREQ(ours, "1099511627776 5 w 6");

    /* ll before a float conversion means a double, not a long double. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%llf", 0.25), 8);
    EXPECT_STREQ(ours, "0.250000");

    /* h makes S and C narrow. */
    EXPECT_EQ(sprintf_s(ours, sizeof ours, "%hS%hC", "ab", 'c'), 3);
    EXPECT_STREQ(ours, "abc");
}

}  // namespace
