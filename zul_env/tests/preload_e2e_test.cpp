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

}  // namespace
