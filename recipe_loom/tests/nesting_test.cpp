/*
 * The nesting limit of the run's own calls: a legal chain of 15,000
 * nested expansions runs to its end on the interpreter's large stack, one
 * more level fails with the nesting error, and a variable that refers to
 * itself fails the same way instead of crashing.
 */
#include <gtest/gtest.h>

#include "Snippet.h"
#include "make_exception/make_exception.h"
#include "utils/large_stack.h"
#include "utils/nesting_guard.h"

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

TEST(Nesting, ASelfReferenceFailsWithTheNestingError)
{
    std::string message;
    run_with_large_stack([&] {
        Snippet snippet;
        snippet.read("X = a $(X)");
        try {
            snippet.expand_global("$(X)");
        } catch (const MakeError& failure) {
            message = failure.what();
        }
    });
    EXPECT_EQ(message, "maximum nesting depth of 15000 levels exceeded");
}

TEST(Nesting, FailuresCrossTheThreadBoundary)
{
    EXPECT_THROW(run_with_large_stack([] { throw MakeScanException("inside"); }), MakeScanException);
}

}  // namespace
}  // namespace recipe_loom::testing
