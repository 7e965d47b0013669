/*
 * What the reader records beyond what GNU make prints: where each recipe
 * line and variable was read (the JSON export writes both), the texts read
 * by $(eval), the marks of target-specific definitions, pattern-specific
 * values, and the reader's failures.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "CaseName.h"
#include "MakefileRun.h"
#include "TestFolder.h"
#include "base/file_content_provider.h"
#include "base/large_stack.h"
#include "base/make_exception.h"
#include "eval/recipe_loom.h"

namespace recipe_loom::testing {
namespace {

// Each test lays a small makefile tree in a test folder, reads it with a MakefileRun rooted there,
// and checks the context or the exception that the reading leaves behind. ReadTree joins the
// folder and the run, but its constructor only writes the files: the test calls run.read() itself,
// so it can add files first or catch a failure. The lookups of targets and variables are meant for
// after that call. The table of failures and some other tests also run GNU make in the same folder
// and hold its output against the expected text.
struct ReadTree {
    ReadTree(std::initializer_list<std::pair<const std::string, std::string>> files) : run(folder.path())
    {
        for (const auto& [name, content] : files) {
            folder.write(name, content);
        }
    }
    Target& target(const std::string& name)
    {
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
    // Declared before run because members are built in this order and run takes folder.path() in
    // the constructor.
    TestFolder folder;
    MakefileRun run;
};

TEST(ReaderRecords, RecipeLinesKnowWhereTheyStand)
{
    ReadTree tree({{"Makefile", "all: ; echo hi\nall:\n\tcc -c \\\n\t  a.c\n\n\t@echo done\n"}});
    tree.run.read();
    const Rule& rule = *tree.target("all").rules.front();
    ASSERT_EQ(rule.commands.size(), 2U);
    const Command& continued = *rule.commands[0];
    // The backslash and the newline stay in the text, and the second line loses its leading TAB
    // but keeps the two blanks after it.
    EXPECT_EQ(continued.command_str, "cc -c \\\n  a.c");
    // The pair is the first and the last line, counted from 1: the continued command spans 3 to 4,
    // a command on one line gives the same number twice.
    EXPECT_EQ(continued.location.get_line_no(), std::make_pair(3, 4));
    EXPECT_EQ(continued.location.file_name, tree.folder.file("Makefile"));
    EXPECT_EQ(rule.commands[1]->location.get_line_no(), std::make_pair(6, 6));
    // Reading stores the recipe text as written; nothing has been expanded yet.
    EXPECT_TRUE(continued.command_expand.empty());
}

TEST(ReaderRecords, VariablesKnowTheirLinesAndMakefiles)
{
    ReadTree tree({{"Makefile", "A = 1 \\\n  2\ninclude sub.mk\ndefine D\nx\nendef\n"}, {"sub.mk", "\nB := b\n"}});
    tree.run.read();
    const Variable& a = tree.variable("A");
    EXPECT_EQ(a.line_num, std::make_optional(std::make_pair(1, 2)));
    EXPECT_EQ(a.makefile, std::make_optional(tree.folder.file("Makefile")));
    // The blanks around the backslash and the newline fold into one blank.
    EXPECT_EQ(a.org_value, "1 2");
    const Variable& b = tree.variable("B");
    EXPECT_EQ(b.line_num, std::make_optional(std::make_pair(2, 2)));
    EXPECT_EQ(b.makefile, std::make_optional(tree.folder.file("sub.mk")));
    // A define is placed at its endef line.
    EXPECT_EQ(tree.variable("D").line_num, std::make_optional(std::make_pair(6, 6)));
    // A built-in variable carries a fixed word where the others carry a path.
    EXPECT_EQ(tree.variable("CC").makefile, std::make_optional(std::string("builtin_vars")));
}

TEST(ReaderRecords, MakefilesBecomeTargetsNewestFirst)
{
    ReadTree tree({{"Makefile", "include sub/a.mk\n-include gone.mk\n"}, {"sub/a.mk", "X = 1\n"}});
    tree.run.read();
    std::vector<std::string> names;
    for (const auto& target : tree.run.context().target_info.makefile_target_list) {
        // The suffix puts the mark into the same comparison as the order. The file of "-include"
        // gets it and is listed even though it does not exist.
        names.push_back(target->name + (target->target_cfg.is_ignorable ? " (ignorable)" : ""));
        EXPECT_TRUE(target->target_cfg.is_makefile);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"gone.mk (ignorable)", "sub/a.mk", "Makefile"}));
    // The target is named as the include line names it, while makefile_name holds the path inside
    // the test folder.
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
    // The text does leave a trace here, under a fixed name, although the list of makefile targets
    // has not grown.
    EXPECT_EQ(tree.run.expand("$(MAKEFILE_LIST)"), " Makefile __built_in_eval_temp.mk");
    const Variable& e = tree.variable("E");
    EXPECT_EQ(e.makefile, std::nullopt);
    EXPECT_EQ(tree.run.entry("e"), "e: x\n\techo $@\n");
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
    // V belongs to the list of foo, and a global lookup does not find it.
    EXPECT_EQ(tree.run.context().global_variables().get_var("V"), nullptr);
    // These lines give foo no rule, so foo does not become the default goal.
    EXPECT_EQ(tree.run.expand("$(.DEFAULT_GOAL)"), "");
}

TEST(ReaderRecords, SimplePatternSpecificValuesAreExpandedOnce)
{
    // Y changes after the pattern line to tell the cases apart: a value expanded late would print
    // "late $(Y)", one expanded twice "early late".
    ReadTree tree({{"Makefile", "Y = early\n%.o: X := $(Y) $$(Y)\nY = late\n%.o: ; @echo $(X)\n"}});
    tree.run.read();
    // The value is read once: "$$(Y)" stays "$(Y)", as in GNU make.
    EXPECT_EQ(tree.run.dry_run({"a.o"}), "echo early $(Y)\n");
    EXPECT_EQ(gnu_dry_run(tree.folder.path(), {"a.o"}), "echo early $(Y)\n");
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
    // The inner try checks the text and throws again, so that EXPECT_THROW can still check the
    // type.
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

struct ReadError {
    std::string name;
    std::string makefile;
    // What the failure ends with: GNU make's message after the file and
    // line, "Makefile:LINE: *** ...  Stop.".
    std::string message;
    // Where GNU make says otherwise, a text of its output.
    std::string gnu = {};
};

// googletest calls this to show a parameter; the name alone keeps whole makefiles out of the test
// output.
void PrintTo(const ReadError& e, std::ostream* out) { *out << e.name; }

class ReaderErrors : public ::testing::TestWithParam<ReadError> {};

// The makefiles GNU make refuses to read stop the reading with its
// message, at the line it names.
TEST_P(ReaderErrors, StopAsGnuMakeDoes)
{
    const ReadError& e = GetParam();
    ReadTree tree({{"Makefile", e.makefile}});
    // Makes "folder" a directory, which the row that includes a folder needs; the file in it is
    // never read.
    tree.folder.write("folder/file", "");
    try {
        tree.run.read();
        ADD_FAILURE() << "no failure";
    } catch (const MakeScanException& failure) {
        EXPECT_TRUE(std::string_view(failure.what()).ends_with(e.message)) << failure.what();
    }
    GnuRun gnu = run_gnu_make_in(tree.folder.path(), {});
    EXPECT_NE(gnu.status, 0);
    // A row without a text of its own for GNU make holds both programs to the same message.
    EXPECT_NE(gnu.output.find(e.gnu.empty() ? e.message : e.gnu), std::string::npos) << gnu.output;
}

const ReadError kReadErrors[] = {
    {"missing endif", "A = 1\nifeq (1,1)\nB = 1\n", "Makefile:4: *** missing 'endif'.  Stop."},
    {"missing endif of an inactive branch", "ifeq (1,1)\nelse\nifdef X\nendif\n",
     "Makefile:5: *** missing 'endif'.  Stop."},
    {"unterminated define", "A = 1\ndefine D\nB = 2\n", "Makefile:2: *** missing 'endef', unterminated 'define'.  Stop."},
    {"missing separator", "A = 1\nfoo bar\nB = 2\nall: ; @:\n", "Makefile:2: *** missing separator.  Stop."},
    {"missing separator of eight blanks", "all:\n        echo hi\n",
     "Makefile:2: *** missing separator (did you mean TAB instead of 8 spaces?).  Stop."},
    {"a line expanding to an assignment", "L = A = 1\n$(L)\nall: ; @:\n", "Makefile:2: *** missing separator.  Stop."},
    {"recipe before the first target", "\techo hi\nall: ; @:\n",
     "Makefile:1: *** recipe commences before first target.  Stop."},
    {"conditional without its parenthesis", "ifeq (a,b\nendif\n", "Makefile:1: *** invalid syntax in conditional.  Stop."},
    // GNU make names no place here.
    {"include of a folder", "A = 1\ninclude folder\nall: ; @:\n", "Makefile:2: *** folder: Is a directory.  Stop.",
     "make: *** folder: Is a directory.  Stop."},
    // GNU make drops the rest of the file from the NUL on, silently.
    {"a NUL byte", std::string("A = 1\nB = x\0y\nall: ; @:\n", 24), "Makefile:2: *** NUL character seen.  Stop.",
     "No targets"},
};

INSTANTIATE_TEST_SUITE_P(Reading, ReaderErrors, ::testing::ValuesIn(kReadErrors),
                         [](const auto& info) { return case_name(info.param.name); });

// An included makefile is named in a message as the include line names it:
// an absolute path stays absolute.
TEST(ReaderFailures, AnIncludedMakefileIsNamedAsTheIncludeNamesIt)
{
    for (bool absolute : {true, false}) {
        ReadTree tree({{"bad.mk", "A = 1\nfoo bar\n"}});
        std::string name = absolute ? tree.folder.file("bad.mk") : std::string("bad.mk");
        // Written after the tree is built because the absolute name is known only once the folder
        // exists, and before read() needs it.
        tree.folder.write("Makefile", "include " + name + "\nall: ; @:\n");
        std::string expected = name + ":2: *** missing separator.  Stop.";
        try {
            tree.run.read();
            ADD_FAILURE() << "no failure";
        } catch (const MakeScanException& failure) {
            // The whole message is compared, not just its end, so a folder put before the relative
            // name would fail here.
            EXPECT_EQ(failure.what(), expected);
        }
        GnuRun gnu = run_gnu_make_in(tree.folder.path(), {});
        EXPECT_NE(gnu.output.find(expected), std::string::npos) << gnu.output;
    }
}

TEST(ReaderFailures, IncludeOfItselfStopsAtTheNestingLimit)
{
    ReadTree tree({{"Makefile", "X = a\ninclude Makefile\n"}});
    // Every include reads one level deeper inside the level before, which uses up stack until the
    // limit is met. The exception has to come out of run_with_large_stack to be seen here.
    EXPECT_THROW(run_with_large_stack([&] { tree.run.read(); }), NestingTooDeep);
}

}  // namespace
}  // namespace recipe_loom::testing
