/*
 * Where a variable's definition came from, and the priority that decides
 * whether a later definition takes effect: a definition is ignored when the
 * existing variable's origin ranks higher. Ranks in order:
 *   undefined 0, default 1, environment 2, file 3, environment override 4,
 *   command line 5, override 6, automatic 7.
 */
#ifndef RECIPE_LOOM_EVAL_ORIGIN_H
#define RECIPE_LOOM_EVAL_ORIGIN_H

#include <optional>
#include <string_view>

namespace recipe_loom {

enum class Origin : int {
    undefined = 0,
    default_ = 1,
    environment = 2,
    file = 3,
    environment_override = 4,
    command_line = 5,
    override_ = 6,
    automatic = 7,
};

constexpr int origin_priority(Origin origin) { return static_cast<int>(origin); }

// "undefined", "default", "environment", "file", "environment override",
// "command line", "override", "automatic".
std::string_view origin_text(Origin origin);

std::optional<Origin> origin_from_text(std::string_view text);

}  // namespace recipe_loom

#endif
