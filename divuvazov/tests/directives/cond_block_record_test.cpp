// The record of one conditional block: its lines, shape, status and the
// platform bits of its groups, driven through its own setters.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "directives/CondMacroBlock.h"

using Divuvazov::CondMacroLine;

namespace {

CondMacroLine Line(std::uint32_t num, bool result, std::uint32_t platform = 0)
{
    CondMacroLine line;
    line.lineNum = num;
    line.condResult = result;
    line.platformType = platform;
    return line;
}

TEST(CondMacroBlockTest, ConstructedEmpty)
{
    CondMacroBlock b;
    EXPECT_FALSE(b.IsBlockEnabled());
    EXPECT_FALSE(b.IsTextEnabled());
    EXPECT_FALSE(b.IsPlatformRelated());
    EXPECT_FALSE(b.GetIsTopMacroBlock());
    EXPECT_EQ(b.GetIfType(), Divuvazov::IF_TYPE_IF);
    EXPECT_EQ(b.GetBlockFileName(), "");
    EXPECT_EQ(b.GetBlockStartLine(), 0u);
    EXPECT_TRUE(b.GetElifLine().empty());
    EXPECT_EQ(b.GetPlatformType(), 0u);
    EXPECT_EQ(b.GetBlockPattern(), 0u);
    EXPECT_EQ(b.GetBlockStatus(), 0u);
    // Without a start line the block cannot be closed.
    EXPECT_EQ(b.SetEndLine(4), -1);
    EXPECT_EQ(b.GetEndLine().lineNum, 0u);
}

// One block driven through a list of directives.
struct Step {
    char kind;  // 'e' elif, 'l' else, 'n' endif
    std::uint32_t line;
    bool result;
    std::uint32_t platform;
    int rc;
};

struct BlockCase {
    const char* name;
    bool enabled;
    CondMacroLine start;
    std::vector<Step> steps;
    std::uint32_t pattern;
    std::uint32_t status;
    std::uint32_t platform;      // after the last step
    std::uint32_t elsePlatform;  // of the else line
    bool elseTaken;
    bool textEnabled;  // after the last step
    std::size_t elifCount;
    std::uint32_t elseLine;
    std::uint32_t endLine;
};

class CondMacroBlockCaseTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CondMacroBlockCaseTest, LinesShapeAndPlatform)
{
    const BlockCase& c = GetParam();
    CondMacroBlock b;
    ASSERT_EQ(b.SetStartLine("a.c", Divuvazov::IF_TYPE_IF, c.start, c.enabled), 0);
    for (const Step& s : c.steps) {
        int rc = 0;
        switch (s.kind) {
            case 'e':
                rc = b.SetElifLine(Line(s.line, s.result, s.platform));
                break;
            case 'l':
                rc = b.SetElseLine(s.line);
                break;
            default:
                rc = b.SetEndLine(s.line);
                break;
        }
        EXPECT_EQ(rc, s.rc) << s.kind << " " << s.line;
    }
    EXPECT_EQ(b.GetBlockPattern(), c.pattern);
    EXPECT_EQ(b.GetBlockStatus(), c.status);
    EXPECT_EQ(b.GetPlatformType(), c.platform);
    EXPECT_EQ(b.GetElseLine().platformType, c.elsePlatform);
    EXPECT_EQ(b.GetElseLine().condResult, c.elseTaken);
    EXPECT_EQ(b.IsTextEnabled(), c.textEnabled);
    EXPECT_EQ(b.GetElifLine().size(), c.elifCount);
    EXPECT_EQ(b.GetElseLine().lineNum, c.elseLine);
    EXPECT_EQ(b.GetEndLine().lineNum, c.endLine);
    EXPECT_EQ(b.GetBlockStartLine(), c.start.lineNum);
    EXPECT_EQ(b.GetBlockFileName(), "a.c");
}

const BlockCase kBlocks[] = {
    {"if_only_open", true, Line(3, true), {}, 0, 0, 0, 0, false, true, 0, 0, 0},
    {"if_only_closed", true, Line(3, true), {{'n', 5, false, 0, 0}}, 0, 3, 0, 0, false, true, 0, 0, 5},
    {"if0_else_endif", true, Line(10, false), {{'l', 12, false, 0, 0}, {'n', 14, false, 0, 0}}, 1, 3, 0, 0, true,
     true, 0, 12, 14},
    {"else_after_taken_if", true, Line(1, true), {{'l', 2, false, 0, 0}}, 0, 2, 0, 0, false, false, 0, 2, 0},
    {"x86_with_else", true, Line(1, true, 1), {{'l', 3, false, 0, 0}, {'n', 5, false, 0, 0}}, 1, 3, 7, 6, false,
     false, 0, 3, 5},
    {"else_of_unrelated_block_has_no_platform", true, Line(1, false, 0), {{'l', 3, false, 0, 0}}, 0, 2, 0, 0, true,
     true, 0, 3, 0},
    {"elif_taken_after_false_if", true, Line(1, false), {{'e', 2, true, 2, 0}}, 0, 1, 2, 0, false, true, 1, 0, 0},
    {"elif_not_taken_after_taken_if", true, Line(1, true), {{'e', 2, true, 0, 0}}, 0, 1, 0, 0, false, false, 1, 0,
     0},
    {"elif_else_endif", true, Line(1, false, 1),
     {{'e', 3, true, 2, 0}, {'l', 5, false, 0, 0}, {'n', 7, false, 0, 0}}, 3, 3, 7, 4, false, false, 1, 5, 7},
    {"two_elifs", true, Line(1, false), {{'e', 2, false, 0, 0}, {'e', 3, false, 0, 0}, {'n', 4, false, 0, 0}}, 2, 3,
     0, 0, false, false, 2, 0, 4},
    {"second_else_refused", true, Line(1, false),
     {{'l', 2, false, 0, 0}, {'l', 3, false, 0, -1}, {'n', 4, false, 0, 0}}, 1, 3, 0, 0, true, true, 0, 2, 4},
    {"elif_after_else_refused", true, Line(1, false), {{'l', 2, false, 0, 0}, {'e', 3, true, 0, -1}}, 0, 2, 0, 0,
     true, true, 0, 2, 0},
    {"second_endif_refused", true, Line(1, true), {{'n', 2, false, 0, 0}, {'n', 3, false, 0, -1}}, 0, 3, 0, 0, false,
     true, 0, 0, 2},
    {"else_after_endif_refused", true, Line(1, true), {{'n', 2, false, 0, 0}, {'l', 3, false, 0, -1}}, 0, 3, 0, 0,
     false, true, 0, 0, 2},
    {"disabled_block_takes_nothing", false, Line(1, false), {{'e', 2, true, 0, 0}, {'l', 3, false, 0, 0}}, 0, 2, 0,
     0, false, false, 1, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Blocks, CondMacroBlockCaseTest, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// The else group inside a group of platform type enclosing: the platforms
// the earlier groups leave, within the enclosing ones; the enclosing ones
// where the earlier groups test features of all of them.
struct ElseCase {
    const char* name;
    std::uint32_t enclosing;
    std::uint32_t start;
    std::uint32_t elif;  // 0: no elif line
    std::uint32_t elsePlatform;
};

class CondMacroBlockElseTest : public ::testing::TestWithParam<ElseCase> {};

TEST_P(CondMacroBlockElseTest, ElseNarrowedToTheEnclosingGroup)
{
    const ElseCase& c = GetParam();
    CondMacroBlock b;
    b.SetEnclosingPlatform(c.enclosing);
    ASSERT_EQ(b.SetStartLine("a.c", Divuvazov::IF_TYPE_IF, Line(1, false, c.start), true), 0);
    if (c.elif != 0) {
        ASSERT_EQ(b.SetElifLine(Line(2, false, c.elif)), 0);
    }
    ASSERT_EQ(b.SetElseLine(3), 0);
    EXPECT_EQ(b.GetElseLine().platformType, c.elsePlatform);
    ASSERT_EQ(b.SetEndLine(4), 0);
    EXPECT_EQ(b.GetPlatformType(), c.start | c.elif | c.elsePlatform);
}

const ElseCase kElseCases[] = {
    {"top_level_rest", 0, 1, 0, 6},
    {"top_level_all_named", 0, 3, 4, 0},
    {"top_level_unrelated", 0, 0, 0, 0},
    {"feature_inside_x86", 1, 1, 0, 1},
    {"unrelated_inside_arm", 2, 2, 0, 2},
    {"rest_within_x86_and_arm", 3, 1, 0, 2},
    {"elif_chain_inside_x86_and_arm", 3, 1, 2, 3},
    {"rest_within_arm_and_other", 6, 2, 0, 4},
};

INSTANTIATE_TEST_SUITE_P(Else, CondMacroBlockElseTest, ::testing::ValuesIn(kElseCases),
                         [](const ::testing::TestParamInfo<ElseCase>& info) { return info.param.name; });

TEST(CondMacroBlockTest, StartLineTakesNameTypeAndPlatform)
{
    CondMacroBlock b;
    CondMacroLine start = Line(7, true, 2);
    start.platformRelated = false;
    ASSERT_EQ(b.SetStartLine("x.h", Divuvazov::IF_TYPE_IFNDEF, start, true), 0);
    EXPECT_EQ(b.GetIfType(), Divuvazov::IF_TYPE_IFNDEF);
    EXPECT_TRUE(b.GetStartLine().platformRelated);  // set from the platform bits
    EXPECT_EQ(b.GetPlatformType(), 2u);
    EXPECT_TRUE(b.IsBlockEnabled());
    EXPECT_TRUE(b.IsTextEnabled());
    EXPECT_FALSE(b.IsPlatformRelated());  // nothing sets the block's own flag

    // Copies are whole and independent.
    CondMacroBlock copy = b;
    copy.SetIsTopMacroBlock(true);
    ASSERT_EQ(copy.SetEndLine(9), 0);
    EXPECT_EQ(b.GetEndLine().lineNum, 0u);
    EXPECT_FALSE(b.GetIsTopMacroBlock());
    EXPECT_TRUE(copy.GetIsTopMacroBlock());
}

}  // namespace
