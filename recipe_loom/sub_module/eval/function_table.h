/*
 * The seam between the expander and the built-in functions. A reference of
 * the form '$(name args)' whose name the context's function table knows
 * calls that function with the raw argument texts, exactly as written; a
 * name that the table does not know, or a run without a table, expands to
 * the empty text. The functions themselves (subst, patsubst, foreach, call,
 * eval, shell, ...) install their table into MakeContext::functions.
 */
#ifndef RECIPE_LOOM_EVAL_FUNCTION_TABLE_H
#define RECIPE_LOOM_EVAL_FUNCTION_TABLE_H

#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

class MakeContext;
class VariableList;

class FunctionTable {
public:
    virtual ~FunctionTable() = default;

    virtual bool has_function(std::string_view name) const = 0;

    // Runs the function and appends its result to out.
    virtual void call_function(std::string_view name, const std::vector<std::string_view>& arguments,
                               VariableList& scope, MakeContext& context, std::string& out) const = 0;
};

}  // namespace recipe_loom

#endif
