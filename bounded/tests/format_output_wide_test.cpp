#include <gtest/gtest.h>

#include <clocale>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <string>

#include "bounded/bounded.h"
#include "guarded_buffer.h"

namespace {

using WideCall = std::function<int(wchar_t*, size_t)>;

struct WideCase {
    const char* name;
    WideCall call;
    int result;
    std::wstring text;
};

void RunWideCases(const WideCase* cases, size_t n, size_t destMax)
{
    for (size_t i = 0; i < n; ++i) {
        const WideCase& c = cases[i];
        SCOPED_TRACE(c.name);
        GuardedBuffer buf(destMax * sizeof(wchar_t));
        EXPECT_EQ(c.call(buf.wide(), destMax), c.result);
        EXPECT_EQ(std::wstring(buf.wide(), wcsnlen(buf.wide(), destMax)), c.text);
        EXPECT_TRUE(buf.FrontIntact());
    }
}

TEST(WideFormatOutput, Conversions)
{
    const WideCase cases[] = {
        {"text and percent", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"50%% off"); }, 7, L"50% off"},
        {"integers", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%d|%-4u|%08x|%#o|%+lld", -3, 7u, 255, 8, 9LL); },
         23, L"-3|7   |000000ff|010|+9"},
        {"I64 and I32", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%I64d %I32d", 1LL << 33, -1); }, 13,
         L"8589934592 -1"},
        {"s takes a narrow string", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%s|%S|%hs", "ab", "cd", "ef"); },
         8, L"ab|cd|ef"},
        {"l makes strings wide", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%ls|%lS", L"gh", L"ij"); }, 5,
         L"gh|ij"},
        {"w alone keeps strings narrow", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%ws", "kl"); }, 2,
         L"kl"},
        {"c takes a wide char", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%c%hc%C%lC%wC", L'a', 'b', 'c', L'd', L'e'); },
         5, L"abcde"},
        {"null texts", [](wchar_t* d, size_t n) {
             return swprintf_s(d, n, L"%s %ls %p", (char*)nullptr, (wchar_t*)nullptr, (void*)nullptr);
         }, 19, L"(null) (null) (nil)"},
        {"string precision", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%.2s|%.3ls|%5.1ls|", "abc", L"defg", L"hi"); },
         13, L"ab|def|    h|"},
        {"long wide text", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%ls", L"a wide text of some length"); },
         26, L"a wide text of some length"},
        {"pointer", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%p", (void*)0xabc); }, 5, L"0xabc"},
        {"floats", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%5.2f|%e|%Lg", 3.14159, 0.5, 2.5L); }, 22,
         L" 3.14|5.000000e-01|2.5"},
        {"float size letters", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%llf|%I64g|%d", 1.5, 2.5, 7); },
         14, L"1.500000|2.5|7"},
        {"non-ASCII format text", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"\u00e9%d\u4e2d", 5); }, 3,
         L"\u00e95\u4e2d"},
        {"I before other letter", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%Iq"); }, 2, L"Iq"},
        {"unknown conversion", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"ab%n", nullptr); }, -1, L""},
        {"percent with width", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%5%"); }, -1, L""},
        {"percent at end", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"ab%"); }, -1, L""},
        {"bad multibyte argument", [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%s", "\xff"); }, -1, L""},
        {"too long", [](wchar_t* d, size_t) { return swprintf_s(d, 4, L"%d", 1234); }, -1, L""},
        {"fits exactly", [](wchar_t* d, size_t) { return swprintf_s(d, 4, L"%d", 123); }, 3, L"123"},
    };
    RunWideCases(cases, sizeof cases / sizeof cases[0], 64);
}

TEST(WideFormatOutput, BadArguments)
{
    wchar_t buf[8];
    wmemset(buf, L'x', 8);
    EXPECT_EQ(swprintf_s(buf, 0, L"%d", 1), -1);
    EXPECT_EQ(swprintf_s(buf, 0x20000000UL, L"%d", 1), -1);
    EXPECT_EQ(buf[0], L'x');
    EXPECT_EQ(swprintf_s(buf, 0x1FFFFFFFUL, L"%d", 1), 1);
    EXPECT_EQ(swprintf_s(buf, 8, nullptr), -1);
    EXPECT_EQ(buf[0], L'\0');
    EXPECT_EQ(swprintf_s(nullptr, 8, L"x"), -1);
}

int CallWideCore(wchar_t* dest, size_t count, const wchar_t* format, ...)
{
    va_list ap;
    va_start(ap, format);
    int r = SecVswprintfImpl(dest, count, format, ap);
    va_end(ap);
    return r;
}

TEST(WideFormatOutput, CoreReportsShortBuffers)
{
    GuardedBuffer buf(4 * sizeof(wchar_t));
    EXPECT_EQ(CallWideCore(buf.wide(), 4, L"%s", "abcdef"), -2);
    EXPECT_EQ(std::wstring(buf.wide()), L"abc");
    EXPECT_EQ(CallWideCore(buf.wide(), 4, L"ab%y"), -1);
    EXPECT_EQ(buf.wide()[0], L'\0');
    EXPECT_TRUE(buf.FrontIntact());
}

TEST(WideFormatOutput, FailingCallsStayInsideTheDestination)
{
    const WideCall calls[] = {
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%ls", L"a much longer wide text"); },
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%s", "a much longer narrow text"); },
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%100d", 1); },
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%-100d", 1); },
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%.300x", 1); },
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%llf", 1e300); },
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"%I64f", 1e300); },
        [](wchar_t* d, size_t n) { return swprintf_s(d, n, L"abcdefghijklmnopq%y"); },
    };
    for (size_t destMax : {1, 2, 5, 12, 13, 30}) {
        for (const WideCall& call : calls) {
            GuardedBuffer buf(destMax * sizeof(wchar_t));
            int r = call(buf.wide(), destMax);
            EXPECT_TRUE(buf.FrontIntact());
            EXPECT_LT(wcsnlen(buf.wide(), destMax), destMax);
            if (r >= 0) {
                EXPECT_EQ(static_cast<size_t>(r), std::wcslen(buf.wide()));
            }
        }
    }
}

/* Conversions between wide and multibyte text follow the current locale. */
class Utf8Locale : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = std::setlocale(LC_ALL, nullptr);
        if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) {
            GTEST_SKIP() << "no C.UTF-8 locale";
        }
    }
    void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_F(Utf8Locale, NarrowAndWideTextsConvert)
{
    char narrow[32];
    EXPECT_EQ(sprintf_s(narrow, sizeof narrow, "%ls|%lc", L"\u00e9t\u00e9", (wint_t)0x4e2d), 9);
    EXPECT_STREQ(narrow, "\xc3\xa9t\xc3\xa9|\xe4\xb8\xad");
    wchar_t wide[32];
    EXPECT_EQ(swprintf_s(wide, 32, L"%s|%hc", "\xc3\xa9t\xc3\xa9", 'x'), 5);
    EXPECT_EQ(std::wstring(wide), L"\u00e9t\u00e9|x");
    /* A cut multibyte sequence does not convert. */
    EXPECT_EQ(swprintf_s(wide, 32, L"%.1s", "\xc3\xa9"), -1);
    EXPECT_EQ(wide[0], L'\0');
}

}  // namespace
