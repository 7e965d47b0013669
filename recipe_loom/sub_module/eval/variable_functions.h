/*
 * The functions about variables: origin, flavor, value (by the name the
 * argument expands to, looked up from the calling scope) and eval (the
 * expanded text read as makefile lines).
 */
#ifndef RECIPE_LOOM_EVAL_VARIABLE_FUNCTIONS_H
#define RECIPE_LOOM_EVAL_VARIABLE_FUNCTIONS_H

#include "eval/function.h"

namespace recipe_loom {

// The variable's origin text, or "undefined".
class FuncOrigin : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// "recursive", "simple" or "undefined".
class FuncFlavor : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// The stored value, unexpanded.
class FuncValue : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// Reads the expanded argument as makefile text; the result is empty.
class FuncEval : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

}  // namespace recipe_loom

#endif
