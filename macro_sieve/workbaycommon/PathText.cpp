/*
 * Works on path text alone and never touches the file system, so symbolic links are not followed
 * and a path need not exist. The list form of path_join folds its parts through the two-part form,
 * and the other functions stand alone.
 */
#include "PathText.h"

#include <vector>

namespace workbaycommon {

bool path_is_absolute(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

std::string path_join(std::string_view head, std::string_view tail)
{
    // An empty head adds no slash, so the tail stays relative. An empty tail does not return
    // early: "a" and "" give "a/".
    if (path_is_absolute(tail) || head.empty()) {
        return std::string(tail);
    }
    std::string joined(head);
    if (joined.back() != '/') {
        joined += '/';
    }
    joined += tail;
    return joined;
}

std::string path_join(std::initializer_list<std::string_view> parts)
{
    std::string joined;
    // The parts are folded from the left, so an absolute part discards those before it: "/r",
    // "/x", "y" give "/x/y".
    for (std::string_view part : parts) {
        joined = path_join(joined, part);
    }
    return joined;
}

std::string path_normalize(std::string_view path)
{
    if (path.empty()) {
        return ".";
    }
    const bool absolute = path_is_absolute(path);
    std::vector<std::string_view> kept;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string_view::npos) {
            slash = path.size();
        }
        std::string_view part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            // ".." removes the last kept name, but not an earlier "..", so "../../a" stays as it
            // is. At the top of an absolute path it is dropped: "/../a" gives "/a".
            if (!kept.empty() && kept.back() != "..") {
                kept.pop_back();
            } else if (!absolute) {
                kept.push_back(part);
            }
            continue;
        }
        kept.push_back(part);
    }
    std::string normal = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) {
            normal += '/';
        }
        normal += kept[i];
    }
    return normal.empty() ? "." : normal;
}

std::string path_dirname(std::string_view path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return "";
    }
    std::string_view head = path.substr(0, slash);
    // Repeated slashes before the last name are trimmed, so "a//b" gives "a". One character is
    // always left, which keeps the root as "/".
    while (head.size() > 1 && head.back() == '/') {
        head.remove_suffix(1);
    }
    return head.empty() ? "/" : std::string(head);
}

}  // namespace workbaycommon
