/*
 * Target updating: out-of-date decisions on nanosecond modification times
 * (set with touch -d), -B, chains of pattern rules with intermediate
 * files, order-only prerequisites, phony and double-colon targets,
 * circular dependencies, missing files without a rule (with and without
 * .DEFAULT and -k, beside GNU make), and the log texts of each decision. Recipes append
 * the target's name to "runs", so that the order in which they ran shows.
 */
#include <gtest/gtest.h>

#include "CaseName.h"
#include "GoalUpdate.h"
#include "LogCapture.h"
#include "MakefileRun.h"
#include "TestFolder.h"

namespace recipe_loom::testing {
namespace {

void set_time(const TestFolder& folder, const std::string& name, const std::string& time)
{
    // touch -d accepts fractions of a second, which lets the cases differ by one nanosecond.
    CommandResult touched = run_command({"touch", "-d", time, folder.file(name)}, "", true);
    // A fatal check ends only the function it stands in, so after a failed touch the calling test
    // is marked as failed but goes on.
    ASSERT_EQ(touched.status, 0) << touched.output;
}

std::string runs(const TestFolder& folder)
{
    CommandResult cat = run_command({"cat", folder.file("runs")}, "", true);
    // Without a recipe run there is no "runs" file and cat fails; that is read as an empty list.
    return cat.status == 0 ? cat.output : "";
}

struct TimeCase {
    std::string name;
    std::string target_time;
    std::string prerequisite_time;
    bool runs;
};

// GoogleTest calls this to print a parameter; without it the struct would appear as a dump of its
// bytes.
void PrintTo(const TimeCase& c, std::ostream* out) { *out << c.name; }

class ModificationTimes : public ::testing::TestWithParam<TimeCase> {};

TEST_P(ModificationTimes, DecideWhetherTheRecipeRuns)
{
    const TimeCase& c = GetParam();
    TestFolder folder;
    LogCapture log;
    // The recipe writes to "runs" and leaves a.o alone, so both file times are unchanged when GNU
    // make is asked the same question afterwards.
    folder.write("Makefile", "a.o: a.c\n\techo $@ >> runs\n");
    folder.write("a.o", "");
    folder.write("a.c", "");
    set_time(folder, "a.o", c.target_time);
    set_time(folder, "a.c", c.prerequisite_time);
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("a.o"), 0);
    EXPECT_EQ(runs(folder), c.runs ? "a.o\n" : "");
    EXPECT_EQ(log.count("update a.o because a.c is new"), c.runs ? 1U : 0U);
    // GNU make decides the same on the same files.
    GnuRun gnu = run_gnu_make_in(folder.path(), {"-n", "a.o"});
    // Under -n make prints the recipe instead of running it, so the expanded text "echo a.o" in
    // the output means that it would have run.
    EXPECT_EQ(gnu.output.find("echo a.o") != std::string::npos, c.runs) << gnu.output;
}

// Only a strictly newer prerequisite counts: equal times leave the target as it is, and one
// nanosecond more is enough to run the recipe.
const TimeCase kTimes[] = {
    {"newer by one nanosecond", "2020-01-01 00:00:00.000000001", "2020-01-01 00:00:00.000000002", true},
    {"same time", "2020-01-01 00:00:00.000000005", "2020-01-01 00:00:00.000000005", false},
    {"older by one nanosecond", "2020-01-01 00:00:00.000000002", "2020-01-01 00:00:00.000000001", false},
    {"newer by a year", "2019-01-01 00:00:00", "2020-01-01 00:00:00", true},
};

INSTANTIATE_TEST_SUITE_P(Update, ModificationTimes, ::testing::ValuesIn(kTimes),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(TargetUpdate, AlwaysMakeRunsAnUpToDateTarget)
{
    TestFolder folder;
    LogCapture log;
    folder.write("Makefile", "a.o: a.c\n\techo $@ >> runs\n");
    folder.write("a.c", "");
    folder.write("a.o", "");
    // a.c is set back to 2020 while a.o keeps the time of its writing, so a.o is up to date and
    // the first update has nothing to run.
    set_time(folder, "a.c", "2020-01-01");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("a.o"), 0);
    EXPECT_EQ(runs(folder), "");
    GoalUpdate again(folder.path());
    again.context().make_config.is_always_make = true;
    EXPECT_EQ(again.update("a.o"), 0);
    EXPECT_EQ(runs(folder), "a.o\n");
    EXPECT_EQ(log.count("update a.o because always make"), 1U);
}

TEST(TargetUpdate, APrerequisiteIsUpdatedFirstAndOnce)
{
    TestFolder folder;
    // common.h is reached twice, through main.o and through util.o, but its recipe appears once,
    // ahead of both. It is also the one recipe that makes its file, which is what is_changed
    // reports below.
    folder.write("Makefile",
                 "app: main.o util.o\n\techo $@ >> runs\n"
                 "main.o: common.h\n\techo $@ >> runs\n"
                 "util.o: common.h\n\techo $@ >> runs\n"
                 "common.h:\n\techo $@ >> runs; touch $@\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("app"), 0);
    EXPECT_EQ(runs(folder), "common.h\nmain.o\nutil.o\napp\n");
    EXPECT_TRUE(run.context().target_info.get_target("common.h")->target_context.is_changed);
}

// 'a.x' is made from the intermediate 'a.y', made from 'a.z'.
class IntermediateChain : public ::testing::Test {
protected:
    IntermediateChain()
    {
        // a.y is not written on purpose: it can only come from the second pattern rule, which
        // makes it an intermediate file. The tests set the times of the two ends.
        folder_.write("Makefile", "%.x: %.y\n\techo $@ >> runs; touch $@\n%.y: %.z\n\techo $@ >> runs; touch $@\n");
        folder_.write("a.z", "");
        folder_.write("a.x", "");
    }
    TestFolder folder_;
};

TEST_F(IntermediateChain, NothingRunsWhenTheEndIsNewerThanTheStart)
{
    set_time(folder_, "a.z", "2020-01-01");
    set_time(folder_, "a.x", "2021-01-01");
    GoalUpdate run(folder_.path());
    // The absence of a.y alone is no reason to run anything. With the middle missing, a.x is
    // compared with a.z, and 2021 is newer than 2020.
    EXPECT_EQ(run.update("a.x"), 0);
    EXPECT_EQ(runs(folder_), "");
    EXPECT_EQ(run_gnu_make_in(folder_.path(), {"-n", "a.x"}).output.find("echo"), std::string::npos);
}

TEST_F(IntermediateChain, TheIntermediateIsMadeFirstWhenTheStartIsNewer)
{
    set_time(folder_, "a.z", "2021-01-01");
    set_time(folder_, "a.x", "2020-01-01");
    LogCapture log;
    GoalUpdate run(folder_.path());
    EXPECT_EQ(run.update("a.x"), 0);
    // Once a.z is newer than a.x the whole chain has to run, and the order matters: a.x is made
    // from a.y, which does not exist until its own recipe has touched it.
    EXPECT_EQ(runs(folder_), "a.y\na.x\n");
    EXPECT_EQ(log.count("step 3:update intermediate file"), 2U);
    EXPECT_EQ(log.count("no need update a.y because it's immediate"), 1U);
}

TEST(TargetUpdate, AnOrderOnlyPrerequisiteNeverMakesItOutOfDate)
{
    TestFolder folder;
    folder.write("Makefile", "out: | dir\n\techo $@ >> runs\n");
    folder.write("out", "");
    folder.make_folder("dir");
    // The folder was just made and is therefore newer than "out", now set to 2020. As a normal
    // prerequisite it would cause a run.
    set_time(folder, "out", "2020-01-01");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("out"), 0);
    EXPECT_EQ(runs(folder), "");
}

TEST(TargetUpdate, PhonyAndDoubleColonTargetsRunEveryTime)
{
    TestFolder folder;
    LogCapture log;
    folder.write("Makefile",
                 ".PHONY: clean\nclean:\n\techo $@ >> runs\n"
                 "stamp::\n\techo $@ >> runs\n");
    // Both files exist and neither target has a prerequisite, so by their times alone nothing
    // would be out of date. The recipes run because of .PHONY and the double colon.
    folder.write("clean", "");
    folder.write("stamp", "");
    // Each round uses a new GoalUpdate, so the second one begins without the targets that the
    // first has already updated.
    for (int i = 0; i < 2; ++i) {
        GoalUpdate run(folder.path());
        EXPECT_EQ(run.update("clean"), 0);
        EXPECT_EQ(run.update("stamp"), 0);
    }
    EXPECT_EQ(runs(folder), "clean\nstamp\nclean\nstamp\n");
    EXPECT_EQ(log.count("update clean because it's phony"), 2U);
    EXPECT_EQ(log.count("update stamp because it's double colon"), 2U);
}

// As GNU make does: the prerequisite that closes a circle is dropped with
// make's warning, and the update goes on without it.
TEST(TargetUpdate, ACircularDependencyIsDroppedAsGnuMakeDropsIt)
{
    // "$^" makes the dropped prerequisite visible. When b runs, a has been removed from its list,
    // so it writes just "b"; a keeps its prerequisite and writes "a b".
    const std::string makefile = "a: b\n\techo $@ $^ >> runs\nb: a\n\techo $@ $^ >> runs\n";
    TestFolder folder;
    LogCapture log;
    folder.write("Makefile", makefile);
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("a"), 0);
    EXPECT_EQ(runs(folder), "b\na b\n");
    EXPECT_EQ(log.count("Circular b <- a dependency dropped."), 1U);

    // Recipes append to "runs", so GNU make needs a folder of its own for the two lists to be
    // comparable.
    TestFolder gnu_folder;
    gnu_folder.write("Makefile", makefile);
    GnuRun gnu = run_gnu_make_in(gnu_folder.path(), {"-s", "a"});
    EXPECT_EQ(gnu.status, 0);
    EXPECT_NE(gnu.output.find("Circular b <- a dependency dropped."), std::string::npos) << gnu.output;
    EXPECT_EQ(runs(gnu_folder), runs(folder));
}

// A circle found deep in a chain, the log indented four blanks a level,
// and a prerequisite shared by two branches that is no circle.
TEST(TargetUpdate, ACircleDeepInAChainIsDroppedAndASharedPrerequisiteIsNone)
{
    TestFolder folder;
    LogCapture log;
    // The circle closes at c, two levels below the goal a, which gives the eight blanks expected
    // before c and the four before b. w is reached through y and through z, but it does not lead
    // back to either, so it must run once without a warning.
    folder.write("Makefile", "a: b\nb: c\nc: a\nx: y z\ny: w\nz: w\nw:\n\techo $@ >> runs\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("a"), 0);
    EXPECT_EQ(log.count("Circular c <- a dependency dropped."), 1U);
    EXPECT_EQ(log.count("] " + std::string(8, ' ') + ">>update target:c  modify"), 1U);
    EXPECT_EQ(log.count("] " + std::string(4, ' ') + ">>update target:b  modify"), 1U);
    EXPECT_EQ(run.update("x"), 0);
    EXPECT_EQ(runs(folder), "w\n");
    // The count covers the whole test: the one warning is that of c, and updating x has added
    // none.
    EXPECT_EQ(log.count("Circular"), 1U);
}

// A chain of targets deeper than any nesting of calls could go is updated
// on the test's own thread, deepest first: the update walks an explicit
// stack of targets and counts no depth.
TEST(TargetUpdate, AChainFarDeeperThanAnyCallNestingIsUpdatedInOrder)
{
    constexpr int kDepth = 16000;
    TestFolder folder;
    std::string makefile;
    // The loop writes 15999 rules without a recipe, from "t0: t1" to "t14998: t14999" and on to
    // t15999. Only the last target has a recipe, so "runs" shows that the walk got to the bottom.
    for (int i = 0; i + 1 < kDepth; ++i) {
        makefile += "t" + std::to_string(i) + ": t" + std::to_string(i + 1) + "\n";
    }
    makefile += "t" + std::to_string(kDepth - 1) + ":\n\techo $@ >> runs\n";
    folder.write("Makefile", makefile);
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("t0"), 0);
    EXPECT_EQ(runs(folder), "t" + std::to_string(kDepth - 1) + "\n");
    // The first, middle and last targets stand for the chain: having reached the bottom, the
    // update must also have come back up and marked the targets on the way.
    for (int i : {0, kDepth / 2, kDepth - 1}) {
        const Target* target = run.context().target_info.get_target("t" + std::to_string(i));
        ASSERT_NE(target, nullptr);
        EXPECT_TRUE(target->target_context.is_updated) << target->name;
    }
}

// A needed file that does not exist and that no rule makes fails the
// update with make's status 2; under -k the other prerequisites are still
// updated, and the targets that need the failed one are not remade. The
// recipes that run, and whether the update fails, are those of GNU make.
struct MissingFileCase {
    std::string name;
    std::string makefile;
    std::string goal;
    bool keep_going;
    std::string runs;
    // The exact status expected from this program. GNU make is compared only on whether it fails,
    // since it ends with 2 even where the recipe's own status, such as 4, is expected here.
    int result;
};

void PrintTo(const MissingFileCase& c, std::ostream* out) { *out << c.name; }

class MissingFiles : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(MissingFiles, FailTheUpdateAsInGnuMake)
{
    const MissingFileCase& c = GetParam();
    TestFolder folder;
    folder.write("Makefile", c.makefile);
    GoalUpdate run(folder.path());
    run.context().make_config.is_keep_going = c.keep_going;
    ::testing::internal::CaptureStdout();
    // Standard output is caught around the update and dropped, because under -k the notice about
    // the missing file is written there.
    EXPECT_EQ(run.update(c.goal), c.result);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(runs(folder), c.runs);

    TestFolder gnu_folder;
    gnu_folder.write("Makefile", c.makefile);
    std::vector<std::string> args = {c.goal};
    if (c.keep_going) {
        args.insert(args.begin(), "-k");
    }
    GnuRun gnu = run_gnu_make_in(gnu_folder.path(), args);
    EXPECT_EQ(gnu.status != 0, c.result != 0) << gnu.output;
    EXPECT_EQ(runs(gnu_folder), c.runs) << gnu.output;
}

// Without -k the order of the prerequisites shows: a runs, main.o fails, and b is not reached.
// With -k b runs too, but app does not. A name that is phony, or that has a rule without a recipe,
// needs no file, so app is made in the last two cases.
const MissingFileCase kMissingFiles[] = {
    {"a missing prerequisite fails its target", "app: main.o\n\techo $@ >> runs\n", "app", false, "", 2},
    {"a missing goal fails", "app:\n\techo $@ >> runs\n", "main.o", false, "", 2},
    {"the prerequisites after it are not updated", "app: a main.o b\n\techo $@ >> runs\na b:\n\techo $@ >> runs\n",
     "app", false, "a\n", 2},
    {"under -k the other prerequisites are updated",
     "app: a main.o b\n\techo $@ >> runs\na b:\n\techo $@ >> runs\n", "app", true, "a\nb\n", 2},
    {"under -k a target that needs a failed one fails too",
     "app: main.o lib\n\techo $@ >> runs\nlib: main.o\n\techo $@ >> runs\n", "app", true, "", 2},
    {"under -k a failed recipe keeps its status",
     "app: bad good\n\techo $@ >> runs\nbad:\n\texit 4\ngood:\n\techo $@ >> runs\n", "app", true, "good\n", 4},
    {"a phony name without a rule is no failure", ".PHONY: p\napp: p\n\techo $@ >> runs\n", "app", false, "app\n",
     0},
    {"a target without recipe is no failure", "app: p\n\techo $@ >> runs\np:\n", "app", false, "app\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Update, MissingFiles, ::testing::ValuesIn(kMissingFiles),
                         [](const auto& info) { return case_name(info.param.name); });

TEST(TargetUpdate, AMissingFileIsNamedInTheLogOrOnStandardOutput)
{
    TestFolder folder;
    LogCapture log;
    folder.write("Makefile", "app: main.o\n\techo $@ >> runs\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("app"), 2);
    EXPECT_EQ(log.count("No rule to make target main.o"), 1U);

    // With -k the notice goes to standard output, and the target that
    // needs it is named in the log.
    GoalUpdate keep_going(folder.path());
    keep_going.context().make_config.is_keep_going = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(keep_going.update("app"), 2);
    // The whole captured text is compared, so the notice must be the only thing the update writes
    // to standard output.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "no rule to make target main.o\n");
    EXPECT_EQ(log.count("Target app not remade because of errors."), 1U);
}

TEST(TargetUpdate, DefaultGivesItsRecipeToMissingFiles)
{
    TestFolder folder;
    // gen.h neither exists nor has a rule, so it takes the recipe of .DEFAULT, with its own name
    // as "$@". That recipe does not make the file, and app is remade nevertheless.
    folder.write("Makefile", "app: gen.h\n\techo $@ >> runs\n.DEFAULT:\n\techo default $@ >> runs\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("app"), 0);
    EXPECT_EQ(runs(folder), "default gen.h\napp\n");
}

TEST(TargetUpdate, AFailingPrerequisiteStopsTheTarget)
{
    TestFolder folder;
    LogCapture log;
    folder.write("Makefile", "app: bad good\n\techo $@ >> runs\nbad:\n\texit 4\ngood:\n\techo $@ >> runs\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("app"), 4);
    // The list is empty because, without -k, the failure of "bad" stops both the target and
    // "good", which comes after it.
    EXPECT_EQ(runs(folder), "");
    EXPECT_EQ(log.count("Fail when remake:bad"), 1U);
    EXPECT_EQ(log.count("Error code:4 from "), 1U);
    // A target whose recipe failed still counts as updated; the flag says that it was dealt with,
    // not that it succeeded.
    EXPECT_TRUE(run.context().target_info.get_target("bad")->target_context.is_updated);
}

TEST(TargetUpdate, SharedRecipeLinesKeepEachTargetsExpansion)
{
    TestFolder folder;
    folder.write("Makefile", "one two:\n\techo $@ >> runs\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("one"), 0);
    EXPECT_EQ(run.update("two"), 0);
    // Both targets are updated before either expansion is read, so an expansion kept in a place
    // they share would show "two" for both.
    auto expansion = [&](const char* name) {
        return run.context().target_info.get_target(name)->rules.front()->commands.front()->command_expand;
    };
    EXPECT_EQ(expansion("one"), std::vector<std::string>{"echo one >> runs"});
    EXPECT_EQ(expansion("two"), std::vector<std::string>{"echo two >> runs"});
}

TEST(TargetUpdate, LogsTheTimesBeforeAndAfter)
{
    TestFolder folder;
    LogCapture log;
    folder.write("Makefile", "out:\n\ttouch $@\n");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("out"), 0);
    EXPECT_EQ(log.count(">>update target:out  modify time:None"), 1U);
    // "None" stands for a file that did not exist before the recipe. The "20" is the beginning of
    // the new time's year, as much as the test can know in advance.
    EXPECT_EQ(log.count("out modify time:None vs 20"), 1U);
    EXPECT_TRUE(run.context().target_info.get_target("out")->target_context.is_changed);
}

TEST(TargetUpdate, StaticPatternsOverCurrentFolderNamesRunWithTheirStems)
{
    TestFolder folder;
    // With obj as "." the pattern is "./%/built-in.a", while the first target is written without
    // "./". It must still match with the stem mm and get mm as its prerequisite, which gives the
    // line "mm/built-in.a mm mm". odd.x does not fit the pattern at all.
    folder.write("Makefile", "obj := .\nT := mm/built-in.a ./lib/built-in.a odd.x\nall: $(T)\n"
                             "$(T): $(obj)/%/built-in.a: $(obj)/%\n\techo $@ $* $< >> runs\n"
                             "$(obj)/%:\n\techo dir $@ >> runs\n");
    // Writing this file is what makes the folder mm exist, so the prerequisite mm is something on
    // disk.
    folder.write("mm/keep", "");
    GoalUpdate run(folder.path());
    EXPECT_EQ(run.update("all"), 0);
    std::string ours = runs(folder);
    EXPECT_NE(ours.find("mm/built-in.a mm mm\n"), std::string::npos);
    // The recipes append, so the list is removed before GNU make runs in the same folder. No
    // recipe here makes its target, so make starts from the same files.
    std::remove(folder.file("runs").c_str());
    run_gnu_make_in(folder.path(), {"all"});
    EXPECT_EQ(runs(folder), ours);
}

}  // namespace
}  // namespace recipe_loom::testing
