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

#include "Divuvazov.h"
#include "LogCapture.h"
#include "TempTree.h"
#include "TokenDriver.h"

namespace {
const std::string kFixtures = std::string(DIVUVAZOV_FIXTURES) + "/tokens/";

std::string Visible(const std::string& s)
{
    std::string v;
    for (unsigned char c : s) {
        if (c == '\n') {
            v += "\\n\n";
        } else if (c < 0x20 || c >= 0x7F) {
            char buf[8];
            snprintf(buf, sizeof buf, "\\x%02X", c);
            v += buf;
        } else {
            v += static_cast<char>(c);
        }
    }
    return v;
}

std::string Expected(const std::string& folder, const std::string& dir)
{
    std::string text = ReadWholeFile(kFixtures + folder + "/expected.i");
    for (std::string::size_type at; (at = text.find("@DIR@")) != std::string::npos;) {
        text.replace(at, 5, dir);
    }
    return text;
}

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

bool HaveGcc()
{
    return std::system("gcc --version > /dev/null 2>&1") == 0;
}

std::string GccOutput(const std::string& path)
{
    std::string command = "gcc -E -P -x c++ -std=c++17 '" + path + "' 2>/dev/null";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) {
            out.append(buf, n);
        }
        pclose(pipe);
    }
    return out;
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
    std::string expected = Expected(c.folder, dir);
    EXPECT_EQ(actual, expected) << "actual:\n" << Visible(actual) << "\nexpected:\n" << Visible(expected);

    if (!c.compareWithGcc) {
        return;
    }
    if (!HaveGcc()) {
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
