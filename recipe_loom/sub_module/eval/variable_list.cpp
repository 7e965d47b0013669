/*
 * Scope lookup along the chain and the own table.
 */
#include "eval/variable_list.h"

#include "base/make_logger.h"

namespace recipe_loom {

std::uint64_t VariableList::layout_changes_ = 1;

void VariableList::set_pre_list(VariableList* outer)
{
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

namespace {

// The entry that find(scope) gives in the first scope from `from` outwards
// that has one visible from there. A private target-specific variable is
// seen from the scope right inside its own only: the scope that the chain
// of `from` reaches first.
template <typename Find>
auto find_visible(const VariableList& from, Find find) -> decltype(find(from))
{
    for (const VariableList* scope = from.first_holding(); scope != nullptr; scope = scope->next_holding()) {
        auto var = find(*scope);
        if (var && (!var->is_target_specific || !var->config.is_private || scope == from.pre_list())) {
            return var;
        }
    }
    return nullptr;
}

}  // namespace

Variable* VariableList::get_var(std::string_view name) const
{
    return find_visible(*this, [name](const VariableList& scope) { return scope.variables.find(name); });
}

std::shared_ptr<Variable> VariableList::get_var_shared(std::string_view name) const
{
    return find_visible(*this, [name](const VariableList& scope) { return scope.variables.find_shared(name); });
}

void VariableList::add_var(std::shared_ptr<Variable> variable) { store(std::move(variable), false); }

void VariableList::add_new_var(std::shared_ptr<Variable> variable) { store(std::move(variable), true); }

void VariableList::store(std::shared_ptr<Variable> variable, bool is_new)
{
    if (variable->name().empty()) {
        MAKE_LOG_DEBUG("Var name is none, ignored");
        return;
    }
    std::string_view key = variable->name();
    const bool was_empty = variables.size() == 0;
    if (is_new) {
        variables.put_new(key, std::move(variable));
    } else {
        variables.put(key, std::move(variable));
    }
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
