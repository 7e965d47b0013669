/*
 * The built-in variables and rules against "make -p -f /dev/null": every
 * built-in variable that GNU make 4.3 also defines has its value, every
 * built-in rule (a suffix rule turned into a pattern rule) its recipe,
 * except the differences listed here with the GNU value beside each:
 *
 *   .FEATURES, MAKE_VERSION, SUFFIXES   this program's own feature list, version and suffixes
 *   LINK.cxx, COMPILE.cxx, .cxx rules   only here (GNU make knows no .cxx suffix)
 *
 * Then -r and -R, a makefile's own definitions over the built-in ones,
 * the compilers' defaults CC, CXX and OBJC, and MAKE.
 */
#include <gtest/gtest.h>

#include <map>

#include "GnuDatabase.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "eval/builtin_rules.h"
#include "eval/default_variable.h"

namespace recipe_loom::testing {
namespace {

// One expected value per side. A listed variable is not skipped: both strings are compared, so a
// change in either program shows up.
struct Difference {
    std::string ours;
    std::string gnu;
};

// Keyed by variable name. The gnu strings belong to GNU make 4.3, so running the test against
// another release fails at least at MAKE_VERSION.
const std::map<std::string, Difference> kVariableDifferences = {
    {".FEATURES",
     {"order-only second-expansion target-specific undefine else-if",
      "target-specific order-only second-expansion else-if shortest-stem undefine oneshell nocomment "
      "grouped-target extra-prereqs archives jobserver output-sync check-symlink load"}},
    {"MAKE_VERSION", {"4.2.1", "4.3"}},
    {"SUFFIXES",
     {".o .c .cc .C .cpp .cxx .cx .a .s .S .def .h",
      ".out .a .ln .o .c .cc .C .cpp .p .f .F .m .r .y .l .ym .yl .s .S .mod .sym .def .h .info .dvi .tex "
      ".texinfo .texi .txinfo .w .ch .web .sh .elc .el"}},
};

// Consulted when GNU make's database lacks the name. A name listed here that GNU make does define
// is compared like any other.
const std::vector<std::string> kOnlyOurs = {"LINK.cxx", "COMPILE.cxx"};

// Pattern rules with a recipe that GNU make does not have.
const std::vector<std::string> kOnlyOurRules = {"%.o: %.cxx", "%: %.cxx"};

// Reads an empty makefile under the given settings, so what a test then finds in the context was
// not put there by makefile text.
struct Builtins {
    explicit Builtins(ReadSettings settings = {}) : run(folder.path(), std::move(settings))
    {
        folder.write("Makefile", "");
        run.read();
    }
    // Must stay declared before run: members are initialised in declaration order, and run's
    // initialiser calls folder.path().
    TestFolder folder;
    MakefileRun run;
};

// The options go in front of "-f /dev/null", which keeps GNU make from looking for a makefile of
// its own.
GnuDatabase gnu_builtins(const std::vector<std::string>& options = {})
{
    TestFolder folder;
    std::vector<std::string> args = options;
    args.insert(args.end(), {"-f", "/dev/null"});
    return gnu_database(folder.path(), args);
}

TEST(BuiltinVariables, MatchGnuMakeExceptTheListedDifferences)
{
    Builtins ours;
    GnuDatabase gnu = gnu_builtins();
    int compared = 0;
    ours.run.context().global_variables().for_each([&](const Variable& var) {
        // Variables from other sources, such as the environment, are passed over. SUFFIXES is let
        // through by name, whatever its makefile field holds.
        if (var.makefile != std::string(kBuiltinVarsName) && var.name() != "SUFFIXES") {
            return;
        }
        auto theirs = gnu.variables.find(var.name());
        if (theirs == gnu.variables.end()) {
            // The return below leaves the lambda for this one variable, so the remaining ones are
            // still compared and a single run reports each mismatch.
            EXPECT_NE(std::find(kOnlyOurs.begin(), kOnlyOurs.end(), var.name()), kOnlyOurs.end())
                << var.name() << " = " << var.value() << " is not in GNU make";
            return;
        }
        ++compared;
        auto difference = kVariableDifferences.find(var.name());
        // Listed differences count as compared, but return before the origin check further down.
        if (difference != kVariableDifferences.end()) {
            EXPECT_EQ(var.value(), difference->second.ours) << var.name();
            EXPECT_EQ(theirs->second.value, difference->second.gnu) << var.name();
            return;
        }
        EXPECT_EQ(var.value(), theirs->second.value) << var.name();
        EXPECT_EQ(theirs->second.origin, "default") << var.name();
    });
    // Guards against a loop that passes because the filter let nothing through. A new built-in
    // that GNU make also defines raises this number; one listed in kOnlyOurs does not.
    EXPECT_EQ(compared, 27);
}

TEST(BuiltinRules, MatchGnuMakeExceptTheListedDifferences)
{
    Builtins ours;
    GnuDatabase gnu = gnu_builtins();
    std::map<std::string, std::string> theirs;
    for (const std::string& entry : gnu.pattern_rules) {
        // The key is the entry's first line, targets and prerequisites, so rules are matched by
        // header before their recipes are compared.
        theirs[entry.substr(0, entry.find('\n'))] = entry;
    }
    int compared = 0;
    for (const std::string& entry : ours.run.pattern_rule_entries()) {
        std::string header = entry.substr(0, entry.find('\n'));
        // The entry is its header plus one newline: "%.c:\n" has 5 characters and its header 4. A
        // recipe would make it longer.
        if (entry.size() == header.size() + 1) {
            continue;  // a suffix's stand-in without recipe
        }
        if (std::find(kOnlyOurRules.begin(), kOnlyOurRules.end(), header) != kOnlyOurRules.end()) {
            // Fails once GNU make has the rule too, so the list cannot go stale unnoticed.
            EXPECT_EQ(theirs.count(header), 0U) << header;
            continue;
        }
        ++compared;
        // An ASSERT, because theirs[header] below would insert an empty string for a missing
        // header and report a misleading difference.
        ASSERT_EQ(theirs.count(header), 1U) << header << " is not in GNU make";
        EXPECT_EQ(entry, theirs[header]);
    }
    // Leaves out the entries without a recipe and those in kOnlyOurRules.
    EXPECT_EQ(compared, 15);
}

TEST(BuiltinRules, NoBuiltinRulesLeavesTheVariables)
{
    ReadSettings settings;
    settings.no_builtin_rules = true;
    Builtins ours(settings);
    GnuDatabase gnu = gnu_builtins({"-r"});
    // One failure per leftover rule, so the output names each of them.
    for (const std::string& entry : ours.run.pattern_rule_entries()) {
        ADD_FAILURE() << "rule with -r: " << entry;
    }
    EXPECT_TRUE(gnu.pattern_rules.empty());
    // The brackets mark where the SUFFIXES value begins and ends, so stray white space or an empty
    // value shows. CC keeps its default, since -r drops rules and not variables.
    EXPECT_EQ(ours.run.expand("[$(SUFFIXES)] $(CC)"), "[" + gnu.variables.at("SUFFIXES").value + "] cc");
    EXPECT_EQ(ours.run.entry(".SUFFIXES"), ".SUFFIXES:\n");
}

TEST(BuiltinRules, NoBuiltinVariablesLeavesMake)
{
    TestFolder folder;
    folder.write("Makefile", "");
    // Only the variables are switched off here, yet the check below expects no pattern rules
    // either: as in GNU make, -R implies -r.
    ReadSettings settings;
    settings.no_builtin_vars = true;
    MakefileRun ours(folder.path(), settings);
    // MAKE is added by hand before the read, and has to survive it although the other built-in
    // variables are off.
    DefaultVariable::add_make_var(ours.context().global_variables(), "INFO", "", "/opt/t/bin");
    ours.read();
    GnuDatabase gnu = gnu_builtins({"-R"});
    EXPECT_EQ(gnu.variables.count("CC"), 0U);
    EXPECT_EQ(ours.context().global_variables().get_var("CC"), nullptr);
    EXPECT_TRUE(ours.pattern_rule_entries().empty());
    EXPECT_EQ(ours.expand("$(MAKE)"), "/opt/t/bin/recipe_loom --log-level INFO");
}

TEST(BuiltinVariables, MakefileDefinitionsReplaceThem)
{
    TestFolder folder;
    folder.write("Makefile", "CC = gcc\n.c.o:\n\tmycc -c $<\nall: hello.o\n");
    // hello.c has to exist for the suffix rule to apply, and hello.o must not, or its recipe might
    // not be listed. The rule covers the same files as the built-in one, so "mycc" in the output
    // shows which was used.
    folder.write("hello.c", "");
    MakefileRun ours(folder.path());
    ours.read();
    const Variable* cc = ours.context().global_variables().get_var("CC");
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->value(), "gcc");
    EXPECT_EQ(cc->from_origin, Origin::file);
    std::string listed = ours.dry_run({"all"});
    // The fixed text is checked first, so agreement with GNU make cannot come from two equally
    // empty listings.
    EXPECT_EQ(listed, "mycc -c hello.c\n");
    EXPECT_EQ(listed, gnu_dry_run(folder.path(), {"all"}));
}

// The compilers' defaults have GNU make's values and origin.
TEST(DefaultVariables, CompilerDefaultsMatchGnuMake)
{
    // No makefile is read: the defaults are looked at just as add_default_vars leaves them.
    MakeContext context;
    DefaultVariable::add_default_vars(context.global_variables());
    GnuDatabase gnu = gnu_builtins();
    for (const char* name : {"CC", "CXX", "OBJC"}) {
        const Variable* var = context.global_variables().get_var(name);
        ASSERT_NE(var, nullptr) << name;
        ASSERT_EQ(gnu.variables.count(name), 1U) << name;
        EXPECT_EQ(var->value(), gnu.variables.at(name).value) << name;
        EXPECT_EQ(gnu.variables.at(name).origin, "default") << name;
        EXPECT_EQ(var->from_origin, Origin::default_) << name;
        EXPECT_TRUE(var->is_recursive) << name;
    }
}

struct MakeCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    std::string name;
    std::string folder;
    std::string level;
    // When empty, the expected value has no --log-dir option at all.
    std::string log_dir;
    std::string value;
};

class MakeVariable : public ::testing::TestWithParam<MakeCase> {};

TEST_P(MakeVariable, NamesThisProgram)
{
    const MakeCase& c = GetParam();
    MakeContext context;
    // The argument order differs from the field order of MakeCase. All are strings, so a swap
    // would still compile.
    DefaultVariable::add_make_var(context.global_variables(), c.level, c.log_dir, c.folder);
    for (const char* name : {"MAKE", "make"}) {
        const Variable* var = context.global_variables().get_var(name);
        ASSERT_NE(var, nullptr) << name;
        EXPECT_EQ(var->value(), c.value) << name;
        EXPECT_EQ(var->from_origin, Origin::default_);
        EXPECT_TRUE(var->is_recursive);
    }
}

// Quotes go around a whole word and only where needed: the space in "/opt/my tools" quotes the
// full program path, the ";" quotes the log folder, and the options between them stay bare.
const MakeCase kMakeCases[] = {
    {"with_a_log_folder", "/opt/t/bin", "INFO", "/l", "/opt/t/bin/recipe_loom --log-level INFO --log-dir /l"},
    {"without_a_log_folder", "/opt/t/bin", "DEBUG", "", "/opt/t/bin/recipe_loom --log-level DEBUG"},
    {"backslashes_become_slashes", "C:\\tools", "INFO", "", "C:/tools/recipe_loom --log-level INFO"},
    {"paths_the_shell_would_split_are_quoted", "/opt/my tools", "INFO", "/logs/a;b",
     "'/opt/my tools/recipe_loom' --log-level INFO --log-dir '/logs/a;b'"},
};

INSTANTIATE_TEST_SUITE_P(Builtins, MakeVariable, ::testing::ValuesIn(kMakeCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace recipe_loom::testing
