/*
 * Run control: the work folder and the makefile a run settles on, the
 * variables it starts with (environment, MAKELEVEL and its range,
 * MAKEFILES, --eval, CURDIR), makefile remaking with its restarts (a makefile that changes on
 * every pass stops after the restart limit), the goals, the endings of a
 * failed update at make level 0 and in a sub-make, and the JSON written at
 * the end. The target updating is replaced by a recorder that marks each
 * target updated and gives the result the test asks for.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <nlohmann/json.hpp>

#include "TestFolder.h"
#include "base/make_exception.h"
#include "entry/commandline.h"
#include "entry/make_updater.h"
#include "eval/expand.h"
#include "eval/make_context.h"

namespace recipe_loom::testing {
namespace {

using Words = std::vector<std::string>;

struct FakeUpdates {
    // Result per target name (0 when not listed).
    std::map<std::string, int> results;
    // Makefiles that change when updated, and on how many passes.
    std::map<std::string, int> changing;
    Words updated;

    TargetUpdateFn updater()
    {
        return [this](MakeContext& context, const std::shared_ptr<Target>& target, DryRunTrail&) {
            updated.push_back(target->name);
            target->target_context.is_updated = true;
            auto change = changing.find(target->name);
            if (change != changing.end() && change->second > 0) {
                --change->second;
                target->target_context.is_changed = true;
            }
            for (auto& rule : target->rules) {
                for (auto& command : rule->commands) {
                    command->command_expand = {expand(command->command_str, context.global_variables(), context)};
                }
            }
            auto result = results.find(target->name);
            return result == results.end() ? 0 : result->second;
        };
    }
};

struct LoomRun {
    explicit LoomRun(Words words, Words environment = {}) : words(std::move(words)), environment(std::move(environment)) {}

    // Runs in the folder (as -C) unless the words name one.
    void start(const std::string& folder)
    {
        Words all = words;
        bool has_dir = false;
        for (const std::string& word : all) {
            has_dir = has_dir || word == "-C";
        }
        if (!has_dir) {
            all.insert(all.begin(), {"-C", folder});
        }
        auto [options, arguments] = CommandLine(all).get_options();
        updater = std::make_unique<MakeUpdater>(options, arguments, environment, fake.updater());
        updater->set_program_folder("/opt/rl/bin");
        updater->start();
    }
    std::string value(const std::string& name)
    {
        Variable* variable = updater->context().global_variables().get_var(name);
        return variable == nullptr ? "<none>" : variable->value();
    }

    Words words;
    Words environment;
    FakeUpdates fake;
    std::unique_ptr<MakeUpdater> updater;
};

TEST(RunControl, WithoutAMakefileTheRunEnds)
{
    TestFolder folder;
    LoomRun run({});
    try {
        run.start(folder.path());
        FAIL() << "no failure";
    } catch (const MakeFileNotFound& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot find a Makefile in current directory " + folder.path());
    }
}

// -f names the makefile: it is read when the user the program runs as owns
// it, and the run fails, naming it, when it is missing or someone else's
// (GNU make: "nope.mk: No such file or directory"); without -f the default
// names are tried.
TEST(RunControl, TheMakefileIsTheOwnedFileOrADefaultName)
{
    TestFolder folder;
    folder.write("Makefile", "all: ; @echo main\n");
    folder.write("mine.mk", "mine: ; @echo mine\n");
    folder.write("theirs.mk", "theirs: ; @echo theirs\n");
    ASSERT_EQ(::chown(folder.file("theirs.mk").c_str(), ::getuid() + 1, ::getgid()), 0);

    LoomRun mine({"-f", "mine.mk"});
    mine.start(folder.path());
    EXPECT_EQ(mine.fake.updated.back(), "mine");
    for (const std::string& name : {std::string("theirs.mk"), std::string("nope.mk")}) {
        LoomRun named({"-f", name});
        try {
            named.start(folder.path());
            ADD_FAILURE() << "read " << name;
        } catch (const MakeScanException& error) {
            EXPECT_TRUE(std::string_view(error.what()).starts_with(name + ": ")) << error.what();
        }
        EXPECT_TRUE(named.fake.updated.empty());
    }
    folder.write("GNUmakefile", "gnu: ; @echo gnu\n");
    LoomRun gnu({});
    gnu.start(folder.path());
    EXPECT_EQ(gnu.fake.updated.back(), "gnu");
}

TEST(RunControl, ALinkedWorkFolderIsTheFolderItNames)
{
    TestFolder folder;
    folder.write("real/Makefile", "all:\n");
    ASSERT_EQ(::symlink(folder.file("real").c_str(), folder.file("link").c_str()), 0);
    LoomRun run({"-C", folder.file("link")});
    run.start(folder.path());
    EXPECT_EQ(run.value("CURDIR"), folder.file("real"));
    EXPECT_EQ(run.updater->context().work_dir(), folder.file("real"));
}

TEST(RunControl, StartingVariables)
{
    TestFolder folder;
    folder.write("inc/extra.mk", "FROM_MAKEFILES = inc\n");
    folder.write("extra.mk", "FROM_MAKEFILES = work\n");
    folder.write("Makefile", "EVAL_SEEN := $(E)\nall:\n");
    LoomRun run({"-I", "inc", "--eval", "E := $(HOME_X)", "all", "V=1"},
            {"HOME_X=/home/x", "SHELL=/bin/zsh", "MAKEFILES=extra.mk missing.mk", "PATH=/bin"});
    run.start(folder.path());
    MakeContext& context = run.updater->context();
    EXPECT_EQ(run.value("FROM_MAKEFILES"), "inc");
    EXPECT_EQ(run.value("EVAL_SEEN"), "/home/x");
    EXPECT_EQ(run.value("SHELL"), "/bin/bash");
    EXPECT_EQ(context.global_variables().get_var("SHELL")->need_export, ExportMark::do_export);
    EXPECT_EQ(run.value("MAKELEVEL"), "0");
    EXPECT_EQ(run.value("MAKECMDGOALS"), "all");
    EXPECT_EQ(run.value("CURDIR"), folder.path());
    EXPECT_EQ(context.global_variables().get_var("PATH")->from_origin, Origin::environment);
    EXPECT_EQ(run.value("MAKEFLAGS"), " -Iinc$(COMMNAD_EVALS) -- $(MAKEOVERRIDES)");
    EXPECT_EQ(run.value("COMMNADLINE_VARS"), "V=1");
    EXPECT_EQ(run.value("MAKE_RESTARTS"), "<none>");

    LoomRun sub({}, {"MAKELEVEL=2", "MAKEFLAGS=k"});
    folder.write("GNUmakefile", "all:\n");
    sub.start(folder.path());
    EXPECT_EQ(sub.value("MAKELEVEL"), "3");
    EXPECT_TRUE(sub.updater->context().make_config.is_keep_going);
    LoomRun broken({}, {"MAKELEVEL=two"});
    EXPECT_THROW(broken.start(folder.path()), MakeError);
}

// The level from the environment plus one must be an int: a level below 0
// or at the limit is an error, not a wrapped or negative level.
TEST(RunControl, MakeLevelsOutsideTheIntegerRangeAreErrors)
{
    TestFolder folder;
    folder.write("Makefile", "all:\n");
    const std::vector<std::pair<std::string, std::string>> levels = {
        {"0", "1"}, {" 7 ", "8"}, {"2147483646", "2147483647"}, {"-1", ""}, {"2147483647", ""}, {"99999999999", ""},
    };
    for (const auto& [given, taken] : levels) {
        LoomRun run({}, {"MAKELEVEL=" + given});
        if (!taken.empty()) {
            run.start(folder.path());
            EXPECT_EQ(run.value("MAKELEVEL"), taken) << given;
            continue;
        }
        try {
            run.start(folder.path());
            ADD_FAILURE() << "no failure for " << given;
        } catch (const MakeError& error) {
            EXPECT_EQ(std::string(error.what()), "MAKELEVEL is out of range: '" + given + "'");
        }
    }
}

TEST(RunControl, AChangedMakefileRestartsTheRunOnce)
{
    TestFolder folder;
    folder.write("Makefile", "include inc.mk\nall:\n\techo $(MAKE_RESTARTS)\ninc.mk:\n\ttouch inc.mk\n");
    folder.write("inc.mk", "\n");
    LoomRun run({"all", "other"});
    folder.write("other.mk", "");
    run.fake.changing["inc.mk"] = 1;
    run.start(folder.path());
    EXPECT_EQ(run.updater->update_context().restart_count, 1);
    EXPECT_EQ(run.value("MAKE_RESTARTS"), "1");
    EXPECT_EQ(run.updater->context().global_variables().get_var("MAKE_RESTARTS")->need_export,
              ExportMark::no_export);
    EXPECT_EQ(run.value("MAKECMDGOALS"), "all other");
    EXPECT_EQ(run.fake.updated, (Words{"inc.mk", "Makefile", "inc.mk", "Makefile", "all", "other"}));
}

TEST(RunControl, AMakefileThatAlwaysChangesStopsAfterTheRestartLimit)
{
    TestFolder folder;
    folder.write("Makefile", "include inc.mk\nall:\ninc.mk:\n\tdate > inc.mk\n");
    folder.write("inc.mk", "\n");
    LoomRun run({});
    run.fake.changing["inc.mk"] = 1000;
    try {
        run.start(folder.path());
        FAIL() << "no failure";
    } catch (const MakeError& error) {
        EXPECT_NE(std::string(error.what()).find("inc.mk changed again after 32 restarts"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(run.updater->update_context().restart_count, kMaxRestarts);
    EXPECT_EQ(run.fake.changing["inc.mk"], 1000 - kMaxRestarts - 1);
}

TEST(RunControl, Goals)
{
    TestFolder folder;
    folder.write("Makefile", "first: ; @echo 1\nsecond: ; @echo 2\n.PHONY: second\n");
    LoomRun twice({"second", "second", "unknown"});
    twice.start(folder.path());
    EXPECT_EQ(twice.fake.updated, (Words{"Makefile", "second", "second", "unknown"}));
    LoomRun by_default({});
    by_default.start(folder.path());
    EXPECT_EQ(by_default.fake.updated.back(), "first");
    // Goals lose their surrounding white space; empty ones are dropped.
    LoomRun blanks({" second ", "", "\t", "\tfirst"});
    blanks.start(folder.path());
    EXPECT_EQ(blanks.fake.updated, (Words{"Makefile", "second", "first"}));
    EXPECT_EQ(blanks.value("MAKECMDGOALS"), "second first");

    folder.write("GNUmakefile", ".DEFAULT_GOAL := a b\na b:\n");
    LoomRun two_words({});
    try {
        two_words.start(folder.path());
        FAIL() << "no failure";
    } catch (const MakeScanException& error) {
        EXPECT_EQ(std::string(error.what()), ".DEFAULT_GOAL contains more than one target.");
    }
    folder.write("GNUmakefile", "X = 1\n");
    LoomRun none({});
    EXPECT_THROW(none.start(folder.path()), TargetNotFound);
}

TEST(RunControl, AFailedUpdateEndsTheRunByLevel)
{
    TestFolder folder;
    folder.write("Makefile", "all: ; false\n-include opt.mk\ninclude must.mk\n");
    folder.write("must.mk", "");
    LoomRun top({});
    top.fake.results["all"] = 2;
    try {
        top.start(folder.path());
        FAIL() << "no failure";
    } catch (const SubMakeExit&) {
        FAIL() << "ended as a sub-make";
    } catch (const MakeError& error) {
        EXPECT_EQ(std::string(error.what()), "err_return");
    }
    LoomRun sub({}, {"MAKELEVEL=0"});
    sub.fake.results["all"] = 2;
    try {
        sub.start(folder.path());
        FAIL() << "no failure";
    } catch (const SubMakeExit& exit) {
        EXPECT_EQ(exit.status, 2);
    }

    LoomRun ignorable({});
    ignorable.fake.results["opt.mk"] = 1;
    ignorable.start(folder.path());
    EXPECT_EQ(ignorable.fake.updated.back(), "all");
    LoomRun required({});
    required.fake.results["must.mk"] = 1;
    EXPECT_THROW(required.start(folder.path()), MakeError);
    EXPECT_EQ(required.fake.updated.back(), "must.mk");
    // Under -k the goals are still updated, and the run then fails, as
    // GNU make -k goes on after "Failed to remake makefile" and ends with 2.
    LoomRun keep_going({"-k"});
    keep_going.fake.results["must.mk"] = 1;
    EXPECT_THROW(keep_going.start(folder.path()), MakeError);
    EXPECT_EQ(keep_going.fake.updated.back(), "all");
    // Under -k a failed goal does not stop the next one.
    folder.write("Makefile", "all: ; false\nnext: ; true\n");
    LoomRun goals({"-k", "all", "next"});
    goals.fake.results["all"] = 2;
    EXPECT_THROW(goals.start(folder.path()), MakeError);
    EXPECT_EQ(goals.fake.updated.back(), "next");
}

TEST(RunControl, TheJsonOfTheMakefileIsWrittenAtTheEnd)
{
    TestFolder folder;
    folder.write("a.c", "\n");
    folder.write("Makefile", "all: a.o\na.o:\n\tgcc -c a.c -o a.o\n");
    LoomRun run({"--dump-json", "--dump-json-dir", folder.file("out"), "--source-dir", folder.path(), "all", "a.o"});
    run.start(folder.path());
    ASSERT_TRUE(run.updater->json_file());
    EXPECT_EQ(*run.updater->json_file(), folder.file("out/json_temp_dir/Makefile1.output.json"));
    auto object = nlohmann::json::parse(read_file(*run.updater->json_file()));
    EXPECT_EQ(object["SourceFiles"][0]["name"], folder.file("a.c"));
    EXPECT_EQ(object["MakeFiles"][0]["name"], folder.file("Makefile"));

    LoomRun no_source({"--dump-json", "--dump-json-dir", folder.file("out")});
    try {
        no_source.start(folder.path());
        FAIL() << "no failure";
    } catch (const MakeError& error) {
        EXPECT_EQ(std::string(error.what()), "source directory is empty");
    }
    LoomRun no_dir({"--dump-json", "--source-dir", folder.path()});
    EXPECT_THROW(no_dir.start(folder.path()), MakeError);
}

}  // namespace
}  // namespace recipe_loom::testing
