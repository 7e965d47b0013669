/*
 * strcpy_s, wcscpy_s, strncpy_s and wcsncpy_s: the decision rows in order,
 * for both character widths, and the copy itself over lengths and
 * alignments on both sides of the short-copy path.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "guarded_buffer.h"
#include "string_test_support.h"

namespace {

// The four markers sit at the very top of size_t, far above the real offsets and sizes in the
// tables, so one field can carry either a number or a marker. RunCopyCase handles kNull and
// kSeparate itself; the other two go through Resolve.
constexpr size_t kNull = SIZE_MAX;            /* a null pointer */
constexpr size_t kAboveLimit = SIZE_MAX - 1;  /* the limit + 1 of the width */
constexpr size_t kAtLimit = SIZE_MAX - 2;     /* exactly the limit */
constexpr size_t kSeparate = SIZE_MAX - 3;    /* source is srcText, not in the buffer */

struct CopyCase {
    const char* name;
    const char* init;
    size_t destOff;
    // Counted in characters of the width under test, not in bytes, so one row serves char and
    // wchar_t alike.
    size_t destMax;
    // Used as the source only when srcOff is kSeparate; otherwise the source lies in the buffer
    // built from init, or is null.
    const char* srcText;
    size_t srcOff;
    size_t count; /* bounded copies only */
    int code;
    DestIs dest;
    const char* expect;        /* the string at dest when DestIs::Holds */
    const char* expectWide;    /* where the wide function differs, else nullptr */
};

// Turns the two limit markers into the real limit of the width: kAboveLimit becomes 0x80000000 for
// char and 0x20000000 for wchar_t. Other values pass through unchanged.
template <typename CharT>
size_t Resolve(size_t v)
{
    if (v == kAboveLimit) {
        return StringApi<CharT>::kLimit + 1;
    }
    if (v == kAtLimit) {
        return StringApi<CharT>::kLimit;
    }
    return v;
}

// Builds a fresh buffer for the row, turns its offsets into pointers, makes one call and checks
// both the return code and the buffer. The row's count is used only when bounded is true.
template <typename CharT>
void RunCopyCase(const CopyCase& c, bool bounded)
{
    SCOPED_TRACE(std::string(c.name) + (sizeof(CharT) == 1 ? " (narrow)" : " (wide)") +
                 (bounded ? " n" : ""));
    ScratchBuffer<CharT> buf(c.init);
    // Text reads up to a terminator, so a null srcText must be replaced by an empty string. The
    // string has to live as long as the call, because src may point into it.
    std::basic_string<CharT> separate = Text<CharT>(c.srcText != nullptr ? c.srcText : "");
    CharT* dest = c.destOff == kNull ? nullptr : buf.at(c.destOff);
    const CharT* src = c.srcOff == kNull ? nullptr : c.srcOff == kSeparate ? separate.c_str() : buf.at(c.srcOff);
    size_t destMax = Resolve<CharT>(c.destMax);
    int code = bounded ? StringApi<CharT>::NCopy(dest, destMax, src, Resolve<CharT>(c.count))
                       : StringApi<CharT>::Copy(dest, destMax, src);
    EXPECT_EQ(code, c.code);
    switch (c.dest) {
    case DestIs::Untouched:
        EXPECT_TRUE(buf.Untouched());
        break;
    case DestIs::Cleared:
        // This compares the whole buffer with its first state, so source characters left behind
        // the new terminator by a failed copy make the row fail.
        EXPECT_TRUE(buf.ClearedAt(c.destOff));
        break;
    case DestIs::Holds: {
        const char* want = (sizeof(CharT) != 1 && c.expectWide != nullptr) ? c.expectWide : c.expect;
        // StringAt stops at the first terminator, so whatever follows the copied string is not
        // compared here.
        EXPECT_EQ(buf.StringAt(c.destOff), Text<CharT>(want));
        break;
    }
    }
}

// Rows with two faults fix the order of the checks: a null destination with capacity 0 gives 34,
// not 22, and dest equal to src still gives 162 when the string is too long. The overlap rows
// count the terminator: "abc" at offset 0 takes 0 to 3, so dest 3 gives 182 and dest 4 succeeds.
// The other way round, a copy to 0 writes 0 to 3, so src 3 gives 182 and src 4 succeeds.
const CopyCase kCopyCases[] = {
    {"fits with terminator", "", 0, 5, "abcd", kSeparate, 0, 0, DestIs::Holds, "abcd", nullptr},
    {"one too long", "", 0, 5, "abcde", kSeparate, 0, 162, DestIs::Cleared, nullptr, nullptr},
    {"capacity zero", "", 0, 0, "a", kSeparate, 0, 34, DestIs::Untouched, nullptr, nullptr},
    {"capacity above limit", "", 0, kAboveLimit, "a", kSeparate, 0, 34, DestIs::Untouched, nullptr, nullptr},
    {"capacity at limit", "", 0, kAtLimit, "abc", kSeparate, 0, 0, DestIs::Holds, "abc", nullptr},
    {"null destination", "", kNull, 5, "a", kSeparate, 0, 22, DestIs::Untouched, nullptr, nullptr},
    {"null destination, bad capacity", "", kNull, 0, "a", kSeparate, 0, 34, DestIs::Untouched, nullptr, nullptr},
    {"null source", "keep", 0, 5, nullptr, kNull, 0, 150, DestIs::Cleared, nullptr, nullptr},
    {"empty source", "keep", 0, 5, "", kSeparate, 0, 0, DestIs::Holds, "", nullptr},
    {"dest one behind src", "abc|", 1, 10, nullptr, 0, 0, 182, DestIs::Cleared, nullptr, nullptr},
    {"dest on src terminator", "abc|", 3, 10, nullptr, 0, 0, 182, DestIs::Cleared, nullptr, nullptr},
    {"dest past src terminator", "abc|", 4, 10, nullptr, 0, 0, 0, DestIs::Holds, "abc", nullptr},
    {"dest equal to src", "abc|", 0, 10, nullptr, 0, 0, 0, DestIs::Untouched, nullptr, nullptr},
    {"src inside dest range", "|xxabc|", 0, 10, nullptr, 3, 0, 182, DestIs::Cleared, nullptr, nullptr},
    {"src just past dest range", "|xxxabc|", 0, 10, nullptr, 4, 0, 0, DestIs::Holds, "abc", nullptr},
    {"unterminated src too long for dest equal", "abcdef|", 0, 3, nullptr, 0, 0, 162, DestIs::Cleared, nullptr,
     nullptr},
};

TEST(StringCopy, DecisionRowsNarrow)
{
    for (const CopyCase& c : kCopyCases) {
        RunCopyCase<char>(c, false);
    }
}

TEST(StringCopy, DecisionRowsWide)
{
    for (const CopyCase& c : kCopyCases) {
        RunCopyCase<wchar_t>(c, false);
    }
}

// Only the part that count lets through, plus a terminator, has to fit: with capacity 4, "abcdef"
// succeeds at count 3 and gives 162 at count 10. Overlap is judged by that part too: src 0 with
// count 2 covers 0 to 2, so dest 2 gives 182 while dest 3 succeeds. A count above the limit clears
// the destination with 162, whereas a capacity above it gives 34 in the table before and leaves
// the buffer alone.
const CopyCase kNCopyCases[] = {
    {"count zero empties", "keep|", 0, 10, "abc", kSeparate, 0, 0, DestIs::Holds, "", nullptr},
    {"count cuts", "", 0, 10, "abcdef", kSeparate, 3, 0, DestIs::Holds, "abc", nullptr},
    {"count above limit", "keep|", 0, 10, "abc", kSeparate, kAboveLimit, 162, DestIs::Cleared, nullptr, nullptr},
    {"count at limit, src short", "", 0, 10, "abc", kSeparate, kAtLimit, 0, DestIs::Holds, "abc", nullptr},
    {"count >= destMax, src too long", "", 0, 4, "abcdef", kSeparate, 10, 162, DestIs::Cleared, nullptr, nullptr},
    {"count == destMax, src as long", "", 0, 4, "abcd", kSeparate, 4, 162, DestIs::Cleared, nullptr, nullptr},
    {"count >= destMax, src fits", "", 0, 4, "abc", kSeparate, 10, 0, DestIs::Holds, "abc", nullptr},
    {"count < destMax, long src", "", 0, 4, "abcdef", kSeparate, 3, 0, DestIs::Holds, "abc", nullptr},
    {"capacity zero", "", 0, 0, "a", kSeparate, 1, 34, DestIs::Untouched, nullptr, nullptr},
    {"null destination", "", kNull, 4, "a", kSeparate, 1, 22, DestIs::Untouched, nullptr, nullptr},
    {"null source", "keep", 0, 4, nullptr, kNull, 1, 150, DestIs::Cleared, nullptr, nullptr},
    {"null source before count zero", "keep", 0, 4, nullptr, kNull, 0, 150, DestIs::Cleared, nullptr, nullptr},
    {"same string cut (narrow) or kept (wide)", "abcd|", 0, 10, nullptr, 0, 2, 0, DestIs::Holds, "ab", "abcd"},
    {"dest one behind src", "abcd|", 1, 10, nullptr, 0, 10, 182, DestIs::Cleared, nullptr, nullptr},
    {"dest behind the copied part", "abcd|", 3, 10, nullptr, 0, 2, 0, DestIs::Holds, "ab", nullptr},
    {"dest on the copied terminator slot", "abcd|", 2, 10, nullptr, 0, 2, 182, DestIs::Cleared, nullptr, nullptr},
    {"src reached by dest + n", "|xabcd|", 0, 10, nullptr, 2, 2, 182, DestIs::Cleared, nullptr, nullptr},
    {"src beyond dest + n", "|xxabcd|", 0, 10, nullptr, 3, 2, 0, DestIs::Holds, "ab", nullptr},
};

TEST(StringNCopy, DecisionRowsNarrow)
{
    for (const CopyCase& c : kNCopyCases) {
        RunCopyCase<char>(c, true);
    }
}

TEST(StringNCopy, DecisionRowsWide)
{
    for (const CopyCase& c : kNCopyCases) {
        RunCopyCase<wchar_t>(c, true);
    }
}

/* Every length around the short-copy bound, at every alignment pair, into
   a destination that ends at an inaccessible page. */
TEST(StringCopy, LengthsAndAlignments)
{
    // The highest index used is 77: alignment 7 plus the terminator of a 70-character string.
    std::vector<char> source(80);
    for (size_t len = 0; len <= 70; ++len) {
        for (size_t srcAlign = 0; srcAlign < 8; ++srcAlign) {
            char* src = source.data() + srcAlign;
            for (size_t i = 0; i < len; ++i) {
                // Neighbouring characters always differ, so a copy that is off by one position
                // cannot compare equal.
                src[i] = static_cast<char>('a' + (i + len) % 26);
            }
            src[len] = '\0';
            /* The slack behind the string moves the destination's alignment. */
            for (size_t slack = 0; slack < 8; ++slack) {
                // A new buffer for each copy, so that the bytes behind the string still hold
                // kFreshByte unless strcpy_s wrote them.
                GuardedBuffer guard(len + 1 + slack);
                char* dest = guard.chars();
                ASSERT_EQ(strcpy_s(dest, len + 1 + slack, src), 0) << len;
                ASSERT_STREQ(dest, src);
                // The capacity passed includes the slack, yet strcpy_s must not fill the part it
                // does not need.
                for (size_t i = len + 1; i < len + 1 + slack; ++i) {
                    ASSERT_EQ(static_cast<unsigned char>(dest[i]), GuardedBuffer::kFreshByte);
                }
                ASSERT_TRUE(guard.FrontIntact());
            }
            /* One byte short: cleared, nothing else written. */
            if (len > 0) {
                // The destination starts at byte 1 with capacity len, one less than string and
                // terminator need; byte 0 shows a write in front of it. Length 0 is left out
                // because capacity 0 gives 34 and clears nothing.
                GuardedBuffer small(len + 1);
                ASSERT_EQ(strcpy_s(small.chars() + 1, len, src), 162) << len;
                ASSERT_EQ(small.chars()[1], '\0');
                ASSERT_EQ(static_cast<unsigned char>(small.chars()[0]), GuardedBuffer::kFreshByte);
            }
        }
    }
}

TEST(StringNCopy, CountAgainstCapacityOverLengths)
{
    // The text has 20 characters, so capacities up to 22 and counts up to 24 reach both sides of
    // its length.
    const std::string text = "0123456789abcdefghij";
    for (size_t destMax = 1; destMax <= 22; ++destMax) {
        for (size_t count = 1; count <= 24; ++count) {
            GuardedBuffer guard(destMax);
            int code = strncpy_s(guard.chars(), destMax, text.c_str(), count);
            size_t n = std::min(count, text.size());
            // Either the count leaves room for the terminator or the whole text does. With
            // capacity 5, count 4 copies "0123" and count 5 fails; with capacity 21 even count 24
            // succeeds, as 20 characters and a terminator fit.
            bool fits = count < destMax || text.size() < destMax;
            SCOPED_TRACE(std::to_string(destMax) + "/" + std::to_string(count));
            if (fits) {
                ASSERT_EQ(code, 0);
                ASSERT_EQ(std::string(guard.chars()), text.substr(0, n));
            } else {
                ASSERT_EQ(code, 162);
                ASSERT_EQ(guard.chars()[0], '\0');
            }
        }
    }
}

}  // namespace
