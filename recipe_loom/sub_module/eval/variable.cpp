/*
 * Variable values and the export record.
 */
#include "eval/variable.h"

#include <nlohmann/json.hpp>

namespace recipe_loom {

// The value goes through set_value so that has_reference_ is right from the start.
// has_outside_value records the first origin apart from from_origin, which may change later.
Variable::Variable(std::string name, std::string value, bool is_recursive, Origin origin)
    : from_origin(origin),
      has_outside_value(origin == Origin::environment || origin == Origin::environment_override
                        || origin == Origin::command_line),
      is_recursive(is_recursive),
      _name(std::move(name))
{
    set_value(std::move(value));
}

void Variable::set_value(std::string value)
{
    _value = std::move(value);
    has_reference_ = _value.find('$') != std::string::npos;
}

// Only the new text is searched, which keeps many small appends cheap. A "$" is one character, so
// none can arise across the joint.
void Variable::append_value(std::string_view text)
{
    _value.append(text);
    has_reference_ = has_reference_ || text.find('$') != std::string_view::npos;
}

// ordered_json keeps the order of insertion, so the order of these lines is the order of the keys.
nlohmann::ordered_json Variable::get_var_dict() const
{
    nlohmann::ordered_json record;
    record["var_name"] = _name;
    record["var_val"] = _value;
    record["org_value"] = org_value;
    if (line_num) {
        record["line_num"] = nlohmann::ordered_json::array({line_num->first, line_num->second});
    } else {
        record["line_num"] = "";
    }
    if (makefile) {
        record["makefile"] = *makefile;
    } else {
        record["makefile"] = nullptr;
    }
    return record;
}

}  // namespace recipe_loom
