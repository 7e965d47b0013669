/*
 * The export decision of each variable along the scope chain of a rule.
 */
#include "eval/export_environment.h"

#include <string_view>
#include <unordered_set>

#include "base/constant.h"
#include "eval/expand.h"
#include "eval/make_context.h"

namespace recipe_loom {

namespace {

bool is_exported(const MakeContext& context, const Variable& var, ExportMark mark)
{
    if (mark == ExportMark::no_export) {
        return false;
    }
    if (mark == ExportMark::do_export) {
        return true;
    }
    Origin origin = var.from_origin;
    if (origin == Origin::default_ || origin == Origin::automatic) {
        return false;
    }
    return export_all_on(context.variables_info.is_export_all_var) || var.name() == kMakefiles
           || origin == Origin::environment || origin == Origin::environment_override
           || origin == Origin::command_line;
}

}  // namespace

Environment compute_export_environment(MakeContext& context, VariableList& rule_scope)
{
    Environment environment;
    VariableList& global = context.global_variables();
    // The variables listed so far are held until the end, so that the names
    // seen (views of their names) stay valid whatever an expansion below
    // redefines or removes. The chain is walked once, over the scopes that
    // hold variables: a long chain of targets makes it as deep as the
    // chain, mostly of empty scopes.
    std::vector<std::shared_ptr<Variable>> held;
    std::unordered_set<std::string_view> seen;
    // A private variable counts in the scope right outside the rule's only.
    const VariableList* target_scope = rule_scope.pre_list();
    for (VariableList* scope = rule_scope.first_holding(); scope != nullptr; scope = scope->next_holding()) {
        std::size_t first = held.size();
        scope->variables.for_each_entry([&](const std::shared_ptr<Variable>& var) { held.push_back(var); });
        for (std::size_t i = first; i < held.size(); ++i) {
            const std::shared_ptr<Variable>& var = held[i];
            if (var->is_target_specific && var->config.is_private && scope != target_scope) {
                continue;
            }
            if (!seen.insert(var->name()).second) {
                continue;
            }
            ExportMark mark = var->need_export;
            if (var->is_target_specific && mark == ExportMark::unspecified) {
                if (Variable* outer = global.own_var(var->name())) {
                    mark = outer->need_export;
                }
            }
            if (!is_exported(context, *var, mark)) {
                continue;
            }
            bool from_outside = var->from_origin == Origin::environment
                                || var->from_origin == Origin::environment_override;
            std::string value = var->is_recursive && !from_outside ? expand(var->value(), rule_scope, context)
                                                                   : var->value();
            environment.emplace_back(var->name(), std::move(value));
        }
    }
    const std::string& own_flags = context.make_config.own_flags;
    if (!own_flags.empty() && !seen.contains(kOwnFlags)) {
        environment.emplace_back(std::string(kOwnFlags), own_flags);
    }
    return environment;
}

}  // namespace recipe_loom
