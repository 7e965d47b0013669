// Skipping of false groups through whole runs: only directives matter there,
// nested groups are tracked, and names defined there get the platform of
// their group.
#include <gtest/gtest.h>

#include <string>

#include "directives/ScanningScheduler.h"
#include "cond_run_driver.h"

namespace {

const std::map<std::string, std::uint32_t> kWhiteList = {{"X86_M", 1}, {"ARM_M", 2}};

// Text in a false group that no token rule takes, or that would be an error
// in taken text, neither fails the run nor hides the group's end.
TEST(SkipGroupsTest, AnythingGoesInAFalseGroup)
{
    const char* bodies[] = {
        "we don't build this\n",
        "printf(\"unterminated);\n",
        "@ ` $ \x01 \\ q\n",
        "x = 1'000'000;\n",
        "# it's prose behind a hash\n",
        "#error don't do this\n",
        "#warning it's old\n",
        "#unknown 'x\n",
        "#assert machine(x86)\n",
        "#include <nowhere/at/all.h>\n",
        "#pragma once\n",
        "#\n",
        "# 12 \"x.c\" 2\n",
        "#line nonsense\n",
        "/* comment \n over lines */\n",
        "s = R\"raw(\n#endif\n)raw\";\n",
        "#if 1 +\n#elif (\n#else junk\n#endif junk\n",
    };
    for (const char* body : bodies) {
        const std::string source = std::string("#if 0\n") + body + "#elif 0\n" + body + "#else\nint taken;\n#endif\nint after;\n";
        CondRun run = RunCondSource({{"main.c", source}});
        ASSERT_EQ(run.rc, 0) << body << ::testing::PrintToString(run.errors);
        EXPECT_TRUE(run.errors.empty()) << body << ::testing::PrintToString(run.errors);
        EXPECT_NE(run.text.find("int taken;"), std::string::npos) << body << run.text;
        EXPECT_NE(run.text.find("int after;"), std::string::npos) << body << run.text;
        ASSERT_EQ(run.blocks.size(), 1u) << body;
        EXPECT_EQ(run.blocks[0].GetBlockPattern(), 3u) << body;
    }
}

// A comment that starts in skipped text hides the directives inside it.
TEST(SkipGroupsTest, CommentHidesDirectives)
{
    CondRun run = RunCondSource({{"main.c", "#if 0\n/*\n#else\n#endif\n*/\n#else\nint taken;\n#endif\n"}});
    ASSERT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    ASSERT_EQ(run.blocks.size(), 1u);
    EXPECT_EQ(run.blocks[0].GetElseLine().lineNum, 6u);
    EXPECT_EQ(run.blocks[0].GetEndLine().lineNum, 8u);
    EXPECT_NE(run.text.find("int taken;"), std::string::npos);
}

// Deeply nested groups in skipped text change only the if-stack.
TEST(SkipGroupsTest, NestingIsTracked)
{
    std::string source = "#ifdef UNDEF\n";
    for (int i = 0; i < 50; ++i) {
        source += i % 3 == 0 ? "#if 1\n" : (i % 3 == 1 ? "#ifdef A\n" : "#ifndef B\n");
        source += "#elif 1\n#else\n";
    }
    for (int i = 0; i < 50; ++i) {
        source += "#endif\n";
    }
    source += "#else\nint taken;\n#endif\n";
    CondRun run = RunCondSource({{"main.c", source}});
    ASSERT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    ASSERT_EQ(run.blocks.size(), 1u);
    EXPECT_EQ(run.blocks[0].GetElseLine().lineNum, 202u);
    EXPECT_EQ(run.blocks[0].GetEndLine().lineNum, 204u);
    EXPECT_TRUE(run.blocks[0].GetElifLine().empty());
    EXPECT_NE(run.text.find("int taken;"), std::string::npos);
}

// A definition in a false group defines its name where that group can be
// taken (not on the host), so a later "#ifdef" of it takes that label; a
// group no platform takes gives the name nothing.
TEST(SkipGroupsTest, DefinitionInFalseGroupGivesItsNameTheGroupsLabel)
{
    const struct {
        const char* source;
        std::uint32_t label;
    } cases[] = {
        {"#ifdef X86_M\n#define IN_SKIP 1\n#endif\n#ifdef IN_SKIP\n#endif\n", 1},
        {"#ifdef ARM_M\n#define IN_SKIP(a) a\n#endif\n#ifdef IN_SKIP\n#endif\n", 2},
        {"#if 1\n#elif defined(ARM_M)\n#define IN_SKIP\n#endif\n#ifdef IN_SKIP\n#endif\n", 7},
        {"#if 0\n#define IN_SKIP\n#endif\n#ifdef IN_SKIP\n#endif\n", 7},
    };
    for (const auto& c : cases) {
        CondRun run = RunCondSource({{"main.c", c.source}}, kWhiteList);
        ASSERT_EQ(run.rc, 0) << c.source << ::testing::PrintToString(run.errors);
        if (run.macros.count("IN_SKIP") != 0) {
            EXPECT_EQ(run.macros.at("IN_SKIP").typeMask & Divuvazov::IDENTIFY_DEFINED, 0u) << c.source;
        }
        ASSERT_EQ(run.blocks.size(), 2u) << c.source;
        EXPECT_EQ(run.blocks[1].GetStartLine().platformType, c.label) << c.source;
        EXPECT_EQ(run.blocks[1].GetStartLine().platformRelated, c.label != 7) << c.source;
        EXPECT_EQ(run.blocks[1].IsReported(), c.label != 7) << c.source;
    }
}

TEST(SkipGroupsTest, DirectiveKinds)
{
    const struct {
        const char* name;
        std::uint32_t kind;
    } cases[] = {
        {"if", 0}, {"ifdef", 1}, {"ifndef", 2}, {"elif", 3}, {"else", 4}, {"endif", 5},
        {"error", 6}, {"warning", 7}, {"define", 9}, {"include", 8}, {"IF", 8}, {"", 8}, {"endif2", 8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScanningScheduler::GetCondMacroType(c.name), c.kind) << c.name;
    }
}

}  // namespace
