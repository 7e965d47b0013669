/*
 * The library preloaded into real programs: they run as before with and
 * without ZUL_ variables, and the library writes nothing to their output.
 */
#include <gtest/gtest.h>

#include "child_run.h"

namespace {

struct ToolCase {
    const char* title;
    std::vector<std::string> argv;
};

void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.title; }

class ZulPreloadedTool : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ZulPreloadedTool, RunsAsWithoutTheLibrary)
{
    const ToolCase& c = GetParam();
    const std::vector<std::string> env = {"ZUL_LOG=yes", "ZUL_WHITELIST=make", "ZUL_TIME=2022-02-28 10:42:14",
                                          "ZUL_DIRLIST=ls", "ZUL_INOLIST=stat"};
    ChildResult plain = run_plain(c.argv);
    ChildResult preloaded = run_preloaded(c.argv, env);
    EXPECT_EQ(preloaded.status, plain.status);
    EXPECT_EQ(preloaded.out, plain.out);
    EXPECT_EQ(preloaded.err, plain.err);
}

const ToolCase kTools[] = {
    {"True", {"true"}},
    {"Echo", {"echo", "a", "b"}},
    {"Printenv", {"printenv", "HOME"}},
    {"Python", {"python3", "-c", "print(6 * 7)"}},
    {"Failing", {"sh", "-c", "exit 3"}},
};

INSTANTIATE_TEST_SUITE_P(Tools, ZulPreloadedTool, ::testing::ValuesIn(kTools),
                         [](const auto& info) { return std::string(info.param.title); });

// The library is loaded before every library of the program: a name it
// exported would take the place of the program's own definition. The
// program defines each name the library keeps to itself and prints what it
// reached (4242 from its own definitions), traced or not.
TEST(ZulOwnNames, ProgramKeepsItsOwnDefinitions)
{
    ChildResult plain = run_plain({ZUL_OWN_NAMES});
    ASSERT_EQ(plain.status, 0) << plain.err;
    const std::vector<std::string> lines = lines_of(plain.out);
    ASSERT_EQ(lines.size(), 25u) << plain.out;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.substr(line.find(' ') + 1), "4242") << line;
    }
    const std::vector<std::vector<std::string>> envs = {
        {"ZUL_WHITELIST=make", "ZUL_RANDOMLIST=zul_own_names", "ZUL_UIDLIST=zul_own_names"},
        {"ZUL_TRACE_ENABLE=yes", "ZUL_TRACE_OUTPUT=/nonexistent/trace.db", "ZUL_TRACE_MAP=zul_own_names:ar"},
    };
    for (const auto& env : envs) {
        ChildResult preloaded = run_preloaded({ZUL_OWN_NAMES}, env);
        EXPECT_EQ(preloaded.status, 0);
        EXPECT_EQ(preloaded.out, plain.out) << env[0];
    }
}

}  // namespace
