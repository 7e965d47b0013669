/*
 * Variable: one make variable, its value as stored (unexpanded for a
 * recursive variable), the definition text as written, its flavour, origin,
 * export mark and where it was defined, and whether its value is being
 * expanded now. get_var_dict() gives the record that the JSON export
 * writes for it.
 */
#ifndef RECIPE_LOOM_EVAL_VARIABLE_H
#define RECIPE_LOOM_EVAL_VARIABLE_H

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "eval/makefile_place.h"
#include "eval/origin.h"

namespace recipe_loom {

// need_export: 0 unspecified, 1 export, 2 do not export.
enum class ExportMark : int { unspecified = 0, do_export = 1, no_export = 2 };

struct VariableConfig {
    bool is_private = false;
    bool is_override = false;
};

// [first, last] physical line of a definition.
using LineSpan = std::pair<int, int>;

class Variable {
public:
    explicit Variable(std::string name, std::string value = {}, bool is_recursive = true,
                      Origin origin = Origin::file);

    // The name never changes: scopes key their tables by a view of it.
    const std::string& name() const { return _name; }
    const std::string& value() const { return _value; }
    void set_value(std::string value);
    // Appends to the value in place (lists that grow by many appends).
    void append_value(std::string_view text);

    // True when the stored value holds a "$", so that expanding it can give
    // something other than the value itself.
    bool value_has_reference() const { return has_reference_; }

    std::string org_value;
    ExportMark need_export = ExportMark::unspecified;
    Origin from_origin = Origin::file;
    // True once a value from the environment or the command line reached
    // the variable, whatever its origin became since.
    bool has_outside_value = false;
    bool is_target_specific = false;
    bool is_recursive = true;
    VariableConfig config;
    std::optional<LineSpan> line_num;
    // The defining makefile's file name; "" when unknown, none for a
    // definition read from an $(eval) text.
    std::optional<std::string> makefile = std::string();
    // The line of the definition that last gave the variable its value, as
    // make's messages name it (an $(eval) text's definition: the line that
    // ran the $(eval)); unknown for built-in, command-line and environment
    // definitions.
    MakefilePlace defined_at;
    // True while the value is being expanded: meeting the variable again
    // then means that it refers to itself.
    bool is_expanding = false;

    // {"var_name", "var_val", "org_value", "line_num", "makefile"}.
    nlohmann::ordered_json get_var_dict() const;

private:
    std::string _name;
    std::string _value;
    bool has_reference_ = false;
};

}  // namespace recipe_loom

#endif
