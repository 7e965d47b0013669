/*
 * Wildcards: folder listings matched part by part with fnmatch, and the
 * expansion of rule names, archive members included.
 */
#include "read/glob.h"

#include <dirent.h>
#include <fnmatch.h>

#include <algorithm>
#include <memory>

#include "base/path_text.h"
#include "read/archive.h"

namespace recipe_loom {

namespace {

// The names in the folder that match the file pattern, in listing order.
std::vector<std::string> list_matching(const std::string& folder, const std::string& file_pattern)
{
    std::vector<std::string> names;
    if (!can_name_a_file(folder) || !can_name_a_file(file_pattern)) {
        return names;
    }
    std::string open_name = folder.empty() ? "." : folder;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(open_name.c_str()), ::closedir);
    if (!dir) {
        return names;
    }
    while (struct dirent* entry = ::readdir(dir.get())) {
        std::string_view name = entry->d_name;
        // A pattern such as ".*" would otherwise match these two entries.
        if (name == "." || name == "..") {
            continue;
        }
        // FNM_PERIOD keeps "*" and "?" from matching a leading period, so "*" skips ".git".
        if (::fnmatch(file_pattern.c_str(), entry->d_name, FNM_PERIOD) == 0) {
            names.emplace_back(name);
        }
    }
    return names;
}

// (folder part, file part) as a path split at its last "/".
std::pair<std::string, std::string> split_last(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {std::string(), std::string(path)};
    }
    return {std::string(folder_part(path)), std::string(path.substr(slash + 1))};
}

// Step for a pattern whose folder part holds no wildcard.
std::vector<std::string> glob_plain_folder(std::string_view folder, std::string_view pattern)
{
    std::vector<std::string> results;
    // Noted before the join, which can make the path absolute; the end of the function uses it to
    // give results in the form the pattern had.
    bool relative = !is_absolute_path(pattern);
    std::string full = normalize_path(join_path(folder, pattern));
    if (full.find('[') != std::string::npos && full.find(']') != std::string::npos) {
        std::string stripped;
        for (char c : full) {
            if (c != '[') {
                stripped += c;
            }
        }
        full = std::move(stripped);
    }
    auto [dir, file] = split_last(full);
    if (is_absolute_path(full) && dir.empty()) {
        dir.assign(1, '/');
    }
    std::vector<std::string> found;
    if (!has_wildcard(file)) {
        if (path_exists("", full)) {
            found.push_back(full);
        }
    } else {
        for (const std::string& name : list_matching(dir, file)) {
            found.push_back(join_path(dir, name));
        }
    }
    for (std::string& path : found) {
        results.push_back(relative ? relative_path(path, folder) : std::move(path));
    }
    return results;
}

}  // namespace

bool has_wildcard(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '*' || c == '?' || c == '['; });
}

// Both paths are normalized, then the cases are tried from the simplest on: the same path, the
// root as folder, a path inside the folder, and last a climb with "..". Only text is compared, so
// neither path has to exist.
std::string relative_path(std::string_view path, std::string_view folder)
{
    if (folder.empty()) {
        return std::string(path);
    }
    std::string base = normalize_path(folder);
    std::string full = normalize_path(path);
    if (full == base) {
        return ".";
    }
    // The root ends in its own slash, so the test for a path inside the folder would miss it.
    if (base == "/") {
        return is_absolute_path(full) ? full.substr(1) : full;
    }
    // The slash test keeps "/a/bc" from passing as inside "/a/b"; it goes on to the climb and
    // gives "../bc".
    if (full.size() > base.size() && full.starts_with(base) && full[base.size()] == '/') {
        return full.substr(base.size() + 1);
    }
    if (!is_absolute_path(full) || !is_absolute_path(base)) {
        return full;
    }
    // Up from the folder to the common part, then down to the path.
    std::size_t common = 0;
    // Only slashes move the mark, so it stays on a whole path part. For "/a/x/f" from "/a/b/c" the
    // last shared slash is at 2.
    for (std::size_t i = 0; i < base.size() && i < full.size() && base[i] == full[i]; ++i) {
        if (base[i] == '/') {
            common = i;
        }
    }
    std::string out;
    // Each slash of the folder from the mark on is one level to climb. In the same example those
    // at 2 and 4 give "../..", and the rest "x/f" completes "../../x/f".
    for (std::size_t i = common; i < base.size(); ++i) {
        if (base[i] == '/') {
            out += out.empty() ? ".." : "/..";
        }
    }
    std::string_view rest = std::string_view(full).substr(common + 1);
    if (!rest.empty()) {
        out += out.empty() ? "" : "/";
        out += rest;
    }
    return out;
}

std::vector<std::string> glob(std::string_view folder, std::string_view pattern)
{
    if (!has_wildcard(pattern)) {
        // A plain name comes back as written, and only if it exists.
        return path_exists(folder, pattern) ? std::vector<std::string>{std::string(pattern)}
                                            : std::vector<std::string>{};
    }
    auto [dir, file] = split_last(pattern);
    if (!has_wildcard(dir)) {
        return glob_plain_folder(folder, pattern);
    }
    std::vector<std::string> results;
    for (const std::string& sub : glob(folder, dir)) {
        // A wildcard in the folder part can match ordinary files too, and nothing can lie inside
        // those.
        if (!is_folder(folder, sub)) {
            continue;
        }
        std::vector<std::string> inside = glob_plain_folder(folder, join_path(sub, file));
        results.insert(results.end(), inside.begin(), inside.end());
    }
    return results;
}

std::vector<std::string> expand_glob_for_names(std::string_view folder, const std::vector<std::string>& names)
{
    std::vector<std::string> out;
    for (const std::string& name : names) {
        std::size_t before = out.size();
        if (!has_wildcard(name)) {
            // Nothing to expand: the name stands as written.
        } else if (is_archive_file(name)) {
            ArchiveName parsed = parse_ar_name(name);
            // The archive name may hold wildcards of its own, as in 'lib*.a(*.o)', so members are
            // matched in each archive found.
            for (const std::string& archive : glob(folder, parsed.archive)) {
                std::string form = archive + "(";
                for (std::size_t k = 0; k < parsed.members.size(); ++k) {
                    // The members are joined by single blanks again because ar_glob parses the
                    // whole form itself.
                    form += (k > 0 ? " " : "") + parsed.members[k];
                }
                form += ")";
                std::vector<std::string> members = ar_glob(folder, form);
                out.insert(out.end(), members.begin(), members.end());
            }
        } else {
            std::vector<std::string> files = glob(folder, name);
            out.insert(out.end(), files.begin(), files.end());
        }
        // Covers both a name without wildcards and a pattern without matches, so each name leaves
        // at least one entry. Repeated results are kept.
        if (out.size() == before) {
            out.push_back(name);
        }
    }
    return out;
}

}  // namespace recipe_loom
