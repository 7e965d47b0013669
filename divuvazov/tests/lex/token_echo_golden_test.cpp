// Whole files tokenized the way the scheduler reads them, the output
// compared byte for byte with the expected ".i" text (the case folder's path
// stands as @DIR@), and, where gcc is there, with gcc -E -P on the same file
// once white space and line markers are taken out.
//
// The cases cover every way the tokenizer writes its echo: comments turned
// into a blank or a line end, names written back after a lookup, a macro at
// a line end, a function-like name followed by white space, a line end or
// comments before its "(" (or before something else), expansions next to
// names and operators, literal prefixes, built-ins and bytes 0.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/Divuvazov.h"
#include "GoldenText.h"
#include "HostCommand.h"
#include "LogCapture.h"
#include "TempTree.h"
#include "TokenDriver.h"

namespace {
const std::string kFixtures = std::string(DIVUVAZOV_FIXTURES) + "/tokens/";

// The text without line markers and without any white space.
std::string Squeezed(const std::string& text)
{
    std::string out;
    bool lineStart = true;
    bool marker = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (lineStart) {
            marker = c == '#' && i + 2 < text.size() && text[i + 1] == ' ' && text[i + 2] >= '0' && text[i + 2] <= '9';
        }
        lineStart = c == '\n';
        if (!marker && c != ' ' && c != '\t' && c != '\n') {
            out += c;
        }
    }
    return out;
}

std::string GccOutput(const std::string& path)
{
    return RunCommand("gcc -E -P -x c++ -std=c++17 '" + path + "' 2>/dev/null");
}

struct GoldenCase {
    const char* folder;
    bool compareWithGcc;  // false where the output deliberately differs (see the folder)
    int warnings;         // WARNING lines expected
};

class TokenEchoGolden : public testing::TestWithParam<GoldenCase> {};

TEST_P(TokenEchoGolden, OutputMatchesByteForByte)
{
    const GoldenCase& c = GetParam();
    std::string dir;
    Divuvazov::BuildAbsolutePath(dir, kFixtures + c.folder);
    ASSERT_FALSE(dir.empty());
    TempTree t;
    std::string outPath = t.Path("out.i");
    LogCapture::Clear();
    {
        TokenDriver driver;
        ASSERT_EQ(driver.Run(dir + "/main.c", outPath), 0);
    }
    EXPECT_TRUE(LogCapture::Texts("ERROR").empty()) << testing::PrintToString(LogCapture::Texts("ERROR"));
    EXPECT_EQ(LogCapture::Texts("WARNING").size(), static_cast<std::size_t>(c.warnings));
    std::string actual = ReadWholeFile(outPath);
    std::string expected = ReadGoldenText(kFixtures + c.folder + "/expected.i", dir);
    EXPECT_EQ(actual, expected) << "actual:\n" << VisibleBytes(actual) << "\nexpected:\n" << VisibleBytes(expected);

    if (!c.compareWithGcc) {
        return;
    }
    if (!HostHasGcc()) {
        GTEST_SKIP() << "gcc is not installed";
    }
    EXPECT_EQ(Squeezed(actual), Squeezed(GccOutput(dir + "/main.c")));
}

// builtins: __LINE__ on a continued line counts the line where it stands
// after the splice and __FILE__ is the path as read, unlike gcc.
INSTANTIATE_TEST_SUITE_P(Fixtures, TokenEchoGolden,
                         testing::Values(GoldenCase{"function_calls", true, 0},
                                         GoldenCase{"object_macros", true, 0}, GoldenCase{"comments", true, 0},
                                         GoldenCase{"literals", true, 0}, GoldenCase{"builtins", false, 0},
                                         GoldenCase{"nul_bytes", true, 3}),
                         [](const testing::TestParamInfo<GoldenCase>& info) { return info.param.folder; });
}  // namespace
