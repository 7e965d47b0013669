/*
 * if, or, and, foreach, call.
 */
#include "eval/control_functions.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "base/text.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/variable_list.h"

namespace recipe_loom {

namespace {

// Implements the make functions that control evaluation, each appending its result to the caller's
// output string. The conditional ones expand one argument at a time and stop once the result is
// settled, so side effects and errors in unused arguments do not occur. foreach and call expand a
// body in a child scope, whose variables hide outer ones of the same name and vanish on return.
// call also records its argument count in the shared context, which the expander consults for
// undefined one-digit names.
bool is_all_white(std::string_view text) { return trim(text).empty(); }

}  // namespace

void FuncIf::process(std::string& out)
{
    if (!is_all_white(expand_argument(0))) {
        expand_into(out, arguments[1], variables, make_context);
        return;
    }
    // Puts back the commas at which the text was split: '$(if ,a,b,c)' gives 'b,c'.
    for (std::size_t i = 2; i < arguments.size(); ++i) {
        if (i > 2) {
            out += ',';
        }
        expand_into(out, arguments[i], variables, make_context);
    }
}

void FuncOr::process(std::string& out)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string value = expand_argument(i);
        if (!value.empty()) {
            out += value;
            return;
        }
    }
}

void FuncAnd::process(std::string& out)
{
    std::string value;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // Each round overwrites the value, so only the last argument's expansion is left to
        // append.
        value = expand_argument(i);
        if (is_all_white(value)) {
            return;
        }
    }
    out += value;
}

void FuncForeach::process(std::string& out)
{
    std::string var_name(trim(expand_argument(0)));
    std::string list = expand_argument(1);
    VariableList scope(&variables);
    // The scope shares this object, so set_value below changes what the body sees. As the variable
    // is recursive, a reference inside a word is expanded when the body uses it.
    auto loop_var = std::make_shared<Variable>(var_name, std::string(), true, Origin::automatic);
    scope.add_var(loop_var);
    bool first = true;
    for (std::string_view word : white_space_words(list)) {
        if (!first) {
            out += ' ';
        }
        first = false;
        loop_var->set_value(std::string(word));
        expand_into(out, arguments[2], scope, make_context);
    }
}

void FuncCall::process(std::string& out)
{
    std::string_view var_name = trim(argument(0));
    Variable* called = variables.get_var(var_name);
    if (called == nullptr) {
        return;
    }
    // The arguments given, and empty ones in place of the higher-numbered
    // arguments of the calls around this one, so that a missing argument
    // is empty here, as in make.
    VariableList scope(&variables);
    // Entry 0 is the called name. If a call with three arguments makes one with a single argument,
    // given is 1 and numbered is 3, so '2' and '3' are set empty and hide the outer values.
    int given = static_cast<int>(expanded_arguments->size()) - 1;
    int numbered = std::max(given, make_context.call_arguments);
    for (int i = 1; i <= numbered; ++i) {
        std::string value = i <= given ? (*expanded_arguments)[static_cast<std::size_t>(i)] : std::string();
        // Not recursive: the argument is already expanded, and a '$' left in it must not be
        // expanded again.
        scope.add_var(std::make_shared<Variable>(std::to_string(i), std::move(value), false, Origin::automatic));
    }
    int outer_arguments = std::exchange(make_context.call_arguments, numbered);
    // The destructor puts the outer count back even when the expansion throws.
    struct Restore {
        MakeContext& context;
        int arguments;
        ~Restore() { context.call_arguments = arguments; }
    } restore{make_context, outer_arguments};
    // A copy: the value may be redefined while it is expanded.
    std::string body = called->value();
    expand_into(out, body, scope, make_context);
}

}  // namespace recipe_loom
