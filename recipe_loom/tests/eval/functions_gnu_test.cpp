/*
 * The built-in functions compared with GNU make 4.3. Each case defines some
 * variables and expands one text: our side reads the lines with the
 * makefile reader and the functions installed and expands the text, GNU
 * make prints '$(info [text])' over the same makefile, both in one folder
 * holding a few files for wildcard, realpath and file. Where this program
 * deliberately differs, the case carries its own value beside GNU's and
 * both are checked. The errors GNU make stops on stop the reading with
 * its message, file and line. The message functions are checked apart
 * with the output captured: info and error print on standard output and
 * never stop a run, warning writes to standard error as make does.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "CaseName.h"
#include "Eventually.h"
#include "LogCapture.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "base/make_exception.h"
#include "eval/function_map.h"

namespace recipe_loom::testing {
namespace {

struct FunctionCase {
    std::string name;
    std::string lines;
    std::string text;
    // Set where this program differs: its own value and GNU make's (none
    // where GNU make stops with an error).
    std::optional<std::string> ours = std::nullopt;
    std::optional<std::string> gnu = std::nullopt;
};

void PrintTo(const FunctionCase& c, std::ostream* out) { *out << c.name; }

// The folder both sides run in.
void write_fixture(const TestFolder& folder)
{
    folder.write("a.c", "");
    folder.write("b.c", "");
    folder.write("c.h", "");
    folder.write(".hidden.c", "");
    folder.write("sub/x.h", "");
    folder.write("sub/y.h", "");
    folder.write("in.txt", "one\ntwo\n");
}

std::string ours_value(const TestFolder& folder, const FunctionCase& c)
{
    folder.write("Makefile", c.lines + "\n");
    MakefileRun run(folder.path(), ReadSettings{.no_builtin_rules = true});
    init(run.context());
    // No dictionary beside the test program: every $(shell) runs.
    run.context().run_settings.program_folder = folder.file("no/such/bin");
    run.read();
    return "[" + run.expand(c.text) + "]\n";
}

std::string gnu_value(const TestFolder& folder, const FunctionCase& c)
{
    folder.write("Makefile", c.lines + "\n$(info [" + c.text + "])\nall: ; @:\n");
    GnuRun result = run_gnu_make_in(folder.path(), {"-s", "-r"}, false);
    bool stops = c.ours && !c.gnu;
    EXPECT_EQ(result.status != 0, stops) << result.output;
    return stops ? "stopped" : result.output;
}

class Functions : public ::testing::TestWithParam<FunctionCase> {};

TEST_P(Functions, AgreeWithGnuMakeOrPinTheDifference)
{
    const FunctionCase& c = GetParam();
    TestFolder folder;
    write_fixture(folder);
    std::string gnu = gnu_value(folder, c);
    std::string ours = ours_value(folder, c);
    if (c.ours) {
        EXPECT_EQ(gnu, c.gnu ? "[" + *c.gnu + "]\n" : "stopped") << "GNU make changed";
        EXPECT_EQ(ours, "[" + *c.ours + "]\n");
    } else {
        EXPECT_EQ(ours, gnu) << c.lines << "\n---\n" << c.text;
    }
}

const FunctionCase kCases[] = {
    // Text functions.
    {"subst", "", "$(subst ee,EE,feet on the street)"},
    {"subst of a variable", "X = a.c b.c", "$(subst .c,.o,$(X))"},
    {"subst with four arguments", "", "$(subst a,b,x,y)", "", "x,y"},
    {"subst of an empty text", "", "$(subst ,x,abc)", "xaxbxcx", "abcx"},
    {"patsubst", "", "$(patsubst %.c,%.o,a.c b.c c.h)"},
    {"patsubst without a percent in to", "", "$(patsubst %.c,x,a.c b.h)"},
    {"patsubst keeps prefix and suffix", "", "$(patsubst src/%.c,obj/%.o,src/a.c lib/b.c)"},
    {"patsubst of a word without pattern", "", "$(patsubst a,b,a c)", "a c", "b c"},
    {"strip", "X =   a   b  ", "$(strip $(X) )"},
    {"findstring found", "", "$(findstring a,a b c)"},
    {"findstring missing", "", "<$(findstring x,a b c)>"},
    {"filter", "", "$(filter %.c %.h,a.c b.h c.o)"},
    {"filter without percent is equality", "", "<$(filter .c,a.c b.cc)><$(filter core.o,uncore.o core.o)>"},
    {"filter-out", "", "$(filter-out %.o,a.c b.o c.h)"},
    {"filter-out without percent is equality", "", "$(filter-out .c core.o,a.c uncore.o core.o)"},
    {"sort", "", "$(sort c a b a)"},
    {"word", "", "$(word 2,a b c)"},
    {"word past the end", "", "<$(word 4,a b c)>"},
    {"wordlist", "", "$(wordlist 2,3,a b c d)"},
    {"wordlist reversed", "", "<$(wordlist 3,2,a b c d)>"},
    {"wordlist past the end", "", "$(wordlist 2,9,a b c)"},
    {"words", "", "$(words a b  c)"},
    {"words with a TAB", "X = a\tb", "$(words $(X))", "1", "2"},
    {"firstword", "", "$(firstword x y z)"},
    {"lastword", "", "$(lastword x y z)"},
    // A backslash inside a word stays part of it.
    {"word functions keep backslashes in words", "",
     "$(word 2,a\\b c\\d e) $(firstword C:\\dir\\f.c g) $(lastword p q\\r) $(wordlist 1,2,a\\b c\\d e)"},
    {"strip keeps backslashes in words", "X =  a\\b   c\\ d\\\\ e", "<$(strip $(X))>"},
    {"foreach and abspath keep backslashes in words", "", "$(foreach w,a\\b c,<$(w)>) $(notdir $(abspath x\\y))"},
    // File names.
    {"dir", "", "$(dir src/a.c b /x/y/)"},
    {"dir of a root file", "", "$(dir /x)", "//", "/"},
    {"notdir", "", "$(notdir src/a.c b /x/)"},
    {"suffix", "", "$(suffix src/a.c b.x/c.h e.tar.gz)"},
    {"suffix of a leading dot", "", "$(suffix a.c .d e.gz)", ".c .gz", ".c .d .gz"},
    {"suffix drops a word without one", "", "<$(suffix a.c b)><$(suffix x y)>"},
    {"basename", "", "$(basename src/a.c b.x/c d e.tar.gz)"},
    {"addsuffix", "", "$(addsuffix .o,a b)"},
    {"addprefix", "", "$(addprefix -I,a b)"},
    {"commas beyond the last argument belong to it", "", "$(addprefix -I,a,b c)"},
    {"join", "", "$(join a b c,1 2)"},
    {"join with a longer second list", "", "$(join a,1 2 3)"},
    {"wildcard sorted", "", "$(wildcard *.c)"},
    {"wildcard with a folder", "", "$(wildcard sub/*.h c.*)"},
    {"wildcard of a hidden name", "", "$(wildcard .*.c)"},
    {"wildcard without match", "", "<$(wildcard *.none)>"},
    {"realpath", "", "$(notdir $(realpath sub ./a.c missing))"},
    {"abspath", "", "$(notdir $(abspath a/../b ./c))"},
    // Conditionals and loops.
    {"if true", "", "$(if x,yes,no)"},
    {"if false", "", "$(if ,yes,no)"},
    {"if blank is false", "B = ", "$(if $(B) ,yes,no)"},
    {"if false without else", "", "<$(if ,yes)>"},
    {"if joins the else arguments", "", "$(if  ,a,b,c)"},
    {"or", "", "$(or ,,b,c)"},
    {"or of nothing", "", "<$(or ,)>"},
    {"and", "", "$(and a,b,c)"},
    {"and stops at empty", "", "<$(and a,,c)>"},
    {"foreach", "", "$(foreach v,a b c,<$(v)>)"},
    {"foreach with an empty result", "", "$(foreach v,a b,)|"},
    {"foreach leaves the variable", "v = outer", "$(foreach v,a,$(v)) $(v)"},
    // Variables.
    {"call", "f = $(2)-$(1)", "$(call f,x,y)"},
    {"call nests", "f = [$(1)]\ng = $(call f,$(1)$(1))", "$(call g,z)"},
    {"call of itself", "f = $(if $(1),<$(firstword $(1))>$(call f,$(wordlist 2,9,$(1))))", "$(call f,a b c)"},
    {"call of a missing variable", "", "<$(call nope,x)>"},
    {"substitution of a call argument names a variable", "m-y = a.o b.o\nf = <$($(1:%.o=%-y))>",
     "$(call f, m.o)"},
    {"call and variable zero", "f = $(0)-$(1)", "$(call f,x)", "$0-x", "f-x"},
    {"call with fewer arguments than the body uses", "f = <$(1)|$(2)|$3|$(4)>$(if $(2),then,else)",
     "$(call f,x)"},
    {"nested call hides the outer arguments", "f = $(1)+$(2)\ng = $(call f,$(1))", "$(call g,a,b)"},
    {"call of an empty argument list", "f = <$(1)$(2)>", "$(call f)"},
    {"value", "X = $(Y)\nY = y", "$(value X)"},
    {"eval defines", "$(eval Z := made)", "$(Z)"},
    {"eval of a rule and variables", "define R\nA := 1\nB := $$(A)2\nendef\n$(eval $(R))", "$(B)"},
    {"origin", "F = 1\nS := 2", "$(origin F) $(origin S) $(origin NOPE) $(origin CC)"},
    {"flavor", "F = 1\nS := 2", "$(flavor F) $(flavor S) $(flavor NOPE)"},
    // Files and the shell.
    {"file write then read", "$(file >out.txt,hello)", "$(file <out.txt)", "hello\n", "hello"},
    {"file append", "$(file >out.txt,a)$(file >>out.txt,b)", "$(file <in.txt)$(words $(file <out.txt))",
     "one\ntwo\n1", "one\ntwo2"},
    {"file read of a missing file", "", "<$(file <no-such-file)>"},
    {"shell", "", "$(shell echo a,b)"},
    {"shell turns line ends into blanks", "", "$(shell printf 'a\\nb\\n\\n')"},
    {"shell runs in the work folder", "", "$(shell ls sub)"},
    {"shell of a failing command", "", "<$(shell false)>"},
    {"shell drops the error output", "", "<$(shell echo oops >&2)>"},
    {"shell status of each shell", "", "$(shell true)$(.SHELLSTATUS) $(shell false)$(.SHELLSTATUS) "
     "$(shell exit 3)$(.SHELLSTATUS)"},
    {"shell status of a shell read in place", "A := $(shell exit 2)\nB := $(.SHELLSTATUS)\n"
     "C := $(shell echo a)$(.SHELLSTATUS)", "$(B) $(C)"},
};

INSTANTIATE_TEST_SUITE_P(Gnu, Functions, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return case_name(info.param.name); });

// info and error print their text on standard output and the run goes on
// (GNU make stops at error); warning writes the line's place and its text
// on standard error, as GNU make does.
TEST(MessageFunctions, InfoAndErrorPrintOnStandardOutputWarningOnStandardError)
{
    TestFolder folder;
    folder.write("Makefile", "$(info one,two)\n\n$(warning careful)\n$(error boom)\nAFTER := read\n");
    MakefileRun run(folder.path(), ReadSettings{.no_builtin_rules = true});
    init(run.context());
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    run.read();
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "one,two\nboom\n");
    EXPECT_EQ(err, "Makefile:3: careful\n");
    EXPECT_EQ(run.expand("$(AFTER)"), "read");

    GnuRun gnu = run_gnu_make_in(folder.path(), {"-s"}, true);
    EXPECT_NE(gnu.status, 0);
    EXPECT_NE(gnu.output.find("one,two\n"), std::string::npos);
    EXPECT_NE(gnu.output.find("Makefile:3: careful\n"), std::string::npos);
    EXPECT_NE(gnu.output.find("Makefile:4: *** boom.  Stop."), std::string::npos);
}

struct FunctionError {
    std::string name;
    std::string makefile;
    // GNU make's message: what follows "Makefile:LINE: *** ".
    std::string message;
    int line = 1;
};

void PrintTo(const FunctionError& e, std::ostream* out) { *out << e.name; }

class FunctionErrors : public ::testing::TestWithParam<FunctionError> {};

// The errors GNU make stops on stop the reading with its message, at the
// line that was being read.
TEST_P(FunctionErrors, StopTheReadingAsGnuMakeDoes)
{
    const FunctionError& e = GetParam();
    TestFolder folder;
    folder.write("in.txt", "x");
    folder.write("Makefile", e.makefile);
    std::string expected = "Makefile:" + std::to_string(e.line) + ": *** " + e.message + ".  Stop.";
    MakefileRun run(folder.path(), ReadSettings{.no_builtin_rules = true});
    init(run.context());
    try {
        run.read();
        ADD_FAILURE() << "no failure";
    } catch (const MakeScanException& failure) {
        EXPECT_EQ(failure.what(), expected);
    }
    GnuRun gnu = run_gnu_make_in(folder.path(), {"-s"}, true);
    EXPECT_NE(gnu.status, 0);
    EXPECT_NE(gnu.output.find(expected), std::string::npos) << gnu.output;
}

const FunctionError kErrors[] = {
    {"too few arguments", "A = 1\nB := <$(subst a,b)>\n", "insufficient number of arguments (2) to function 'subst'", 2},
    {"too few arguments of a word function", "B := $(wordlist 1,2)\n",
     "insufficient number of arguments (2) to function 'wordlist'"},
    {"word zero", "B := $(word 0,a b)\n", "first argument to 'word' function must be greater than 0"},
    {"word of a name", "B := $(word x,a b)\n", "non-numeric first argument to 'word' function: 'x'"},
    {"wordlist of a name", "B := $(wordlist 1,y,a)\n", "non-numeric second argument to 'wordlist' function: 'y'"},
    {"wordlist from zero", "B := $(wordlist 0,1,a)\n", "invalid first argument to 'wordlist' function: '0'"},
    {"unterminated reference", "A = 1\n\nB := a $(foo\n", "unterminated variable reference", 3},
    {"eval of a line that is no rule", "$(eval foo bar baz)\n", "missing separator"},
    {"file operation unknown", "B := $(file !x)\n", "file: invalid file operation: !x"},
    {"file without a name", "B := $(file >)\n", "file: missing filename"},
    {"file read with text", "B := $(file <in.txt,more)\n", "file: too many arguments"},
};

INSTANTIATE_TEST_SUITE_P(Gnu, FunctionErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return case_name(info.param.name); });

// A command past the time-out gives the empty value, and its whole process
// group is killed, background children included.
TEST(ShellFunction, ATimeOutKillsTheGroupAndGivesTheEmptyValue)
{
    TestFolder folder;
    LogCapture log;
    folder.write("Makefile", "");
    MakefileRun run(folder.path(), ReadSettings{.no_builtin_rules = true});
    init(run.context());
    run.context().run_settings.program_folder = folder.file("no/such/bin");
    run.context().run_settings.shell_timeout = std::chrono::milliseconds(300);
    run.read();
    EXPECT_EQ(run.expand("<$(shell sleep 30 & echo $$! > pid.txt; sleep 30)>"), "<>");
    EXPECT_EQ(log.count("execution timeout"), 1U);
    EXPECT_TRUE(process_goes(std::stoi(read_file(folder.file("pid.txt")))));
}

}  // namespace
}  // namespace recipe_loom::testing
