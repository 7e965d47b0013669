/*
 * The functions that decide what is expanded: if, or, and (which expand
 * their own arguments, only as far as needed), foreach (a new scope with
 * the loop variable) and call (a new scope with the numbered arguments;
 * an argument not given is empty, also one that a call around it has).
 */
#ifndef RECIPE_LOOM_EVAL_CONTROL_FUNCTIONS_H
#define RECIPE_LOOM_EVAL_CONTROL_FUNCTIONS_H

#include "eval/function.h"

namespace recipe_loom {

// The condition is true when its expansion holds a character other than
// white space: then the second argument's expansion; else the remaining
// arguments' expansions joined by ",".
class FuncIf : public Function {
public:
    FuncIf(std::string_view name, VariableList& variables, MakeContext& make_context,
           const std::vector<std::string_view>& arguments)
        : Function(name, variables, make_context, arguments, true)
    {
    }
    void process(std::string& out) override;
};

// The first expansion that is not empty (white space counts as not empty).
class FuncOr : public Function {
public:
    FuncOr(std::string_view name, VariableList& variables, MakeContext& make_context,
           const std::vector<std::string_view>& arguments)
        : Function(name, variables, make_context, arguments, true)
    {
    }
    void process(std::string& out) override;
};

// Empty at the first expansion that is empty or white space, else the last one.
class FuncAnd : public Function {
public:
    FuncAnd(std::string_view name, VariableList& variables, MakeContext& make_context,
            const std::vector<std::string_view>& arguments)
        : Function(name, variables, make_context, arguments, true)
    {
    }
    void process(std::string& out) override;
};

// The raw third argument expanded once per white-space word of the second,
// with the variable named by the first holding the word; the results joined
// by single blanks, empty ones included.
class FuncForeach : public Function {
public:
    FuncForeach(std::string_view name, VariableList& variables, MakeContext& make_context,
                const std::vector<std::string_view>& arguments)
        : Function(name, variables, make_context, arguments, true)
    {
    }
    void process(std::string& out) override;
};

// The stored value of the variable named by the first argument, expanded
// in a new scope where "1", "2", ... hold the other arguments (there is no
// "0").
class FuncCall : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

}  // namespace recipe_loom

#endif
