/*
 * shell (FuncShell): the command's answer from the shell dependency
 * dictionary when a row names it, otherwise its standard output when run
 * through bash in the work folder with the program's own environment:
 * white space around it removed and inner line ends turned into blanks.
 * A command that outlives the time-out is killed with its process group
 * and gives the empty value. The exit status goes into .SHELLSTATUS (0 for
 * a dictionary answer and for a command done in place).
 */
#ifndef RECIPE_LOOM_EVAL_SHELL_FUNCTION_H
#define RECIPE_LOOM_EVAL_SHELL_FUNCTION_H

#include <optional>

#include "base/decode_dependency_dictionary.h"
#include "eval/function.h"

namespace recipe_loom {

// Its arguments are expanded when it runs, so that the values of secrets
// they use are masked in the log (make_context.h, WithheldScope).
class FuncShell : public Function {
public:
    FuncShell(std::string_view name, VariableList& variables, MakeContext& make_context,
              const std::vector<std::string_view>& arguments)
        : Function(name, variables, make_context, arguments, true)
    {
    }
    void process(std::string& out) override;
};

// The answer of the first row whose field 1 is '$(shell COMMAND)' with
// COMMAND (white space around it removed) equal to the command, or none.
std::optional<std::string> dictionary_answer(const DictionaryRows& rows, std::string_view command);

// Output of a command as $(shell) gives it: trimmed, every inner line end
// ("\n" or "\r\n") one blank.
std::string shell_output_value(std::string_view output);

}  // namespace recipe_loom

#endif
