/*
 * origin, flavor, value, eval.
 */
#include "eval/variable_functions.h"

#include "base/make_logger.h"
#include "eval/recipe_loom.h"
#include "eval/variable_list.h"

namespace recipe_loom {

// The three lookups append to out and keep the text already there, searching from the calling
// scope outwards; eval instead runs its argument for its effects and appends nothing.
void FuncOrigin::process(std::string& out)
{
    const Variable* var = variables.get_var(argument(0));
    out += var != nullptr ? origin_text(var->from_origin) : origin_text(Origin::undefined);
}

void FuncFlavor::process(std::string& out)
{
    const Variable* var = variables.get_var(argument(0));
    if (var == nullptr) {
        out += kFlavorUndefined;
    } else {
        out += var->is_recursive ? kFlavorRecursive : kFlavorSimple;
    }
}

void FuncValue::process(std::string& out)
{
    if (const Variable* var = variables.get_var(argument(0))) {
        // A recursive X = $(Y) gives the literal text $(Y) here; an undefined name adds nothing.
        out += var->value();
    }
}

void FuncEval::process(std::string&)
{
    MAKE_LOG_DEBUG("Arguments of the eval function:%s", argument(0).c_str());
    read_eval_text(make_context, argument(0));
}

}  // namespace recipe_loom
