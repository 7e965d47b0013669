/*
 * Function: one call of a built-in make function, '$(name arguments)'. It
 * holds the called name, the scope of the reference, the raw argument texts
 * exactly as written and, unless the function expands its own arguments
 * (if, or, and, foreach), their expansions in that scope. process() appends
 * the result to the output (nothing for the empty result). Each function is
 * a class derived from Function (text_functions.h, word_functions.h,
 * file_name_functions.h, control_functions.h, variable_functions.h,
 * message_functions.h, shell_function.h, file_function.h); function_map.h
 * holds the table of names.
 *
 * The two ways of cutting a text into words that the functions use:
 *   white-space words  the pieces between runs of white space
 *   blank words        the non-empty pieces between single blanks (a TAB
 *                      does not separate)
 */
#ifndef RECIPE_LOOM_EVAL_FUNCTION_H
#define RECIPE_LOOM_EVAL_FUNCTION_H

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

class MakeContext;
class VariableList;

// Flavour texts of $(flavor).
inline constexpr std::string_view kFlavorSimple = "simple";
inline constexpr std::string_view kFlavorRecursive = "recursive";
inline constexpr std::string_view kFlavorUndefined = "undefined";

class Function {
public:
    Function(std::string_view name, VariableList& variables, MakeContext& make_context,
             const std::vector<std::string_view>& arguments, bool expands_own_arguments = false);
    virtual ~Function() = default;
    Function(const Function&) = delete;
    Function& operator=(const Function&) = delete;

    virtual void process(std::string& out) = 0;

protected:
    // Expands every raw argument in the scope into expanded_arguments.
    void set_arguments();
    // The expansion of raw argument i in the scope.
    std::string expand_argument(std::size_t i) const;
    // Expanded argument i ("" past the end).
    const std::string& argument(std::size_t i) const;
    // The expanded arguments from i on, joined by ",".
    std::string joined_arguments(std::size_t from = 0) const;

    std::string_view name;
    VariableList& variables;
    MakeContext& make_context;
    const std::vector<std::string_view>& arguments;
    std::optional<std::vector<std::string>> expanded_arguments;
};

std::vector<std::string_view> white_space_words(std::string_view text);
std::vector<std::string_view> blank_words(std::string_view text);

// Appends the words joined by single blanks.
void append_joined(std::string& out, const std::vector<std::string_view>& words);

// A decimal integer with white space around it allowed, or none.
std::optional<long long> read_integer(std::string_view text);

}  // namespace recipe_loom

#endif
