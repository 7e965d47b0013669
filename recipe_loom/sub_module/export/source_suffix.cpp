/*
 * Source suffix test: a case-blind comparison of the name's end.
 */
#include "export/source_suffix.h"

#include <array>
#include <cctype>

namespace recipe_loom {

bool has_source_suffix(std::string_view name)
{
    static constexpr std::array<std::string_view, 15> kSuffixes = {
        ".c", ".cc", ".cpp", ".cxx", ".s", ".asm", ".f", ".for", ".fpp", ".f08", ".f90", ".f95", ".f03", ".ftn", ".h"};
    // Every suffix is a dot and letters or digits: a name ends with one
    // exactly when the text from its last dot is one.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || name.size() - dot > 4) {
        return false;
    }
    char tail[4];
    std::size_t size = name.size() - dot;
    for (std::size_t i = 0; i < size; ++i) {
        tail[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[dot + i])));
    }
    std::string_view lowered(tail, size);
    for (std::string_view suffix : kSuffixes) {
        if (suffix == lowered) {
            return true;
        }
    }
    return false;
}

}  // namespace recipe_loom
