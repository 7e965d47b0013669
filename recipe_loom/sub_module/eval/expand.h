/*
 * Expansion of makefile text: "$$", one-character references ("$@"),
 * '$(...)' and '${...}' references to variables (computed names allowed),
 * substitution references '$(X:from=to)' with or without "%", and calls of
 * built-in functions through the context's function table
 * (eval/function_table.h). The closer of a reference is found by the
 * word scanner, so brackets inside a reference nest; a reference without
 * one ends the run with make's "unterminated variable reference".
 *
 * A recursive variable's value is expanded in the scope of the reference;
 * a missing variable expands to nothing, except that a missing one-digit
 * name stays as written ("$1"), so shell positional parameters pass
 * through; inside a $(call) body an argument it was not given is empty
 * ("$(0)" stays as written there too). A text that begins with "make" and white space gets the value of
 * the variable "make" (the program's own invocation) in place of that word.
 * Every expansion counts one nesting level of the run (nesting_guard.h).
 *
 * A variable met again while its own value is being expanded (directly
 * or through others) ends the run with an ExpansionError holding make's
 * message, 'file:line: *** Recursive variable 'X' references itself
 * (eventually).  Stop.', at the place of X's definition. $(call) expands
 * its variable's value without the mark, so a function may call itself.
 */
#ifndef RECIPE_LOOM_EVAL_EXPAND_H
#define RECIPE_LOOM_EVAL_EXPAND_H

#include <string>
#include <string_view>

namespace recipe_loom {

class MakeContext;
class VariableList;

// The expanded text. With stop_on_comment, a "#" inside a reference ends
// the search for its closer.
std::string expand(std::string_view text, VariableList& scope, MakeContext& context, bool stop_on_comment = false);

// As expand, appending to out.
void expand_into(std::string& out, std::string_view text, VariableList& scope, MakeContext& context,
                 bool stop_on_comment = false);

// The expansion of a reference to the variable named by the (unexpanded) name.
std::string expand_var_with_name(std::string_view name, VariableList& scope, MakeContext& context);
void expand_var_with_name_into(std::string& out, std::string_view name, VariableList& scope, MakeContext& context);

// The text inside a reference without its escaped line ends: each
// backslash-line end that ends an odd run of backslashes joins the pieces
// around it with one blank, the white space around the join removed.
std::string remove_escaped_line_ends(std::string_view inner);

}  // namespace recipe_loom

#endif
