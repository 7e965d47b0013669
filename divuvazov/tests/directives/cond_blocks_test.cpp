// Conditional blocks through whole runs: the records of the blocks (lines,
// shape, platform bits), their order, include guards, and the errors of
// misplaced or unfinished directives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cond_run_driver.h"
#include "SchedHarness.h"

namespace {

struct ExpectedBlock {
    const char* file;  // base name
    std::uint32_t start;
    std::vector<std::uint32_t> elifs;
    std::uint32_t elseLine;
    std::uint32_t end;
    std::uint32_t pattern;
    std::uint32_t platform;       // of the closed block: the union of its labels
    std::uint32_t startPlatform;  // the label of its first group
    Divuvazov::IfType type;
    bool reported;  // some label differs from the enclosing group's
};

struct BlockCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<ExpectedBlock> blocks;
};

// Names of a part of each platform (like __SSE2__): they can hold only on
// their platform, and fail anywhere; and __x86_64__, which names all of x86
// (the host here does not define it).
const std::map<std::string, std::uint32_t> kWhiteList = {
    {"X86_M", 1}, {"ARM_M", 2}, {"OTHER_M", 4}, {"__x86_64__", 1}};

class CondBlockTableTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(CondBlockTableTest, RecordsMatch)
{
    const BlockCase& c = GetParam();
    CondRun run = RunCondSource(c.files, kWhiteList);
    ASSERT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    ASSERT_EQ(run.blocks.size(), c.blocks.size());
    for (std::size_t i = 0; i < c.blocks.size(); ++i) {
        const ExpectedBlock& e = c.blocks[i];
        const CondMacroBlock& b = run.blocks[i];
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(CondBaseName(b.GetBlockFileName()), e.file);
        EXPECT_EQ(b.GetBlockStartLine(), e.start);
        std::vector<std::uint32_t> elifs;
        for (const auto& l : b.GetElifLine()) {
            elifs.push_back(l.lineNum);
        }
        EXPECT_EQ(elifs, e.elifs);
        EXPECT_EQ(b.GetElseLine().lineNum, e.elseLine);
        EXPECT_EQ(b.GetEndLine().lineNum, e.end);
        EXPECT_EQ(b.GetBlockPattern(), e.pattern);
        EXPECT_EQ(b.GetPlatformType(), e.platform);
        EXPECT_EQ(b.GetStartLine().platformType, e.startPlatform);
        EXPECT_EQ(b.GetIfType(), e.type);
        EXPECT_EQ(b.IsReported(), e.reported);
        EXPECT_EQ(b.GetBlockStatus(), 3u);
    }
}

using Divuvazov::IF_TYPE_IF;
using Divuvazov::IF_TYPE_IFDEF;
using Divuvazov::IF_TYPE_IFNDEF;

// Labels are platform bits (x86 1, arm 2, other 4); a group no platform
// can take has the label 0.
const BlockCase kBlockCases[] = {
    {"if0_else",
     {{"main.c", "int a;\n#if 0\nno\n#else\nyes\n#endif\n"}},
     {{"main.c", 2, {}, 4, 6, 1, 7, 0, IF_TYPE_IF, false}}},
    {"if1_elif_else",
     {{"main.c", "#if 1\na\n#elif 1\nb\n#else\nc\n#endif\n"}},
     {{"main.c", 1, {3}, 5, 7, 3, 7, 7, IF_TYPE_IF, false}}},
    {"false_if_true_elif_else",
     {{"main.c", "#if 0\n#elif 1\nx\n#else\ny\n#endif\n"}},
     {{"main.c", 1, {2}, 4, 6, 3, 7, 0, IF_TYPE_IF, false}}},
    {"two_elifs_no_else",
     {{"main.c", "#if 0\n#elif 0\n#elif 1\n#endif\n"}},
     {{"main.c", 1, {2, 3}, 0, 4, 2, 7, 0, IF_TYPE_IF, false}}},
    {"inner_blocks_sorted_by_start",
     {{"main.c", "#ifdef UNDEF_X\n#if 1\n#endif\n#else\n#if 1\n#elif 0\n#endif\n#endif\n"}},
     {{"main.c", 1, {}, 4, 8, 1, 7, 7, IF_TYPE_IFDEF, false},
      {"main.c", 5, {6}, 0, 7, 2, 7, 7, IF_TYPE_IF, false}}},
    // The #else of a part is taken on every platform (x86 without the
    // feature), and so is "#ifndef": neither tells a platform apart.
    {"x86_name_with_else_and_ifndef",
     {{"main.c", "#ifdef X86_M\n#else\n#endif\n#ifndef X86_M\n#endif\n"}},
     {{"main.c", 1, {}, 2, 3, 1, 7, 1, IF_TYPE_IFDEF, true}, {"main.c", 4, {}, 0, 5, 0, 7, 7, IF_TYPE_IFNDEF, false}}},
    {"else_of_unrelated_block_takes_the_enclosing_label",
     {{"main.c", "#if 0\n#else\n#endif\n"}},
     {{"main.c", 1, {}, 2, 3, 1, 7, 0, IF_TYPE_IF, false}}},
    {"nested_blocks_inherit_platform",
     {{"main.c", "int a;\n#ifndef __x86_64__\n#ifdef PLAIN\n#endif\n#endif\n"}},
     {{"main.c", 2, {}, 0, 5, 0, 6, 6, IF_TYPE_IFNDEF, true}, {"main.c", 3, {}, 0, 4, 0, 6, 6, IF_TYPE_IFDEF, false}}},
    // A whole file inside "#ifndef": its guard, defined nowhere before.
    {"guard_of_a_file_takes_every_platform",
     {{"main.c", "#ifndef G_H\n#ifdef X86_M\n#endif\n#endif\n"}},
     {{"main.c", 1, {}, 0, 4, 0, 7, 7, IF_TYPE_IFNDEF, false}, {"main.c", 2, {}, 0, 3, 0, 1, 1, IF_TYPE_IFDEF, true}}},
    // A macro defined outside every test is defined on every platform.
    {"name_defined_everywhere_tells_no_platform",
     {{"main.c", "#define ARM_M 1\n#ifdef ARM_M\n#endif\n"}},
     {{"main.c", 2, {}, 0, 3, 0, 7, 7, IF_TYPE_IFDEF, false}}},
    {"other_platform_inside_platform_group_gives_none",
     {{"main.c", "#ifndef __x86_64__\n#if defined(X86_M)\n#endif\n#endif\n"}},
     {{"main.c", 1, {}, 0, 4, 0, 6, 6, IF_TYPE_IFNDEF, true}, {"main.c", 2, {}, 0, 3, 0, 0, 0, IF_TYPE_IF, false}}},
    {"elif_platform_from_its_condition",
     {{"main.c", "#if defined(X86_M)\n#elif defined(ARM_M)\n#else\n#endif\n"}},
     {{"main.c", 1, {2}, 3, 4, 3, 7, 1, IF_TYPE_IF, true}}},
    // Behind a group every platform takes, the #elif is taken nowhere.
    {"elif_after_group_taken_everywhere_is_taken_nowhere",
     {{"main.c", "#if 1\n#elif defined(ARM_M)\n#else\n#endif\n"}},
     {{"main.c", 1, {2}, 3, 4, 3, 7, 7, IF_TYPE_IF, false}}},
    {"text_after_ifdef_name_dropped",
     {{"main.c", "#ifdef A junk 'x\n#endif\n"}},
     {{"main.c", 1, {}, 0, 2, 0, 7, 7, IF_TYPE_IFDEF, false}}},
    {"nested_directives_in_skipped_group_leave_no_lines",
     {{"main.c", "#if 0\n#if 1\n#elif 1\n#else\n#endif\n#ifdef A\n#endif\n#else\n#endif\n"}},
     {{"main.c", 1, {}, 8, 9, 1, 7, 0, IF_TYPE_IF, false}}},
    {"elif_and_else_after_taken_group_nested",
     {{"main.c", "#if 1\n#if 1\n#elif 0\n#else\n#endif\n#endif\n"}},
     {{"main.c", 1, {}, 0, 6, 0, 7, 7, IF_TYPE_IF, false}, {"main.c", 2, {3}, 4, 5, 3, 7, 7, IF_TYPE_IF, false}}},
    {"blocks_by_file_then_line",
     {{"main.c", "#if 1\n#include \"b.h\"\n#include \"a.h\"\n#endif\n"},
      {"a.h", "\n#ifdef Q\n#endif\n"},
      {"b.h", "#if 0\n#endif\n"}},
     {{"a.h", 2, {}, 0, 3, 0, 7, 7, IF_TYPE_IFDEF, false},
      {"b.h", 1, {}, 0, 2, 0, 0, 0, IF_TYPE_IF, false},
      {"main.c", 1, {}, 0, 4, 0, 7, 7, IF_TYPE_IF, false}}},
    {"line_directive_does_not_move_record_lines",
     {{"main.c", "#line 100\n#if 0\n#endif\n"}},
     {{"main.c", 2, {}, 0, 3, 0, 0, 0, IF_TYPE_IF, false}}},
};

INSTANTIATE_TEST_SUITE_P(Sources, CondBlockTableTest, ::testing::ValuesIn(kBlockCases),
                         [](const ::testing::TestParamInfo<BlockCase>& info) { return info.param.name; });

// Sources that fail the run, with the ERROR line they must give.
struct FailCase {
    const char* name;
    std::map<std::string, std::string> files;
    const char* error;
};

class CondFailTest : public ::testing::TestWithParam<FailCase> {};

TEST_P(CondFailTest, RunFailsWithTheLine)
{
    const FailCase& c = GetParam();
    CondRun run = RunCondSource(c.files, kWhiteList);
    EXPECT_EQ(run.rc, -1);
    std::string wanted = c.error;
    bool found = false;
    for (const std::string& e : run.errors) {
        found = found || e == wanted;
    }
    EXPECT_TRUE(found) << "wanted: " << wanted << "\ngot: " << ::testing::PrintToString(run.errors);
}

const FailCase kFailCases[] = {
    {"else_alone", {{"main.c", "#else\n"}}, "#else by itself."},
    {"endif_alone", {{"main.c", "int a;\n#endif\n"}}, "#endif by itself."},
    {"elif_alone", {{"main.c", "#elif 1\n"}}, "#elif by itself."},
    // gcc's "#else after #else" and "#elif after #else", whichever group was taken.
    {"else_after_else_of_taken_group", {{"main.c", "#if 1\n#else\n#else\n#endif\n"}}, "#else after #else"},
    {"elif_after_else_of_taken_group", {{"main.c", "#if 1\n#else\n#elif 1\n#endif\n"}}, "#elif after #else"},
    {"else_after_taken_else", {{"main.c", "#if 0\n#else\n#else\n#endif\n"}}, "#else after #else"},
    {"elif_after_taken_else", {{"main.c", "#if 0\n#else\n#elif 1\n#endif\n"}}, "#elif after #else"},
    {"else_after_else_of_skipped_nested_block", {{"main.c", "#if 0\n#if 1\n#else\n#else\n#endif\n#endif\n"}},
     "#else after #else"},
    {"elif_after_else_after_taken_elif", {{"main.c", "#if 0\n#elif 1\n#else\n#elif 1\n#endif\n"}},
     "#elif after #else"},
    {"ifdef_without_name", {{"main.c", "#ifdef\n#endif\n"}}, "Identifier expected following #ifdef."},
    {"ifndef_without_name", {{"main.c", "#ifndef 1\n#endif\n"}}, "Identifier expect follow #ifndef."},
    {"tokens_after_if_expression", {{"main.c", "#if 1 2\n#endif\n"}}, "End of line expected after #if expression."},
    {"tokens_after_skipped_elif", {{"main.c", "#if 0\n#elif 1 2\n#endif\n"}},
     "End of line expected following #elif expr."},
    {"input_ends_in_first_group", {{"main.c", "#if 0\nx\n"}}, "not endif finished! BlockStatus is: 0"},
    {"input_ends_in_elif_group", {{"main.c", "#if 0\n#elif 0\n"}}, "not endif finished! BlockStatus is: 1"},
    {"input_ends_in_else_group", {{"main.c", "#if 1\n#else\n"}}, "not endif finished! BlockStatus is: 2"},
};

INSTANTIATE_TEST_SUITE_P(Sources, CondFailTest, ::testing::ValuesIn(kFailCases),
                         [](const ::testing::TestParamInfo<FailCase>& info) { return info.param.name; });

// Sources that gcc accepts with a warning, or without one: the run goes on
// and gives the text lines of gcc.
struct AcceptCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::vector<std::string> warnings;  // the WARNING lines, in order
    const char* text;                   // the ".i" text lines
};

class CondAcceptTest : public ::testing::TestWithParam<AcceptCase> {};

// The warnings with each "In file(...)" naming the file by its base name.
std::vector<std::string> WithBaseNames(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        const std::string mark = "In file(";
        const std::size_t open = line.find(mark);
        const std::size_t close = open == std::string::npos ? open : line.find(')', open);
        if (close != std::string::npos) {
            const std::string path = line.substr(open + mark.size(), close - open - mark.size());
            line.replace(open + mark.size(), path.size(), CondBaseName(path));
        }
    }
    return lines;
}

TEST_P(CondAcceptTest, RunGoesOn)
{
    const AcceptCase& c = GetParam();
    CondRun run = RunCondSource(c.files, kWhiteList);
    EXPECT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    EXPECT_EQ(WithBaseNames(run.warnings), c.warnings);
    EXPECT_EQ(SchedHarness::TextLines(run.text), c.text);
}

const AcceptCase kAcceptCases[] = {
    // "#endif FOO" of legacy code: a warning, the label passed over as text.
    {"tokens_after_else", {{"main.c", "#if 0\n#else x\nint e;\n#endif\n"}}, {"End of line expected after #else."},
     "int e;\n"},
    {"tokens_after_endif", {{"main.c", "#if 1\nint t;\n#endif x 'y\nint a;\n"}},
     {"End of line expected after #endif", "missing terminating ' character. In file(main.c), line(3)."},
     "int t;\nint a;\n"},
    {"tokens_after_else_of_taken_group", {{"main.c", "#if 1\nint t;\n#else x\nint e;\n#endif\n"}},
     {"End of line expected after #else."}, "int t;\n"},
    {"tokens_after_skipped_endif", {{"main.c", "#if 0\nint s;\n#endif x\nint a;\n"}},
     {"End of line expected after #endif."}, "int a;\n"},
    {"comment_after_endif", {{"main.c", "#if 1\n#endif /* one\n two */\nint a;\n"}}, {}, "int a;\n"},
    {"text_after_comment_after_endif", {{"main.c", "#if 1\n#endif /* one\n two */ int b;\nint a;\n"}},
     {"End of line expected after #endif"}, "int a;\n"},
    // Text of a group not taken is not checked.
    {"skipped_define_without_name", {{"main.c", "#if 0\n#define\n#define \"text\"\n#undef 1\n#endif\nint a;\n"}},
     {}, "int a;\n"},
    // An "#elif" after a taken group is not evaluated.
    {"empty_elif_after_taken_group", {{"main.c", "#if 1\nint t;\n#elif\nint e;\n#endif\n"}},
     {"primary expression expected, not 34"}, "int t;\n"},
    {"unparsable_elif_after_taken_group", {{"main.c", "#if 0\n#elif 1\nint t;\n#elif (\n#elif 1 / 0\n#endif\n"}},
     {"primary expression expected, not 34"}, "int t;\n"},
};

INSTANTIATE_TEST_SUITE_P(Sources, CondAcceptTest, ::testing::ValuesIn(kAcceptCases),
                         [](const ::testing::TestParamInfo<AcceptCase>& info) { return info.param.name; });

TEST(CondBlocksTest, AcceptedTrailingTokensAfterElifOfTakenBlock)
{
    CondRun run = RunCondSource({{"main.c", "#if 1\n#elif 1 2\n#endif\n"}});
    EXPECT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    ASSERT_EQ(run.blocks.size(), 1u);
    EXPECT_EQ(run.blocks[0].GetBlockPattern(), 2u);
}

// A block opened in a header and left open there fails the run; the
// includer's "#endif" does not close it.
TEST(CondBlocksTest, BlockLeftOpenInItsFileFailsNamingIt)
{
    const struct {
        const char* header;
        const char* directive;
    } cases[] = {
        {"int h;\n#ifndef UNDEF_G\nint g;\n", "ifndef"},  // taken group
        {"int h;\n#ifdef UNDEF_G\nint g;\n", "ifdef"},    // skipped group
        {"#if 1\n#else\nint g;\n", "if"},                 // skipped else group
        {"#if 0\n", "if"},                                  // the header's last line
    };
    for (const auto& c : cases) {
        CondRun run = RunCondSource({{"main.c", "#if 1\n#include \"h.h\"\n#endif\nint m;\n"}, {"h.h", c.header}});
        EXPECT_EQ(run.rc, -1) << c.header;
        bool named = false;
        for (const std::string& e : run.errors) {
            named = named || (e.rfind(std::string("#") + c.directive + " at ", 0) == 0 &&
                              e.find("/h.h:") != std::string::npos &&
                              e.find("has no #endif in its file.") != std::string::npos);
        }
        EXPECT_TRUE(named) << c.header << ::testing::PrintToString(run.errors);
        // The main file's block is not recorded as closed by the header's.
        for (const CondMacroBlock& b : run.blocks) {
            EXPECT_NE(CondBaseName(b.GetBlockFileName()), "h.h");
        }
    }
}

// A block still open when the input ends fails the run, naming the block,
// also when it was opened in a header and nothing after it is conditional.
TEST(CondBlocksTest, BlockOpenAtTheEndFailsNamingIt)
{
    const struct {
        std::map<std::string, std::string> files;
        const char* prefix;
        const char* file;
    } cases[] = {
        {{{"main.c", "#include \"h.h\"\nint m;\n"}, {"h.h", "#ifndef UNDEF_G\nint g;\n"}}, "#ifndef at ", "/h.h:1 "},
        {{{"main.c", "#include \"h.h\"\nint m;\n"}, {"h.h", "#if 0\n#else\nint g;\n"}}, "#if at ", "/h.h:1 "},
        {{{"main.c", "int a;\n#if 1\nint x;\n"}}, "#if at ", "/main.c:2 "},
        {{{"main.c", "#ifdef A\n#else\nint x;\n"}}, "#ifdef at ", "/main.c:1 "},
        // A header cannot close its includer's block either.
        {{{"main.c", "#if 1\n#include \"h.h\"\nint m;\n"}, {"h.h", "#endif\n"}}, "#if at ", "/main.c:1 "},
    };
    for (const auto& c : cases) {
        CondRun run = RunCondSource(c.files);
        EXPECT_EQ(run.rc, -1);
        bool named = false;
        for (const std::string& e : run.errors) {
            named = named || (e.rfind(c.prefix, 0) == 0 && e.find(c.file) != std::string::npos &&
                              e.find("has no #endif in its file.") != std::string::npos);
        }
        EXPECT_TRUE(named) << c.prefix << c.file << ::testing::PrintToString(run.errors);
    }
}

TEST(CondBlocksTest, IncludeGuardRecordedOnlyForAWholeGuardedFile)
{
    const struct {
        const char* header;
        bool guarded;
    } cases[] = {
        {"#ifndef H_G\n#define H_G\nint h;\n#endif\n\n/* tail */\n", true},
        {"// lead\n#ifndef H_G\n#define H_G\nint h;\n#endif\n", true},
        {"#ifndef H_G\n#define H_G\n#endif\nint after;\n", false},
        {"#if 1\n#endif\n#ifndef H_G\n#define H_G\n#endif\n", false},
        {"#ifndef H_G\n#define H_G\n#else\n#endif\n", false},
        {"#ifndef H_G\n#ifndef INNER_G\n#define H_G\n#endif\n#endif\n", true},
        {"#ifndef H_G\n#define H_G\n#endif\n#ifndef B_G\n#define B_G\n#endif\n", false},
    };
    for (const auto& c : cases) {
        CondRun run = RunCondSource({{"main.c", "#include \"h.h\"\n#include \"h.h\"\n"}, {"h.h", c.header}});
        ASSERT_EQ(run.rc, 0) << c.header << ::testing::PrintToString(run.errors);
        if (c.guarded) {
            EXPECT_EQ(run.sentries["h.h"], "H_G") << c.header;
        } else {
            EXPECT_EQ(run.sentries.count("h.h"), 0u) << c.header;
        }
    }
}

TEST(CondBlocksTest, TakenAndSkippedTextInTheOutput)
{
    CondRun run = RunCondSource(
        {{"main.c", "#if 0\nint no1;\n#elif 1\nint yes1;\n#else\nint no2;\n#endif\n#ifdef UNDEF\nint no3;\n"
                    "#else\nint yes2;\n#endif\n#ifndef UNDEF\nint yes3;\n#endif\n"}});
    ASSERT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    for (const char* yes : {"int yes1;", "int yes2;", "int yes3;"}) {
        EXPECT_NE(run.text.find(yes), std::string::npos) << yes << "\n" << run.text;
    }
    for (const char* no : {"no1", "no2", "no3", "#if", "#else", "#endif", "#elif"}) {
        EXPECT_EQ(run.text.find(no), std::string::npos) << no << "\n" << run.text;
    }
}

// A block comment after the name of an "#ifdef" or "#ifndef" is skipped as
// a whole, even when it ends on a later line.
TEST(CondBlocksTest, CommentAfterIfdefNameSkippedWhole)
{
    CondRun run = RunCondSource({{"main.c",
                                  "#ifndef UNDEF /* a comment\n   int broken = ; */\nint ok1;\n#endif\n"
                                  "#ifdef UNDEF /* another\n#endif this is no directive */\nint no;\n#endif\n"
                                  "int ok2;\n"}});
    ASSERT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    EXPECT_NE(run.text.find("int ok1;"), std::string::npos) << run.text;
    EXPECT_NE(run.text.find("int ok2;"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("broken"), std::string::npos) << run.text;
    EXPECT_EQ(run.text.find("int no;"), std::string::npos) << run.text;
    ASSERT_EQ(run.blocks.size(), 2u);
    EXPECT_EQ(run.blocks[0].GetEndLine().lineNum, 4u);
    EXPECT_EQ(run.blocks[1].GetBlockStartLine(), 5u);
    EXPECT_EQ(run.blocks[1].GetEndLine().lineNum, 8u);
}

// Records what a run reports, in order.
class EventLog final : public Divuvazov::EngineObserver {
public:
    void MacroExpanded(const Divuvazov::MacroInfo& use, bool inSystemHeader) override
    {
        Add("expanded", use, inSystemHeader);
    }
    void DefinedQueried(const Divuvazov::MacroInfo& use, bool inSystemHeader) override
    {
        Add("queried", use, inSystemHeader);
    }
    void FileIncluded(const std::string& fileName, const std::string& includerName) override
    {
        events.push_back("included " + CondBaseName(fileName) + " from " + CondBaseName(includerName));
    }
    void ConditionalBlockClosed(const CondMacroBlock& block) override
    {
        events.push_back("block " + std::to_string(block.GetBlockStartLine()) + "-" +
                         std::to_string(block.GetEndLine().lineNum) + " " + std::to_string(block.GetPlatformType()));
    }
    int RunFinished(const std::string& jsonName, const FileInputBufferLogger& /*fileTable*/) override
    {
        events.push_back("finished " + CondBaseName(jsonName));
        return 0;
    }
    std::vector<std::string> events;

private:
    void Add(const char* what, const Divuvazov::MacroInfo& use, bool inSystemHeader)
    {
        events.push_back(std::string(what) + " " + use.macroName + ":" + std::to_string(use.macroLine) + " " +
                         std::to_string(use.archType) + (inSystemHeader ? " sys" : ""));
    }
};

// Every expansion and every query is reported, also of macros without
// platform bits (what is kept of them is the recorder's choice), each block
// at its #endif with the union of its labels, and the end of the run once.
// ARCH, defined outside every test, is defined on every platform whatever
// it expands to.
TEST(EngineObserverTest, ARunReportsItsUsesBlocksAndEnd)
{
    EventLog log;
    CondRun run = RunCondSource({{"main.c",
                                  "#define ARCH X86_M\n"
                                  "#define PLAIN 1\n"
                                  "#ifdef ARCH\n"
                                  "ARCH PLAIN\n"
                                  "#endif\n"
                                  "#if defined(ARCH) && PLAIN\n"
                                  "#if 1\n"
                                  "#endif\n"
                                  "#endif\n"}},
                                kWhiteList, &log);
    ASSERT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);
    EXPECT_TRUE(run.blocks.empty());
    EXPECT_EQ(log.events, (std::vector<std::string>{"queried ARCH:3 0", "expanded ARCH:4 0", "expanded PLAIN:4 0",
                                                 "block 3-5 7", "queried ARCH:6 0", "expanded PLAIN:6 0",
                                                 "block 7-8 7", "block 6-9 7", "finished main.json"}));
}

// Each file an include line enters is reported when its text is about to
// be read, nested includes in the order they are met; a header that is not
// read again (its guard defined, "#pragma once") is not reported. The
// recorder keeps the same list.
TEST(EngineObserverTest, ARunReportsTheFilesItsIncludesEnter)
{
    const std::map<std::string, std::string> files = {
        {"main.c", "#include \"a.h\"\n#include \"b.h\"\n#include \"once.h\"\n#include \"once.h\"\n"
                   "#include \"c.h\"\n#include \"c.h\"\n"},
        {"a.h", "#include \"b.h\"\nint a;\n"},
        {"b.h", "#ifndef B_H\n#define B_H\nint b;\n#endif\n"},
        {"once.h", "#pragma once\nint once;\n"},
        {"c.h", "int c;\n"},
    };
    EventLog log;
    CondRun observed = RunCondSource(files, {}, &log);
    ASSERT_EQ(observed.rc, 0) << ::testing::PrintToString(observed.errors);
    EXPECT_EQ(log.events, (std::vector<std::string>{"included a.h from main.c", "included b.h from a.h",
                                                 "block 1-4 7", "included once.h from main.c",
                                                 "included c.h from main.c", "included c.h from main.c",
                                                 "finished main.json"}));

    CondRun recorded = RunCondSource(files);
    ASSERT_EQ(recorded.rc, 0) << ::testing::PrintToString(recorded.errors);
    std::vector<std::string> kept;
    for (const ArchitectureRecorder::Inclusion& inclusion : recorded.inclusions) {
        kept.push_back(CondBaseName(inclusion.fileName) + " from " + CondBaseName(inclusion.includerName));
    }
    EXPECT_EQ(kept, (std::vector<std::string>{"a.h from main.c", "b.h from a.h", "once.h from main.c",
                                              "c.h from main.c", "c.h from main.c"}));
}

}  // namespace
