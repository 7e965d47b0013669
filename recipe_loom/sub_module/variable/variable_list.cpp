/*
 * Scope lookup along the chain and the own table.
 */
#include "variable/variable_list.h"

#include "log/make_logger.h"

namespace recipe_loom {

namespace {

bool visible(const Variable& var, int depth)
{
    return !var.is_target_specific || !var.config.is_private || depth == 2;
}

}  // namespace

Variable* VariableList::get_var(std::string_view name, int depth) const
{
    for (const VariableList* scope = this; scope != nullptr; scope = scope->pre_list, ++depth) {
        Variable* var = scope->variables.find(name);
        if (var != nullptr && visible(*var, depth)) {
            return var;
        }
    }
    return nullptr;
}

std::shared_ptr<Variable> VariableList::get_var_shared(std::string_view name, int depth) const
{
    for (const VariableList* scope = this; scope != nullptr; scope = scope->pre_list, ++depth) {
        std::shared_ptr<Variable> var = scope->variables.find_shared(name);
        if (var && visible(*var, depth)) {
            return var;
        }
    }
    return nullptr;
}

void VariableList::add_var(std::shared_ptr<Variable> variable)
{
    if (variable->name().empty()) {
        MAKE_LOG_DEBUG("Var name is none, ignored");
        return;
    }
    std::string_view key = variable->name();
    variables.put(key, std::move(variable));
}

void VariableList::del_var(std::string_view name) { variables.erase(name); }

std::vector<std::string> VariableList::names() const
{
    std::vector<std::string> out;
    out.reserve(variables.size());
    variables.for_each([&](const Variable& var) { out.push_back(var.name()); });
    return out;
}

}  // namespace recipe_loom
