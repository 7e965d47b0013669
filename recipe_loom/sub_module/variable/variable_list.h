/*
 * VariableList: one scope of variables (the global scope, a target's own
 * list, a rule's automatic variables, a function's arguments), keyed by
 * name in definition order, with a link to the enclosing scope. get_var
 * walks the chain outwards; a private target-specific variable is seen only
 * from the scope right inside its own (a rule of that target), never from
 * the targets below it.
 */
#ifndef RECIPE_LOOM_VARIABLE_VARIABLE_LIST_H
#define RECIPE_LOOM_VARIABLE_VARIABLE_LIST_H

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "utils/ordered_table.h"
#include "variable/variable.h"

namespace recipe_loom {

class VariableList {
public:
    explicit VariableList(VariableList* pre_list = nullptr,
                          std::optional<std::string> target_name = std::nullopt)
        : pre_list(pre_list), target_name(std::move(target_name))
    {
    }
    VariableList(const VariableList&) = delete;
    VariableList& operator=(const VariableList&) = delete;

    // The variable visible under the name from this scope, or null.
    Variable* get_var(std::string_view name, int depth = 1) const;
    std::shared_ptr<Variable> get_var_shared(std::string_view name, int depth = 1) const;

    // This scope's own entry, whatever its marks, or null.
    Variable* own_var(std::string_view name) const { return variables.find(name); }
    std::shared_ptr<Variable> own_var_shared(std::string_view name) const
    {
        return variables.find_shared(name);
    }

    // Stores the variable under its name, replacing an entry of that name;
    // a variable with an empty name is not stored.
    void add_var(std::shared_ptr<Variable> variable);
    void del_var(std::string_view name);

    // The own variables in definition order.
    template <typename Fn>
    void for_each(Fn&& fn) const
    {
        variables.for_each(fn);
    }
    std::vector<std::string> names() const;

    VariableList* pre_list;
    OrderedTable<Variable> variables;
    std::optional<std::string> target_name;
};

}  // namespace recipe_loom

#endif
