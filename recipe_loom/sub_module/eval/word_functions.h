/*
 * The word functions: word, wordlist, words, firstword and lastword.
 * "word" and "wordlist" read decimal numbers; a number that cannot be read,
 * or a first number below 1, ends the run with make's message
 * ("non-numeric first argument to 'word' function: 'x'").
 */
#ifndef RECIPE_LOOM_EVAL_WORD_FUNCTIONS_H
#define RECIPE_LOOM_EVAL_WORD_FUNCTIONS_H

#include "eval/function.h"

namespace recipe_loom {

// The n-th white-space word, counted from 1.
class FuncWord : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// White-space words s to e inclusive.
class FuncWordList : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// The number of blank words.
class FuncWords : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncFirstWord : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

class FuncLastWord : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

}  // namespace recipe_loom

#endif
