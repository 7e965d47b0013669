// The text that conditional directives take, compared with the host's
// "gcc -E -P" on the same sources (white space and line markers removed).
#include <gtest/gtest.h>

#include <string>

#include "HostCommand.h"
#include "cond_run_driver.h"

namespace {

// The strings are borrowed pointers to literals, so a row can be copied freely by gtest. A null
// header means the source is compiled without "h.h" beside it.
struct CompareCase {
    const char* name;
    const char* main;
    const char* header;  // "h.h", or null
};

class CondGccCompareTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CondGccCompareTest, SameTextAsGcc)
{
    // Without a host gcc there is no reference text, so the case is skipped, not failed.
    if (!HostGccInstalled()) {
        GTEST_SKIP() << "no host gcc";
    }
    const CompareCase& c = GetParam();
    std::map<std::string, std::string> files = {{"main.c", c.main}};
    if (c.header != nullptr) {
        files["h.h"] = c.header;
    }
    // The same map feeds this run and, below, the files on disk, so both preprocessors read
    // identical sources.
    CondRun run = RunCondSource(files);
    ASSERT_EQ(run.rc, 0) << ::testing::PrintToString(run.errors);

    TempTree tree;
    for (const auto& [name, text] : files) {
        tree.Write(name, text);
    }
    const std::string expected = SqueezedLines(RunHostGccE(tree.Root(), "main.c").text);
    // Two empty texts would compare equal, so an empty answer from gcc ends the test before the
    // comparison.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(SqueezedLines(run.text), expected) << run.text;
}

// In chain_of_elifs V is 3, so "three" and "end" remain. In else_after_taken_elif the second
// "#elif 1" is true too, but a group was already taken, so "y" and "end" remain. In
// function_like_name_without_arguments, F has no "(" on its own directive line, so it is a plain
// identifier worth 0 and "(1)" is skipped; F(1) is 1, so "both" stays.
const CompareCase kCompareCases[] = {
    {"chain_of_elifs",
     "#define V 3\n#if V == 1\none\n#elif V == 2\ntwo\n#elif V == 3\nthree\n#else\nother\n#endif\nend\n", nullptr},
    {"nested_in_taken_and_skipped",
     "#define A\n#ifdef A\na1\n#ifndef B\nnb\n#if 0\nx\n#else\ny\n#endif\n#endif\n#else\n#ifdef A\nno\n#endif\n#endif\nend\n",
     nullptr},
    {"else_after_taken_elif",
     "#if 0\nx\n#elif 1\ny\n#elif 1\nz\n#else\nw\n#endif\nend\n", nullptr},
    {"defines_in_groups",
     "#if 1\n#define T 1\n#else\n#define T 2\n#endif\n#if 0\n#define U 1\n#endif\n#ifdef U\nu\n#else\nnu T\n#endif\n",
     nullptr},
    {"skipped_prose_and_junk",
     "#if 0\nwe don't build this\n\"open\n@ ` \\ $\n#error it's here\n#unknown ' x\n#endif\nint after;\n", nullptr},
    {"comments_and_directives",
     "#if 0 /* why */\n/*\n#else\n*/\n#endif // done\n#ifdef Q /* a\n b */\nq\n#else /* c */\nnq\n#endif\n", nullptr},
    {"guarded_header_twice",
     "#include \"h.h\"\n#include \"h.h\"\nint n = H;\n", "#ifndef H_G\n#define H_G\n#define H 7\nint h;\n#endif\n"},
    {"conditions_on_header_macros",
     "#include \"h.h\"\n#if defined(H) && H > 5\nbig\n#elif defined H\nsmall\n#endif\n",
     "#define H 6\n"},
    {"function_like_name_without_arguments",
     "#define F(x) x\n#if F\n(1)\n#endif\n#if F(1) && defined F\nboth\n#endif\nend\n", nullptr},
    {"comments_over_lines_on_directive_lines",
     "#if 0 /* a\n#endif */\nno\n#else /* b\n#endif */\nyes\n#endif /* c\n#else */\n"
     "#if 1\n#if 0 /* d\n */\n#else /* e\n */\n#endif /* f\n */\n#else /* g\n */\nno2\n#endif\nend\n",
     nullptr},
    {"deep_nesting",
     "#if 1\n#if 1\n#if 0\n#if 1\nno\n#endif\n#elif 1\n#if 1\nyes\n#endif\n#endif\n#endif\n#endif\nend\n", nullptr},
};

// The row's name becomes part of the test's name, so it must be unique and hold letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Sources, CondGccCompareTest, ::testing::ValuesIn(kCompareCases),
                         [](const ::testing::TestParamInfo<CompareCase>& info) { return info.param.name; });

}  // namespace
