/*
 * The nesting limit of the run's own calls: a legal chain of 15,000
 * nested expansions runs to its end on the interpreter's large stack, one
 * more level fails with the nesting error. A variable that refers to
 * itself, directly or through others, stops the reading with GNU make's
 * message at the place GNU make names: the line of the variable's last
 * definition (an append moves it, a define names its first line, an
 * $(eval) the line that ran it), else that of the variable around it, else
 * the line being read; the log names the innermost variable and the
 * failure.
 */
#include <gtest/gtest.h>

#include <map>

#include "CaseName.h"
#include "LogCapture.h"
#include "MakefileRun.h"
#include "Snippet.h"
#include "TestFolder.h"
#include "base/large_stack.h"
#include "base/make_exception.h"
#include "base/nesting_guard.h"
#include "eval/function_map.h"

namespace recipe_loom::testing {
namespace {

// V0 = $(V1), ..., V(n-2) = $(V(n-1)), V(n-1) = end: expanding $(V0)
// nests n expansions.
void define_chain(Snippet& snippet, int n)
{
    VariableList& globals = snippet.globals();
    for (int i = 0; i + 1 < n; ++i) {
        globals.add_var(std::make_shared<Variable>("V" + std::to_string(i), "$(V" + std::to_string(i + 1) + ")"));
    }
    globals.add_var(std::make_shared<Variable>("V" + std::to_string(n - 1), "end"));
}

TEST(Nesting, TheLimitItselfIsLegal)
{
    std::string result;
    run_with_large_stack([&] {
        Snippet snippet;
        define_chain(snippet, kMaxNesting);
        result = snippet.expand_global("$(V0)");
        EXPECT_EQ(snippet.context().nesting.depth, 0);
    });
    EXPECT_EQ(result, "end");
}

TEST(Nesting, OneLevelMoreFails)
{
    run_with_large_stack([&] {
        Snippet snippet;
        define_chain(snippet, kMaxNesting + 1);
        EXPECT_THROW(snippet.expand_global("$(V0)"), NestingTooDeep);
        EXPECT_EQ(snippet.context().nesting.depth, 0);
    });
}

struct SelfReferenceCase {
    std::string name;
    std::map<std::string, std::string> files;
    std::vector<std::pair<std::string, std::string>> command_line = {};
};

void PrintTo(const SelfReferenceCase& c, std::ostream* out) { *out << c.name; }

class SelfReference : public ::testing::TestWithParam<SelfReferenceCase> {};

TEST_P(SelfReference, StopsWithGnuMakesMessageAndPlace)
{
    const SelfReferenceCase& c = GetParam();
    TestFolder folder;
    for (const auto& [name, content] : c.files) {
        folder.write(name, content);
    }
    std::vector<std::string> args;
    for (const auto& [name, value] : c.command_line) {
        args.push_back(name + "=" + value);
    }
    GnuRun gnu = run_gnu_make_in(folder.path(), args);
    EXPECT_EQ(gnu.status, 2) << gnu.output;
    std::string ours = "<no failure>";
    run_with_large_stack([&] {
        MakefileRun run(folder.path(), ReadSettings{.no_builtin_rules = true, .command_line = c.command_line});
        init(run.context());
        try {
            run.read();
        } catch (const ExpansionError& failure) {
            ours = failure.what();
        }
        EXPECT_EQ(run.context().nesting.depth, 0);
        EXPECT_EQ(run.context().expanding_place, nullptr);
    });
    EXPECT_EQ(ours + "\n", gnu.output);
}

const SelfReferenceCase kSelfReferences[] = {
    {"a variable that refers to itself", {{"Makefile", "X = $(X) foo\nY := $(X)\nall: ; @:\n"}}},
    {"a cycle through two others", {{"Makefile", "A = $(B)\nB = $(C) x\nC = $(A)\nY := $(A)\nall: ; @:\n"}}},
    {"the place of the last definition", {{"Makefile", "X = 1\n\nX = $(X) foo\nY := $(X)\nall: ; @:\n"}}},
    {"an append moves the place", {{"Makefile", "X = a\nX += $(X)\n\nY := $(X)\nall: ; @:\n"}}},
    {"a line of an included makefile",
     {{"Makefile", "include inc/v.mk\nY := $(X)\nall: ; @:\n"}, {"inc/v.mk", "\nX = $(X)\n"}}},
    {"a define names its first line", {{"Makefile", "\ndefine X\n$(X)\nendef\nY := $(X)\nall: ; @:\n"}}},
    {"an eval definition names the line that ran it", {{"Makefile", "\n$(eval X = $$(X))\nY := $(X)\nall: ; @:\n"}}},
    {"a definition made while the variable expands", {{"Makefile", "X = $(eval X = 1)$(X)\nY := $(X)\nall: ; @:\n"}}},
    {"a substitution reference", {{"Makefile", "X = $(X:a=b)\nY := $(X)\nall: ; @:\n"}}},
    {"a command-line variable takes the line that expands it", {{"Makefile", "\n\nY := $(X)\nall: ; @:\n"}},
     {{"X", "$(X)"}}},
    {"a command-line variable takes the place of the variable around it",
     {{"Makefile", "Z = $(X)\n\nY := $(X)\nall: ; @:\n"}}, {{"X", "$(Z)"}}},
};

INSTANTIATE_TEST_SUITE_P(Variables, SelfReference, ::testing::ValuesIn(kSelfReferences),
                         [](const auto& info) { return case_name(info.param.name); });

// The log names the innermost variable with its value and, on the next
// line, the failure; the variables around it by name only.
TEST(SelfReferenceLog, TheInnermostVariableAndTheFailure)
{
    LogCapture log;
    TestFolder folder;
    folder.write("Makefile", "A = $(B)\nB = <$(A)>\nY := $(A)\n");
    MakefileRun run(folder.path(), ReadSettings{.no_builtin_rules = true});
    EXPECT_THROW(run.read(), ExpansionError);
    std::string text = log.text();
    std::size_t inner = text.find("Expand B with val <$(A)> failed\n");
    ASSERT_NE(inner, std::string::npos) << text;
    std::size_t next_line = text.find('\n', inner) + 1;
    std::string failure = "Except:Makefile:1: *** Recursive variable 'A' references itself (eventually).  Stop..\n";
    std::size_t except = text.find(failure, next_line);
    ASSERT_NE(except, std::string::npos) << text;
    EXPECT_EQ(text.find('\n', next_line), except + failure.size() - 1);
    EXPECT_EQ(log.count("Expand "), 1U);
    EXPECT_EQ(log.count("Failed to expand the variable:A\n"), 1U);
}

TEST(Nesting, FailuresCrossTheStackSwitch)
{
    EXPECT_THROW(run_with_large_stack([] { throw MakeScanException("inside"); }), MakeScanException);
}

}  // namespace
}  // namespace recipe_loom::testing
