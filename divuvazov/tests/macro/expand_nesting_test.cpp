// Deeply nested invocations (M(M(M(...)))) and long argument texts, which
// the argument scanner reads through the parenthesis index of the text
// under expansion. Each case expands the same text three ways: on a file
// handle (where the index is used), on a text handle (where the scanner
// reads every byte itself) and through gcc -E -P. The first two must give
// the same working text byte for byte, and both gcc's result once white
// space is removed.
#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>

#include "ExpandDriver.h"
#include "LogCapture.h"
#include "TempTree.h"
#include "TokenDriver.h"
#include "input/ScannerHandle.h"
#include "macro/MacroScanner.h"

namespace {

std::string Repeat(const std::string& text, int count)
{
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// open^depth inner close^depth.
std::string Nest(const std::string& open, const std::string& inner, const std::string& close, int depth)
{
    return Repeat(open, depth) + inner + Repeat(close, depth);
}

struct NestingCase {
    const char* name;
    std::string definitions;  // "#define" lines
    std::string text;         // the text expanded
    const char* error = nullptr;  // the ERROR message expected, if any
};

void PrintTo(const NestingCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<NestingCase> Cases()
{
    return {
        {"identity_300", "#define M(x) x\n", Nest("M(", "1", ")", 300)},
        {"identity_with_blanks", "#define M(x) x\n", Nest("M( ", "1", " )", 120)},
        {"brackets_300", "#define B(x) [x]\n", Nest("B(", "a", ")", 300)},
        {"two_arguments_left", "#define A(x, y) x+y\n", Nest("A(", "0", ", 1)", 150)},
        {"two_arguments_right", "#define A(x, y) x+y\n", Nest("A(1 ,", "0", ")", 150)},
        {"inner_parentheses", "#define A(x, y) {x|y}\n", Nest("A((p, q), ", "(0)", ")", 100)},
        {"variadic", "#define V(a, ...) <a:__VA_ARGS__>\n", Nest("V(1, 2, ", "V(3)", ", 4)", 100)},
        {"variadic_left_out", "#define V(a, ...) <a:__VA_ARGS__>\n", Nest("V(", "0", ")", 150)},
        {"empty_arguments", "#define E(a, b) a b\n#define Z() z\n", Nest("E(Z(), ", "E(,)", ")", 120)},
        {"stringized", "#define S(x) #x\n#define XS(x) S(x)\n#define P(x) (x)\n",
         "XS(" + Nest("P(", "a b", ")", 150) + ")"},
        {"pasted", "#define C(a, b) a##b\n#define F(x) f(x)\n", Nest("F(C(x, ", "y", "))", 100)},
        {"painted_name", "#define M(x) x M\n", Nest("M(", "1", ")", 150)},
        {"many_calls_in_one_argument", "#define F(x) <x>\n#define M(x) x\n",
         "M(" + Repeat("F(a) F((b, c)) ", 40) + ")"},
        {"literal_inside", "#define M(x) x\n", Nest("M(", "\"(\" ')'", ")", 150)},
        {"too_many_arguments_inside", "#define M(x) x\n", Nest("M(", "1, 2", ")", 150),
         "expected 1 macro arguments for M, had 2"},
    };
}

class ExpandNestingTest : public ::testing::TestWithParam<NestingCase> {
protected:
    void SetUp() override { LogCapture::Clear(); }
};

TEST_P(ExpandNestingTest, SameOnBothHandlesAndAsGcc)
{
    const NestingCase& c = GetParam();
    ExpandDriver driver;
    std::string ours;
    const int rc = driver.Preprocess(c.definitions + c.text + "\n", ours);

    // The same text on a text handle, with the same definitions.
    std::string onText;
    ScannerHandle text(Divuvazov::SCANNER_TEXT_HANDLE);
    std::set<std::string> related;
    const int textRc = MacroScanner::MacroExpand(&text, &driver.Table(), c.text + "\n", onText, related);
    EXPECT_EQ(rc, textRc);

    bool gccOk = false;
    const std::string gcc = ExpandDriver::Squeeze(ExpandDriver::Gcc(c.definitions + c.text + "\n", gccOk));
    if (c.error != nullptr) {
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(LogCapture::Has("ERROR", c.error));
        EXPECT_FALSE(gccOk);
        return;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_TRUE(gccOk);
    std::string onFile;
    ASSERT_EQ(driver.Expand(c.text + "\n", onFile), 0);
    EXPECT_EQ(onFile, onText);
    EXPECT_EQ(ExpandDriver::Squeeze(ours), gcc);
    EXPECT_TRUE(driver.Handle().InputBufferQworkEmpty());
}

// The whole text read from a source file, as the tokenizer expands running
// text, gives gcc's result too.
TEST_P(ExpandNestingTest, ThroughTheTokenizer)
{
    const NestingCase& c = GetParam();
    TempTree tree;
    const std::string source = tree.Write("main.c", c.definitions + c.text + "\n");
    const std::string output = tree.Path("main.i");
    int rc = 0;
    {
        TokenDriver driver;
        rc = driver.Run(source, output);
    }
    if (c.error != nullptr) {
        EXPECT_EQ(rc, -1);
        EXPECT_TRUE(LogCapture::Has("ERROR", c.error));
        return;
    }
    ASSERT_EQ(rc, 0);
    bool gccOk = false;
    const std::string gcc = ExpandDriver::Squeeze(ExpandDriver::Gcc(c.definitions + c.text + "\n", gccOk));
    std::string kept;
    const std::string written = ReadWholeFile(output);
    std::size_t pos = 0;
    while (pos < written.size()) {
        std::size_t end = written.find('\n', pos);
        const std::string line = written.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? written.size() : end + 1;
        if (line.rfind("# ", 0) != 0) {
            kept += line + "\n";
        }
    }
    EXPECT_EQ(ExpandDriver::Squeeze(kept), gcc);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpandNestingTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<NestingCase>& info) { return std::string(info.param.name); });

}  // namespace
