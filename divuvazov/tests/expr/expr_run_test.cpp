// Conditions in whole preprocessing runs: a source of "#if" and "#elif"
// lines gives gcc's text, the platform bits reach the block records, and an
// evaluation error fails the run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "CaseName.h"
#include "cond_run_driver.h"
#include "expr/ExprEvaluator.h"
#include "HostCommand.h"

namespace {

// A file that cannot be opened gives an empty string, not an error, so a caller has to check for
// empty text itself.
std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(DIVUVAZOV_FIXTURES) + "/expr/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The text without line markers and without any white space.
std::string Squeeze(const std::string& text)
{
    std::string out;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.size() > 2 && line[0] == '#' && line[1] == ' ') {
            continue;
        }
        for (char c : line) {
            // Since getline has already taken the newlines, the result is one long line: "a b" on
            // one line and "a", "b" on two both become "ab". Two texts that differ only in spacing
            // or line breaks therefore compare equal.
            if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') {
                out += c;
            }
        }
    }
    return out;
}

// With -undef gcc predefines none of its system-specific macros, so the fixture's conditions do
// not depend on the host's platform; -P leaves out line markers.
std::string GccText(const std::string& path)
{
    // The run driver puts a stand-in gcc first on PATH: name the real one.
    return RunCommand("/usr/bin/gcc -std=gnu2x -E -P -undef -w -x c '" + path + "' 2>/dev/null");
}

TEST(ExprRunTest, ConditionsGiveGccsText)
{
    if (std::system("/usr/bin/gcc --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no host gcc";
    }
    const std::string source = ReadFixture("conditions.c");
    ASSERT_FALSE(source.empty());
    CondRun run = RunCondSource({{"main.c", source}});
    // Logged errors are reported as non-fatal failures first, so they are all visible before the
    // check of rc can end the test.
    for (const std::string& e : run.errors) {
        ADD_FAILURE() << e;
    }
    ASSERT_EQ(run.rc, 0) << run.text;
    const std::string gcc = GccText(std::string(DIVUVAZOV_FIXTURES) + "/expr/conditions.c");
    ASSERT_FALSE(gcc.empty());
    EXPECT_EQ(Squeeze(run.text), Squeeze(gcc));
    EXPECT_EQ(run.text.find("wrong"), std::string::npos);
    EXPECT_NE(run.text.find("(fn_not_ok)"), std::string::npos);
}

TEST(ExprRunTest, PlatformBitsReachTheBlockRecords)
{
    // MYARCH is defined only where __x86_64__ is; PLAIN_NAME, which the
    // source never defines, may come from the command line anywhere.
    const std::string source =
        "#if !defined(__aarch64__)\n"
        "a\n"
        "#endif\n"
        "#ifdef __x86_64__\n"
        "#define MYARCH __x86_64__\n"
        "#endif\n"
        "#if defined(MYARCH) || __powerpc__\n"
        "b\n"
        "#endif\n"
        "#if defined(PLAIN_NAME)\n"
        "c\n"
        "#endif\n";
    CondRun run = RunCondSource({{"main.c", source}},
                                {{"__aarch64__", Divuvazov::PLATFORM_ARM},
                                 {"__x86_64__", Divuvazov::PLATFORM_X86},
                                 {"__powerpc__", Divuvazov::PLATFORM_OTHERS}});
    ASSERT_EQ(run.rc, 0);
    // None of the four conditions has an "#elif", so each gives one record, in source order. The
    // count must hold before the records are indexed.
    ASSERT_EQ(run.blocks.size(), 4u);
    // A negated platform name stands for all platforms but its own: without ARM, X86 and OTHERS
    // remain.
    EXPECT_EQ(run.blocks[0].GetPlatformType(), Divuvazov::PLATFORM_X86 | Divuvazov::PLATFORM_OTHERS);
    EXPECT_EQ(run.blocks[1].GetPlatformType(), Divuvazov::PLATFORM_X86);
    // MYARCH carries the X86 bit of the block that defines it, __powerpc__ adds OTHERS, and "||"
    // joins the two.
    EXPECT_EQ(run.blocks[2].GetPlatformType(), Divuvazov::PLATFORM_X86 | Divuvazov::PLATFORM_OTHERS);
    EXPECT_EQ(run.blocks[3].GetPlatformType(), Divuvazov::PLATFORM_ALL);
}

struct FailingCase {
    const char* source;
    const char* message;
};

class ExprRunFailTest : public ::testing::TestWithParam<FailingCase> {};

// Each case runs twice over: first the failing source, then a good one in the same process, which
// shows whether state leaks between runs.
TEST_P(ExprRunFailTest, EvaluationErrorsFailTheRun)
{
    const FailingCase& c = GetParam();
    CondRun run = RunCondSource({{"main.c", c.source}});
    EXPECT_NE(run.rc, 0) << c.source;
    bool found = false;
    for (const std::string& e : run.errors) {
        // The message must equal a whole log entry, but it may stand anywhere among the errors.
        found = found || e == c.message;
    }
    EXPECT_TRUE(found) << c.source << " should log " << c.message;
    // The failed evaluation leaves nothing behind: a negated name in the
    // next run still stands for the other platforms.
    CondRun after = RunCondSource({{"main.c", "#if !defined(__aarch64__)\na\n#endif\n"}},
                                  {{"__aarch64__", Divuvazov::PLATFORM_ARM}});
    ASSERT_EQ(after.rc, 0) << c.source;
    ASSERT_EQ(after.blocks.size(), 1u) << c.source;
    EXPECT_EQ(after.blocks[0].GetPlatformType(), Divuvazov::PLATFORM_X86 | Divuvazov::PLATFORM_OTHERS) << c.source;
}

// In the first two cases the left operand does not settle the result (1 for "&&", 0 for "||"), so
// the division on the right has to be evaluated. The "#elif" is reached because its "#if" is 0.
const FailingCase kFailing[] = {
    {"#if 1 && (1 / 0)\n#endif\n", "divide by zero"},
    {"#if 0\n#elif 0 || 2 % 0\n#endif\n", "divide by zero"},
    {"#if\n#endif\n", "primary expression expected, not 34"},
    {"#if !(1\n#endif\n", ") expected"},
    {"#if 1 ? 2\n#endif\n", ": expected"},
    {"#if defined\n#endif\n", "identifier expected after 'defined'"},
    {"#if defined(X\n#endif\n", "')' expected"},
};
// gtest needs a unique name for each instance, so sources added here must still differ after
// CaseName.
INSTANTIATE_TEST_SUITE_P(Messages, ExprRunFailTest, ::testing::ValuesIn(kFailing),
                         [](const ::testing::TestParamInfo<FailingCase>& info) { return CaseName(info.param.source); });

// Two shapes of nesting must hit the same limit: 20000 balanced parentheses, then 40000 unary
// operators without any parenthesis. Both are valid expressions, so depth is the only reason to
// fail, and the message must be the first one logged.
TEST(ExprRunTest, DeepNestingFailsTheRun)
{
    const std::string deep = "#if " + std::string(20000, '(') + "1" + std::string(20000, ')') + "\n#endif\n";
    CondRun run = RunCondSource({{"main.c", deep}});
    EXPECT_NE(run.rc, 0);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors[0], "expression nested too deeply (more than 4096 levels)");
    std::string unary = "#if ";
    for (int i = 0; i < 20000; ++i) {
        unary += "- ~";  // "--" would be one token
    }
    unary += "1\n#endif\n";
    run = RunCondSource({{"main.c", unary}});
    EXPECT_NE(run.rc, 0);
    ASSERT_FALSE(run.errors.empty());
    EXPECT_EQ(run.errors[0], "expression nested too deeply (more than 4096 levels)");
}

}  // namespace
