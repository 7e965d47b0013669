/*
 * VariableList: one scope of variables (the global scope, a target's own
 * list, a rule's automatic variables, a function's arguments), keyed by
 * name in definition order, with a link to the enclosing scope. get_var
 * walks the chain outwards; a private target-specific variable is seen only
 * from the scope right inside its own (a rule of that target), never from
 * the targets below it.
 *
 * A chain of targets makes the chain of scopes as deep as itself, and most
 * of its scopes hold nothing. first_holding() passes over them: each empty
 * scope keeps the first scope outwards that holds variables, and that
 * answer stands until a scope that another one leads through gains its
 * first variable, loses its last or is linked elsewhere (a count of such
 * changes, shared by all scopes, tells the answers that are out of date).
 */
#ifndef RECIPE_LOOM_EVAL_VARIABLE_LIST_H
#define RECIPE_LOOM_EVAL_VARIABLE_LIST_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ordered_table.h"
#include "eval/variable.h"

namespace recipe_loom {

class VariableList {
public:
    explicit VariableList(VariableList* pre_list = nullptr,
                          std::optional<std::string> target_name = std::nullopt)
        : target_name(std::move(target_name))
    {
        set_pre_list(pre_list);
    }
    VariableList(const VariableList&) = delete;
    VariableList& operator=(const VariableList&) = delete;

    // The enclosing scope, or null for the outermost.
    VariableList* pre_list() const { return pre_list_; }
    void set_pre_list(VariableList* outer);

    // This scope when it holds variables, otherwise the first enclosing
    // scope that does, or null.
    VariableList* first_holding() const;
    // The first scope outside this one that holds variables, or null.
    VariableList* next_holding() const { return pre_list_ != nullptr ? pre_list_->first_holding() : nullptr; }

    // The variable visible under the name from this scope, or null.
    Variable* get_var(std::string_view name) const;
    std::shared_ptr<Variable> get_var_shared(std::string_view name) const;

    // This scope's own entry, whatever its marks, or null.
    Variable* own_var(std::string_view name) const { return variables.find(name); }
    // The same, looked for first at the place `hint`, which then names the
    // place after the variable found (see OrderedTable::find_from).
    Variable* own_var_from(std::string_view name, std::size_t& hint) const { return variables.find_from(name, hint); }
    std::shared_ptr<Variable> own_var_shared(std::string_view name) const
    {
        return variables.find_shared(name);
    }

    // Stores the variable under its name, replacing an entry of that name;
    // a variable with an empty name is not stored.
    void add_var(std::shared_ptr<Variable> variable);
    // Stores a variable whose name this scope does not hold yet.
    void add_new_var(std::shared_ptr<Variable> variable);
    void del_var(std::string_view name);

    // The own variables in definition order.
    template <typename Fn>
    void for_each(Fn&& fn) const
    {
        variables.for_each(fn);
    }
    std::vector<std::string> names() const;

    // Changed through add_var, add_new_var and del_var only, which keep the
    // answers of first_holding() true.
    OrderedTable<Variable> variables;
    std::optional<std::string> target_name;

private:
    void store(std::shared_ptr<Variable> variable, bool is_new);

    // Counts the changes that may alter an answer of first_holding().
    static std::uint64_t layout_changes_;

    VariableList* pre_list_ = nullptr;
    // Another scope has this one as its enclosing scope.
    bool encloses_ = false;
    // For an empty scope: the answer of first_holding() and the count of
    // changes it was found at (0: none found yet).
    mutable VariableList* holding_ = nullptr;
    mutable std::uint64_t holding_at_ = 0;
};

}  // namespace recipe_loom

#endif
