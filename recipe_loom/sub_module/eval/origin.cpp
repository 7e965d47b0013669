/*
 * Origin texts.
 */
#include "eval/origin.h"

#include <array>

namespace recipe_loom {

namespace {

// Translates between origins and their texts through one table; its order must follow the enum,
// because the index is the value: entry 5, "command line", is Origin::command_line. Unknown texts
// give no origin.
constexpr std::array<std::string_view, 8> kTexts = {
    "undefined", "default", "environment", "file", "environment override",
    "command line", "override", "automatic",
};

}  // namespace

std::string_view origin_text(Origin origin) { return kTexts[static_cast<std::size_t>(origin)]; }

std::optional<Origin> origin_from_text(std::string_view text)
{
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        if (kTexts[i] == text) {
            return static_cast<Origin>(i);
        }
    }
    return std::nullopt;
}

}  // namespace recipe_loom
