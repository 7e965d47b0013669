/*
 * The __has_ operators in running text, where gcc rejects what it cannot
 * expand: __has_include and __has_include_next outside a directive, a name
 * without its "(", an operand that is no identifier (or two joined by
 * "::"). Each fails the run with gcc's message; what gcc expands is
 * compared with gcc by the conformance fixture has_operators_in_text.
 * The values come from the answers the run installs, the ones its
 * conditions get: under the stand-in host of these tests every one is 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "SchedHarness.h"

namespace {

struct TextCase {
    const char* name;
    const char* source;
    int result;
    const char* error;   // the ERROR line, or nullptr
    const char* output;  // the text lines of the ".i", or nullptr
};

const TextCase CASES[] = {
    {"IncludeOutsideDirective", "int a = __has_include(<stdio.h>);\n", -1,
     "\"__has_include\" used outside of preprocessing directive", nullptr},
    {"IncludeNextOutsideDirective", "#define H __has_include_next(<stdio.h>)\nint a = H;\n", -1,
     "\"__has_include_next\" used outside of preprocessing directive", nullptr},
    {"MissingParen", "int a = __has_builtin;\n", -1, "missing '(' after \"__has_builtin\"", nullptr},
    {"MissingParenInExpansion", "#define B __has_builtin + 1\nint a = B;\n", -1,
     "missing '(' after \"__has_builtin\"", nullptr},
    {"NumberOperand", "int a = __has_attribute(1);\n", -1, "macro \"__has_attribute\" requires an identifier",
     nullptr},
    {"EmptyOperand", "int a = __has_cpp_attribute();\n", -1,
     "macro \"__has_cpp_attribute\" requires an identifier", nullptr},
    {"TwoColonsTwice", "int a = __has_attribute(a::b::c);\n", -1, "macro \"__has_attribute\" requires an identifier",
     nullptr},
    {"AnsweredByTheRunsAnswers", "int a = __has_builtin(__builtin_expect) + __has_attribute(gnu::unused);\n", 0,
     nullptr, "int a = 0 + 0;\n"},
    // In a condition the evaluator reads them, also through a macro.
    {"ConditionStillReadsThem",
     "#define H(x) __has_include(x)\n#if H(<no/such.h>) || __has_builtin(x)\nint no;\n#else\nint yes;\n#endif\n", 0,
     nullptr, "int yes;\n"},
    {"DefinedInRunningTextIsNoCall", "#ifdef __has_builtin\nint known;\n#endif\n", 0, nullptr, "int known;\n"},
};

class HasOperatorsText : public ::testing::TestWithParam<TextCase> {};

}  // namespace

TEST_P(HasOperatorsText, ExpandOrFailAsGcc)
{
    const TextCase& c = GetParam();
    TempTree tree;
    SchedHarness::InstallFakeGcc(tree, {});
    const std::string source = tree.Write("src/case.c", c.source);
    SchedHarness::Run run = SchedHarness::RunSource(source);
    EXPECT_EQ(run.Result(), c.result);
    if (c.error != nullptr) {
        EXPECT_TRUE(LogCapture::Has("ERROR", c.error)) << c.error;
    } else {
        EXPECT_TRUE(LogCapture::Texts("ERROR").empty());
    }
    if (c.output != nullptr) {
        EXPECT_EQ(SchedHarness::TextLines(run.output), c.output) << run.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HasOperatorsText, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });
