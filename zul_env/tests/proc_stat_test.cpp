/*
 * The parent id of /proc/<pid>/stat lines, whatever the command name holds,
 * checked against this process's own stat line too.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "classify/proc_stat.h"

namespace {

struct StatCase {
    const char* title;
    const char* line;
    pid_t ppid;
};

void PrintTo(const StatCase& c, std::ostream* os) { *os << c.title; }

class ZulProcStat : public ::testing::TestWithParam<StatCase> {};

TEST_P(ZulProcStat, ParentIdAfterTheLastParenthesis)
{
    const StatCase& c = GetParam();
    EXPECT_EQ(zul_ppid_from_proc_stat(c.line, strlen(c.line)), c.ppid);
}

// In ParenthesisInName the name itself is "a) S 5 (b)": stopping at its first closing parenthesis
// would give 5, while the last one leads to the state S and the parent 123. The last four lines
// have no parent id that can be read, and -1 stands for that.
const StatCase kCases[] = {
    {"Plain", "4242 (make) S 17 4242 17 0 -1", 17},
    {"BlankInName", "4242 (my tool) R 99 4242 1 0", 99},
    {"ParenthesisInName", "4242 (a) S 5 (b)) S 123 1 1 0", 123},
    {"SmileyName", "7 (:-) X 1 2) S 3 4 5", 3},
    {"NoParenthesis", "4242 make S 17", -1},
    {"Truncated", "4242 (make) S", -1},
    {"NotANumber", "4242 (make) S x 1", -1},
    {"Empty", "", -1},
};

INSTANTIATE_TEST_SUITE_P(Lines, ZulProcStat, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(ZulProcStatSelf, MatchesGetppid)
{
    FILE* f = fopen("/proc/self/stat", "r");
    ASSERT_NE(f, nullptr);
    // The parent id comes near the start of the line, so a read cut off at 1023 bytes would still
    // hold it.
    char line[1024] = {};
    size_t n = fread(line, 1, sizeof line - 1, f);
    fclose(f);
    EXPECT_EQ(zul_ppid_from_proc_stat(line, n), getppid());
}

}  // namespace
