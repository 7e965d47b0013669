/*
 * The record of one definition as the reader, the command line or the
 * built-in texts hand it to VariableParser: the name, the text, the flavour
 * and the directive flags (export, unexport, override, private) with the
 * definition's origin, and the kind of definition (define, undefine, ?=,
 * +=, !=, or a bare name without assignment).
 */
#ifndef RECIPE_LOOM_EVAL_VARIABLE_CONTEXT_H
#define RECIPE_LOOM_EVAL_VARIABLE_CONTEXT_H

#include <string>

#include "eval/origin.h"

namespace recipe_loom {

struct ExportContext {
    bool is_private = false;
    bool is_override = false;
    bool is_need_export = false;
    bool is_unexport = false;
    Origin from_origin = Origin::file;
};

struct DefineContext {
    bool is_define = false;
    bool is_undefine = false;
    bool is_conditional = false;
    bool is_append = false;
    // Set by "!="; changes nothing: the text is stored as written.
    bool is_from_shell = false;
    bool have_assign = true;
};

struct VariableContext {
    std::string name;
    std::string value;
    bool is_recursive = true;
    ExportContext export_context;
    DefineContext define_context;
};

}  // namespace recipe_loom

#endif
