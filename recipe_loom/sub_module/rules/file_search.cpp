/*
 * File search along the work folder, vpath and the library folders.
 */
#include "rules/file_search.h"

#include <climits>
#include <cstdlib>

#include "base/constant.h"
#include "base/make_logger.h"
#include "base/path_text.h"
#include "base/text.h"
#include "eval/make_context.h"

namespace recipe_loom {

std::optional<std::string> search_file(MakeContext& context, std::string_view name, bool search_other_dirs)
{
    // The work folder wins over every other place, and the name comes back as given, not joined
    // with the folder.
    if (path_exists(context.work_dir(), name)) {
        return std::string(name);
    }
    // An absolute name already fixes its folder, so the other places are not tried for it.
    if (is_absolute_path(name) || !search_other_dirs) {
        return std::nullopt;
    }
    std::string text(name);
    MAKE_LOG_DEBUG("Search vpath for  %s", text.c_str());
    if (auto hit = context.search_target_in_vpath(name)) {
        return hit;
    }
    MAKE_LOG_WARNING("Search vpath fail for %s", text.c_str());
    // The length test keeps a bare "-l" out, so the library name passed on is never empty: "-lm"
    // passes "m".
    if (name.size() > 2 && name.starts_with("-l")) {
        return lib_link_search(context, name.substr(2));
    }
    return std::nullopt;
}

std::vector<std::string> get_libpatterns(MakeContext& context, std::string_view library)
{
    // A defined variable replaces the default patterns altogether; an empty one therefore gives no
    // candidates.
    Variable* var = context.global_variables().get_var(kLibPatterns);
    std::string_view patterns = var != nullptr ? std::string_view(var->value()) : kDefaultLibPatterns;
    std::vector<std::string> names;
    for (std::string_view word : split_at_blanks(patterns)) {
        // The first "%" alone is replaced, and a word without one is skipped. For library "m",
        // "lib%.so" becomes "libm.so".
        std::size_t percent = word.find('%');
        if (percent == std::string_view::npos) {
            continue;
        }
        std::string name(word.substr(0, percent));
        name += library;
        name += word.substr(percent + 1);
        names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::string> lib_link_search(MakeContext& context, std::string_view library)
{
    std::vector<std::string> candidates = get_libpatterns(context, library);
    // The place counts before the pattern order: a later candidate in the work folder beats an
    // earlier one found through vpath.
    for (const std::string& name : candidates) {
        if (path_exists(context.work_dir(), name)) {
            return name;
        }
    }
    for (const std::string& name : candidates) {
        if (auto hit = context.search_target_in_vpath(name)) {
            return hit;
        }
    }
    static constexpr std::string_view kFolders[] = {"/lib", "/usr/lib", "/usr/local/lib"};
    // Here the pattern order counts first: one candidate is tried in all the system folders before
    // the next candidate gets its turn.
    for (const std::string& name : candidates) {
        for (std::string_view folder : kFolders) {
            if (!is_folder("", folder)) {
                continue;
            }
            std::string path = join_path(folder, name);
            char resolved[PATH_MAX];
            // The result is the real path with symbolic links resolved, so its file name can
            // differ from the candidate. If realpath fails, the search goes on with the next
            // folder.
            if (path_exists("", path) && ::realpath(path.c_str(), resolved) != nullptr) {
                return std::string(resolved);
            }
        }
    }
    return std::nullopt;
}

}  // namespace recipe_loom
