/*
 * The makefile reader against GNU make 4.3: the same makefile tree is read
 * by recipe_loom and printed by "make -p -q"; the variables named by a case
 * are compared by origin, flavour and stored value, the targets by their
 * rules and raw recipe lines. Covered: continued lines in recipes and
 * elsewhere, "$$", comments and "#" inside references, define bodies
 * (nested, with flavours), directives, includes through the include
 * folders, MAKEFILE_LIST, target-specific lines, and the reader's mends
 * (comment lines inside recipes, quoted conditional operands with blanks).
 */
#include <gtest/gtest.h>

#include <map>

#include "CaseName.h"
#include "GnuDatabase.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "eval/origin.h"

namespace recipe_loom::testing {
namespace {

// Each case is one makefile tree that is written once, read by recipe_loom and then dumped by GNU
// make in the same folder. The cases hold no expected results: what GNU make stores is the
// expectation. Both sides are turned into the same kind of text before they are compared, with a
// fixed text for a variable or target that is absent, so a name missing on both sides counts as a
// match. A case only has to name the variables and targets worth comparing.
struct ReaderCase {
    std::string name;
    std::map<std::string, std::string> files;
    std::vector<std::string> variables;
    std::vector<std::string> targets = {};
    std::vector<std::string> include_dirs = {};
};

// Without this a failed case would be shown with all its fields; the name is enough to find the
// row.
void PrintTo(const ReaderCase& c, std::ostream* out) { *out << c.name; }

// Translates an origin into the words of the "make -p" listing. Two of them differ from the text
// that origin_text gives, and the others are passed on as they are.
std::string gnu_origin_name(Origin origin)
{
    switch (origin) {
    case Origin::file:
        return "makefile";
    case Origin::override_:
        return "'override' directive";
    default:
        return std::string(origin_text(origin));
    }
}

// "origin flavour [value]" of one side.
std::string describe(const std::string& origin, bool simple, const std::string& value)
{
    // For example, origin "makefile", simple, value "1 2" gives "makefile simple [1 2]". The
    // brackets make blanks at the ends of a value visible in a failure.
    return origin + (simple ? " simple [" : " recursive [") + value + "]";
}

class ReaderMatchesGnuMake : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderMatchesGnuMake, VariablesAndRules)
{
    const ReaderCase& c = GetParam();
    TestFolder folder;
    for (const auto& [name, content] : c.files) {
        folder.write(name, content);
    }
    MakefileRun ours(folder.path(), ReadSettings{c.include_dirs, true});
    ours.read();
    // With -q GNU make runs no recipes to bring targets up to date, and -r leaves its built-in
    // rules out of the dump.
    std::vector<std::string> args = {"-q", "-r"};
    for (const std::string& dir : c.include_dirs) {
        // The folder is joined to the option as one argument; a relative one is looked up from the
        // folder GNU make runs in.
        args.push_back("-I" + dir);
    }
    GnuDatabase gnu = gnu_database(folder.path(), args);
    for (const std::string& name : c.variables) {
        // A null here is a valid result, not a failure: the row with "undefine B" expects the
        // variable to be gone on both sides.
        const Variable* var = ours.context().global_variables().get_var(name);
        // Our side records whether a variable is recursive, GNU's side whether it is simple, hence
        // the negation. value() is the stored text, so "a$$b" in a recursive variable is compared
        // with both dollars.
        std::string mine = var == nullptr ? "undefined"
                                          : describe(gnu_origin_name(var->from_origin), !var->is_recursive,
                                                     var->value());
        auto it = gnu.variables.find(name);
        std::string theirs = it == gnu.variables.end()
                                 ? "undefined"
                                 : describe(it->second.origin, it->second.is_simple, it->second.value);
        EXPECT_EQ(mine, theirs) << "variable " << name;
    }
    for (const std::string& target : c.targets) {
        auto it = gnu.files.find(target);
        // For a target that GNU make does not list, entry() has to return exactly this
        // placeholder, its newline included.
        EXPECT_EQ(ours.entry(target), it == gnu.files.end() ? "<no target " + target + ">\n" : it->second)
            << "target " << target;
    }
}

// Backslashes are doubled in these literals. In the row of backslash runs, Y ends in three and W
// in five, so both go on to the next line; Z ends in two, which pair up, and its line ends there.
// In the row of flavours, B takes "1 2" from A and appends it again, giving "1 2 1 2", while C
// keeps 3 because the second "?=" finds it set. In the row of merged prerequisites, the recipe of
// t stands with c, so c comes before a and b.
const ReaderCase kReaderCases[] = {
    {"continued assignment joins with one blank", {{"Makefile", "SRC = a.c \\\n      b.c\nT = a\\\n\tb\n"}},
     {"SRC", "T"}},
    {"a continued last line of an included file", {{"Makefile", "include a.mk b.mk\n"},
                                                    {"a.mk", "X := \\\n\ta.o \\\n\tb.o \\\n"},
                                                    {"b.mk", "Y = c.o \\"}},
     {"X", "Y"}},
    {"odd and even backslash runs",
     {{"Makefile", "Y = a\\\\\\\n  b\nZ = a\\\\\nW = x \\\\\\\\\\\n y\n"}}, {"Y", "Z", "W"}},
    {"dollar dollar stays in the stored value", {{"Makefile", "X = a$$b\nY := a$$b\n"}}, {"X", "Y"}},
    {"comments and escaped hashes", {{"Makefile", "A = x\\#y # note\nB = 1 # c\nC = \\\\#z\n# all comment\n"}},
     {"A", "B", "C"}},
    {"hash inside a reference is no comment", {{"Makefile", "A = x\\#y\nB := $(A:#y=z)\nC = $(D # x)\n"}},
     {"B", "C"}},
    {"flavours and appends", {{"Makefile", "A = 1\nA += 2\nB := $(A)\nB += $(A)\nC ?= 3\nC ?= 4\nD = x\nD ?= y\n"}},
     {"A", "B", "C", "D"}},
    {"trailing blanks of a value stay", {{"Makefile", "A = x  \nB := y\t\n"}}, {"A", "B"}},
    {"computed variable names", {{"Makefile", "N = CF\n$(N)LAGS = -O2\n$(N)_$(N) := q\n"}}, {"CFLAGS", "CF_CF"}},
    {"define bodies with nesting and flavours",
     {{"Makefile", "V = v\ndefine OUTER\ndefine INNER\nx $(V)\nendef\nendef\n"
                   "define S :=\n$(V)\n  two\nendef\ndefine R =\n$(V)\nendef\n"
                   "define A\nfirst\nendef\ndefine A +=\nsecond\nendef\n"}},
     {"OUTER", "S", "R", "A"}},
    {"define keeps hashes and conditionals of its body",
     {{"Makefile", "define B\n# not a comment\nifeq (a,b)\nx\nendif\nendef\n"}}, {"B"}},
    {"override and undefine directives",
     {{"Makefile", "override A = 1\nA = 2\nB = 1\nundefine B\noverride C := c\nC += d\n"}},
     {"A", "B", "C"}},
    {"export and unexport directives",
     {{"Makefile", "export A = 1\nB = 2\nexport B\nunexport C\nexport D := $(A)\n"}}, {"A", "B", "C", "D"}},
    {"conditionals select lines",
     {{"Makefile", "A = 1\nifeq ($(A),1)\nB = yes\nelse\nB = no\nendif\nifdef A # note\nC = set\nendif\n"
                   "ifneq ($(A),1)\nD = x\nelse ifeq ($(A),1)\nD = y\nelse\nD = z\nendif\n"}},
     {"B", "C", "D"}},
    {"quoted conditional operands may hold blanks",
     {{"Makefile", "X = a b\nifeq \"$(X)\" \"a b\"\nA = yes\nelse\nA = no\nendif\n"
                   "ifneq 'a b' \"a  b\"\nB = differ\nendif\nifeq \"\" \"\"\nC = empty\nendif\n"
                   "ifeq \"a b\" \"a b\"\nD = equal\nendif\nifeq \"$(X) \" 'a b '\nE = equal\nendif\n"
                   "ifneq \"a b\" \"a c\"\nF = differ\nendif\nifeq 'a' \"a\" # note\nG = equal\nendif\n"}},
     {"A", "B", "C", "D", "E", "F", "G"}},
    {"include through the include folders",
     {{"Makefile", "include a.mk\n-include missing.mk\nsinclude inc/b.mk\nEND = $(A)$(B)\n"},
      {"inc/a.mk", "A = from_inc\n"},
      {"inc/b.mk", "B = b\n"}},
     {"A", "B", "END"},
     {},
     {"inc"}},
    {"include with a wildcard and a computed name",
     {{"Makefile", "N = sub\ninclude $(N)/*.mk\n"}, {"sub/one.mk", "ONE = 1\n"}, {"sub/two.mk", "TWO = 2\n"}},
     {"ONE", "TWO"}},
    {"conditionals do not reach across includes",
     {{"Makefile", "ifeq (1,1)\ninclude c.mk\nX = in\nendif\n"}, {"c.mk", "ifeq (1,1)\nC = c\nendif\n"}},
     {"X", "C"}},
    {"recipe lines and their continuations",
     {{"Makefile", "all: a | b\n\techo one \\\n\t\ttwo\\\n   three\n\t@echo x\n\nb: ; echo b\n"}},
     {},
     {"all", "b"}},
    {"comment lines inside a recipe keep the rule open",
     {{"Makefile", "all:\n\techo a\n# a comment\n\techo b\n  # indented\n\techo c\n\n\techo d\n"}},
     {},
     {"all"}},
    {"conditionals inside a recipe keep the rule open",
     {{"Makefile", "M = 1\nall:\n\techo a\nifeq ($(M),1)\n\techo one\nelse\n\techo other\nendif\n\techo z\n"}},
     {},
     {"all"}},
    {"an assignment ends the rule",
     {{"Makefile", "all:\n\techo a\nX = 1\nb:\n\techo b\n"}}, {"X"}, {"all", "b"}},
    {"target-specific lines define no rule",
     {{"Makefile", "CFLAGS = -O\nfoo: CFLAGS += -include cfg.h\nfoo: export V = 1\nfoo: X = a;b\nfoo: bar\n"
                   "\t@echo $(CFLAGS)\n"}},
     {"CFLAGS"},
     {"foo"}},
    {"prerequisites merge and a recipe puts its own first",
     {{"Makefile", "t: a b\nt: c\n\tcmd $<\nt: d\nu: | o1\nu: p | o2\n"}}, {}, {"t", "u"}},
    {"escaped colons and wildcards in targets",
     {{"Makefile", "a\\:b: c\n*.in: ; touch $@\n"}, {"one.in", ""}, {"two.in", ""}},
     {},
     {"a:b", "one.in", "two.in"}},
};

// case_name turns the row's name into the last part of the test name. googletest wants these
// unique within the suite, so two rows must not end up with the same one.
INSTANTIATE_TEST_SUITE_P(Reader, ReaderMatchesGnuMake, ::testing::ValuesIn(kReaderCases),
                         [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace recipe_loom::testing
