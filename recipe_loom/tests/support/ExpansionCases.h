/*
 * Test support: the two kinds of expansion case shared by the comparisons
 * with GNU make and by the table of deliberate differences. A global case
 * expands a text after some definitions; a rule case expands it in the
 * recipe scope of the last target of a chain of prerequisites. ours_*
 * runs recipe_loom's layers through the snippet reader, gnu_* runs GNU
 * make 4.3 on the same lines and prints the text with $(info) or echo.
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_EXPANSION_CASES_H
#define RECIPE_LOOM_TESTS_SUPPORT_EXPANSION_CASES_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace recipe_loom::testing {

using Env = std::vector<std::pair<std::string, std::string>>;

struct GlobalCase {
    std::string name;
    std::string lines;
    std::string text;
    Env command_line = {};
    Env environment = {};
    bool env_override = false;
};

struct RuleCase {
    std::string name;
    std::string lines;
    // The goal first, then the chain of prerequisites down to the target
    // whose recipe prints the text.
    std::vector<std::string> chain;
    std::string text;
    std::string stem = {};
    std::string member = {};
    Env command_line = {};
};

// gtest prints a case by its name.
inline void PrintTo(const GlobalCase& c, std::ostream* out) { *out << c.name; }
inline void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

// "[expansion]\n", as both sides print it.
std::string ours_global(const GlobalCase& c);
std::string gnu_global(const GlobalCase& c);
std::string ours_rule(const RuleCase& c);
std::string gnu_rule(const RuleCase& c);

}  // namespace recipe_loom::testing

#endif
