/*
 * The kept text of a local date.
 */
#include "base/local_date.h"

namespace recipe_loom {

std::string_view LocalDate::text(std::time_t seconds)
{
    if (seconds != dated_ || size_ == 0) {
        struct tm local;
        localtime_r(&seconds, &local);
        size_ = std::strftime(text_, sizeof text_, "%Y-%m-%d %H:%M:%S", &local);
        dated_ = seconds;
    }
    return std::string_view(text_, size_);
}

}  // namespace recipe_loom
