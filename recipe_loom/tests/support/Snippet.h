/*
 * Test support: a small reader of makefile snippets for the tests of the
 * variable, expansion and conditional layers, standing in for the makefile
 * reader. It knows conditionals, assignments with the six operators, the
 * prefixes override/export/unexport/private/undefine, bare export names,
 * target-specific assignments 't: V = x' and plain rules 't: a b | c'
 * (targets, prerequisites, order-only prerequisites), one line per line.
 * Definitions go through VariableParser as the reader's do.
 *
 * GnuMake runs GNU make on the same snippet for the comparisons.
 */
#ifndef RECIPE_LOOM_TESTS_SUPPORT_SNIPPET_H
#define RECIPE_LOOM_TESTS_SUPPORT_SNIPPET_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "eval/condition_parser.h"
#include "eval/make_context.h"

namespace recipe_loom::testing {

class Snippet {
public:
    Snippet();
    explicit Snippet(std::unique_ptr<MakeContext> context);

    MakeContext& context() { return *context_; }
    VariableList& globals() { return context_->global_variables(); }

    // Reads the text line by line.
    void read(const std::string& text);

    // Defines a variable as the command line or the environment would.
    void define(const std::string& name, const std::string& value, Origin origin);

    // The expansion of the text in the global scope.
    std::string expand_global(const std::string& text);

    // The expansion of the text in a fresh rule scope of the target, with
    // its automatic variables and its parent chain (each target's list
    // enclosed by the list of the one before it, outermost first).
    std::string expand_in_rule(const std::vector<std::string>& chain, const std::string& text);

    Target& target(const std::string& name);
    // The lines that were active and not conditionals, in order.
    const std::vector<std::string>& active_lines() const { return active_; }

private:
    void read_line(const std::string& line);
    void read_definition(std::string_view text, VariableList* scope, const Location& location);

    std::unique_ptr<MakeContext> context_;
    ConditionParser conditions_;
    std::vector<std::string> active_;
    int line_number_ = 0;
};

struct GnuResult {
    int status = -1;
    std::string output;
};

// Runs "make -s --no-print-directory -f Makefile args..." over the makefile
// text in a temporary folder, with an environment of only PATH and env.
GnuResult run_gnu_make(const std::string& makefile, const std::vector<std::string>& args = {},
                       const std::vector<std::pair<std::string, std::string>>& env = {});

}  // namespace recipe_loom::testing

#endif
