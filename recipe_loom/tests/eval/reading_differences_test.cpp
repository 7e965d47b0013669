/*
 * The deliberate differences of the reader, the rules and the built-in
 * texts from GNU make 4.3, pinned: each row holds recipe_loom's result
 * and, beside it, GNU make's for the same makefile tree (both sides are
 * run, so the table stays true for both).
 *
 *   include search order         -I folders and the system folders before the work folder
 *   MAKEFILE_LIST                starts with a blank
 *   empty stems                  a pattern matches with an empty stem
 *   target-specific wins         over pattern-specific definitions, appends included
 *   intermediate files           are not deleted
 *   missing include              recorded as a makefile target, reading goes on
 *   bare override                raises the origin of an existing variable
 *   define bodies                lose their blank lines
 *   "!="                         stores its command text, runs nothing
 *   static pattern mismatch      the stem is cut out all the same
 *   TAB conditionals in recipes  are conditionals
 *   mixed ":" and "::"           a warning, the rules merge
 *   $^ of archive members        the whole 'lib(member)' name
 */
#include <gtest/gtest.h>

#include <map>

#include "CaseName.h"
#include "GnuDatabase.h"
#include "MakefileRun.h"
#include "TestFolder.h"

namespace recipe_loom::testing {
namespace {

using Files = std::map<std::string, std::string>;

void write_all(const TestFolder& folder, const Files& files)
{
    for (const auto& [name, content] : files) {
        folder.write(name, content);
    }
}

// A text expanded after reading; on GNU's side printed by $(info) at the
// end of the makefile.
struct ProbeDifference {
    std::string name;
    Files files;
    std::string probe;
    std::string ours;
    std::string gnu;
    std::vector<std::string> include_dirs = {};
    // A text of GNU make's error message, when it stops.
    std::string gnu_error = {};
};

void PrintTo(const ProbeDifference& d, std::ostream* out) { *out << d.name; }

class ProbeDifferences : public ::testing::TestWithParam<ProbeDifference> {};

TEST_P(ProbeDifferences, PinnedBesideGnuMake)
{
    const ProbeDifference& d = GetParam();
    TestFolder ours_folder;
    write_all(ours_folder, d.files);
    MakefileRun ours(ours_folder.path(), ReadSettings{d.include_dirs});
    ours.read();
    EXPECT_EQ(ours.expand(d.probe), d.ours);

    TestFolder gnu_folder;
    Files gnu_files = d.files;
    gnu_files["Makefile"] += "\n$(info [" + d.probe + "])\n__probe__: ; @:\n";
    write_all(gnu_folder, gnu_files);
    std::vector<std::string> args;
    for (const std::string& dir : d.include_dirs) {
        args.push_back("-I" + dir);
    }
    args.push_back("__probe__");
    GnuRun gnu = run_gnu_make_in(gnu_folder.path(), args);
    if (!d.gnu_error.empty()) {
        EXPECT_NE(gnu.status, 0);
        EXPECT_NE(gnu.output.find(d.gnu_error), std::string::npos) << gnu.output;
        return;
    }
    EXPECT_EQ(gnu.status, 0) << gnu.output;
    EXPECT_NE(gnu.output.find("[" + d.gnu + "]\n"), std::string::npos) << gnu.output;
}

const ProbeDifference kProbeDifferences[] = {
    {"include search takes the include folders first",
     {{"Makefile", "include a.mk\n"}, {"a.mk", "A = work\n"}, {"inc/a.mk", "A = inc\n"}}, "$(A)", "inc", "work",
     {"inc"}},
    {"makefile list starts with a blank",
     {{"Makefile", "include sub/rules.mk\n"}, {"sub/rules.mk", "R := $(MAKEFILE_LIST)\n"}},
     "$(R)|$(MAKEFILE_LIST)", " Makefile sub/rules.mk| Makefile sub/rules.mk",
     "Makefile sub/rules.mk|Makefile sub/rules.mk"},
    {"missing include is no error", {{"Makefile", "include missing.mk\nA = 1\n"}}, "$(A)", "1", "", {},
     "missing.mk: No such file or directory"},
    {"define bodies lose blank lines", {{"Makefile", "define X\na\n\nb\nendef\n"}}, "$(X)", "a\nb", "a\n\nb"},
    {"bang equal runs no command", {{"Makefile", "X != echo hi\n"}}, "$(X)", "echo hi", "hi"},
};

INSTANTIATE_TEST_SUITE_P(Reading, ProbeDifferences, ::testing::ValuesIn(kProbeDifferences),
                         [](const auto& info) { return case_name(info.param.name); });

// The recipe lines "make -n" prints for the goals.
struct DryRunDifference {
    std::string name;
    Files files;
    std::vector<std::string> goals;
    std::string ours;
    std::string gnu;
    std::string gnu_error = {};
};

void PrintTo(const DryRunDifference& d, std::ostream* out) { *out << d.name; }

class DryRunDifferences : public ::testing::TestWithParam<DryRunDifference> {};

TEST_P(DryRunDifferences, PinnedBesideGnuMake)
{
    const DryRunDifference& d = GetParam();
    TestFolder folder;
    write_all(folder, d.files);
    MakefileRun ours(folder.path());
    ours.read();
    EXPECT_EQ(ours.dry_run(d.goals), d.ours);
    if (!d.gnu_error.empty()) {
        GnuRun gnu = run_gnu_make_in(folder.path(), d.goals);
        EXPECT_NE(gnu.status, 0);
        EXPECT_NE(gnu.output.find(d.gnu_error), std::string::npos) << gnu.output;
        return;
    }
    EXPECT_EQ(gnu_dry_run(folder.path(), d.goals), d.gnu);
}

const DryRunDifference kDryRunDifferences[] = {
    {"a pattern matches with an empty stem",
     {{"Makefile", "b%.o: V = b\n%.o: ; echo [$(V)]\n"}}, {"b.o"}, "echo [b]\n", "echo []\n"},
    {"target-specific append wins over pattern-specific",
     {{"Makefile", "V = g\na.o: V += t\n%.o: V += p\n%.o: ; echo $(V)\n"}}, {"a.o"}, "echo g t\n", "echo g p t\n"},
    {"intermediate files are not deleted",
     {{"Makefile", "%.x: %.y\n\techo $< to $@\n%.y: %.z\n\techo $< to $@\n"}, {"a.z", ""}}, {"a.x"},
     "echo a.z to a.y\necho a.y to a.x\n", "echo a.z to a.y\necho a.y to a.x\nrm a.y\n"},
    {"conditionals indented in a recipe are conditionals",
     {{"Makefile", "all:\n\tifeq (1,1)\n\techo yes\n\telse\n\techo no\n\tendif\n"}}, {"all"}, "echo yes\n",
     "ifeq (1,1)\necho yes\nelse\necho no\nendif\n"},
    {"mixed single and double colon merge",
     {{"Makefile", "a: x\n\techo one\na:: y\n\techo two\nx y: ; @:\n"}}, {"a"}, ":\n:\necho two\n", "",
     "both : and ::"},
    {"all prerequisites of archive members are whole names",
     {{"Makefile", "lib: libx.a(a.o)\n\techo $^\n"}, {"a.o", ""}}, {"lib"},
     "ar rv libx.a a.o\necho libx.a(a.o)\n", "ar rv libx.a a.o\necho a.o\n"},
};

INSTANTIATE_TEST_SUITE_P(Rules, DryRunDifferences, ::testing::ValuesIn(kDryRunDifferences),
                         [](const auto& info) { return case_name(info.param.name); });

// A variable's origin, flavour and stored value, against "make -p".
struct VariableDifference {
    std::string name;
    Files files;
    std::string variable;
    std::string ours;
    std::string gnu;
};

void PrintTo(const VariableDifference& d, std::ostream* out) { *out << d.name; }

class VariableDifferences : public ::testing::TestWithParam<VariableDifference> {};

TEST_P(VariableDifferences, PinnedBesideGnuMake)
{
    const VariableDifference& d = GetParam();
    TestFolder folder;
    write_all(folder, d.files);
    MakefileRun ours(folder.path());
    ours.read();
    const Variable* var = ours.context().global_variables().get_var(d.variable);
    ASSERT_NE(var, nullptr);
    EXPECT_EQ(std::string(origin_text(var->from_origin)) + " [" + var->value() + "]", d.ours);
    GnuDatabase gnu = gnu_database(folder.path(), {"-q"});
    const GnuVariable& theirs = gnu.variables.at(d.variable);
    EXPECT_EQ(theirs.origin + " [" + theirs.value + "]", d.gnu);
}

const VariableDifference kVariableDifferences[] = {
    {"bare override raises the origin", {{"Makefile", "D = d\noverride D\n"}}, "D", "override [d]", "makefile [d]"},
    {"make version", {{"Makefile", ""}}, "MAKE_VERSION", "default [4.2.1]", "default [4.3]"},
};

INSTANTIATE_TEST_SUITE_P(Variables, VariableDifferences, ::testing::ValuesIn(kVariableDifferences),
                         [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace recipe_loom::testing
