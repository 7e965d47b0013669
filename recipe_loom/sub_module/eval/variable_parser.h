/*
 * VariableParser: applies one definition (assignment, define, undefine, a
 * bare export/unexport/override name, a target-specific, command-line or
 * built-in definition) to the global scope or to a target's own list,
 * following the origin priorities, the flavours, appends and conditional
 * assignments, and the export and override marks.
 */
#ifndef RECIPE_LOOM_EVAL_VARIABLE_PARSER_H
#define RECIPE_LOOM_EVAL_VARIABLE_PARSER_H

#include <memory>

#include "eval/variable.h"
#include "eval/variable_context.h"
#include "read/line.h"

namespace recipe_loom {

class MakeContext;
class VariableList;

class VariableParser {
public:
    // Applies the definition: to the global scope when scope is null,
    // otherwise to that target's list (a target-specific definition). The
    // location, when given, is where the definition was read. Returns the
    // variable the definition took effect on, or null when it was dropped
    // (by priority, for MAKE, or as a removal).
    static std::shared_ptr<Variable> process_var_define(MakeContext& context, const VariableContext& definition,
                                                        VariableList* scope = nullptr,
                                                        const Location* location = nullptr);
};

}  // namespace recipe_loom

#endif
