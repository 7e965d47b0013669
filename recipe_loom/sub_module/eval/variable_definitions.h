/*
 * Reading variable definitions from makefile text: assignments with the
 * six operators, and the variable directives (export, unexport, override,
 * private, define, undefine, endef) with what follows them. Reading gives
 * a definition record (eval/variable_context.h); the caller applies it
 * to the global scope or to a target's list, or keeps it for a pattern.
 *
 *   scan_assignment           the words before the first assignment operator
 *   parse_var_value           a scanned assignment as a definition
 *   proc_var_name_and_assign  read and apply one assignment
 *   read_variable_directive   a line that begins with a variable keyword
 */
#ifndef RECIPE_LOOM_EVAL_VARIABLE_DEFINITIONS_H
#define RECIPE_LOOM_EVAL_VARIABLE_DEFINITIONS_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eval/variable.h"
#include "eval/variable_context.h"
#include "read/line.h"
#include "read/words.h"

namespace recipe_loom {

class MakeContext;
class VariableList;

// The words of text[start..] up to the first assignment operator ("=",
// ":=", "::=", "?=", "+=", "!="), scanned with the variable-line tokens;
// the breaker is none when the text holds no operator.
WordsResult scan_assignment(std::string_view text, std::size_t start = 0);

// True when the scan stopped at an assignment operator.
bool is_assignment(const WordsResult& scan);

// Fills the definition from an assignment scan: the name is the expansion
// of the first word (further words are ignored), the operator sets the
// flavour and kind, the value is the text after the operator without its
// leading white space, cut at a comment.
void parse_var_value(std::string_view text, const WordsResult& scan, VariableContext& definition,
                     MakeContext& context);

// Reads the assignment in text with the origin and applies it to the
// global scope (scope null) or a target's list; returns the variable it
// took effect on, or null. Nothing happens when text holds no operator.
std::shared_ptr<Variable> proc_var_name_and_assign(std::string_view text, Origin origin, MakeContext& context,
                                                   VariableList* scope = nullptr,
                                                   const Location* location = nullptr);

struct VariableDirective {
    enum class Kind {
        nothing,         // no name to define or mark
        assignment,      // `definition` is a complete assignment
        define_start,    // a define whose body follows on the next lines
        names,           // the flags apply to each of `names`
        export_all,      // a bare "export"
        unexport_all,    // a bare "unexport"
    };
    Kind kind = Kind::nothing;
    VariableContext definition;
    std::vector<std::string> names;
};

// Reads a line that begins with a variable keyword; the keywords' flags
// go into the definition, whose origin starts as `origin`.
VariableDirective read_variable_directive(std::string_view text, Origin origin, MakeContext& context);

// Applies a directive read by read_variable_directive, except a define
// start: to the global scope (scope null) or to a target's list.
void apply_variable_directive(const VariableDirective& directive, MakeContext& context, VariableList* scope,
                              const Location& location);

}  // namespace recipe_loom

#endif
