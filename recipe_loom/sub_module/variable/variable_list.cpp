/*
 * Scope lookup along the chain and the own table.
 */
#include "variable/variable_list.h"

#include "log/make_logger.h"

namespace recipe_loom {

// Looks up variables along a chain of scopes, skipping empty ones through a remembered answer.
// Each empty scope keeps the nearest non-empty scope outwards, valid while its stamp equals this
// counter, which all lists share. Changes to a link or to a scope's emptiness raise the counter
// when other scopes lie inside it. It starts at 1, so a stamp of 0 never matches.
std::uint64_t VariableList::layout_changes_ = 1;

void VariableList::set_pre_list(VariableList* outer)
{
    // Scopes further in may have remembered answers that lead through this link, so all are
    // dropped; with none inside, only this scope's own answer is stale.
    if (encloses_) {
        ++layout_changes_;
    } else {
        holding_at_ = 0;
    }
    pre_list_ = outer;
    if (outer != nullptr) {
        outer->encloses_ = true;
    }
}

VariableList* VariableList::first_holding() const
{
    VariableList* found = const_cast<VariableList*>(this);
    while (found != nullptr && found->variables.size() == 0) {
        if (found->holding_at_ == layout_changes_) {
            found = found->holding_;
            break;
        }
        found = found->pre_list_;
    }
    // Every empty scope passed on the way keeps the answer.
    for (const VariableList* scope = this;
         scope != nullptr && scope->variables.size() == 0 && scope->holding_at_ != layout_changes_;
         scope = scope->pre_list_) {
        scope->holding_ = found;
        scope->holding_at_ = layout_changes_;
    }
    return found;
}

// A private target-specific variable is seen from the scope right inside
// its own only: the scope that this one's chain reaches first.
Variable* VariableList::get_var(std::string_view name) const
{
    for (const VariableList* scope = first_holding(); scope != nullptr;
         scope = scope->pre_list_ != nullptr ? scope->pre_list_->first_holding() : nullptr) {
        Variable* var = scope->variables.find(name);
        // A private entry of a parent target is passed over and the search goes on outwards, so a
        // global variable of the same name can still be found.
        if (var != nullptr && (!var->is_target_specific || !var->config.is_private || scope == pre_list_)) {
            return var;
        }
    }
    return nullptr;
}

std::shared_ptr<Variable> VariableList::get_var_shared(std::string_view name) const
{
    for (const VariableList* scope = first_holding(); scope != nullptr;
         scope = scope->pre_list_ != nullptr ? scope->pre_list_->first_holding() : nullptr) {
        std::shared_ptr<Variable> var = scope->variables.find_shared(name);
        if (var && (!var->is_target_specific || !var->config.is_private || scope == pre_list_)) {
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
    // The key views the name inside the variable object, and must be taken before the move empties
    // the pointer.
    std::string_view key = variable->name();
    const bool was_empty = variables.size() == 0;
    variables.put(key, std::move(variable));
    // Only the step from empty to non-empty alters what first_holding() answers for inner scopes.
    if (was_empty && encloses_) {
        ++layout_changes_;
    }
}

void VariableList::del_var(std::string_view name)
{
    if (variables.erase(name) && variables.size() == 0 && encloses_) {
        ++layout_changes_;
    }
}

std::vector<std::string> VariableList::names() const
{
    std::vector<std::string> out;
    out.reserve(variables.size());
    variables.for_each([&](const Variable& var) { out.push_back(var.name()); });
    return out;
}

}  // namespace recipe_loom
