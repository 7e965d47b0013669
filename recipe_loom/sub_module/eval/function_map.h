/*
 * FUNCTION_MAP: the names of the 36 built-in functions and the class that
 * runs each, with its least number of arguments; init() installs the table
 * into a make context, whose expander then calls the functions (the seam is
 * function_table.h).
 *
 * Arguments are the pieces between top-level commas. A function called
 * with fewer than its least number logs "Insufficient number of arguments
 * to function %s" ("...function:%s" for "subst" and "if") and ends the run
 * with make's message ("insufficient number of arguments (1) to function
 * 'subst'"); "subst" called with more than three logs the same and gives
 * the empty value. A function of a fixed number of
 * arguments called with more takes the commas beyond it as part of its last
 * argument, as make reads '$(addprefix -I,a,b)'.
 */
#ifndef RECIPE_LOOM_EVAL_FUNCTION_MAP_H
#define RECIPE_LOOM_EVAL_FUNCTION_MAP_H

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/ordered_table.h"
#include "eval/function_table.h"

namespace recipe_loom {

class FunctionMap : public FunctionTable {
public:
    using Runner = void (*)(std::string_view name, const std::vector<std::string_view>& arguments,
                            VariableList& scope, MakeContext& context, std::string& out);

    struct Entry {
        Runner run;
        std::size_t min_arguments;
        // 0: any number.
        std::size_t max_arguments;
        // "subst": exactly min_arguments.
        bool exact = false;
        // Whose shortage is logged with "function:%s".
        bool colon_message = false;
    };

    FunctionMap();

    bool has_function(std::string_view name) const override;
    void call_function(std::string_view name, const std::vector<std::string_view>& arguments, VariableList& scope,
                       MakeContext& context, std::string& out) const override;

    const Entry* find(std::string_view name) const;

private:
    std::unordered_map<std::string_view, Entry, NameHash, std::equal_to<>> entries_;
};

// The one table of the built-in functions (immutable).
const FunctionMap& FUNCTION_MAP();

// Installs FUNCTION_MAP as the context's function table.
void init(MakeContext& context);

}  // namespace recipe_loom

#endif
