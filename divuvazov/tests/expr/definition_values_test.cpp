// Which definition texts are evaluated as conditions of their own: those made
// of a condition's names, numbers and operators with their parentheses in
// pairs; what they are worth on each platform is shown through the library
// by the arch_labels fixture version_texts.c.
#include <gtest/gtest.h>

#include <string>

#include "expr/DefinitionValues.h"

namespace {

TEST(DefinitionValues, OnlyTheTextOfAConditionIsEvaluated)
{
    const struct {
        const char* text;
        bool evaluated;
    } cases[] = {
        {"VERSION_NUMBER(0, 0, 1)", true},
        {"((1) % 100) * 10000000 + ~2 ^ 3", true},
        {"A ? B : C, D", true},
        {"  \t", false},         // blanks alone
        {"", false},
        {"\"text\"", false},     // a string
        {"'a'", false},          // a character constant
        {"__attribute__((packed)) x;", false},
        {"(1", false},           // parentheses not in pairs
        {"1)", false},
        {"a[1]", false},
        {"{ 0 }", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Divuvazov::DefinitionValues::IsExpressionText(c.text), c.evaluated) << c.text;
    }
}

}  // namespace
