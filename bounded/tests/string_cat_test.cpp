/*
 * strcat_s, strncat_s, wcscat_s and wcsncat_s: the decision rows in order
 * for both widths, and the fit rule over lengths on both sides of the
 * nine-byte probe.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "guarded_buffer.h"
#include "string_test_support.h"

namespace {

constexpr size_t kNull = SIZE_MAX;
constexpr size_t kAboveLimit = SIZE_MAX - 1;
constexpr size_t kSeparate = SIZE_MAX - 3;
constexpr size_t kUnbounded = SIZE_MAX - 4; /* strcat_s, no count */

struct CatCase {
    const char* name;
    const char* init;
    size_t destOff;
    size_t destMax;
    const char* srcText;
    size_t srcOff;
    size_t count;
    int code;
    DestIs dest;
    const char* expect;
};

template <typename CharT>
void RunCatCase(const CatCase& c)
{
    bool bounded = c.count != kUnbounded;
    SCOPED_TRACE(std::string(c.name) + (sizeof(CharT) == 1 ? " (narrow)" : " (wide)"));
    ScratchBuffer<CharT> buf(c.init);
    std::basic_string<CharT> separate = Text<CharT>(c.srcText != nullptr ? c.srcText : "");
    CharT* dest = c.destOff == kNull ? nullptr : buf.at(c.destOff);
    const CharT* src = c.srcOff == kNull ? nullptr : c.srcOff == kSeparate ? separate.c_str() : buf.at(c.srcOff);
    size_t destMax = c.destMax == kAboveLimit ? StringApi<CharT>::kLimit + 1 : c.destMax;
    size_t count = c.count == kAboveLimit ? StringApi<CharT>::kLimit + 1 : c.count;
    int code = bounded ? StringApi<CharT>::NCat(dest, destMax, src, count) : StringApi<CharT>::Cat(dest, destMax, src);
    EXPECT_EQ(code, c.code);
    switch (c.dest) {
    case DestIs::Untouched:
        EXPECT_TRUE(buf.Untouched());
        break;
    case DestIs::Cleared:
        EXPECT_TRUE(buf.ClearedAt(c.destOff));
        break;
    case DestIs::Holds:
        EXPECT_EQ(buf.StringAt(c.destOff), Text<CharT>(c.expect));
        break;
    }
}

const CatCase kCatCases[] = {
    {"appends", "ab|", 0, 4, "c", kSeparate, kUnbounded, 0, DestIs::Holds, "abc"},
    {"no room for the terminator", "ab|", 0, 4, "cd", kSeparate, kUnbounded, 162, DestIs::Cleared, nullptr},
    {"empty source", "ab|", 0, 3, "", kSeparate, kUnbounded, 0, DestIs::Holds, "ab"},
    {"unterminated destination", "abcd", 0, 4, "e", kSeparate, kUnbounded, 150, DestIs::Cleared, nullptr},
    {"unterminated destination, empty source", "abcd", 0, 4, "", kSeparate, kUnbounded, 150, DestIs::Cleared,
     nullptr},
    {"capacity zero", "ab|", 0, 0, "c", kSeparate, kUnbounded, 34, DestIs::Untouched, nullptr},
    {"capacity above limit", "ab|", 0, kAboveLimit, "c", kSeparate, kUnbounded, 34, DestIs::Untouched, nullptr},
    {"null destination", "", kNull, 4, "c", kSeparate, kUnbounded, 22, DestIs::Untouched, nullptr},
    {"null source", "ab|", 0, 4, nullptr, kNull, kUnbounded, 150, DestIs::Cleared, nullptr},
    {"dest equal to src", "ab|", 0, 10, nullptr, 0, kUnbounded, 162, DestIs::Cleared, nullptr},
    {"dest equal to src, unterminated", "abcd", 0, 4, nullptr, 0, kUnbounded, 150, DestIs::Cleared, nullptr},
    {"src inside the dest string", "abc|", 0, 10, nullptr, 1, kUnbounded, 182, DestIs::Cleared, nullptr},
    {"src on the dest terminator", "abc|", 0, 10, nullptr, 3, kUnbounded, 182, DestIs::Cleared, nullptr},
    {"src reached by the appended text", "ab|xcd|", 0, 10, nullptr, 4, kUnbounded, 182, DestIs::Cleared, nullptr},
    {"src beyond the appended text", "ab|xxxcd|", 0, 10, nullptr, 6, kUnbounded, 0, DestIs::Holds, "abcd"},
    {"src just behind an unterminated dest", "abcdef|", 0, 4, nullptr, 4, kUnbounded, 150, DestIs::Cleared,
     nullptr},
    {"src inside an unterminated dest", "abcdef|", 0, 4, nullptr, 2, kUnbounded, 182, DestIs::Cleared, nullptr},
    {"src before dest, reaching it", "xyz|", 3, 10, nullptr, 0, kUnbounded, 182, DestIs::Cleared, nullptr},
    {"src before dest, ending in front", "xyz||", 4, 10, nullptr, 0, kUnbounded, 0, DestIs::Holds, "xyz"},
    /* strncat_s and wcsncat_s */
    {"count cuts the source", "ab|", 0, 4, "cd", kSeparate, 1, 0, DestIs::Holds, "abc"},
    {"count leaves no terminator room", "ab|", 0, 4, "cd", kSeparate, 2, 162, DestIs::Cleared, nullptr},
    {"count zero appends nothing", "ab|", 0, 4, "cd", kSeparate, 0, 0, DestIs::Holds, "ab"},
    {"count zero on an unterminated dest", "abcd", 0, 4, "cd", kSeparate, 0, 150, DestIs::Cleared, nullptr},
    {"count above limit", "ab|", 0, 10, "cd", kSeparate, kAboveLimit, 162, DestIs::Cleared, nullptr},
    {"count above limit after null source", "ab|", 0, 10, nullptr, kNull, kAboveLimit, 150, DestIs::Cleared,
     nullptr},
    {"count larger than the source", "ab|", 0, 10, "cd", kSeparate, 100, 0, DestIs::Holds, "abcd"},
};

TEST(StringCat, DecisionRowsNarrow)
{
    for (const CatCase& c : kCatCases) {
        RunCatCase<char>(c);
    }
}

TEST(StringCat, DecisionRowsWide)
{
    for (const CatCase& c : kCatCases) {
        RunCatCase<wchar_t>(c);
    }
}

/* The fit rule over destination lengths, source lengths and capacities,
   covering room on both sides of the nine-byte probe; the destination ends
   at an inaccessible page. */
TEST(StringCat, FitRuleOverLengths)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (size_t destMax = 1; destMax <= 30; ++destMax) {
        for (size_t destLen = 0; destLen <= destMax && destLen <= 14; ++destLen) {
            for (size_t srcLen = 0; srcLen <= 22; ++srcLen) {
                GuardedBuffer guard(destMax);
                char* dest = guard.chars();
                for (size_t i = 0; i < destLen; ++i) {
                    dest[i] = 'a';
                }
                if (destLen < destMax) {
                    dest[destLen] = '\0';
                }
                std::string src = letters.substr(0, srcLen);
                std::string before = destLen < destMax ? std::string(dest) : std::string();
                int code = strcat_s(dest, destMax, src.c_str());
                SCOPED_TRACE(std::to_string(destMax) + "/" + std::to_string(destLen) + "/" + std::to_string(srcLen));
                if (destLen == destMax) {
                    ASSERT_EQ(code, 150);
                    ASSERT_EQ(dest[0], '\0');
                } else if (destLen + srcLen < destMax) {
                    ASSERT_EQ(code, 0);
                    ASSERT_EQ(std::string(dest), before + src);
                } else {
                    ASSERT_EQ(code, 162);
                    ASSERT_EQ(dest[0], '\0');
                }
            }
        }
    }
}

}  // namespace
