/*
 * Expansion of function-free texts compared with GNU make 4.3: the same
 * definitions are read by the test's snippet reader and by "make -f", and
 * the expansion of the same text is compared with what GNU make prints for
 * '$(info [text])' (global scope) or for a recipe 'echo [text]' (rule
 * scope, with target-specific variables and automatic variables). Flavours,
 * appends, conditional assignments, override, command-line and environment
 * origins with and without -e, undefine, computed names, substitution
 * references, private and inherited target-specific variables, and the
 * automatic variables with their D and F forms.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "ExpansionCases.h"

namespace recipe_loom::testing {
namespace {

// A fixture takes a single parameter type, so texts expanded outside any rule have their own,
// apart from the rule cases below.
class GlobalExpansion : public ::testing::TestWithParam<GlobalCase> {};

// No expected value is written down: GNU make's run is the reference, so a row can fail through a
// change on either side. Rows on which the two are meant to differ do not belong in this table.
TEST_P(GlobalExpansion, MatchesGnuMake)
{
    const GlobalCase& c = GetParam();
    // Both helpers return the value in square brackets with a line end, which keeps empty results
    // and outer blanks visible. A failure prints the definitions, a divider and the text, enough
    // to repeat the case by hand.
    EXPECT_EQ(ours_global(c), gnu_global(c)) << c.lines << "\n---\n" << c.text;
}

// After the text come the command-line variables, the environment and the -e switch, each
// optional; a row with only an environment needs an empty {} before it. In "append to simple
// expands at once" the += reads B while it is 1, so the result is "x 1" although B ends as 2. In
// "computed names" the inner references give "B_1", whose value is "z". Angle brackets in a text
// show where an empty value or a blank stands.
const GlobalCase kGlobalCases[] = {
    {"recursive binds late", "A = $(B)\nB = 1", "$(A)"},
    {"simple binds early", "B = 1\nA := $(B)\nB = 2", "$(A)"},
    {"conditional keeps existing", "X = b\nX ?= a", "$(X)"},
    {"conditional defines missing", "X ?= a", "$(X)"},
    {"conditional is recursive", "X ?= $(Y)\nY = late", "$(X)"},
    {"append to recursive stays recursive", "A = x\nA += $(B)\nB = y", "$(A)"},
    {"append to simple expands at once", "B = 1\nA := x\nA += $(B)\nB = 2", "$(A)"},
    {"append twice", "A = 1\nA += 2\nA += 3", "$(A)"},
    {"append to a missing variable adds no blank", "X += c", "<$(X)>"},
    {"append to an empty variable adds no blank", "X =\nX += c\nY :=\nY += d", "<$(X)><$(Y)>"},
    {"append of nothing leaves the value", "X = a\nX +=\nZ := a\nZ += $(E)\nR = a\nR += $(E)", "<$(X)><$(Z)><$(R)>"},
    {"command line beats the makefile", "CFLAGS = -g", "$(CFLAGS)", {{"CFLAGS", "-O2"}}},
    {"override beats the command line", "override CFLAGS = -g", "$(CFLAGS)", {{"CFLAGS", "-O2"}}},
    {"append to a command-line variable is ignored", "X += b", "$(X)", {{"X", "a"}}},
    {"override append to a command-line variable", "override X += b", "$(X)", {{"X", "a"}}},
    {"makefile beats the environment", "CC = gcc", "$(CC)", {}, {{"CC", "envcc"}}},
    {"environment beats the makefile under -e", "CC = gcc", "$(CC)", {}, {{"CC", "envcc"}}, true},
    {"override beats the environment under -e", "override CC = gcc", "$(CC)", {}, {{"CC", "envcc"}}, true},
    {"conditional keeps the environment", "X ?= m", "$(X)", {}, {{"X", "e"}}},
    {"environment value is recursive", "Y = why", "$(X)", {}, {{"X", "$(Y)"}}},
    {"undefine a file variable", "X = 1\nundefine X", "<$(X)>"},
    {"undefine keeps a command-line variable", "undefine X", "<$(X)>", {{"X", "c"}}},
    {"override undefine removes a command-line variable", "override undefine X", "<$(X)>", {{"X", "c"}}},
    {"computed names", "A = B\nN = 1\nB_1 = z", "$($(A)_$(N))"},
    {"computed name in braces", "V = W\nW = deep", "${${V}}"},
    {"one-character names", "x = 5\n@ = at", "$x$@"},
    {"dollar dollar", "X = $$HOME", "$(X) $$y"},
    {"missing variable is empty", "", "<$(NOPE)><${NOPE}><$Q>"},
    {"substitution of suffixes", "X = a.c b.c c.h", "$(X:.c=.o)"},
    {"substitution with a pattern", "X = src/a.c src/b.c", "$(X:src/%.c=obj/%.o)"},
    {"substitution of a simple variable", "X := a.c b.c", "$(X:.c=)"},
    {"substitution with computed parts", "F = .c\nT = .o\nX = a.c", "$(X:$(F)=$(T))"},
    {"substitution joins the words with single blanks", "X = a.c  b.c \t c.h", "<$(X:.c=.o)>"},
    {"brackets nest inside a reference", "X = (a)\nY = $(X)", "$(Y)"},
    {"export names a variable", "X = 1\nexport X", "$(X)"},
    {"bare export creates nothing visible", "export NEW", "<$(NEW)>"},
};

// case_name turns the free wording of a row into a name GoogleTest accepts, so rows need wordings
// that stay distinct after that.
INSTANTIATE_TEST_SUITE_P(Variables, GlobalExpansion, ::testing::ValuesIn(kGlobalCases),
                         [](const auto& info) { return case_name(info.param.name); });

// Rule cases carry more than global ones: the targets whose scopes apply and, where needed, a stem
// or an archive member.
class RuleExpansion : public ::testing::TestWithParam<RuleCase> {};

// Covers what a global expansion cannot reach: values that depend on the target being built and on
// the targets that led to it.
TEST_P(RuleExpansion, MatchesGnuMake)
{
    const RuleCase& c = GetParam();
    // The same definitions go to both sides. The target list is not part of the failure text, so
    // look it up in the table by the row's name.
    EXPECT_EQ(ours_rule(c), gnu_rule(c)) << c.lines << "\n---\n" << c.text;
}

// The target list runs from the outermost target to the one the text is expanded for. With {"foo",
// "bar"}, bar inherits V from foo and gives "<1>"; once V is private to foo, bar sees "<>". After
// the text come the stem, the archive member and the command-line variables, so a row with only
// the last needs two empty strings before it. In "target and first prerequisite" a is listed
// twice, but $^ names it once. In "folder and file parts" b.c has no folder, so its D form is ".".
const RuleCase kRuleCases[] = {
    {"target-specific append", "V = a\nt: V += x", {"t"}, "$(V)"},
    {"target-specific leaves the global alone", "V = a\nt: V = own", {"top", "t"}, "$(V)"},
    {"target-specific simple", "A = 1\nt: V := $(A)\nA = 2", {"t"}, "$(V)"},
    {"inherited by a prerequisite", "foo: V = 1", {"foo", "bar"}, "<$(V)>"},
    {"private seen by its own target", "foo: private V = 1", {"foo"}, "<$(V)>"},
    {"private hidden from a prerequisite", "foo: private V = 1", {"foo", "bar"}, "<$(V)>"},
    {"override target-specific beats the command line", "t: override V = file", {"t"}, "$(V)", "", "",
     {{"V", "cmd"}}},
    {"target-specific never beats the command line", "t: V = file", {"t"}, "$(V)", "", "", {{"V", "cmd"}}},
    {"target-specific append to a command-line variable is ignored", "t: V += x", {"t"}, "$(V)", "", "",
     {{"V", "cmd"}}},
    {"override target-specific append to a command-line variable", "t: override V += x", {"t"}, "$(V)", "", "",
     {{"V", "cmd"}}},
    {"command-line flags reach every target as given", "CFLAGS = -O2\nt: CFLAGS += -fPIC\nu: CFLAGS = -Os",
     {"top", "t", "u"}, "$(CFLAGS)", "", "", {{"CFLAGS", "-g"}}},
    {"target-specific append to a missing variable adds no blank", "t: V += y", {"t"}, "<$(V)>"},
    {"target-specific append of nothing adds the blank", "X = a\nt: X +=", {"t"}, "<$(X)>"},
    {"target and first prerequisite", "t: a b a | c a\na b c: ; @:", {"t"}, "$@ $< $^ $|"},
    {"folder and file parts", "dir/sub/t.o: src/a.c b.c\nsrc/a.c b.c: ; @:", {"dir/sub/t.o"},
     "$(@D) $(@F) $(<D) $(<F) $(^D) $(^F)"},
    {"stem and its parts", "x.o: %.o: %.c\nx.c: ; @:", {"x.o"}, "$* $(*D) $(*F)", "x"},
    {"archive member", "lib.a(m.o):", {"lib.a(m.o)"}, "$% $@ $(%D) $(%F)", "", "m.o"},
};

// The prefix is the same as for the global table; the fixture's name keeps the full test names
// apart, so a row only has to differ from the others in its own table.
INSTANTIATE_TEST_SUITE_P(Variables, RuleExpansion, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace recipe_loom::testing
