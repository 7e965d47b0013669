/*
 * Target construction and the modification-time text of the log.
 */
#include "rules/target.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "base/local_date.h"

namespace recipe_loom {

// The parameter hides the member and has been moved from by the time the variable list is built,
// hence this->name. This relies on name being declared before var_list in the class.
Target::Target(std::string name, std::optional<std::string> makefile_name, VariableList* global_scope)
    : name(std::move(name)), makefile_name(std::move(makefile_name)), var_list(global_scope, this->name)
{
}

std::string Target::get_modify_time_str() const
{
    if (!target_context.modify_time) {
        return "None";
    }
    std::int64_t ns = *target_context.modify_time;
    std::time_t seconds = static_cast<std::time_t>(ns / 1000000000);
    // For 1500000000 ns, seconds is 1 and micros is 500000, printed as six digits.
    long micros = static_cast<long>((ns % 1000000000) / 1000);
    static LocalDate date;
    std::string_view day_and_time = date.text(seconds);
    char stamp[64];
    // The date text is a view with a length, so it is copied by size; snprintf then adds the
    // terminating zero.
    std::memcpy(stamp, day_and_time.data(), day_and_time.size());
    std::snprintf(stamp + day_and_time.size(), sizeof stamp - day_and_time.size(), " %06ld", micros);
    return stamp;
}

}  // namespace recipe_loom
