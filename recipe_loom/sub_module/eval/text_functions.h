/*
 * The text functions: subst, patsubst, strip, findstring, filter,
 * filter-out and sort.
 */
#ifndef RECIPE_LOOM_EVAL_TEXT_FUNCTIONS_H
#define RECIPE_LOOM_EVAL_TEXT_FUNCTIONS_H

#include "eval/function.h"

namespace recipe_loom {

// Every occurrence of the first argument in the third becomes the second;
// an empty first argument puts the second before every character and at
// the end.
class FuncSubstitute : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// Blank words of the text ("\ " read as a blank) matching the "%" pattern
// become the replacement with the stem in place of its "%"; a first
// argument that is no pattern leaves the text unchanged.
class FuncPatternSubstitute : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// The white-space words joined by single blanks.
class FuncStrip : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncFindString : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// The blank words of the text that a pattern accepts: a "%" pattern by
// matching; a pattern with both "\" and "%" by equality with its unescaped
// form; any other pattern when the word ends with it.
class FuncFilter : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// The blank words of the text that no pattern matches ("%" patterns by
// matching, others by equality).
class FuncFilterOut : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// The distinct blank words in character-code order.
class FuncSort : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

}  // namespace recipe_loom

#endif
