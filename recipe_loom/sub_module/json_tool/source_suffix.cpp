/*
 * Source suffix test: a case-blind comparison of the name's end.
 */
#include "json_tool/source_suffix.h"

#include <array>
#include <cctype>

namespace recipe_loom {

// Compares the end of the name with each suffix in turn, lowering only the name's letters because
// the list is already in lower case. Suffixes longer than the name are skipped, which keeps the
// substring start from wrapping; "A.F90" matches ".f90".
bool has_source_suffix(std::string_view name)
{
    static constexpr std::array<std::string_view, 15> kSuffixes = {
        ".c", ".cc", ".cpp", ".cxx", ".s", ".asm", ".f", ".for", ".fpp", ".f08", ".f90", ".f95", ".f03", ".ftn", ".h"};
    for (std::string_view suffix : kSuffixes) {
        if (name.size() < suffix.size()) {
            continue;
        }
        std::string_view end = name.substr(name.size() - suffix.size());
        bool same = true;
        for (std::size_t i = 0; i < suffix.size() && same; ++i) {
            same = std::tolower(static_cast<unsigned char>(end[i])) == suffix[i];
        }
        if (same) {
            return true;
        }
    }
    return false;
}

}  // namespace recipe_loom
