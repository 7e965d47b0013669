/*
 * The expansion cases run on both sides.
 */
#include "ExpansionCases.h"

#include <gtest/gtest.h>

#include "Snippet.h"

namespace recipe_loom::testing {


// The definitions and the override flag go in before the lines are read, so that assignments in
// the lines meet them as they would in a real run.
std::string ours_global(const GlobalCase& c)
{
    Snippet snippet;
    for (const auto& [name, value] : c.environment) {
        snippet.define(name, value, Origin::environment);
    }
    for (const auto& [name, value] : c.command_line) {
        snippet.define(name, value, Origin::command_line);
    }
    // Must be set before the read: it decides whether an assignment in the lines may replace an
    // environment value. gnu_global gives -e for the same case.
    snippet.context().variables_info.is_environment_var_override = c.env_override;
    snippet.read(c.lines);
    return "[" + snippet.expand_global(c.text) + "]\n";
}

std::string gnu_global(const GlobalCase& c)
{
    std::vector<std::string> args;
    if (c.env_override) {
        args.push_back("-e");
    }
    for (const auto& [name, value] : c.command_line) {
        args.push_back(name + "=" + value);
    }
    // $(info) prints while the makefile is being read, after the case's lines have taken effect.
    // The rule for "all" gives make a goal, and its silent no-op recipe keeps make from adding a
    // "Nothing to be done" message to the compared output.
    GnuResult result = run_gnu_make(c.lines + "\n$(info [" + c.text + "])\nall: ; @:\n", args, c.environment);
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}


std::string ours_rule(const RuleCase& c)
{
    Snippet snippet;
    for (const auto& [name, value] : c.command_line) {
        snippet.define(name, value, Origin::command_line);
    }
    snippet.read(c.lines);
    // The recipe scope belongs to the last target of the chain, so stem and member are set there,
    // once the read is done.
    Target& own = snippet.target(c.chain.back());
    own.target_context.stem = c.stem;
    own.archive_member = c.member;
    return "[" + snippet.expand_in_rule(c.chain, c.text) + "]\n";
}

std::string gnu_rule(const RuleCase& c)
{
    // For the chain {"all", "a.o"} this gives "all:", the case's lines, "all: a.o", then "a.o:"
    // with the echo recipe. A chain of one name adds no prerequisite line.
    std::string makefile = c.chain.front() + ":\n" + c.lines + "\n";
    for (std::size_t i = 0; i + 1 < c.chain.size(); ++i) {
        makefile += c.chain[i] + ": " + c.chain[i + 1] + "\n";
    }
    makefile += c.chain.back() + ":\n\t@echo '[" + c.text + "]'\n";
    std::vector<std::string> args;
    for (const auto& [name, value] : c.command_line) {
        args.push_back(name + "=" + value);
    }
    args.push_back(c.chain.front());
    GnuResult result = run_gnu_make(makefile, args);
    EXPECT_EQ(result.status, 0) << result.output;
    return result.output;
}

}  // namespace recipe_loom::testing
