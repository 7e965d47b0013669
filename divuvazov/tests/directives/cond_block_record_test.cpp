// The record of one conditional block: its lines, shape, status and the
// labels of its groups (platform bits: x86 1, arm 2, other 4), driven
// through its own setters.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "directives/CondMacroBlock.h"

using Divuvazov::CondMacroLine;

namespace {

// A directive line whose condition can hold on hold and fail on fail; by
// default a condition that tells no platform apart.
CondMacroLine Line(std::uint32_t num, bool result, std::uint32_t hold = 7, std::uint32_t fail = 7)
{
    CondMacroLine line;
    line.lineNum = num;
    line.condResult = result;
    line.canHold = hold;
    line.canFail = fail;
    return line;
}

// The conditions of whole platforms (__x86_64__, __aarch64__) and of a part
// of x86 (__SSE2__: an x86-64 build may lack it).
constexpr std::uint32_t X86_HOLD = 1, X86_FAIL = 6;
constexpr std::uint32_t ARM_HOLD = 2, ARM_FAIL = 5;
constexpr std::uint32_t PART_HOLD = 1, PART_FAIL = 7;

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
    EXPECT_FALSE(b.IsReported());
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
    std::uint32_t hold;  // of an elif's condition
    std::uint32_t fail;
    int rc;
};

struct BlockCase {
    const char* name;
    bool enabled;
    CondMacroLine start;
    std::vector<Step> steps;
    std::uint32_t pattern;
    std::uint32_t status;
    std::uint32_t platform;      // after the last step: the open group's label, or the union of all
    std::uint32_t elsePlatform;  // the else group's label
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
                rc = b.SetElifLine(Line(s.line, s.result, s.hold, s.fail));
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
    {"if_only_open", true, Line(3, true), {}, 0, 0, 7, 0, false, true, 0, 0, 0},
    {"if_only_closed", true, Line(3, true), {{'n', 5, false, 7, 7, 0}}, 0, 3, 7, 0, false, true, 0, 0, 5},
    {"if0_else_endif", true, Line(10, false), {{'l', 12, false, 7, 7, 0}, {'n', 14, false, 7, 7, 0}}, 1, 3, 7, 7,
     true, true, 0, 12, 14},
    {"else_after_taken_if", true, Line(1, true), {{'l', 2, false, 7, 7, 0}}, 0, 2, 7, 7, false, false, 0, 2, 0},
    {"x86_with_else", true, Line(1, true, X86_HOLD, X86_FAIL), {{'l', 3, false, 7, 7, 0}, {'n', 5, false, 7, 7, 0}},
     1, 3, 7, 6, false, false, 0, 3, 5},
    // x86-64 without the feature takes the else too.
    {"x86_part_with_else", true, Line(1, true, PART_HOLD, PART_FAIL),
     {{'l', 3, false, 7, 7, 0}, {'n', 5, false, 7, 7, 0}}, 1, 3, 7, 7, false, false, 0, 3, 5},
    {"else_of_unrelated_block_takes_every_platform", true, Line(1, false), {{'l', 3, false, 7, 7, 0}}, 0, 2, 7, 7,
     true, true, 0, 3, 0},
    {"elif_taken_after_false_if", true, Line(1, false), {{'e', 2, true, ARM_HOLD, ARM_FAIL, 0}}, 0, 1, 2, 0, false,
     true, 1, 0, 0},
    {"elif_not_taken_after_taken_if", true, Line(1, true), {{'e', 2, true, 7, 7, 0}}, 0, 1, 7, 0, false, false, 1,
     0, 0},
    // Behind a condition that holds everywhere, nothing takes the elif.
    {"elif_behind_a_condition_that_always_holds", true, Line(1, true, 7, 0), {{'e', 2, true, ARM_HOLD, ARM_FAIL, 0}},
     0, 1, 0, 0, false, false, 1, 0, 0},
    {"elif_else_endif", true, Line(1, false, X86_HOLD, X86_FAIL),
     {{'e', 3, true, ARM_HOLD, ARM_FAIL, 0}, {'l', 5, false, 7, 7, 0}, {'n', 7, false, 7, 7, 0}}, 3, 3, 7, 4, false,
     false, 1, 5, 7},
    {"two_elifs", true, Line(1, false),
     {{'e', 2, false, 7, 7, 0}, {'e', 3, false, 7, 7, 0}, {'n', 4, false, 7, 7, 0}}, 2, 3, 7, 0, false, false, 2, 0,
     4},
    {"second_else_refused", true, Line(1, false),
     {{'l', 2, false, 7, 7, 0}, {'l', 3, false, 7, 7, -1}, {'n', 4, false, 7, 7, 0}}, 1, 3, 7, 7, true, true, 0, 2,
     4},
    {"elif_after_else_refused", true, Line(1, false), {{'l', 2, false, 7, 7, 0}, {'e', 3, true, 7, 7, -1}}, 0, 2, 7,
     7, true, true, 0, 2, 0},
    {"second_endif_refused", true, Line(1, true), {{'n', 2, false, 7, 7, 0}, {'n', 3, false, 7, 7, -1}}, 0, 3, 7, 0,
     false, true, 0, 0, 2},
    {"else_after_endif_refused", true, Line(1, true), {{'n', 2, false, 7, 7, 0}, {'l', 3, false, 7, 7, -1}}, 0, 3, 7,
     0, false, true, 0, 0, 2},
    {"disabled_block_takes_nothing", false, Line(1, false), {{'e', 2, true, 7, 7, 0}, {'l', 3, false, 7, 7, 0}}, 0,
     2, 7, 7, false, false, 1, 3, 0},
};

INSTANTIATE_TEST_SUITE_P(Blocks, CondMacroBlockCaseTest, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// The else group inside a group labelled enclosing: where every earlier
// condition can fail, within the enclosing label; and whether the block is
// reported (some label differs from the enclosing one).
struct ElseCase {
    const char* name;
    std::uint32_t enclosing;
    std::uint32_t startHold, startFail;
    std::uint32_t elifHold, elifFail;  // 0, 0: no elif line
    std::uint32_t elsePlatform;
    bool reported;
};

class CondMacroBlockElseTest : public ::testing::TestWithParam<ElseCase> {};

TEST_P(CondMacroBlockElseTest, ElseNarrowedToTheEnclosingGroup)
{
    const ElseCase& c = GetParam();
    CondMacroBlock b;
    b.SetEnclosingPlatform(c.enclosing);
    ASSERT_EQ(b.SetStartLine("a.c", Divuvazov::IF_TYPE_IF, Line(1, false, c.startHold, c.startFail), true), 0);
    std::uint32_t labels = b.GetStartLine().platformType;
    EXPECT_EQ(labels, c.startHold & c.enclosing);
    if (c.elifHold != 0 || c.elifFail != 0) {
        ASSERT_EQ(b.SetElifLine(Line(2, false, c.elifHold, c.elifFail)), 0);
        labels |= b.GetElifLine().back().platformType;
    }
    ASSERT_EQ(b.SetElseLine(3), 0);
    EXPECT_EQ(b.GetElseLine().platformType, c.elsePlatform);
    ASSERT_EQ(b.SetEndLine(4), 0);
    EXPECT_EQ(b.GetPlatformType(), labels | c.elsePlatform);
    EXPECT_EQ(b.IsReported(), c.reported);
}

const ElseCase kElseCases[] = {
    {"top_level_rest", 7, X86_HOLD, X86_FAIL, 0, 0, 6, true},
    {"top_level_part_rest", 7, PART_HOLD, PART_FAIL, 0, 0, 7, true},
    {"top_level_x86_then_arm", 7, X86_HOLD, X86_FAIL, ARM_HOLD, ARM_FAIL, 4, true},
    {"top_level_unrelated", 7, 7, 7, 0, 0, 7, false},
    {"top_level_never_then_everything", 7, 0, 7, 0, 0, 7, false},
    {"part_inside_x86", 1, PART_HOLD, PART_FAIL, 0, 0, 1, false},
    {"unrelated_inside_arm", 2, 7, 7, 0, 0, 2, false},
    {"rest_within_x86_and_arm", 3, X86_HOLD, X86_FAIL, 0, 0, 2, true},
    {"elif_chain_inside_x86_and_arm", 3, X86_HOLD, X86_FAIL, ARM_HOLD, ARM_FAIL, 0, true},
    {"rest_within_arm_and_other", 6, ARM_HOLD, ARM_FAIL, 0, 0, 4, true},
    {"part_of_arm_within_arm_and_other", 6, 2, 7, 0, 0, 6, true},
};

INSTANTIATE_TEST_SUITE_P(Else, CondMacroBlockElseTest, ::testing::ValuesIn(kElseCases),
                         [](const ::testing::TestParamInfo<ElseCase>& info) { return info.param.name; });

TEST(CondMacroBlockTest, StartLineTakesNameTypeAndPlatform)
{
    CondMacroBlock b;
    CondMacroLine start = Line(7, true, ARM_HOLD, ARM_FAIL);
    start.platformRelated = true;
    ASSERT_EQ(b.SetStartLine("x.h", Divuvazov::IF_TYPE_IFNDEF, start, true), 0);
    EXPECT_EQ(b.GetIfType(), Divuvazov::IF_TYPE_IFNDEF);
    EXPECT_TRUE(b.GetStartLine().platformRelated);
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
