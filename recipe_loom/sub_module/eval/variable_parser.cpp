/*
 * Applying definitions: removal, the existing variable, origins and their
 * priorities, marks, and the value of plain, conditional and appending
 * definitions.
 */
#include "eval/variable_parser.h"

#include <string>
#include <string_view>

#include "base/constant.h"
#include "base/make_logger.h"
#include "eval/expand.h"
#include "eval/make_context.h"
#include "eval/secret_names.h"

namespace recipe_loom {

namespace {

void undefine(MakeContext& context, const VariableContext& definition)
{
    Origin removal = definition.export_context.is_override ? Origin::override_ : Origin::file;
    VariableList& global = context.global_variables();
    Variable* existing = global.get_var(definition.name);
    if (existing != nullptr && origin_priority(existing->from_origin) <= origin_priority(removal)) {
        global.del_var(definition.name);
    }
}

// A target-specific override of a variable that the target does not hold
// yet starts from a copy of the global one, unless that one came from the
// makefile, the command line or an environment override.
std::shared_ptr<Variable> copy_global_for_override(MakeContext& context, const std::string& name,
                                                   VariableList& scope)
{
    Variable* global = context.global_variables().get_var(name);
    if (global == nullptr || global->from_origin == Origin::environment_override
        || global->from_origin == Origin::command_line || global->from_origin == Origin::file) {
        return nullptr;
    }
    auto copy = std::make_shared<Variable>(name, global->value(), global->is_recursive, global->from_origin);
    copy->has_outside_value = global->has_outside_value;
    scope.add_var(copy);
    return copy;
}

// A command-line value beats every target-specific (and pattern-specific)
// definition that does not say "override", as in make: the target sees
// the command line's value.
bool overridden_by_command_line(MakeContext& context, const std::string& name)
{
    const Variable* global = context.global_variables().get_var(name);
    return global != nullptr && global->from_origin == Origin::command_line;
}

// An append as make joins it: the text after one blank, alone when there
// is nothing to append to; an empty text leaves a global value as it is
// (a target-specific append still adds the blank).
std::string joined_append(const std::string& base, std::string_view text, bool target_specific)
{
    if (base.empty()) {
        return std::string(text);
    }
    if (text.empty() && !target_specific) {
        return base;
    }
    std::string out;
    out.reserve(base.size() + 1 + text.size());
    out += base;
    out += ' ';
    out += text;
    return out;
}

std::optional<std::string> current_makefile_name(const MakeContext& context)
{
    if (context.makefile_path == nullptr) {
        return std::string();
    }
    const std::string& name = context.makefile_path->file_name();
    if (name.empty()) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::shared_ptr<Variable> VariableParser::process_var_define(MakeContext& context, const VariableContext& definition,
                                                             VariableList* scope, const Location* location)
{
    const ExportContext& flags = definition.export_context;
    const DefineContext& kind = definition.define_context;
    bool target_specific = scope != nullptr;
    VariableList& target_scope = target_specific ? *scope : context.global_variables();

    if (kind.is_undefine) {
        undefine(context, definition);
        return nullptr;
    }

    if (target_specific && !flags.is_override && overridden_by_command_line(context, definition.name)) {
        MAKE_LOG_DEBUG("Target-specific %s left to the command line", definition.name.c_str());
        return nullptr;
    }

    std::shared_ptr<Variable> var;
    if (!target_specific) {
        var = context.global_variables().get_var_shared(definition.name);
    } else {
        var = scope->own_var_shared(definition.name);
        if (!var && flags.is_override) {
            var = copy_global_for_override(context, definition.name, *scope);
        }
    }
    bool is_new = !var;
    if (is_new) {
        var = std::make_shared<Variable>(definition.name, std::string(), definition.is_recursive);
        if (location != nullptr) {
            if (location->has_line_numbers()) {
                var->line_num = location->get_line_no();
            }
            var->makefile = current_makefile_name(context);
        }
    }

    Origin origin = flags.is_override ? Origin::override_ : flags.from_origin;
    if (context.variables_info.is_environment_var_override) {
        if (origin == Origin::environment) {
            origin = Origin::environment_override;
        }
        if (!is_new && var->from_origin == Origin::environment) {
            var->from_origin = Origin::environment_override;
        }
    }
    if (!is_new && origin_priority(var->from_origin) > origin_priority(origin)) {
        return nullptr;
    }
    if (!is_new && !target_specific && var->need_export == ExportMark::unspecified
        && (var->from_origin == Origin::environment || var->from_origin == Origin::environment_override)) {
        // As make does: a variable that came from the environment stays
        // exported whatever the makefile gives it, unless it unexports it.
        var->need_export = ExportMark::do_export;
    }
    if (is_outside_origin(origin)) {
        var->has_outside_value = true;
    }
    var->from_origin = origin;

    if (flags.is_need_export) {
        var->need_export = ExportMark::do_export;
    } else if (flags.is_unexport) {
        var->need_export = ExportMark::no_export;
    }
    if (flags.is_private) {
        var->config.is_private = true;
    }
    if (flags.is_override) {
        var->config.is_override = true;
    }
    var->is_target_specific = target_specific;

    if (definition.name == kMake) {
        MAKE_LOG_DEBUG("find MAKE variable, not need to deal");
        return nullptr;
    }
    if (!kind.have_assign) {
        if (is_new) {
            target_scope.add_var(var);
        }
        return var;
    }
    if (kind.is_conditional && !is_new) {
        return var;
    }

    bool expand_text = kind.is_append ? !var->is_recursive : !definition.is_recursive;
    std::string text = expand_text ? expand(definition.value, target_scope, context) : definition.value;
    if (kind.is_append) {
        var->org_value = joined_append(var->org_value, definition.value, target_specific);
        Variable* visible = target_scope.get_var(definition.name);
        const std::string& base = visible != nullptr ? visible->value() : var->value();
        var->set_value(joined_append(base, text, target_specific));
    } else {
        var->org_value = definition.value;
        var->is_recursive = definition.is_recursive;
        var->set_value(std::move(text));
    }
    var->defined_at = context.current_place;
    // A value copied from a secret is shown masked.
    MAKE_LOG_DEBUG("Add %s to variable %s",
                   context.withheld_values != nullptr ? context.withheld_values->mask(log_value(*var)).c_str()
                                                      : std::string(log_value(*var)).c_str(),
                   var->name().c_str());
    if (is_new) {
        target_scope.add_var(var);
    }
    return var;
}

}  // namespace recipe_loom
