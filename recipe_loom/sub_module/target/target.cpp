/*
 * Target construction and the modification-time text of the log.
 */
#include "target/target.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace recipe_loom {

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
    long micros = static_cast<long>((ns % 1000000000) / 1000);
    // Files made together share their second: the date text of the last
    // second asked for is kept.
    static std::time_t dated = -1;
    static char date[48];
    static std::size_t date_size = 0;
    if (seconds != dated || date_size == 0) {
        struct tm local;
        localtime_r(&seconds, &local);
        date_size = std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
        dated = seconds;
    }
    char stamp[64];
    std::memcpy(stamp, date, date_size);
    std::snprintf(stamp + date_size, sizeof stamp - date_size, " %06ld", micros);
    return stamp;
}

}  // namespace recipe_loom
