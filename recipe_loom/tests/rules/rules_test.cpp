/*
 * Rules, pattern rules and targets against GNU make 4.3 on fixture trees:
 * the recipe lines "make -n" prints for the goals, and the rules that
 * "make -p -n" shows for chosen targets afterwards (prerequisites in their
 * order, order-only ones after "|", the raw recipe, the stem). Covered:
 * explicit and double-colon rules, static patterns, pattern chains with
 * intermediate files (a search through many chained rules ends in time),
 * match-anything rules, suffix rules (built-in and
 * the makefile's own) converted to pattern rules, order-only
 * prerequisites, vpath and VPATH, '-lNAME' with .LIBPATTERNS, archive
 * members, .PHONY, .SUFFIXES, .DEFAULT, .SECONDEXPANSION, the default goal
 * and .DEFAULT_GOAL.
 */
#include <gtest/gtest.h>

#include <map>

#include "CaseName.h"
#include "GnuDatabase.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "eval/function_map.h"

namespace recipe_loom::testing {
namespace {

// One makefile tree and what to compare on it. The table fills the fields by position, so their
// order matters, and new fields belong at the end with a default value.
struct RuleCase {
    // Printed when the case fails and turned into the name of the test, so two cases must not
    // share it.
    std::string name;
    // Paths below the test folder with their contents. Sources can be empty because the dry runs
    // compile nothing; it matters only that the file exists and how old it is.
    std::map<std::string, std::string> files;
    // Empty: the default goal.
    std::vector<std::string> goals;
    // Targets whose rules are compared after the run.
    std::vector<std::string> entries = {};
    // Turns the built-in rules off on both sides, through ReadSettings here and "-r" for GNU make,
    // so that a match can come only from the rules the makefile defines.
    bool no_builtin_rules = false;
    // GNU make stops with an error after the lines it printed.
    bool gnu_stops = false;
};

// Keeps failure messages short: GoogleTest would otherwise print the raw bytes of the whole case.
void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

// Rules '%.xI: %.xJ' for every I < J < n: a search for 'f.x0' with none
// of the files present tries every chain of them unless a name found
// impossible once is not searched again.
std::string chained_pattern_rules(int n)
{
    // Builds n * (n - 1) / 2 rules, 276 for the 24 used below. With n = 3 they are x0 from x1, x0
    // from x2 and x1 from x2, so x2 is reached from x0 directly and through x1. The number of such
    // chains doubles with each further suffix, which is what makes repeated searches for the same
    // name so costly.
    std::string text;
    for (int i = 0; i < n; ++i) {
        // j starts above i, so each rule leads to a higher number; no chain can return to a suffix
        // it has passed, and the last suffix has no rule.
        for (int j = i + 1; j < n; ++j) {
            text += "%.x" + std::to_string(i) + ": %.x" + std::to_string(j) + "\n\tcp $< $@\n";
        }
    }
    return text;
}

class RulesMatchGnuMake : public ::testing::TestWithParam<RuleCase> {};

// Reads the tree with this program, compares its dry run with GNU make's, and then, for cases that
// list entries, compares the rules and stems both sides hold for those targets.
TEST_P(RulesMatchGnuMake, DryRunAndDatabase)
{
    const RuleCase& c = GetParam();
    // Both programs work in this one folder. That is possible because each run is a dry run: a
    // file made by the first would change what the second finds out of date.
    TestFolder folder;
    for (const auto& [name, content] : c.files) {
        folder.write(name, content);
    }
    // Filled in before the run is built from it, since the built-in rules have to be decided
    // before any makefile is read.
    ReadSettings settings;
    settings.no_builtin_rules = c.no_builtin_rules;
    MakefileRun ours(folder.path(), settings);
    // Has to come before read, because some makefiles call functions on lines that are expanded
    // while reading, such as $(call rule,.os) or $(firstword $(left)). Without a function table
    // these would expand to nothing and their rules would be missing.
    init(ours.context());
    ours.read();
    std::vector<std::string> goals = c.goals;
    if (goals.empty()) {
        // The default goal is known only after reading, as a makefile can set or clear
        // .DEFAULT_GOAL on a later line.
        goals.push_back(ours.expand("$(.DEFAULT_GOAL)"));
    }
    // Copies the goals of the case and not the list completed above. When the case names none, GNU
    // make gets none either and picks its own default, so the comparison also covers the choice of
    // the goal.
    std::vector<std::string> args = c.goals;
    if (c.no_builtin_rules) {
        args.insert(args.begin(), "-r");
    }
    // Must run before the entries are compared: the search for the goals is what finds a target's
    // pattern rule and stem. For cases with gnu_stops the last argument is false, as GNU make then
    // ends with an error, and the lines it printed up to there are still compared.
    EXPECT_EQ(ours.dry_run(goals), gnu_dry_run(folder.path(), args, !c.gnu_stops));
    if (c.entries.empty()) {
        return;
    }
    // The database is taken from a second run of GNU make with the same goals; "-n" keeps this run
    // from executing recipes as well.
    args.insert(args.begin(), "-n");
    GnuDatabase gnu = gnu_database(folder.path(), args);
    for (const std::string& target : c.entries) {
        auto it = gnu.files.find(target);
        // A target that GNU make does not list must be unknown here too: entry has to answer with
        // the same "<no target ...>" line, so a missing target cannot pass by accident as an empty
        // rule.
        EXPECT_EQ(ours.entry(target), it == gnu.files.end() ? "<no target " + target + ">\n" : it->second)
            << "target " << target;
        const Target* mine = ours.context().target_info.get_target(target);
        auto stem = gnu.stems.find(target);
        // A target that does not exist and one without a stem both count as the empty stem. An
        // explicit rule for "all" therefore compares "" with "", while a.o made by "%.o: %.c" has
        // to show "a" on both sides.
        EXPECT_EQ(mine != nullptr ? mine->target_context.stem : "", stem == gnu.stems.end() ? "" : stem->second)
            << "stem of " << target;
    }
}

// The fields are name, files, goals, entries, no_builtin_rules and gnu_stops, so "{}, false, true"
// at the end of a case means no entries, built-in rules on, and GNU make stopping with an error.
// An example of the order of pattern rules: xa.o fits "%.o" with the stem "xa" and "x%.o" with the
// stem "a". The second rule wins by its shorter stem, so the recipe names a.c although xa.c exists
// and its rule was defined first.
const RuleCase kRuleCases[] = {
    {"leading ./ of targets and prerequisites is dropped",
     {{"Makefile", "all: ./x.o .//y.o\n./x.o: ./x.c\n\techo cc $< -o $@\n./y.o: x.o\n\techo link $^ -o $@\n"},
      {"x.c", ""}},
     {"all"},
     {"x.o", "y.o"},
     true},
    {"explicit rules in prerequisite order",
     {{"Makefile", "all: a b\n\techo all $^\na:\n\techo a\nb: a\n\techo b $< $@\n"}},
     {"all"},
     {"all", "b"}},
    {"double-colon rules run each recipe",
     {{"Makefile", "all:: ; echo one\nall:: x\n\techo two $^\nx: ; echo x\n"}}, {"all"}, {"all"}},
    {"static pattern rules fill in the stem",
     {{"Makefile", "OBJ = x.o y.o\nall: $(OBJ)\n$(OBJ): %.o: %.c inc/%.h\n\techo cc $< -o $@ $*\n"},
      {"x.c", ""}, {"y.c", ""}, {"inc/x.h", ""}, {"inc/y.h", ""}},
     {"all"},
     {"x.o", "y.o"}},
    {"static pattern rules over ./ names",
     {{"Makefile", "obj := .\nT := mm/built-in.a ./lib/x/built-in.a\nall: $(T)\n"
                   "$(T): $(obj)/%/built-in.a: $(obj)/%\n\techo ar $@ $* $<\n$(obj)/%/x:\n\techo dir $@\n"},
      {"mm/keep", ""}},
     {"all"},
     {"mm/built-in.a", "lib/x/built-in.a"}},
    {"static pattern rules whose stem empties a prerequisite or that a target does not match",
     {{"Makefile", "all: foo.o bar foo.h\nfoo.o: %.c: %.h\n\techo cc $@ [$^]\nbar: bar%: % x%\n\techo x $@ [$^] [$*]\n"
                   "x: ; echo x\nfoo.h: %.o: %.c\n\techo [$<]\n"},
      {"foo.c", ""}},
     {"all"},
     {"foo.o", "bar", "foo.h"}},
    {"pattern rule with its folder part",
     {{"Makefile", "%.o: %.c\n\techo cc $< $* $@\nlib/%.a: %.b\n\techo ar $< $* $@\n"},
      {"lib/a.c", ""}, {"x.b", ""}},
     {"lib/a.o", "lib/x.a"},
     {"lib/a.o", "lib/x.a"},
     true},
    {"pattern rule with a folder in its target",
     {{"Makefile", "lib/%.o: %.c\n\techo cc $< $* $@\nall: lib/a.o\n"}, {"a.c", ""}}, {"all"}, {"lib/a.o"}, true},
    {"a later pattern rule replaces an equal one",
     {{"Makefile", "%.o: %.c\n\techo first $<\n%.o: %.c\n\techo second $<\nall: a.o\n"}, {"a.c", ""}},
     {"all"},
     {"a.o"},
     true},
    {"a makefile's pattern rule of a listed suffix keeps its recipe",
     {{"Makefile", "all: a.o b.h ; echo done\n%.o: ; echo make $@\n%.h:\n\techo header $@\n"}}, {"all"},
     {"a.o", "b.h"}},
    {"a pattern rule without recipe cancels one",
     {{"Makefile", "%.o: %.c\nall: a.o\n"}, {"a.c", ""}}, {"all"}, {}, false, true},
    {"a search through many chained rules for a name none of them can make",
     {{"Makefile", chained_pattern_rules(24) + "all: g.x3 f.x0\n"}, {"g.x23", ""}},
     {"all"},
     {},
     true,
     true},
    {"chain through an intermediate file",
     {{"Makefile", "%.x: %.y\n\techo $< to $@\n%.y: %.z\n\techo $< to $@\nkeep: a.x\n.SECONDARY: a.y\n"},
      {"a.z", ""}},
     {"keep"},
     {"a.x", "a.y"},
     true},
    {"match-anything rules, terminal and not",
     {{"Makefile", "%: %.src\n\tcp $< $@\n%:: %.in\n\tcat $< > $@\nall: prog conf\n"}, {"prog.src", ""},
      {"conf.in", ""}},
     {"all"},
     {"prog", "conf"},
     true},
    {"non-terminal match-anything rule is not used for a known suffix",
     {{"Makefile", "%: %.src\n\tcp $< $@\nall: x.o\n"}, {"x.o.src", ""}}, {"all"}, {}, false, true},
    {"built-in suffix rule compiles a C file", {{"Makefile", "all: hello.o\n"}, {"hello.c", ""}}, {"all"},
     {"hello.o"}},
    {"built-in rules compile C++",
     {{"Makefile", "prog: main.o util.o\n\t$(LINK.cc) $^ -o $@\nutil.o: util.h\n"}, {"main.C", ""},
      {"util.cpp", ""}, {"util.h", ""}},
     {"prog"},
     {"main.o", "util.o"}},
    {"built-in link rule of an assembler file", {{"Makefile", "all: start\n"}, {"start.s", ""}}, {"all"},
     {"start"}},
    {"makefile suffix rules become pattern rules",
     {{"Makefile", ".SUFFIXES: .q .r\n.q.r:\n\tconv $< $@\n.c.o:\n\tmycc $<\nall: x.r y.o\n"}, {"x.q", ""},
      {"y.c", ""}},
     {"all"},
     {"x.r", "y.o"}},
    {"an emptied suffix list stops suffix rules",
     {{"Makefile", ".SUFFIXES:\n.SUFFIXES: .q .r\n.q.r:\n\tconv $< $@\nall: x.r hello.o\n"}, {"x.q", ""},
      {"hello.c", ""}},
     {"all"},
     {"x.r"},
     false,
     true},
    {"order-only prerequisites",
     {{"Makefile", "all: a | dir\n\techo $^ '|' $|\na: ; touch a\ndir: ; mkdir dir\n"}}, {"all"}, {"all"}},
    {"vpath and VPATH find prerequisites",
     {{"Makefile", "vpath %.c src\nVPATH = inc\nall: main.o\nmain.o: main.c defs.h\n\techo cc -c $< -o $@ $^\n"},
      {"src/main.c", ""}, {"inc/defs.h", ""}},
     {"all"}},
    {"vpath entries removed and the general path",
     {{"Makefile", "vpath %.c src\nvpath %.c\nvpath %.c other\nvpath %.h one two\nall: a.h b.c\n\techo $^\n"},
      {"two/a.h", ""}, {"src/b.c", ""}, {"other/b.c", ""}},
     {"all"}},
    {"library prerequisites through .LIBPATTERNS",
     {{"Makefile", "prog: -lfoo -lbar\n\techo ld $^ -o $@\n.LIBPATTERNS = lib%.so lib%.a %.lib\n"},
      {"libfoo.a", ""}, {"bar.lib", ""}},
     {"prog"}},
    {"archive member through the built-in rule",
     {{"Makefile", "lib: libx.a(a.o)\n\techo done\n"}, {"a.o", ""}}, {"lib"}},
    {"archive member targets of a rule",
     {{"Makefile", "lib: libx.a(a.o b.o)\nlibx.a(a.o b.o): x\n\techo ar $@ $% $<\nx: ; echo x\n"}}, {"lib"}},
    {"phony targets run although the file exists",
     {{"Makefile", "all: clean\nclean:\n\techo rm -f x\n.PHONY: clean\n"}, {"clean", ""}}, {"all"}},
    {"default recipe for a missing file",
     {{"Makefile", ".DEFAULT:\n\techo default $@\nall: missing present\n"}, {"present", ""}}, {"all"}},
    {"second expansion of explicit and pattern prerequisites",
     {{"Makefile", ".SECONDEXPANSION:\nall: main x.o\n\techo all\nmain: $$(OBJS) | $$(DIR)\n\techo ld $^ $|\n"
                   "OBJS = a.o b.o\nDIR = out\na.o b.o out: ; echo make $@\nSRC_x = x.src\n"
                   "%.o: $$(SRC_$$*)\n\techo cc $<\n"},
      {"x.src", ""}},
     {"all"},
     {"main"}},
    {"default goal is the first ordinary target",
     {{"Makefile", ".hidden: ; echo hidden\n%.o: ; echo p\n./first: ; echo first\nsecond: ; echo second\n"}}, {}},
    {"default goal set by the makefile",
     {{"Makefile", "one: ; echo one\n.DEFAULT_GOAL := two\ntwo: ; echo two\n"}}, {}},
    {"default goal cleared midway",
     {{"Makefile", "one: ; echo one\n.DEFAULT_GOAL :=\ntwo: ; echo two\n"}}, {}},
    {"target-specific and pattern-specific variables reach the recipe",
     {{"Makefile", "CFLAGS = -g\nall: a.o bb.o\n\techo all\na.o: OPT = -O\n%.o: CFLAGS += -Wall\n"
                   "b%.o: CFLAGS += -b\n%.o: ; echo $@ $(CFLAGS) $(OPT)\n"}},
     {"all"}},
    {"target-specific variables pass to prerequisites",
     {{"Makefile", "all: V = top\nall: sub\nsub: ; echo [$(V)]\n"}}, {"all"}},
    {"a rule with a recipe on the rule line",
     {{"Makefile", "all: ; @echo hi\n"}}, {"all"}, {"all"}},
    // Pattern rules are tried shortest stem first, equal stems in the
    // order the rules were defined.
    {"the shortest stem comes first",
     {{"Makefile", "%.o: %.c\n\techo generic $<\nx%.o: %.c\n\techo specific $<\n"}, {"xa.c", ""}, {"a.c", ""}},
     {"xa.o"},
     {"xa.o"}},
    {"equal stems take the earlier rule",
     {{"Makefile", "prog: prog.o util.o\n"}, {"prog.c", ""}, {"util.c", ""}},
     {"prog"},
     {"prog"}},
    {"equal stems take the earlier of the makefile's rules",
     {{"Makefile", "o/%.o: s/%.c\n\techo sysdep $<\no/%.o: %.c\n\techo local $<\n"}, {"x.c", ""},
      {"s/x.c", ""}},
     {"o/x.o"},
     {"o/x.o"}},
    {"a pattern without a folder counts the folder into its stem",
     {{"Makefile", "all: out/x.o\n%.o: %.c\n\techo generic $<\nout/%.o: %.c\n\techo out $<\n"}, {"x.c", ""},
      {"out/x.c", ""}},
     {"all"},
     {"out/x.o"}},
    // A line that expands to a rule is that rule, as GNU make reads it.
    {"a rule held in a variable",
     {{"Makefile", "R = stamp.o: a.o\n$(R)\n\techo make $@ from $^\na.o: ; echo a\n"}}, {}, {"stamp.o"}, true},
    {"a rule made by a call, with its recipe after a semicolon",
     {{"Makefile", "define rule\nstamp$(1): x$(1) ; echo stamp $$@ $$^\nendef\nall: stamp.os stamp.o\n"
                   "$(call rule,.os)\n$(call rule,.o)\nx.os x.o: ; echo $@\n"}},
     {"all"},
     {"stamp.os", "stamp.o"},
     true},
    {"an included file read once for each suffix defines a rule each time",
     {{"Makefile", "define doit\nout/%$o: %.c ; echo cc $$< -o $$@\nendef\nleft := .o .os\n"
                   "include iterate.mk\nall: out/a.o out/a.os\n"},
      {"iterate.mk", "ifneq (,$(left))\no := $(firstword $(left))\nleft := $(filter-out $o,$(left))\n"
                     "$(doit)\ninclude iterate.mk\nendif\n"},
      {"a.c", ""}},
     {"all"},
     {"out/a.o", "out/a.os"},
     true},
    {"a line that expands to a rule sets the default goal",
     {{"Makefile", "RULE = made: ; @echo made\n$(RULE)\nall: made\n"}}, {}},
    {"a line that expands to a target-specific definition",
     {{"Makefile", "T = t: V = own\n$(T)\nt: ; echo [$(V)]\n"}}, {"t"}},
};

// Each case becomes a test of its own, named after its text by case_name, so a single one can be
// chosen with a GoogleTest filter and one failure does not hide the others.
INSTANTIATE_TEST_SUITE_P(Rules, RulesMatchGnuMake, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace recipe_loom::testing
