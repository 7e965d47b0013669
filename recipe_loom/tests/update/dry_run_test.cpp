/*
 * The dry run (-n): a fixture whose recipes would create or change a
 * marker file in every way a listed line must not (rm, install, cp, a
 * redirection, a command substitution, a && or ; chain after mkdir or
 * touch, a configure file that is no shell script, cmake): none of them
 * runs. mkdir, touch, cd, test, "+" lines, shell-script configure files
 * and sub-makes called through $(MAKE) and ${MAKE} do. Every line is
 * recorded expanded whether it ran or not, and the log names the command
 * that kept a line from running.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "CaseName.h"
#include "GoalUpdate.h"
#include "LogCapture.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "read/shell_command.h"
#include "update/sub_command.h"

namespace recipe_loom::testing {
namespace {

// Updates goals of a small makefile tree through GoalUpdate and judges the dry run by its traces:
// the files that exist afterwards and the messages LogCapture counted. Recipes that must be held
// back would leave files named marker-..., while those that may run leave made-... files. A stub
// script plays the sub-make and notes which folder it was called for, and GNU make is run with the
// same stub to compare. The table at the end tests split_simple_commands, which breaks a shell
// line into simple commands, on its own.
const char* const kMakefile = R"(DESTDIR = dest
OUT = victim-dir
forbidden: rm install cp redirect redirect-after-mkdir substitution chain-after-mkdir \
           chain-after-touch not-a-script cmake-line
rm: ; rm -f victim
install: ; install -m 644 source marker-install
cp: ; cp source marker-cp
redirect: ; echo x > marker-redirect
redirect-after-mkdir: ; mkdir -p made > marker-mkdir-redirect
substitution: ; mkdir -p $$(touch marker-substitution)
chain-after-mkdir: ; mkdir -p $(DESTDIR)/bin && install source marker-chain
chain-after-touch: ; touch s; rm -rf $(OUT)
not-a-script: ; tools/configure && mkdir marker-configure
cmake-line: ; cmake . && make
allowed: discover plus configured sub-make
discover:
	mkdir -p made-dir
	touch made-touch
	cd . && test -d made-dir || mkdir never
	[ -d made-dir ] && : && true
plus: ; +echo ran > made-plus
configured: ; ./configure --prefix=/opt
sub-make:
	$(MAKE) -C one
	cd . && ${MAKE} -C two
control-flow:
	for d in three four; do (cd . && $(MAKE) -C $$d) || exit 1; done
	if test -d .; then $(MAKE) -C five; fi
	@echo entering; $(MAKE) -C six
	set -e; $(MAKE) -C seven
	@fail=; failcom='exit 1'; \
	target=`echo eight-recursive | sed s/-recursive//`; \
	for s in $$target; do \
	  (CDPATH="$${ZSH_VERSION+.}:" && cd . && $(MAKE) -C $$s) || eval $$failcom; \
	done; test -z "$$fail"
changing-sub-make:
	$(MAKE) -C nine && rm -f victim
	$(MAKE) -C ten > marker-sub-make-log
	$(MAKE) -C `cp source marker-in-substitution; echo eleven`
	env $(MAKE) -C twelve | xargs -r chmod 600 victim
)";

// GoogleTest builds a new fixture for each test, so every test starts with a new folder and files
// left by one cannot satisfy another.
class DryRun : public ::testing::Test {
protected:
    DryRun()
    {
        folder_.write("Makefile", kMakefile);
        // victim and victim-dir are what the rm recipes would delete, so their survival shows that
        // those lines did not run.
        folder_.write("victim", "keep");
        folder_.make_folder("victim-dir");
        // cp and install need this file; without it they would fail and leave no marker even if
        // they were run.
        folder_.write("source", "s");
        // A configure file that is no shell script, and one that is.
        folder_.write("tools/configure", "#!/usr/bin/env python3\nopen('marker-configure-ran', 'w')\n");
        // The script leaves a file of its own, so a test can tell that configure was really
        // executed and not just accepted.
        folder_.write("configure", "#!/bin/sh\ntouch made-configured\n");
        // The program that $(MAKE) names: it notes the folder of its -C.
        folder_.write("bin/recipe_loom", "#!/bin/sh\nfor a; do last=$a; done\ntouch \"made-sub-make-$last\"\n");
        // Files written through a stream have no execute permission, which the scripts need to be
        // started by path.
        for (const char* script : {"tools/configure", "configure", "bin/recipe_loom"}) {
            ::chmod(folder_.file(script).c_str(), 0755);
        }
    }

    // Looks only at the top level of the folder, where the recipes put their markers. Directory
    // order is unspecified, so the names are sorted to compare with a fixed list.
    std::vector<std::string> markers() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("marker")) {
                found.push_back(name);
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    bool exists(const std::string& name) const { return ::access(folder_.file(name).c_str(), F_OK) == 0; }

    TestFolder folder_;
    LogCapture log_;
};

TEST_F(DryRun, NoForbiddenLineRuns)
{
    GoalUpdate run(folder_.path(), true);
    // Holding a line back is not a failure: the update still returns 0.
    EXPECT_EQ(run.update("forbidden"), 0);
    EXPECT_EQ(markers(), std::vector<std::string>{});
    EXPECT_TRUE(exists("victim"));
    EXPECT_TRUE(exists("victim-dir"));
    // The recipe is "mkdir -p made > marker-mkdir-redirect"; mkdir alone could run, but the
    // redirection to a file holds back the whole line.
    EXPECT_FALSE(exists("made"));
    // A line runs whole or not at all. In "mkdir -p dest/bin && install ..." the harmless first
    // half must not run either, and the same goes for "touch s" before the rm.
    EXPECT_FALSE(exists("dest"));
    EXPECT_FALSE(exists("s"));
    // The message carries the full expanded line first and then the one simple command that held
    // it back, here the part after "&&".
    EXPECT_EQ(log_.count("Dry run lists command:mkdir -p dest/bin && install source marker-chain, "
                         "not run because of:install source marker-chain"),
              1U);
    EXPECT_EQ(log_.count("not run because of:rm -rf victim-dir"), 1U);
    EXPECT_EQ(log_.count("not run because of:tools/configure"), 1U);
    EXPECT_EQ(log_.count("Executable file("), 1U);
    // Listed lines are recorded expanded all the same.
    const Target* chain = run.context().target_info.get_target("chain-after-mkdir");
    // command_expand has one entry for each expanded line, with $(DESTDIR) already replaced by
    // dest.
    EXPECT_EQ(chain->rules.front()->commands.front()->command_expand,
              std::vector<std::string>{"mkdir -p dest/bin && install source marker-chain"});
}

TEST_F(DryRun, DiscoveryLinesRun)
{
    GoalUpdate run(folder_.path(), true);
    EXPECT_EQ(run.update("allowed"), 0);
    // Each name stands for one kind of line that runs: mkdir, touch, a "+" line, the shell-script
    // configure, and sub-makes called as $(MAKE) and as ${MAKE}.
    for (const char* made : {"made-dir", "made-touch", "made-plus", "made-configured", "made-sub-make-one",
                             "made-sub-make-two"}) {
        EXPECT_TRUE(exists(made)) << made;
    }
    // "mkdir never" is reached only if "test -d made-dir" fails, so this file would show that the
    // recipe's earlier mkdir line had not taken effect.
    EXPECT_FALSE(exists("never"));
}

// Deletes the files while listing them, so that a second call reports just what a later run
// created. Call it once after each run; the result is sorted because directory order is not fixed.
std::vector<std::string> made_by_sub_makes(const TestFolder& folder)
{
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("made-sub-make-")) {
            made.push_back(name);
            std::filesystem::remove(entry.path());
        }
    }
    std::sort(made.begin(), made.end());
    return made;
}

// Sub-make calls inside loops, conditions and subshells need the surrounding shell code to run as
// well. GNU make runs a line that contains $(MAKE) even under -n, which makes it the reference
// here.
TEST_F(DryRun, SubMakeLinesRunWholeAsMakeRunsThem)
{
    GoalUpdate run(folder_.path(), true);
    EXPECT_EQ(run.update("control-flow"), 0);
    std::vector<std::string> ours = made_by_sub_makes(folder_);
    // three and four come from the for loop, and eight from "eight-recursive" after sed has cut
    // off its ending, so the back quotes must have run too.
    EXPECT_EQ(ours, (std::vector<std::string>{"made-sub-make-eight", "made-sub-make-five", "made-sub-make-four",
                                              "made-sub-make-seven", "made-sub-make-six", "made-sub-make-three"}));
    // MAKE is set on the command line so that GNU make calls the same stub and leaves files with
    // the same names.
    GnuRun gnu = run_gnu_make_in(folder_.path(), {"-n", "MAKE=" + folder_.file("bin/recipe_loom"), "control-flow"});
    EXPECT_EQ(gnu.status, 0) << gnu.output;
    // This comparison relies on the earlier call having removed our own files; otherwise they
    // would pass for GNU make's.
    EXPECT_EQ(made_by_sub_makes(folder_), ours);
    // A zero count means no line of this goal was held back.
    EXPECT_EQ(log_.count("Dry run lists command:"), 0U);
}

// Each recipe line calls $(MAKE) but also holds something that changes files, and that outweighs
// the sub-make: the stub must not be started even once.
TEST_F(DryRun, SubMakeLinesThatChangeFilesAreListed)
{
    GoalUpdate run(folder_.path(), true);
    EXPECT_EQ(run.update("changing-sub-make"), 0);
    EXPECT_EQ(made_by_sub_makes(folder_), std::vector<std::string>{});
    EXPECT_EQ(markers(), std::vector<std::string>{});
    EXPECT_EQ(log_.count("not run because of:rm -f victim"), 1U);
    // Here the sub-make call is itself the command to blame, because its output goes to a file.
    // The text shows what $(MAKE) expands to: the program's path followed by its log options.
    EXPECT_EQ(log_.count("not run because of:" + folder_.file("bin/recipe_loom") + " --log-level INFO -C ten > "
                                                                                   "marker-sub-make-log"),
              1U);
    // The command named is the one inside the back quotes, since the shell would run it before the
    // sub-make starts.
    EXPECT_EQ(log_.count("not run because of:cp source marker-in-substitution"), 1U);
    EXPECT_EQ(log_.count("not run because of:xargs -r chmod 600 victim"), 1U);
}

// An exported variable whose value runs $(shell) is expanded for the
// environment of a line that runs, once, and never for a line that is only
// listed: over 50 listed compile lines and one sub-make line, make -n and we
// start its command once.
TEST(DryRunEnvironment, ExportedShellVariablesExpandOnlyForLinesThatRun)
{
    TestFolder folder;
    std::string targets;
    for (int i = 1; i <= 50; ++i) {
        targets += " t" + std::to_string(i);
    }
    // KVER is defined with "=", so each expansion runs the shell command again and adds one line
    // to starts. The number of lines in that file is therefore the number of expansions.
    folder.write("Makefile", "export KVER = $(shell echo started >> starts; cat ver.txt)\n"
                             "all:" + targets + " sub\n"
                             "t%: ; cc -c $@.c -DKV=1\n"
                             "sub: ; $(MAKE) -C one\n"
                             ".PHONY: all sub\n");
    folder.write("ver.txt", "6.1\n");
    // The stub writes down the KVER it finds in its environment, which shows that the value really
    // reached the sub-make.
    folder.write("bin/recipe_loom", "#!/bin/sh\necho \"$KVER\" > sub-make-saw\n");
    ::chmod(folder.file("bin/recipe_loom").c_str(), 0755);
    // Returns an empty string when the file does not exist, so a run that never started the
    // command counts as 0.
    auto contents = [&folder](const std::string& name) {
        std::ifstream in(folder.file(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Counts the lines and then removes the file, so that the next run is counted from zero.
    auto starts = [&folder, &contents] {
        std::string text = contents("starts");
        std::filesystem::remove(folder.file("starts"));
        return std::count(text.begin(), text.end(), '\n');
    };

    GoalUpdate run(folder.path(), true);
    EXPECT_EQ(run.update("all"), 0);
    // $(shell) drops the final line end of ver.txt and the stub's echo adds one back. The check
    // has to come before GNU make's run, which writes the same file again.
    EXPECT_EQ(contents("sub-make-saw"), "6.1\n");
    // Must be taken before GNU make runs, or both runs would be added up in one file.
    const auto ours = starts();
    GnuRun gnu = run_gnu_make_in(folder.path(), {"-n", "MAKE=" + folder.file("bin/recipe_loom"), "all"});
    EXPECT_EQ(gnu.status, 0) << gnu.output;
    EXPECT_EQ(ours, starts());
    // Equality alone would also hold if both counts were 0 or 51; this fixes the number at the
    // single sub-make line.
    EXPECT_EQ(ours, 1);
}

// The counterpart to the dry-run tests: with the flag off, the same recipes do leave their
// markers. That gives the empty marker lists above their meaning.
TEST_F(DryRun, WithoutDashNEverythingRuns)
{
    GoalUpdate run(folder_.path(), false);
    EXPECT_EQ(run.update("cp"), 0);
    EXPECT_EQ(run.update("chain-after-mkdir"), 0);
    EXPECT_EQ(markers(), (std::vector<std::string>{"marker-chain", "marker-cp"}));
}

// One row of the table: a shell line and what the splitter should find in it. The three flags
// default to false, so a row names them only as far as it needs.
struct SplitCase {
    std::string name;
    std::string line;
    // The simple commands' texts joined by " | ".
    std::string commands;
    // True when at least one command of the line writes a file, not necessarily each of them.
    bool writes = false;
    bool substitution = false;
    bool broken = false;
};

// GoogleTest finds this overload by argument lookup and prints the case's name where it would
// otherwise dump the bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }

class ShellLines : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ShellLines, SplitIntoSimpleCommands)
{
    const SplitCase& c = GetParam();
    ShellLine line = split_simple_commands(c.line);
    std::string joined;
    bool writes = false;
    bool substitution = false;
    for (const SimpleCommand& command : line.commands) {
        // The separator goes in only before the second and later commands, so "a; b" becomes "a |
        // b" whatever operator stood between them.
        joined += (joined.empty() ? "" : " | ") + command.text;
        writes = writes || command.writes_file();
        substitution = substitution || command.has_substitution;
    }
    EXPECT_EQ(line.is_broken, c.broken);
    // For a broken line only is_broken is compared, which is why the unclosed quote row can leave
    // its commands empty.
    if (!c.broken) {
        EXPECT_EQ(joined, c.commands);
        EXPECT_EQ(writes, c.writes);
        EXPECT_EQ(substitution, c.substitution);
    }
}

// The trailing values are writes, substitution and broken, in that order: "false, true" means no
// file written but a substitution present. Shell words such as do and done count as commands of
// their own, parentheses are dropped, and copying a descriptor or writing to /dev/null is not a
// write.
const SplitCase kSplits[] = {
    {"and chain", "mkdir -p d && install a b", "mkdir -p d | install a b"},
    {"every control operator", "a; b || c | d |& e & f", "a | b | c | d | e | f"},
    {"operators inside quotes", "touch 'a && rm b' \"c; d\"", "touch 'a && rm b' \"c; d\""},
    {"escaped semicolon", "touch a\\;b", "touch a\\;b"},
    {"subshell", "(cd x; make)", "cd x | make"},
    {"output redirection", "echo x > out", "echo x > out", true},
    {"append redirection", "mkdir d 2>>log", "mkdir d 2>>log", true},
    {"both outputs to a file", "touch x &>log", "touch x &>log", true},
    {"descriptor copies write nothing", "mkdir d 2>&1 >/dev/null", "mkdir d 2>&1 >/dev/null"},
    {"input redirection", "test -s x < in", "test -s x < in"},
    {"command substitution", "mkdir $(rm -rf x)", "mkdir $(rm -rf x)", false, true},
    {"back quotes", "touch `rm x`", "touch `rm x`", false, true},
    {"quoted substitution text is none", "touch '$(rm x)'", "touch '$(rm x)'"},
    {"a comment holds no command", "mkdir d # && rm x", "mkdir d # && rm x"},
    {"unclosed quote", "touch 'a", "", false, false, true},
    {"automake's recursive loop",
     "for s in $$list; do (CDPATH=\"${ZSH_VERSION+.}:\" && cd $$s && make $$t) || eval $$failcom; done",
     "for s in $$list | do | CDPATH=\"${ZSH_VERSION+.}:\" | cd $$s | make $$t | eval $$failcom | done"},
};

// The case names contain spaces and apostrophes, which GoogleTest does not accept in test names,
// so case_name converts them. The DryRun here is just a prefix for the instantiation and does not
// involve the fixture.
INSTANTIATE_TEST_SUITE_P(DryRun, ShellLines, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return case_name(info.param.name); });

}  // namespace
}  // namespace recipe_loom::testing
