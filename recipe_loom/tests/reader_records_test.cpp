/*
 * What the reader records beyond what GNU make prints: where each recipe
 * line and variable was read (the JSON export writes both), the texts read
 * by $(eval), the marks of target-specific definitions, pattern-specific
 * values, and the reader's failures.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "MakefileRun.h"
#include "TestFolder.h"
#include "file_content_provider/file_content_provider.h"
#include "make_exception/make_exception.h"
#include "recipe_loom/recipe_loom.h"
#include "utils/large_stack.h"

namespace recipe_loom::testing {
namespace {

// A tree of makefiles on disk with a run over it. The constructor writes the files but reads
// nothing; a test calls run.read() itself, so it can also expect that call to throw.
struct ReadTree {
    ReadTree(std::initializer_list<std::pair<const std::string, std::string>> files) : run(folder.path())
    {
        for (const auto& [name, content] : files) {
            folder.write(name, content);
        }
    }
    Target& target(const std::string& name)
    {
        // Holds after run.read() and only for names the makefiles define; the failure message
        // carries the name that was looked up.
        Target* found = run.context().target_info.get_target(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    const Variable& variable(const std::string& name)
    {
        const Variable* found = run.context().global_variables().get_var(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // Must stand before run: members are initialized in the order of declaration, and run is built
    // from folder.path(). Destruction goes the other way, so the folder outlives the run.
    TestFolder folder;
    MakefileRun run;
};

TEST(ReaderRecords, RecipeLinesKnowWhereTheyStand)
{
    ReadTree tree({{"Makefile", "all: ; echo hi\nall:\n\tcc -c \\\n\t  a.c\n\n\t@echo done\n"}});
    tree.run.read();
    const Rule& rule = *tree.target("all").rules.front();
    // Two commands, not three: the recipe of the second rule for "all" replaces "echo hi" from the
    // first.
    ASSERT_EQ(rule.commands.size(), 2U);
    const Command& continued = *rule.commands[0];
    // The backslash and the line end stay in the recipe text; of the next line just the leading
    // TAB is removed, not the two blanks after it.
    EXPECT_EQ(continued.command_str, "cc -c \\\n  a.c");
    EXPECT_EQ(continued.location.get_line_no(), std::make_pair(3, 4));
    EXPECT_EQ(continued.location.file_name, tree.folder.file("Makefile"));
    EXPECT_EQ(rule.commands[1]->location.get_line_no(), std::make_pair(6, 6));
    // Reading stores the raw text; the expanded form is still empty at this point.
    EXPECT_TRUE(continued.command_expand.empty());
}

TEST(ReaderRecords, VariablesKnowTheirLinesAndMakefiles)
{
    ReadTree tree({{"Makefile", "A = 1 \\\n  2\ninclude sub.mk\ndefine D\nx\nendef\n"}, {"sub.mk", "\nB := b\n"}});
    tree.run.read();
    const Variable& a = tree.variable("A");
    EXPECT_EQ(a.line_num, std::make_optional(std::make_pair(1, 2)));
    EXPECT_EQ(a.makefile, std::make_optional(tree.folder.file("Makefile")));
    // The blanks around the continued line end are joined to one in the value.
    EXPECT_EQ(a.org_value, "1 2");
    const Variable& b = tree.variable("B");
    EXPECT_EQ(b.line_num, std::make_optional(std::make_pair(2, 2)));
    EXPECT_EQ(b.makefile, std::make_optional(tree.folder.file("sub.mk")));
    // A define is placed at its endef line.
    EXPECT_EQ(tree.variable("D").line_num, std::make_optional(std::make_pair(6, 6)));
    // A built-in variable carries this fixed text where others have a path.
    EXPECT_EQ(tree.variable("CC").makefile, std::make_optional(std::string("builtin_vars")));
}

TEST(ReaderRecords, MakefilesBecomeTargetsNewestFirst)
{
    ReadTree tree({{"Makefile", "include sub/a.mk\n-include gone.mk\n"}, {"sub/a.mk", "X = 1\n"}});
    tree.run.read();
    std::vector<std::string> names;
    for (const auto& target : tree.run.context().target_info.makefile_target_list) {
        names.push_back(target->name + (target->target_cfg.is_ignorable ? " (ignorable)" : ""));
        EXPECT_TRUE(target->target_cfg.is_makefile);
    }
    // gone.mk does not exist, yet "-include" lets reading go on and still makes it a target,
    // marked ignorable. The names are kept as the makefiles wrote them; makefile_name below holds
    // the full path.
    EXPECT_EQ(names, (std::vector<std::string>{"gone.mk (ignorable)", "sub/a.mk", "Makefile"}));
    EXPECT_EQ(tree.target("sub/a.mk").makefile_name, std::make_optional(tree.folder.file("sub/a.mk")));
}

TEST(ReaderRecords, EvalTextsAddNoMakefileTarget)
{
    ReadTree tree({{"Makefile", "A = 1\n"}});
    tree.run.read();
    MakeContext& context = tree.run.context();
    std::size_t makefiles = context.target_info.makefile_target_list.size();
    read_eval_text(context, "E = $(A)\ne: x\n\techo $@\n");
    EXPECT_EQ(context.target_info.makefile_target_list.size(), makefiles);
    // The evaluated text does add a name to MAKEFILE_LIST, although the number of makefile targets
    // stays the same.
    EXPECT_EQ(tree.run.expand("$(MAKEFILE_LIST)"), " Makefile __built_in_eval_temp.mk");
    const Variable& e = tree.variable("E");
    EXPECT_EQ(e.makefile, std::nullopt);
    EXPECT_EQ(tree.run.entry("e"), "e: x\n\techo $@\n");
    // No makefile is being read once read_eval_text has returned, so the path must be null again.
    EXPECT_EQ(context.makefile_path, nullptr);
}

TEST(ReaderRecords, TargetSpecificDefinitionsKeepTheirMarks)
{
    ReadTree tree({{"Makefile", "foo: export V = 1\nfoo: private P = 2\nfoo: override O = 3\n"}});
    tree.run.read();
    VariableList& own = tree.target("foo").var_list;
    ASSERT_NE(own.own_var("V"), nullptr);
    EXPECT_EQ(own.own_var("V")->need_export, ExportMark::do_export);
    EXPECT_TRUE(own.own_var("V")->is_target_specific);
    EXPECT_TRUE(own.own_var("P")->config.is_private);
    EXPECT_EQ(own.own_var("O")->from_origin, Origin::override_);
    // The definition lives in foo's own list only; a global V would be seen by other targets.
    EXPECT_EQ(tree.run.context().global_variables().get_var("V"), nullptr);
    // A line that defines a target-specific variable is no rule, so it does not make foo the
    // default goal.
    EXPECT_EQ(tree.run.expand("$(.DEFAULT_GOAL)"), "");
}

TEST(ReaderRecords, SimplePatternSpecificValuesAreExpandedOnce)
{
    // ":=" expands while Y is still "early", and "$$" becomes "$". The later "Y = late" must not
    // show in the recipe, which it would if the stored value were expanded again.
    ReadTree tree({{"Makefile", "Y = early\n%.o: X := $(Y) $$(Y)\nY = late\n%.o: ; @echo $(X)\n"}});
    tree.run.read();
    // The value is read once: "$$(Y)" stays "$(Y)", as in GNU make.
    EXPECT_EQ(tree.run.dry_run({"a.o"}), "echo early $(Y)\n");
    EXPECT_EQ(gnu_dry_run(tree.folder.path(), {"a.o"}), "echo early $(Y)\n");
}

TEST(ReaderRecords, UnclosedDefineIsDropped)
{
    // Without an endef the define takes the rest of the file, so "B = 2" is part of its body and B
    // stays undefined like D.
    ReadTree tree({{"Makefile", "A = 1\ndefine D\nB = 2\n"}});
    tree.run.read();
    EXPECT_EQ(tree.run.expand("[$(A)][$(D)][$(B)]"), "[1][][]");
}

TEST(ReaderFailures, MissingMakefile)
{
    TestFolder folder;
    MakefileRun run(folder.path());
    try {
        run.read();
        FAIL() << "read a missing makefile";
    } catch (const MakeError& error) {
        EXPECT_NE(std::string(error.what()).find("No such file or directory"), std::string::npos) << error.what();
    }
}

TEST(ReaderFailures, MixedPatternAndOrdinaryTargets)
{
    ReadTree tree({{"Makefile", "%.o a.o: x\n"}});
    // The inner handler checks the message and throws the same exception on, so that EXPECT_THROW
    // can check its type.
    EXPECT_THROW(
        {
            try {
                tree.run.read();
            } catch (const MakeScanException& error) {
                EXPECT_STREQ(error.what(), "mixed pattern rule and normal rule");
                throw;
            }
        },
        MakeScanException);
}

TEST(ReaderFailures, IncludeOfItselfStopsAtTheNestingLimit)
{
    ReadTree tree({{"Makefile", "X = a\ninclude Makefile\n"}});
    // Each read includes the file again, so the depth grows to the limit; the large stack has room
    // for that many levels, and the exception is handed back to this thread.
    EXPECT_THROW(run_with_large_stack([&] { tree.run.read(); }), NestingTooDeep);
}

}  // namespace
}  // namespace recipe_loom::testing
