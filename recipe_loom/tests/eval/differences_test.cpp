/*
 * The deliberate differences from GNU make 4.3, pinned: each row holds
 * recipe_loom's value and, beside it, what GNU make gives for the same
 * makefile lines (both sides are run, so the table stays true for both).
 *
 *   "::=" recursive           reader: "=", "::=" and "!=" all define recursive variables
 *   "$1" outside $(call)      a missing one-digit name stays as written
 *   substitution references   the value is expanded again, every "%" of "to" takes the stem
 *   leading "make"            replaced by the program's own invocation
 *   $(@D) of "/t.o"           the folder part "/" (GNU: empty)
 *   $+ and $<                 order-only prerequisites count
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "ExpansionCases.h"
#include "Snippet.h"

namespace recipe_loom::testing {
namespace {

struct GlobalDifference {
    GlobalCase input;
    std::string ours;
    // GNU make's output; when gnu_fails, a text its error message holds.
    std::string gnu;
    bool gnu_fails = false;
};

void PrintTo(const GlobalDifference& d, std::ostream* out) { *out << d.input.name; }

class GlobalDifferences : public ::testing::TestWithParam<GlobalDifference> {};

TEST_P(GlobalDifferences, PinnedBesideGnuMake)
{
    const GlobalDifference& d = GetParam();
    EXPECT_EQ(ours_global(d.input), "[" + d.ours + "]\n");
    if (d.gnu_fails) {
        GnuResult result = run_gnu_make(d.input.lines + "\n$(info [" + d.input.text + "])\nall: ; @:\n");
        EXPECT_NE(result.status, 0);
        EXPECT_NE(result.output.find(d.gnu), std::string::npos) << result.output;
    } else {
        EXPECT_EQ(gnu_global(d.input), "[" + d.gnu + "]\n");
    }
}

const GlobalDifference kGlobalDifferences[] = {
    {{"posix simple assignment is recursive", "B = 1\nA ::= $(B)\nB = 2", "$(A)"}, "2", "1"},
    {{"positional parameter outside call", "", "<$1>"}, "<$1>", "<>"},
    {{"substitution expands a simple value again", "X := $$a\na = A", "$(X:A=b)"}, "b", "$a"},
    {{"substitution puts the stem in every percent", "X = a", "$(X:%=%-%)"}, "a-a", "a-%"},
    {{"leading make becomes the program", "make = /opt/t/bin/recipe_loom --log-level INFO\nD = sub",
      "make -C $(D) all"},
     "/opt/t/bin/recipe_loom --log-level INFO -C sub all", "make -C sub all"},
};

INSTANTIATE_TEST_SUITE_P(Expansion, GlobalDifferences, ::testing::ValuesIn(kGlobalDifferences),
                         [](const auto& info) { return case_name(info.param.input.name); });

struct RuleDifference {
    RuleCase input;
    std::string ours;
    std::string gnu;
};

void PrintTo(const RuleDifference& d, std::ostream* out) { *out << d.input.name; }

class RuleDifferences : public ::testing::TestWithParam<RuleDifference> {};

TEST_P(RuleDifferences, PinnedBesideGnuMake)
{
    const RuleDifference& d = GetParam();
    EXPECT_EQ(ours_rule(d.input), "[" + d.ours + "]\n");
    EXPECT_EQ(gnu_rule(d.input), "[" + d.gnu + "]\n");
}

const RuleDifference kRuleDifferences[] = {
    {{"folder part of a root file", "/t.o:", {"/t.o"}, "$(@D) $(@F)"}, "/ t.o", " t.o"},
    {{"all prerequisites include order-only ones", "t: a b a | c a\na b c: ; @:", {"t"}, "$+"}, "a b a c a", "a b a"},
    {{"first prerequisite may be order-only", "t: | a\na: ; @:", {"t"}, "<$<>"}, "<a>", "<>"},
};

INSTANTIATE_TEST_SUITE_P(Expansion, RuleDifferences, ::testing::ValuesIn(kRuleDifferences),
                         [](const auto& info) { return case_name(info.param.input.name); });

}  // namespace
}  // namespace recipe_loom::testing
