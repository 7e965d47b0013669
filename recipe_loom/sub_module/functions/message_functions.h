/*
 * error, warning and info (FuncError): the arguments joined by "," and a
 * line end, written to standard output. None of them stops the run.
 */
#ifndef RECIPE_LOOM_FUNCTIONS_MESSAGE_FUNCTIONS_H
#define RECIPE_LOOM_FUNCTIONS_MESSAGE_FUNCTIONS_H

#include "functions/function.h"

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
