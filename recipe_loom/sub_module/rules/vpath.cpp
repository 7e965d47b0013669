/*
 * vpath entries: splitting the folder list and searching a name.
 */
#include "rules/vpath.h"

#include "base/path_text.h"
#include "base/text.h"

namespace recipe_loom {

// Runs of separators count as one, at the ends too: ":src::lib " gives "src" and "lib".
std::vector<std::string> split_search_path(std::string_view folders)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < folders.size()) {
        while (i < folders.size() && (folders[i] == ':' || is_white(folders[i]))) {
            ++i;
        }
        std::size_t start = i;
        while (i < folders.size() && folders[i] != ':' && !is_white(folders[i])) {
            ++i;
        }
        // After trailing separators start is already at the end of the text, and without this test
        // an empty folder would be added.
        if (i > start) {
            out.emplace_back(folders.substr(start, i - start));
        }
    }
    return out;
}

VPath::VPath(std::string_view pattern_text, std::string_view folders)
    : pattern(pattern_text), search_path(split_search_path(folders))
{
}

// The order of the folder list decides between several hits. The base serves only for the
// existence test: the returned path leaves it out, so a caller has to resolve it against the same
// base.
std::optional<std::string> VPath::search_file(std::string_view base, std::string_view name) const
{
    if (!pattern.is_match(name)) {
        return std::nullopt;
    }
    for (const std::string& folder : search_path) {
        std::string candidate = join_path(folder, name);
        if (path_exists(base, candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace recipe_loom
