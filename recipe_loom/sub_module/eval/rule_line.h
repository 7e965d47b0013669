/*
 * Reading a rule line 'targets: prerequisites' into a rule context:
 *
 *   targets [:|::] [static-pattern :] prerequisites [| order-only] [; recipe]
 *   targets [:|::] variable-assignment
 *
 * The separator is the first ":" or "::" outside brackets and before any
 * comment. The targets are expanded at once, split into words (archive
 * forms 'lib(a b)' into 'lib(a)' 'lib(b)') and matched against the file
 * system; the prerequisite texts are kept as written until the rule is
 * complete. When an assignment operator comes before any ";" in the part
 * after the separator, the line defines target-specific (or, for
 * patterns, pattern-specific) variables instead.
 */
#ifndef RECIPE_LOOM_EVAL_RULE_LINE_H
#define RECIPE_LOOM_EVAL_RULE_LINE_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/parse_context.h"
#include "read/line.h"

namespace recipe_loom {

class MakeContext;

struct RuleLine {
    // False: the line holds no separator.
    bool has_separator = false;
    RuleContext rule;
    // A target-specific variable line: the text after the separator.
    std::optional<std::string> variable_text;
    // The text after ";", the rule's first recipe line.
    std::optional<std::string> recipe;
};

RuleLine parse_rule_line(const Line& line, MakeContext& context);

// The file names of a rule's targets or prerequisites as make enters them:
// each name without its leading "./" parts ("./x.o" and "x.o" are one
// target), unless nothing else is left.
std::vector<std::string> rule_file_names(MakeContext& context, std::string_view expanded);

// Removes the leading "./" parts (and the slashes after each) of one name,
// unless nothing else would be left; static target patterns lose them the
// same way, so that "./%.o" matches the entered name "x.o".
void strip_current_folder(std::string& name);

}  // namespace recipe_loom

#endif
