/*
 * DefaultVariable: what every run starts with. Before the makefiles are
 * read, the built-in variables (unless -R) and suffix rules (unless -r),
 * the target .SUFFIXES with the default suffix list and the variable
 * SUFFIXES; after them, the suffix rules turned into pattern rules and the
 * built-in pattern rules. MAKE and make name this program with its log
 * settings, so that sub-makes run it again.
 */
#ifndef RECIPE_LOOM_EVAL_DEFAULT_VARIABLE_H
#define RECIPE_LOOM_EVAL_DEFAULT_VARIABLE_H

#include <string>
#include <string_view>

#include "base/executable_folder.h"

namespace recipe_loom {

class MakeContext;
class VariableList;

class DefaultVariable {
public:
    // Uses the context's no_builtin_vars and no_builtin_rules settings.
    static void add_builtins_before_parse(MakeContext& context);
    static void add_builtins_after_parse(MakeContext& context);

    // MAKE and make: the program "recipe_loom" in the folder of this
    // executable, ' --log-level ' and the level, and ' --log-dir ' and the
    // folder when one is given. A path holding characters that the shell
    // would read apart is put in single quotes.
    static void add_make_var(VariableList& scope, std::string_view log_level, std::string_view log_dir);
    static void add_make_var(VariableList& scope, std::string_view log_level, std::string_view log_dir,
                             std::string_view program_folder);

    // A recursive variable of origin "default".
    static void add_one_default_var(VariableList& scope, const std::string& name, const std::string& value);

    // The compilers' defaults CC "cc", CXX "g++" and OBJC "cc", each through
    // add_one_default_var. A run does not call it: the built-in variables
    // text defines CC and CXX (and no OBJC).
    static void add_default_vars(VariableList& scope);

    // Reads a built-in text under its name.
    static void parse_builtin_makefile(std::string_view name, std::string_view text, MakeContext& context);
};

}  // namespace recipe_loom

#endif
