/*
 * Make conditionals compared with GNU make 4.3: which marker lines ("L1",
 * "L2", ...) of a snippet lie in active branches. GNU make sees each
 * marker as '$(info Lx)'. Then the errors' exact texts, beside GNU
 * make's where it stops on the same snippet.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CaseName.h"
#include "Snippet.h"
#include "base/make_exception.h"
#include "base/text.h"

namespace recipe_loom::testing {
namespace {

// Each row becomes one test. The lines are joined by "\n" with none after the last, since both
// readers take them in that form. The expected markers are not stored, because GNU make's own run
// supplies them.
struct CondCase {
    std::string name;
    std::string lines;
};

// GoogleTest finds this by argument type and prints the row's name when a test fails. Without it
// the struct would be dumped as raw bytes.
void PrintTo(const CondCase& c, std::ostream* out) { *out << c.name; }

// The marker of a line "L<digits>" (blanks around allowed), or "".
std::string marker_of(const std::string& line)
{
    std::string_view text = trim(line);
    // The size test comes first, so an empty line never reaches text[0] and a bare "L" is refused.
    // "L12" passes because "12" holds nothing but digits; "L1x" fails at the "x".
    bool marker = text.size() > 1 && text[0] == 'L'
                  && text.substr(1).find_first_not_of("0123456789") == std::string_view::npos;
    return marker ? std::string(text) : std::string();
}

// Gives the active markers in the form '$(info)' prints them, one to a line, so that both sides
// compare as plain strings. For "ifdef NOPE\nL1\nelse\nL2\nendif" the result is "L2\n".
std::string ours_markers(const std::string& lines)
{
    Snippet snippet;
    snippet.read(lines);
    std::string out;
    for (const std::string& line : snippet.active_lines()) {
        // An active line without a marker has no counterpart in GNU make's output, so it must not
        // get into the result.
        if (!marker_of(line).empty()) {
            out += marker_of(line) + "\n";
        }
    }
    return out;
}

// The snippet for GNU make: each marker line becomes '$(info Lx)'.
std::string gnu_makefile(const std::string& lines)
{
    std::istringstream in(lines);
    std::string makefile;
    std::string line;
    // getline drops the line end and also returns a last line that has none. The "\n" added below
    // therefore ends every line, and a closing "endif" stays apart from the rule appended after
    // the loop.
    while (std::getline(in, line)) {
        std::string marker = marker_of(line);
        // Only a marker line is rewritten, and its blanks go: "  L1" becomes "$(info L1)".
        // Directives and definitions pass unchanged, indentation included, because that layout is
        // part of what is compared.
        makefile += marker.empty() ? line : "$(info " + marker + ")";
        makefile += "\n";
    }
    // GNU make needs a goal, or it stops with an error after reading. The recipe runs a silent
    // no-op, so nothing but the markers is printed. The rule stands last to keep the snippet's
    // line numbers as they are.
    return makefile + "all: ; @:\n";
}

std::string gnu_markers(const std::string& lines)
{
    GnuResult result = run_gnu_make(gnu_makefile(lines));
    // A non-fatal check, since an ASSERT macro cannot be used in a function that returns a value.
    // The comparison still runs after a failure, and make's output shows why it stopped.
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

class Conditionals : public ::testing::TestWithParam<CondCase> {};

TEST_P(Conditionals, SelectTheSameLinesAsGnuMake)
{
    // Whole outputs are compared, so a missing, extra or misplaced marker fails alike. The snippet
    // is printed as well, because the row's name does not show it.
    EXPECT_EQ(ours_markers(GetParam().lines), gnu_markers(GetParam().lines)) << GetParam().lines;
}

// Give each branch of a row its own marker, or a wrong choice could go unseen. In the nested
// inactive row the outer (1,2) is false, so the true inner (1,1) must not bring L1 back, nor its
// else L2; L3 is skipped too and only L4 remains.
const CondCase kCases[] = {
    {"ifdef of an empty variable", "EMPTY =\nifdef EMPTY\nL1\nelse\nL2\nendif"},
    {"ifndef of an empty variable", "EMPTY =\nifndef EMPTY\nL1\nendif"},
    {"ifdef of an undefined variable", "ifdef NOPE\nL1\nelse\nL2\nendif"},
    {"ifdef looks at the unexpanded value", "X = $(EMPTY)\nifdef X\nL1\nendif"},
    {"ifdef of a computed name", "N = FOO\nFOO = 1\nifdef $(N)\nL1\nendif"},
    {"ifdef with blanks around the name", "FOO = 1\nifdef   FOO   \nL1\nendif"},
    {"ifeq with an empty operand", "A =\nifeq ($(A),)\nL1\nendif"},
    {"ifeq skips blanks before the second operand", "ifeq (a, a)\nL1\nendif\nifeq (a, b)\nL2\nendif"},
    {"a blank before the first operand counts", "ifeq ( a,a)\nL1\nelse\nL2\nendif"},
    {"ifeq ignores blanks after the parenthesis", "ifeq (x,x)   \nL1\nendif"},
    {"ifeq with commas inside a reference", "X = (a,b)\nifeq ($(X),(a,b))\nL1\nendif"},
    {"ifneq of different texts", "ifneq (a,b)\nL1\nelse\nL2\nendif"},
    {"ifneq of equal expansions", "A = 1\nB = 1\nifneq ($(A),$(B))\nL1\nelse\nL2\nendif"},
    {"quote form with double quotes", "A = x\nifeq \"$(A)\" \"x\"\nL1\nendif"},
    {"quote form with mixed quotes", "ifeq 'a' \"a\"\nL1\nendif\nifneq \"a\" 'b'\nL2\nendif"},
    {"quoted operands hold blanks", "X = a b\nifeq \"a b\" \"a b\"\nL1\nelse\nL2\nendif\nifeq '$(X)' \"a b\"\nL3\nendif"},
    {"else ifeq takes the middle branch", "ifeq (1,2)\nL1\nelse ifeq (1,1)\nL2\nelse\nL3\nendif"},
    {"a taken branch skips the rest", "ifeq (1,1)\nL1\nelse ifeq (1,1)\nL2\nelse\nL3\nendif"},
    {"else ifdef chain", "B = 1\nifdef A\nL1\nelse ifdef B\nL2\nelse ifndef C\nL3\nendif"},
    {"else ifneq chain falls to else", "ifeq (1,2)\nL1\nelse ifneq (1,1)\nL2\nelse\nL3\nendif"},
    {"nesting in an active branch",
     "ifeq (1,1)\nifeq (1,2)\nL1\nelse\nL2\nendif\nL3\nelse\nL4\nendif"},
    {"nesting in an inactive branch is ignored with its else",
     "ifeq (1,2)\nifeq (1,1)\nL1\nelse\nL2\nendif\nL3\nelse\nL4\nendif"},
    {"conditions see earlier definitions", "A = 1\nifeq ($(A),1)\nB = 2\nendif\nifeq ($(B),2)\nL1\nendif"},
    {"inactive definitions do not happen", "ifeq (1,2)\nB = 2\nendif\nifndef B\nL1\nendif"},
    {"indented directives", "  ifeq (1,1)\n  L1\n  else\n  L2\n  endif"},
};

// GoogleTest wants distinct test names of letters, digits and underscores, hence case_name; two
// rows must not end up with the same name.
INSTANTIATE_TEST_SUITE_P(Condition, Conditionals, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return case_name(info.param.name); });

// The message is the exception's whole text. A message that starts with "*** " is also looked for
// in GNU make's output; the others are checked on our side only.
struct CondError {
    std::string name;
    std::string lines;
    std::string message;
};

void PrintTo(const CondError& e, std::ostream* out) { *out << e.name; }

class ConditionErrors : public ::testing::TestWithParam<CondError> {};

TEST_P(ConditionErrors, FailTheRunWithTheirText)
{
    Snippet snippet;
    try {
        snippet.read(GetParam().lines);
        // Reached only if read() returns normally, which would otherwise let the test pass without
        // checking a message.
        ADD_FAILURE() << "no failure";
    } catch (const MakeScanException& failure) {
        // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(failure.what(), GetParam().message.c_str());
    }
    if (GetParam().message.starts_with("*** ")) {
        GnuResult result = run_gnu_make(gnu_makefile(GetParam().lines));
        EXPECT_NE(result.output.find("Makefile:1: " + GetParam().message), std::string::npos) << result.output;
    }
}

// In "ifdef A\nendif\nendif" the first endif closes the only level and the second finds none. The
// row with (1,2) shows that text after endif is refused even when the branch was not taken.
const CondError kErrors[] = {
    {"text after endif", "ifeq (1,1)\nendif foo", "Redundant text after 'endif' keyword"},
    {"endif without a conditional", "A = 1\nendif", "Redundant 'endif'"},
    {"endif once too often", "ifdef A\nendif\nendif", "Redundant 'endif'"},
    {"text after endif inside an inactive branch", "ifeq (1,2)\nendif x", "Redundant text after 'endif' keyword"},
    {"else without a conditional", "else", "Redundant 'else'"},
    // As GNU make stops on them (the reader puts the file and line in front).
    {"comma form without its comma", "ifeq (a b)\nendif", "*** invalid syntax in conditional.  Stop."},
    {"comma form without its parenthesis", "ifeq (a,b\nendif", "*** invalid syntax in conditional.  Stop."},
    {"quote form with mismatched quotes", "ifeq 'a\" \"a\"\nendif", "*** invalid syntax in conditional.  Stop."},
    {"quote form without quotes", "ifeq a b\nendif", "*** invalid syntax in conditional.  Stop."},
};

INSTANTIATE_TEST_SUITE_P(Condition, ConditionErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return case_name(info.param.name); });

// The reader asks at the end of a makefile whether a level is still open
// (make's "missing 'endif'").
TEST(Condition, AnOpenLevelIsKnownUntilItsEndif)
{
    MakeContext context;
    ConditionParser parser(context);
    EXPECT_FALSE(parser.has_open_level());
    EXPECT_TRUE(parser.process_line("ifeq (1,1)"));
    // A is not defined here, yet the line counts as handled and opens a second level: a false
    // condition needs its endif too.
    EXPECT_TRUE(parser.process_line("ifdef A"));
    EXPECT_TRUE(parser.process_line("endif"));
    // Two levels were opened and one closed, so the ifeq is still open. A parser that kept a mere
    // flag would answer false here.
    EXPECT_TRUE(parser.has_open_level());
    EXPECT_TRUE(parser.process_line("endif"));
    EXPECT_FALSE(parser.has_open_level());
}

TEST(Condition, KeywordsNeedWhiteSpaceOrTheEndAfterThem)
{
    // Starting with a keyword is not enough: the "x" directly after "ifeq" makes this an ordinary
    // line.
    EXPECT_FALSE(ConditionParser::find_keyword("ifeqx (a,a)"));
    EXPECT_FALSE(ConditionParser::find_keyword("endiffy"));
    EXPECT_TRUE(ConditionParser::find_keyword("ifdef"));
    auto directive = ConditionParser::find_keyword("  else\tifdef X");
    // Stops the test here if nothing was found, because the lines below dereference the result.
    ASSERT_TRUE(directive);
    EXPECT_EQ(directive->keyword, CondKeyword::else_);
    // Counted from the start of the whole line: two blanks, four letters of "else" and the TAB
    // fill 0 to 6, so 7 is the "i" of "ifdef", where an else-chain continues.
    EXPECT_EQ(directive->position, 7u);
}

}  // namespace
}  // namespace recipe_loom::testing
