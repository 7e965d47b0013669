/*
 * error, warning and info (FuncError): the arguments joined by "," and a
 * line end; info and error write them to standard output, warning to
 * standard error after the place of the line being read or expanded
 * ('Makefile:3: text'), as make does. None of them stops the run.
 */
#ifndef RECIPE_LOOM_EVAL_MESSAGE_FUNCTIONS_H
#define RECIPE_LOOM_EVAL_MESSAGE_FUNCTIONS_H

#include "eval/function.h"

namespace recipe_loom {

class FuncError : public Function {
public:
    using Function::Function;
    void process(std::string& out) override;
};

// Writes the text and a line end to standard output at once.
void print_line(std::string_view text);

}  // namespace recipe_loom

#endif
