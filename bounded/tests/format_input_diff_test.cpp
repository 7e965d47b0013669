/*
 * sscanf_s against the C library's sscanf over generated inputs, for the
 * integer, string, scan-set and floating-point conversions where the two
 * agree: same result, same stored value, same count of characters read
 * (%n). Where the bounded scan is meant to differ (capacities, saturation
 * of negative values into unsigned int) its own behaviour is pinned.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "bounded/bounded.h"

#pragma GCC diagnostic ignored "-Wformat-nonliteral"

namespace {

constexpr int kSamples = 4000;

// Source of random test text. The fixed seed makes a run repeatable, and all draws share one
// state, so adding or removing a draw changes the samples after it.
class Generator {
public:
    explicit Generator(uint64_t seed) : rng_(seed) {}

    // n must not be 0, as the remainder would be undefined; OneOf therefore needs a non-empty
    // character set.
    size_t Below(size_t n) { return static_cast<size_t>(rng_() % n); }
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }
    char OneOf(const std::string& chars) { return chars[Below(chars.size())]; }

    std::string Repeat(const std::string& chars, size_t count)
    {
        std::string s;
        for (size_t i = 0; i < count; ++i) {
            s.push_back(OneOf(chars));
        }
        return s;
    }

    std::string LeadingSpace() { return Chance(40) ? Repeat(" \t\n", 1 + Below(3)) : std::string(); }
    // The first character cannot continue a number built here, so the number ends there although
    // digits or the letters a to c may follow.
    std::string Junk() { return Chance(60) ? std::string(1, OneOf(",; z!")) + Repeat("abc 12", Below(4)) : ""; }

private:
    std::mt19937_64 rng_;
};

struct IntegerFormat {
    const char* conv; /* without '%' and width */
    char letter;
    // Size of the object the conversion stores, where long has 8 bytes; at most 8, the size of the
    // test buffers.
    int bytes;
};

const IntegerFormat kIntegerFormats[] = {
    {"d", 'd', 4},   {"i", 'i', 4},   {"u", 'u', 4},    {"x", 'x', 4},    {"X", 'x', 4},     {"o", 'o', 4},
    {"ld", 'd', 8},  {"li", 'i', 8},  {"lu", 'u', 8},   {"lx", 'x', 8},   {"lo", 'o', 8},    {"lld", 'd', 8},
    {"llu", 'u', 8}, {"hd", 'd', 2},  {"hu", 'u', 2},   {"hx", 'x', 2},   {"hhd", 'd', 1},   {"hhu", 'u', 1},
    {"jd", 'd', 8},  {"zu", 'u', 8},
};

/* The magnitude of a digit string, or false when it passes 64 bits. */
bool Magnitude(const std::string& digits, unsigned base, uint64_t& m)
{
    // The check after each digit keeps v below 2^64, so the next step reaches at most (2^64 - 1) *
    // 16 + 15, far inside 128 bits.
    unsigned __int128 v = 0;
    for (char c : digits) {
        // Setting bit 0x20 folds upper case to lower: 'F' becomes 'f', then 'f' - 'a' + 10 gives
        // 15.
        unsigned d = c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>((c | 0x20) - 'a' + 10);
        v = v * base + d;
        if (v > UINT64_MAX) {
            return false;
        }
    }
    m = static_cast<uint64_t>(v);
    return true;
}

TEST(FormatInputDifferential, Integers)
{
    Generator gen(0x5eed1);
    int compared = 0;
    for (int i = 0; i < kSamples; ++i) {
        const IntegerFormat& f = kIntegerFormats[gen.Below(std::size(kIntegerFormats))];
        std::string sign = gen.Chance(40) ? std::string(1, gen.OneOf("+-")) : "";
        unsigned base = f.letter == 'o' ? 8 : f.letter == 'x' ? 16 : 10;
        std::string prefix;
        if (f.letter == 'x' && gen.Chance(30)) {
            prefix = gen.Chance(50) ? "0x" : "0X";
        } else if (f.letter == 'i' && gen.Chance(50)) {
            // %i derives the base from the prefix: after a 0 it would stop at an 8 or 9, so base
            // follows the prefix and limits the digits drawn below.
            prefix = gen.Chance(50) ? "0x" : "0";
            base = prefix == "0" ? 8 : 16;
        }
        const std::string digitSet = base == 8 ? "01234567" : base == 16 ? "0123456789abcdefABCDEF" : "0123456789";
        size_t count = 1 + gen.Below(gen.Chance(20) ? 25 : 12);
        std::string digits = gen.Repeat(digitSet, count);
        if (f.letter == 'i' && prefix.empty()) {
            digits[0] = gen.OneOf("123456789"); /* no accidental octal or hex */
        }
        std::string width;
        if (gen.Chance(25)) {
            // The width leaves room for the sign, the prefix and at least one digit, so it does
            // not cut a 0x in half: "-0x" gives 4 to 11.
            width = std::to_string(sign.size() + prefix.size() + 1 + gen.Below(8));
        }
        std::string input = gen.LeadingSpace() + sign + prefix + digits + gen.Junk();
        std::string format = "%" + width + f.conv + "%n";

        uint64_t m = 0;
        bool fits = Magnitude(digits, base, m);
        /* The bounded scan saturates a negative value of more than 32 bits
           in an unsigned int to all ones; the C library wraps it. Pinned
           below, not compared. */
        bool unsignedIntWrap = f.letter != 'd' && f.letter != 'i' && f.bytes == 4 && sign == "-" && fits &&
                               m > (1ULL << 32) && width.empty();

        unsigned char mine[8];
        unsigned char theirs[8];
        // Both buffers start alike, so the 8-byte comparison also catches a store wider than the
        // conversion's type.
        memset(mine, 0xAA, sizeof(mine));
        memset(theirs, 0xAA, sizeof(theirs));
        // A value %n cannot produce, so a scan that stops before %n shows as unchanged.
        int nMine = -7;
        int nTheirs = -7;
        int rMine = sscanf_s(input.c_str(), format.c_str(), mine, &nMine);
        int rTheirs = sscanf(input.c_str(), format.c_str(), theirs, &nTheirs);
        SCOPED_TRACE("'" + input + "' " + format);
        ASSERT_EQ(rMine, rTheirs);
        ASSERT_EQ(nMine, nTheirs);
        if (unsignedIntWrap) {
            // Four bytes of ones for the saturated value, then four untouched filler bytes. The
            // result and the %n count were still compared above.
            ASSERT_EQ(memcmp(mine, "\xff\xff\xff\xff\xAA\xAA\xAA\xAA", 8), 0);
            continue;
        }
        ASSERT_EQ(memcmp(mine, theirs, sizeof(mine)), 0);
        ++compared;
    }
    // Guards against the pinned case swallowing the comparison: more than 3600 of the 4000 samples
    // must reach it.
    EXPECT_GT(compared, kSamples * 9 / 10);
}

/* The six-field times setting, as the build tracer reads it. */
TEST(FormatInputDifferential, SixLongsSeparatedByCommas)
{
    Generator gen(0x5eed2);
    for (int i = 0; i < 500; ++i) {
        std::string input;
        for (int k = 0; k < 6; ++k) {
            if (k > 0) {
                // A semicolon ends the scan early: the result falls below 6 and the remaining
                // elements keep their 0 in both arrays.
                input += gen.Chance(95) ? "," : ";";
            }
            // 19 digits can exceed the largest long, 9223372036854775807, so out-of-range values
            // are compared as well.
            input += (gen.Chance(20) ? "-" : "") + gen.Repeat("0123456789", 1 + gen.Below(19));
        }
        long a[6] = {0, 0, 0, 0, 0, 0};
        long b[6] = {0, 0, 0, 0, 0, 0};
        const char* fmt = "%ld,%ld,%ld,%ld,%ld,%ld";
        int rMine = sscanf_s(input.c_str(), fmt, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
        int rTheirs = sscanf(input.c_str(), fmt, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
        SCOPED_TRACE(input);
        ASSERT_EQ(rMine, rTheirs);
        ASSERT_EQ(memcmp(a, b, sizeof(a)), 0);
    }
}

/* Runs a one-field character conversion both ways; then pins the capacity
   rule: exactly enough room succeeds, one unit less empties the field. */
void CompareCharsField(const std::string& input, const std::string& spec, bool terminated)
{
    // A failed assertion below leaves only this function; the caller's loop goes on with its next
    // sample.
    std::string format = "%" + spec + "%n";
    char mine[80];
    char theirs[80];
    memset(mine, 'Q', sizeof(mine));
    memset(theirs, 'Q', sizeof(theirs));
    int nMine = -7;
    int nTheirs = -7;
    // sscanf_s takes the capacity as an unsigned argument after the destination; sscanf has no
    // such argument, so inputs must stay below 80 characters.
    int rMine = sscanf_s(input.c_str(), format.c_str(), mine, 80U, &nMine);
    int rTheirs = sscanf(input.c_str(), format.c_str(), theirs, &nTheirs);
    SCOPED_TRACE("'" + input + "' " + format);
    ASSERT_EQ(rMine, rTheirs);
    ASSERT_EQ(nMine, nTheirs);
    if (input.empty()) {
        /* An empty input string empties the first destination. */
        ASSERT_EQ(mine[0], '\0');
        ASSERT_EQ(memcmp(mine + 1, theirs + 1, sizeof(mine) - 1), 0);
        return;
    }
    ASSERT_EQ(memcmp(mine, theirs, sizeof(mine)), 0);
    if (rTheirs != 1) {
        return;
    }
    /* %c skips nothing, so the characters read are the field. */
    size_t length = terminated ? strlen(theirs) : static_cast<size_t>(nTheirs);
    // The field "abc" needs 4 units for %s, terminator included, and 3 for %3c, which stores none.
    unsigned exact = static_cast<unsigned>(length + (terminated ? 1 : 0));
    char pinned[80];
    memset(pinned, 'Q', sizeof(pinned));
    ASSERT_EQ(sscanf_s(input.c_str(), format.c_str(), pinned, exact, &nMine), 1);
    ASSERT_EQ(memcmp(pinned, theirs, sizeof(pinned)), 0);
    memset(pinned, 'Q', sizeof(pinned));
    /* One unit less: nothing assigned, the destination emptied (a
       capacity of 0 stops the scan before anything is written). */
    ASSERT_EQ(sscanf_s(input.c_str(), format.c_str(), pinned, exact - 1, &nMine), 0);
    if (exact > 1) {
        ASSERT_EQ(pinned[0], '\0');
    } else {
        ASSERT_EQ(pinned[0], 'Q');
    }
    for (size_t k = exact; k < sizeof(pinned); ++k) {
        ASSERT_EQ(pinned[k], 'Q');
    }
}

TEST(FormatInputDifferential, Strings)
{
    Generator gen(0x5eed3);
    for (int i = 0; i < kSamples; ++i) {
        // The length may be 0, and the text may be all white space; both reach the paths where no
        // field is stored.
        std::string input = gen.Repeat(" \t\nabcXYZ019,.", gen.Below(30));
        std::string spec = (gen.Chance(30) ? std::to_string(1 + gen.Below(10)) : "") + "s";
        CompareCharsField(input, spec, true);
    }
}

TEST(FormatInputDifferential, Characters)
{
    Generator gen(0x5eed4);
    for (int i = 0; i < kSamples / 4; ++i) {
        std::string input = gen.Repeat(" \tab1", 1 + gen.Below(12));
        std::string spec = (gen.Chance(70) ? std::to_string(1 + gen.Below(8)) : "") + "c";
        CompareCharsField(input, spec, false);
    }
}

TEST(FormatInputDifferential, ScanSets)
{
    Generator gen(0x5eed5);
    for (int i = 0; i < kSamples; ++i) {
        std::string set = "[";
        if (gen.Chance(30)) {
            set += "^";
        }
        if (gen.Chance(15)) {
            // A ] directly after [ or [^ is a member of the set and does not close it.
            set += "]";
        }
        size_t items = 1 + gen.Below(3);
        for (size_t k = 0; k < items; ++k) {
            if (gen.Chance(35)) {
                size_t lo = gen.Below(4);
                // hi lies in lo + 1 to 4, so ranges ascend and stay within a to e: lo 3 leaves
                // only 4, giving d-e.
                size_t hi = lo + 1 + gen.Below(4 - lo);
                set += std::string(1, static_cast<char>('a' + lo)) + "-" + static_cast<char>('a' + hi);
            } else {
                set += gen.OneOf("abcde ,");
            }
        }
        if (gen.Chance(15)) {
            // Just before the closing ] a - stands for itself and forms no range.
            set += "-";
        }
        set += "]";
        std::string input = gen.Repeat("abcdef-]^ ,", gen.Below(20));
        std::string spec = (gen.Chance(25) ? std::to_string(1 + gen.Below(6)) : "") + set;
        CompareCharsField(input, spec, true);
    }
}

// T must be the type the conversion in format stores, since the pointer passes through variable
// arguments unchecked: float for %f, double for %lf, long double for %Lf.
template <typename T>
void CompareFloat(const std::string& input, const std::string& format)
{
    T mine = T(-1);
    T theirs = T(-1);
    int nMine = -7;
    int nTheirs = -7;
    int rMine = sscanf_s(input.c_str(), format.c_str(), &mine, &nMine);
    int rTheirs = sscanf(input.c_str(), format.c_str(), &theirs, &nTheirs);
    SCOPED_TRACE("'" + input + "' " + format);
    ASSERT_EQ(rMine, rTheirs);
    ASSERT_EQ(nMine, nTheirs);
    // Exact equality is intended, as both scans must round alike. Infinities of the same sign
    // compare equal, and the sign of a zero is not compared.
    ASSERT_EQ(mine, theirs);
}

TEST(FormatInputDifferential, FloatingPoint)
{
    Generator gen(0x5eed6);
    for (int i = 0; i < kSamples; ++i) {
        std::string number = gen.Chance(40) ? std::string(1, gen.OneOf("+-")) : "";
        std::string intPart = gen.Repeat("0123456789", gen.Below(10));
        std::string fracPart = gen.Repeat("0123456789", gen.Below(10));
        // A number needs at least one digit; either part alone may be empty, which yields forms
        // such as "5." and ".5".
        if (intPart.empty() && fracPart.empty()) {
            intPart = "0";
        }
        number += intPart;
        if (!fracPart.empty() || gen.Chance(30)) {
            number += "." + fracPart;
        }
        if (gen.Chance(40)) {
            // Exponents reach 999 in magnitude, beyond the range of float and double, so overflow
            // and underflow are compared too.
            number += std::string(1, gen.OneOf("eE")) + (gen.Chance(50) ? std::string(1, gen.OneOf("+-")) : "") +
                      gen.Repeat("0123456789", 1 + gen.Below(3));
        }
        std::string input = gen.LeadingSpace() + number + gen.Junk();
        switch (gen.Below(5)) {
        case 0:
            CompareFloat<float>(input, "%f%n");
            break;
        case 1:
            CompareFloat<float>(input, "%e%n");
            break;
        case 2:
            CompareFloat<double>(input, "%lf%n");
            break;
        case 3:
            CompareFloat<double>(input, "%lg%n");
            break;
        default:
            CompareFloat<long double>(input, "%Lf%n");
            break;
        }
    }
}

}  // namespace
