/*
 * Calls the bounded printf functions with fixed formats and pins both the returned number and the
 * text left in the destination. Most checks are table rows holding a lambda, which RunCases calls
 * on a fresh guarded buffer, so one row cannot disturb the next. The remaining tests call the
 * functions directly, or through small variadic wrappers where a va_list is needed. Public
 * functions report format errors and text that does not fit alike as -1, while the core tells them
 * apart as -1 and -2. The last tests check memory bounds over several destination sizes and the
 * version query.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "bounded/bounded.h"
#include "guarded_buffer.h"

/* The formats below are chosen to exercise this library's own parser, and
   several are not valid for the C library's printf checker. */
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
#pragma GCC diagnostic ignored "-Wformat-zero-length"
#pragma GCC diagnostic ignored "-Wformat-overflow"

namespace {

using Call = std::function<int(char*, size_t)>;

// One table row. Result and text are separate expectations because a failing call may still leave
// text: a cut snprintf_s returns -1 and keeps "123".
struct FormatCase {
    const char* name;
    // Receives the destination and its size; a row may ignore the size and spell its own.
    Call call;
    int result;
    std::string text; /* what dest holds afterwards */
};

/* Each case runs in a destination of 64 bytes that ends at a protected
   page; nothing in front of it may change. */
void RunCases(const FormatCase* cases, size_t n, size_t destMax = 64)
{
    // The checks are EXPECT and not ASSERT, so a failing row does not hide those after it; the
    // trace tells which row it was.
    for (size_t i = 0; i < n; ++i) {
        const FormatCase& c = cases[i];
        SCOPED_TRACE(c.name);
        // A new buffer for each row keeps text of an earlier call from satisfying a later check.
        GuardedBuffer buf(destMax);
        EXPECT_EQ(c.call(buf.chars(), destMax), c.result);
        // strnlen limits the read to destMax, so a missing terminator shows as a wrong text and
        // not as a read into the protected page.
        EXPECT_EQ(std::string(buf.chars(), strnlen(buf.chars(), destMax)), c.text);
        EXPECT_TRUE(buf.FrontIntact());
    }
}

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Some rows worked out: "%hhd" of 300 keeps 300 - 256 = 44, "%hu" of 70000 keeps 70000 - 65536 =
// 4464, and "%hd" of 40000 gives 40000 - 65536 = -25536. In "%5-3d" the digit after the flag
// starts the width anew, so the width is 3 and not 53. "%08.3d" pads with spaces since a precision
// cancels the zero flag, and "%08p" puts its zeros behind "0x" but pads "(nil)" with spaces.
TEST(FormatOutput, Conversions)
{
    // Static, so that the lambda can take its address without a capture; the std::function rows
    // are otherwise free of state.
    static int dummy = 0;
    // Every failing row expects an empty text, even where "ab" came before the bad conversion: a
    // format error discards what was already written. An 'I' not followed by a usable size or
    // conversion is plain text and drops the percent sign, flags and width before it, so "<%-5Iy>"
    // gives "<Iy>".
    const FormatCase cases[] = {
        {"literal text", [](char* d, size_t n) { return sprintf_s(d, n, "plain text"); }, 10, "plain text"},
        {"empty format", [](char* d, size_t n) { return sprintf_s(d, n, ""); }, 0, ""},
        {"percent", [](char* d, size_t n) { return sprintf_s(d, n, "100%%"); }, 4, "100%"},
        {"null string", [](char* d, size_t n) { return sprintf_s(d, n, "%s", (char*)nullptr); }, 6, "(null)"},
        {"null pointer", [](char* d, size_t n) { return sprintf_s(d, n, "%p", (void*)nullptr); }, 5, "(nil)"},
        {"pointer", [](char* d, size_t n) { return sprintf_s(d, n, "%p", (void*)0x1234); }, 6, "0x1234"},
        {"zero padded hex", [](char* d, size_t n) { return sprintf_s(d, n, "%08x", 255); }, 8, "000000ff"},
        {"precision on int", [](char* d, size_t n) { return sprintf_s(d, n, "%.3d", 7); }, 3, "007"},
        {"alternate octal", [](char* d, size_t n) { return sprintf_s(d, n, "%#o", 8); }, 3, "010"},
        {"alternate hex of 0", [](char* d, size_t n) { return sprintf_s(d, n, "%#x", 0); }, 1, "0"},
        {"alternate upper hex", [](char* d, size_t n) { return sprintf_s(d, n, "%#X", 255); }, 4, "0XFF"},
        {"plus", [](char* d, size_t n) { return sprintf_s(d, n, "%+d", 5); }, 2, "+5"},
        {"space", [](char* d, size_t n) { return sprintf_s(d, n, "% d", 5); }, 2, " 5"},
        {"zero flag on string pads spaces", [](char* d, size_t n) { return sprintf_s(d, n, "%05s", "ab"); }, 5,
         "   ab"},
        {"negative star width", [](char* d, size_t n) { return sprintf_s(d, n, "%-*d", -6, 1); }, 6, "1     "},
        {"negative star precision", [](char* d, size_t n) { return sprintf_s(d, n, "%.*s", -1, "abc"); }, 3,
         "abc"},
        {"flag after width", [](char* d, size_t n) { return sprintf_s(d, n, "%5-d", 1); }, 5, "1    "},
        {"digit after flag after width restarts width",
         [](char* d, size_t n) { return sprintf_s(d, n, "%5-3d|", 1); }, 4, "1  |"},
        {"I before s is text", [](char* d, size_t n) { return sprintf_s(d, n, "%Is"); }, 2, "Is"},
        {"I drops what stood before it", [](char* d, size_t n) { return sprintf_s(d, n, "<%-5Iy>"); }, 4, "<Iy>"},
        {"I64", [](char* d, size_t n) { return sprintf_s(d, n, "%I64d", (long long)1 << 40); }, 13,
         "1099511627776"},
        {"I32 takes an int", [](char* d, size_t n) { return sprintf_s(d, n, "%I32d %d", -5, 7); }, 4, "-5 7"},
        {"I before x is 64-bit", [](char* d, size_t n) { return sprintf_s(d, n, "%Ix", ~0ULL); }, 16,
         Repeat('f', 16)},
        {"hh", [](char* d, size_t n) { return sprintf_s(d, n, "%hhd %hhx", 300, -1); }, 5, "44 ff"},
        {"h", [](char* d, size_t n) { return sprintf_s(d, n, "%hu %hd", 70000, 40000); }, 11, "4464 -25536"},
        {"ll min", [](char* d, size_t n) { return sprintf_s(d, n, "%lld", INT64_MIN); }, 20,
         "-9223372036854775808"},
        {"ll max unsigned", [](char* d, size_t n) { return sprintf_s(d, n, "%llu", UINT64_MAX); }, 20,
         "18446744073709551615"},
        {"int min", [](char* d, size_t n) { return sprintf_s(d, n, "%d", INT32_MIN); }, 11, "-2147483648"},
        {"z j t L q", [](char* d, size_t n) {
             // The casts give each argument the type its size letter reads. "1 -2 3 4 ff " takes
             // 12 characters and the 16 digits of the largest size_t make it 28.
             return sprintf_s(d, n, "%zu %jd %td %Ld %qx %Zx", (size_t)1, (intmax_t)-2, (ptrdiff_t)3, 4LL, 255LL, ~(size_t)0);
         }, 28, "1 -2 3 4 ff ffffffffffffffff"},
        {"w and N change no integer", [](char* d, size_t n) { return sprintf_s(d, n, "%wd %Nd", 1, 2); }, 3, "1 2"},
        {"zero flag and left", [](char* d, size_t n) { return sprintf_s(d, n, "%-05d|", 3); }, 6, "3    |"},
        {"precision clears zero flag", [](char* d, size_t n) { return sprintf_s(d, n, "%08.3d", 5); }, 8,
         "     005"},
        {"zero precision of zero", [](char* d, size_t n) { return sprintf_s(d, n, "[%.0d][%#.0o]", 0, 0); }, 5,
         "[][0]"},
        {"zero padded pointer", [](char* d, size_t n) { return sprintf_s(d, n, "%08p", (void*)0x1234); }, 8,
         "0x001234"},
        {"padded null pointer", [](char* d, size_t n) { return sprintf_s(d, n, "%08p", (void*)nullptr); }, 8,
         "   (nil)"},
        {"precision caps at 512", [](char* d, size_t n) { return sprintf_s(d, n, "%.1000d", 1); }, 512,
         Repeat('0', 511) + "1"},
        {"chars", [](char* d, size_t n) { return sprintf_s(d, n, "%c%05c%-3c|", 'x', 'y', 'z'); }, 10,
         "x    yz  |"},
        {"wide char", [](char* d, size_t n) { return sprintf_s(d, n, "%lc%wc%C", L'a', L'b', L'c'); }, 3, "abc"},
        {"narrow C with h", [](char* d, size_t n) { return sprintf_s(d, n, "%hC", 'n'); }, 1, "n"},
        {"wide strings", [](char* d, size_t n) { return sprintf_s(d, n, "%ls|%ws|%S|%.2ls", L"ab", L"cd", L"ef", L"xyz"); },
         11, "ab|cd|ef|xy"},
        {"narrow S with h", [](char* d, size_t n) { return sprintf_s(d, n, "%hS", "nar"); }, 3, "nar"},
        {"wide null string", [](char* d, size_t n) { return sprintf_s(d, n, "%ls", (wchar_t*)nullptr); }, 6,
         "(null)"},
        {"string precision", [](char* d, size_t n) { return sprintf_s(d, n, "%.2s|%-4.1s|", "abc", "xyz"); }, 8,
         "ab|x   |"},
        {"string precision bounds null text", [](char* d, size_t n) { return sprintf_s(d, n, "%.3s", (char*)nullptr); },
         3, "(nu"},
        {"float width precision", [](char* d, size_t n) { return sprintf_s(d, n, "%10.3f", 3.14159); }, 10,
         "     3.142"},
        {"float forms", [](char* d, size_t n) {
             // '#' keeps the point in "3." although no decimals follow. With "+0" the sign comes
             // first and the zeros after it: "+", "00000" and "3.14" fill the width of 10.
             return sprintf_s(d, n, "%e|%G|%#.0f|%+010.2f", 12345.678, 1e-10, 3.0, 3.14159);
         }, 32, "1.234568e+04|1E-10|3.|+000003.14"},
        {"float star width left", [](char* d, size_t n) { return sprintf_s(d, n, "%-*.*f|", -8, 2, 3.14159); }, 9,
         "3.14    |"},
        {"long double", [](char* d, size_t n) { return sprintf_s(d, n, "%Lf %qg", 2.5L, 0.5L); }, 12,
         "2.500000 0.5"},
        {"unknown conversion", [](char* d, size_t n) { return sprintf_s(d, n, "ab%a", 1.0); }, -1, ""},
        {"no %n", [](char* d, size_t n) { return sprintf_s(d, n, "ab%n", &dummy); }, -1, ""},
        {"percent with width", [](char* d, size_t n) { return sprintf_s(d, n, "%5%"); }, -1, ""},
        {"percent at end", [](char* d, size_t n) { return sprintf_s(d, n, "ab%"); }, -1, ""},
        {"size at end", [](char* d, size_t n) { return sprintf_s(d, n, "ab%l"); }, -1, ""},
        {"star after width", [](char* d, size_t n) { return sprintf_s(d, n, "%5*d", 1, 2); }, -1, ""},
        {"star width above guard", [](char* d, size_t n) { return sprintf_s(d, n, "%*d", 214748361, 1); }, -1, ""},
        {"star precision above guard", [](char* d, size_t n) { return sprintf_s(d, n, "%.*d", 214748361, 1); }, -1,
         ""},
        {"width digits above guard", [](char* d, size_t n) { return sprintf_s(d, n, "%2147483690d", 1); }, -1, ""},
        {"precision digits above guard", [](char* d, size_t n) { return sprintf_s(d, n, "%.2147483690d", 1); }, -1,
         ""},
        {"unconvertible wide char", [](char* d, size_t n) { return sprintf_s(d, n, "ab%lc", (wint_t)0xE9); }, -1,
         ""},
    };
    // 600 bytes are needed for the row whose precision is capped at 512: 511 zeros, the digit 1
    // and the terminator would not fit in the default 64.
    RunCases(cases, sizeof cases / sizeof cases[0], 600);
}

/* Size letters that the C library reads differently before a float
   conversion: the engine takes a double and hands the C library a
   conversion of its own making. */
TEST(FormatOutput, FloatSizeLettersNeverReachTheCLibrary)
{
    // The "%d" behind most conversions checks that the following argument is still read properly
    // after the float. In the last row '-' overrides '0' and '+' overrides the space; 2.25 lies
    // exactly between two results and rounds to the even 2.2, so "+2.2", five spaces and the bar
    // give 10.
    const FormatCase cases[] = {
        {"ll", [](char* d, size_t n) { return sprintf_s(d, n, "%llf|%d", 1.5, 7); }, 10, "1.500000|7"},
        {"I64", [](char* d, size_t n) { return sprintf_s(d, n, "%I64f|%d", 1.5, 7); }, 10, "1.500000|7"},
        {"I32", [](char* d, size_t n) { return sprintf_s(d, n, "%I32e|%d", 1.5, 7); }, 14, "1.500000e+00|7"},
        {"w", [](char* d, size_t n) { return sprintf_s(d, n, "%wg|%d", 1.5, 7); }, 5, "1.5|7"},
        {"N", [](char* d, size_t n) { return sprintf_s(d, n, "%Nf|%d", 1.5, 7); }, 10, "1.500000|7"},
        {"h l z j t", [](char* d, size_t n) { return sprintf_s(d, n, "%hg %lg %zg %jg %tg", 1.0, 2.0, 3.0, 4.0, 5.0); },
         9, "1 2 3 4 5"},
        {"hh with width", [](char* d, size_t n) { return sprintf_s(d, n, "%8.2hhf|%d", 1.5, 7); }, 10, "    1.50|7"},
        {"repeated flags", [](char* d, size_t n) { return sprintf_s(d, n, "%--++  ##00*.*Lf|", 9, 1, 2.25L); }, 10,
         "+2.2     |"},
    };
    RunCases(cases, sizeof cases / sizeof cases[0]);
}

TEST(FormatOutput, FloatScratchSizes)
{
    // The results here are far longer than a usual number, which tests how much room the engine
    // provides for a float before copying it to the destination.
    char big[6000];
    // 1e308 has 309 digits; the point and six decimals make 316.
    EXPECT_EQ(sprintf_s(big, sizeof big, "%f", 1e308), 316);
    EXPECT_EQ(std::string(big, 8), "10000000");
    EXPECT_EQ(sprintf_s(big, sizeof big, "%.400f", 1e-300), 402);
    // "0." takes indexes 0 and 1, so decimal k stands at index k + 1 and the first nonzero one,
    // number 300, at 301.
    EXPECT_EQ(std::string(big + 301, 3), "100");
    EXPECT_EQ(sprintf_s(big, sizeof big, "%600f|", 1.0), 601);
    // The number takes 8 characters and ends at index 599, so it starts at 592; the bar follows at
    // 600.
    EXPECT_EQ(std::string(big + 592, 9), "1.000000|");
    char want[6000];
    // The value lies outside the range of double and has 4001 digits. They are not a plain 1 with
    // zeros, since long double holds a nearest value, so the C library supplies the expected text.
    EXPECT_EQ(sprintf_s(big, sizeof big, "%.0Lf", 1e4000L), snprintf(want, sizeof want, "%.0Lf", 1e4000L));
    EXPECT_STREQ(big, want);
    /* A precision beyond the float guard yields no text; the call goes on. */
    EXPECT_EQ(sprintf_s(big, sizeof big, "a%.214748012fb", 1.0), 2);
    // The letters around the conversion survive and are the 2 counted; the float itself adds
    // nothing and raises no error.
    EXPECT_STREQ(big, "ab");
    // The same for long double, whose row uses a smaller precision than the one for double.
    EXPECT_EQ(sprintf_s(big, sizeof big, "a%.214743389Lfb", 1.0L), 2);
    EXPECT_STREQ(big, "ab");
}

TEST(FormatOutput, FrontEndsOnTextThatDoesNotFit)
{
    // What happens to text that is too long depends on the function. sprintf_s fails and empties
    // the destination. snprintf_truncated_s keeps what fits and returns its length, 7 in 8 bytes.
    // snprintf_s with a count below destMax keeps count characters but returns -1; with a count at
    // or above destMax it behaves like sprintf_s. A format error empties the destination in each
    // of the three, and a count of 0x7FFFFFFF is refused even for a text of one character.
    const FormatCase cases[] = {
        {"sprintf_s too long", [](char* d, size_t) { return sprintf_s(d, 8, "%s", "12345678"); }, -1, ""},
        {"sprintf_s just fits", [](char* d, size_t) { return sprintf_s(d, 8, "%s", "1234567"); }, 7, "1234567"},
        {"truncated cuts", [](char* d, size_t) { return snprintf_truncated_s(d, 8, "%s", "12345678"); }, 7,
         "1234567"},
        {"truncated fits", [](char* d, size_t) { return snprintf_truncated_s(d, 8, "%d", 42); }, 2, "42"},
        {"truncated format error", [](char* d, size_t) { return snprintf_truncated_s(d, 8, "%5%"); }, -1, ""},
        {"count below destMax cuts", [](char* d, size_t) { return snprintf_s(d, 8, 3, "%s", "12345"); }, -1, "123"},
        {"count below destMax fits", [](char* d, size_t) { return snprintf_s(d, 8, 5, "%d", 42); }, 2, "42"},
        {"count equal to text", [](char* d, size_t) { return snprintf_s(d, 8, 5, "%s", "12345"); }, 5, "12345"},
        {"count at destMax too long", [](char* d, size_t) { return snprintf_s(d, 8, 8, "%s", "12345678"); }, -1, ""},
        {"count above destMax fits", [](char* d, size_t) { return snprintf_s(d, 8, 100, "%s", "1234567"); }, 7,
         "1234567"},
        {"count above limit", [](char* d, size_t) { return snprintf_s(d, 8, 0x7FFFFFFFUL, "%d", 1); }, -1, ""},
        {"count below destMax format error", [](char* d, size_t) { return snprintf_s(d, 8, 3, "%n", nullptr); }, -1,
         ""},
        {"count zero", [](char* d, size_t) { return snprintf_s(d, 8, 0, "%d", 1); }, -1, ""},
        {"text cut inside plain text", [](char* d, size_t) { return snprintf_truncated_s(d, 8, "a long plain text"); },
         7, "a long "},
        {"plain text too long", [](char* d, size_t) { return sprintf_s(d, 8, "a long plain text"); }, -1, ""},
        {"text cut inside padding", [](char* d, size_t) { return snprintf_truncated_s(d, 8, "%10d", 1); }, 7,
         "       "},
        {"text cut inside float", [](char* d, size_t) { return snprintf_truncated_s(d, 8, "%f", 3.0); }, 7,
         "3.00000"},
        {"text cut inside wide string", [](char* d, size_t) { return snprintf_truncated_s(d, 4, "%ls", L"wide"); },
         3, "wid"},
    };
    // The size must stay 8 because the lambdas ignore their second parameter and write 8
    // themselves; the wide string row claims just 4 of them and so keeps three letters.
    RunCases(cases, sizeof cases / sizeof cases[0], 8);
}

TEST(FormatOutput, BadArgumentsWriteNothingOrOnlyTheTerminator)
{
    char buf[8];
    // The fill makes any write visible; the checks of buf[0] and buf[1] below rely on it.
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(sprintf_s(buf, 0, "%d", 1), -1);
    EXPECT_EQ(sprintf_s(buf, 0x80000000UL, "%d", 1), -1);
    EXPECT_EQ(snprintf_s(buf, 0, 1, "%d", 1), -1);
    EXPECT_EQ(snprintf_truncated_s(buf, 0x80000000UL, "%d", 1), -1);
    // A size of 0 or one of 0x80000000 means the destination cannot be relied on, so not even a
    // terminator was written by the four calls above.
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(sprintf_s(nullptr, 8, "%d", 1), -1);
    // Here the destination and its size are valid and just the format is null, so the text is made
    // empty: one terminator, with buf[1] untouched.
    EXPECT_EQ(sprintf_s(buf, 8, nullptr), -1);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'x');
    // The previous call left a terminator here; without setting it back the next check would pass
    // even if nothing were written.
    buf[0] = 'x';
    EXPECT_EQ(snprintf_s(buf, 8, 2, nullptr), -1);
    EXPECT_EQ(buf[0], '\0');
    buf[0] = 'x';
    EXPECT_EQ(snprintf_truncated_s(buf, 8, nullptr), -1);
    EXPECT_EQ(buf[0], '\0');
}

// Turns variable arguments into the va_list that the core takes and returns its result unchanged,
// so that -2 stays visible to the test.
int CallCore(char* dest, size_t count, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int r = SecVsnprintfImpl(dest, count, format, ap);
    va_end(ap);
    return r;
}

TEST(FormatOutput, CoreTellsFormatErrorsFromShortBuffers)
{
    // Room for three characters and the terminator, placed against the protected page.
    GuardedBuffer buf(4);
    EXPECT_EQ(CallCore(buf.chars(), 4, "%d", 123), 3);
    EXPECT_STREQ(buf.chars(), "123");
    // One digit too many gives -2, and the cut text stays in the buffer; emptying it or keeping it
    // is left to the caller.
    EXPECT_EQ(CallCore(buf.chars(), 4, "%d", 1234), -2);
    EXPECT_STREQ(buf.chars(), "123");
    EXPECT_EQ(CallCore(buf.chars(), 4, "%d", 12345), -2);
    // Though "ab" alone would fit, the unknown conversion gives -1 and clears the text.
    EXPECT_EQ(CallCore(buf.chars(), 4, "ab%y"), -1);
    EXPECT_EQ(buf.chars()[0], '\0');
    /* Digits alone may reach a width of 214748369; the text then does not fit. */
    EXPECT_EQ(CallCore(buf.chars(), 4, "%214748369d", 1), -2);
    // One digit more than the width above turns the result from a short buffer into a format
    // error.
    EXPECT_EQ(CallCore(buf.chars(), 4, "%2147483690d", 1), -1);
    /* A direct call without room writes nothing. */
    std::memset(buf.data(), 'q', 4);
    // Neither a count of 0 nor a null destination may touch memory; the fill with 'q' just before
    // is what the final check compares.
    EXPECT_EQ(CallCore(buf.chars(), 0, "%d", 1), -1);
    EXPECT_EQ(CallCore(nullptr, 4, "%d", 1), -1);
    EXPECT_TRUE(buf.FrontIntact());
    EXPECT_TRUE(buf.AllBytesAre('q'));
}

// The same wrapper for the public va_list function, so that it can be called like sprintf_s.
int CallVsprintf(char* dest, size_t destMax, const char* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int r = vsprintf_s(dest, destMax, format, ap);
    va_end(ap);
    return r;
}

TEST(FormatOutput, VaListFrontEndLeavesCallerArgumentsIntact)
{
    // A string, a signed and an unsigned number are taken in turn from one list, so an argument
    // read out of order would change the text. The brackets part has 10 characters, then a space
    // and 8 hex digits: 19.
    char buf[32];
    EXPECT_EQ(CallVsprintf(buf, sizeof buf, "[%s:%d] %08x", "log.c", 42, 0xbeef), 19);
    EXPECT_STREQ(buf, "[log.c:42] 0000beef");
}

/* Every failing call, and every call that fills its destination exactly,
   stays inside dest[0 .. destMax); the page behind the destination is
   protected and the bytes in front of it are checked. */
TEST(FormatOutput, FailingCallsStayInsideTheDestination)
{
    // These rows carry no expected text because the outcome changes with destMax; the loop below
    // checks rules that must hold whether the call fails, cuts or fits.
    const struct {
        const char* name;
        std::function<int(char*, size_t)> call;
    } calls[] = {
        {"string", [](char* d, size_t n) { return sprintf_s(d, n, "%s", "a much longer text than fits"); }},
        {"padding", [](char* d, size_t n) { return sprintf_s(d, n, "%100d", 1); }},
        {"left padding", [](char* d, size_t n) { return sprintf_s(d, n, "%-100d", 1); }},
        {"zero padding", [](char* d, size_t n) { return sprintf_s(d, n, "%0100x", 1); }},
        {"precision", [](char* d, size_t n) { return sprintf_s(d, n, "%.500d", 1); }},
        {"float", [](char* d, size_t n) { return sprintf_s(d, n, "%f", 1e300); }},
        {"float ll", [](char* d, size_t n) { return sprintf_s(d, n, "%llf", 1e300); }},
        {"float I64", [](char* d, size_t n) { return sprintf_s(d, n, "%I64f", 1e300); }},
        {"float w", [](char* d, size_t n) { return sprintf_s(d, n, "%wf", 1e300); }},
        {"float N width", [](char* d, size_t n) { return sprintf_s(d, n, "%N700.3f", 1.0); }},
        {"long double", [](char* d, size_t n) { return sprintf_s(d, n, "%Lf", 1e4000L); }},
        {"wide string", [](char* d, size_t n) { return sprintf_s(d, n, "%ls", L"a much longer wide text"); }},
        {"pointer", [](char* d, size_t n) { return sprintf_s(d, n, "%p%p", (void*)&n, (void*)&n); }},
        {"format error late", [](char* d, size_t n) { return sprintf_s(d, n, "abcdefghijklmnop%y"); }},
        {"snprintf_s", [](char* d, size_t n) { return snprintf_s(d, n, n - 1, "%s", "a much longer text"); }},
        {"snprintf_s count above", [](char* d, size_t n) { return snprintf_s(d, n, n + 5, "%s", "a much longer text"); }},
        {"truncated", [](char* d, size_t n) { return snprintf_truncated_s(d, n, "%s%d", "a much longer text", 5); }},
        {"truncated float", [](char* d, size_t n) { return snprintf_truncated_s(d, n, "%.100f", 1.0); }},
    };
    // Size 1 has room for the terminator alone and makes the n - 1 count of the snprintf_s row 0.
    // At 40 some texts fit, for example the 18 characters of "a much longer text", so successful
    // calls are covered too.
    for (size_t destMax : {1, 2, 7, 12, 13, 40}) {
        for (const auto& c : calls) {
            // The size is part of the trace because each row runs once per size.
            SCOPED_TRACE(std::string(c.name) + " destMax " + std::to_string(destMax));
            GuardedBuffer buf(destMax);
            int r = c.call(buf.chars(), destMax);
            EXPECT_TRUE(buf.FrontIntact());
            /* Whatever happened, the destination holds a terminated text. */
            EXPECT_LT(strnlen(buf.chars(), destMax), destMax);
            // A negative result says nothing about the length: snprintf_s may return -1 and still
            // leave a cut text. A result of 0 or more must equal the length of what is really
            // there, also after truncation.
            if (r >= 0) {
                EXPECT_EQ(static_cast<size_t>(r), std::strlen(buf.chars()));
            }
        }
    }
}

TEST(Version, BannerAndNumberThroughThePointer)
{
    // Any start value other than the expected one works; it shows that the function really stores
    // through the pointer.
    unsigned short v = 7;
    // Banner and number are pinned independently, so a version change has to be made in both
    // expectations.
    EXPECT_STREQ(GetQzHedgelineVersion(&v), "Norvane Hedgeline 1.1.12 build 2");
    EXPECT_EQ(v, 1291);
}

}  // namespace
