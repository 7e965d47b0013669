/*
 * Path texts, file tests and opening a path.
 */
#include "base/path_text.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/file_stat_cache.h"

namespace recipe_loom {

// Builds and reshapes path texts and answers file tests against a folder that the caller names.
// The lexical functions look at the text alone: absolute_path joins and then normalizes. The file
// tests turn down an empty path, join the rest to the folder and read the answer from stat_path.
// folder_part and file_part return views into the caller's text, which must outlive them.
bool is_absolute_path(std::string_view path) { return !path.empty() && path[0] == '/'; }

std::string join_path(std::string_view folder, std::string_view name)
{
    if (folder.empty() || is_absolute_path(name)) {
        return std::string(name);
    }
    std::string out(folder);
    if (out.back() != '/') {
        out += '/';
    }
    out += name;
    return out;
}

// One pass keeps the parts in `out`. For "a/./b/../../../c" the text grows to "a/b", shrinks to
// "a" and then to nothing, the third ".." is kept, and the result is "../c".
std::string normalize_path(std::string_view path)
{
    if (path.empty()) {
        return ".";
    }
    // POSIX keeps exactly two leading slashes; make's paths never use them,
    // so every run of leading slashes becomes one.
    const bool absolute = path[0] == '/';
    std::string out;
    out.reserve(path.size());
    if (absolute) {
        out += '/';
    }
    // The kept parts stand from `parts` on, joined by slashes. A relative
    // path's ".." parts that nothing before them cancels lead the kept
    // parts and end at `leading_ups`: a ".." cancels the part before it
    // only past that point.
    const std::size_t parts = out.size();
    std::size_t leading_ups = parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        std::string_view part = path.substr(i, slash - i);
        i = slash + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            if (out.size() > leading_ups) {
                std::size_t cut = out.rfind('/');
                // Without a slash after the root, the last kept part is the only one, so the cut
                // goes back to `parts`: "/a" becomes "/" and "a" becomes empty.
                out.resize(cut == std::string::npos || cut < parts ? parts : cut);
                continue;
            }
            // Nothing lies above the root, so "/../a" gives "/a".
            if (absolute) {
                continue;
            }
        }
        if (out.size() > parts) {
            out += '/';
        }
        out += part;
        if (part == "..") {
            leading_ups = out.size();
        }
    }
    // A relative path whose parts all cancel, such as "a/..", ends here.
    if (out.empty()) {
        out = ".";
    }
    return out;
}

std::string absolute_path(std::string_view folder, std::string_view path)
{
    return normalize_path(join_path(folder, path));
}

std::string_view folder_part(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return {};
    }
    std::string_view head = path.substr(0, slash + 1);
    std::size_t end = head.size();
    while (end > 0 && head[end - 1] == '/') {
        --end;
    }
    // A head made of slashes alone is returned whole, so "/b" gives "/" and not the empty text
    // that means no folder.
    return end == 0 ? head : head.substr(0, end);
}

std::string_view file_part(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string convert_to_linux_path(std::string_view path)
{
    std::string out(path);
    for (char& c : out) {
        if (c == '\\') {
            c = '/';
        }
    }
    return out;
}

namespace {

FileStat stat_of(std::string_view folder, std::string_view path) { return stat_path(join_path(folder, path)); }

}  // namespace

bool can_name_a_file(std::string_view path) { return path.find('\0') == std::string_view::npos; }

// No folder is joined here, so the system takes a relative path against the process's current
// folder unless the caller has joined it first.
int open_path(const std::string& path, int flags, unsigned mode)
{
    if (!can_name_a_file(path)) {
        errno = ENOENT;
        return -1;
    }
    return ::open(path.c_str(), flags, static_cast<mode_t>(mode));
}

bool path_exists(std::string_view folder, std::string_view path)
{
    // join_path makes "folder/" out of an empty path, so without the first test an empty name
    // would be answered with the folder's own result.
    return !path.empty() && stat_of(folder, path).exists;
}

bool is_folder(std::string_view folder, std::string_view path)
{
    if (path.empty()) {
        return false;
    }
    FileStat st = stat_of(folder, path);
    return st.exists && S_ISDIR(st.mode);
}

bool is_regular_file(std::string_view folder, std::string_view path)
{
    if (path.empty()) {
        return false;
    }
    FileStat st = stat_of(folder, path);
    return st.exists && S_ISREG(st.mode);
}

}  // namespace recipe_loom
