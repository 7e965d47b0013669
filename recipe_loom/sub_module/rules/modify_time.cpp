/*
 * Modification times of files, links and archive members.
 */
#include "rules/modify_time.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <string>

#include "base/file_stat_cache.h"
#include "base/path_text.h"
#include "eval/make_context.h"
#include "read/archive.h"
#include "rules/file_search.h"

namespace recipe_loom {

namespace {

std::int64_t nanoseconds(const struct timespec& ts)
{
    // The cast comes before the multiplication so that the product is computed in 64 bits. 2 s and
    // 5 ns give 2000000005.
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

bool is_member_target(const Target& target)
{
    return !target.archive_member.empty() || is_archive_file(target.name);
}

}  // namespace

std::optional<std::int64_t> file_modify_time(std::string_view folder, std::string_view path, bool check_symlink)
{
    std::string full = join_path(folder, path);
    FileStat st = stat_path(full);
    if (!st.exists) {
        return std::nullopt;
    }
    // The walk below can only raise this value, so wherever it breaks off the result is still a
    // usable time.
    std::int64_t newest = st.mtime;
    if (!check_symlink) {
        return newest;
    }
    std::string link = full;
    // The bound ends the walk on links that form a cycle or a very long chain; the newest time
    // seen so far is then returned.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat lst;
        if (::lstat(link.c_str(), &lst) != 0) {
            break;
        }
        // lstat reads the link itself, not what it points to. A link changed at 200 to a file
        // changed at 100 gives 200.
        newest = std::max(newest, nanoseconds(lst.st_mtim));
        if (!S_ISLNK(lst.st_mode)) {
            break;
        }
        // readlink writes no terminating zero, so the buffer is cut to the n bytes it reports.
        std::string next(PATH_MAX, '\0');
        ssize_t n = ::readlink(link.c_str(), next.data(), next.size());
        if (n <= 0) {
            break;
        }
        next.resize(static_cast<std::size_t>(n));
        // A relative link text counts from the folder that holds the link, not from the work
        // folder: "../c" read from /a/b/l leads to /a/b/../c.
        link = is_absolute_path(next) ? next : join_path(folder_part(link), next);
    }
    return newest;
}

std::optional<std::int64_t> get_target_modify_time(MakeContext& context, Target& target, bool check_symlink)
{
    if (target.target_cfg.is_phony) {
        return std::nullopt;
    }
    bool member = is_member_target(target);
    // For a member target such as "lib.a(x.o)" the file to look for is the archive, "lib.a".
    std::string archive = member ? parse_ar_name(target.name).archive : target.name;
    // A path recorded by an earlier call is used again without a search. A failed search records
    // nothing, so the next call searches anew.
    if (!target.target_context.vpath) {
        // A makefile target is looked up in the work folder alone.
        std::optional<std::string> found = search_file(context, archive, !target.target_cfg.is_makefile);
        if (!found) {
            return std::nullopt;
        }
        target.target_context.vpath = *found;
    }
    const std::string& path = *target.target_context.vpath;
    // The recorded path may stem from an earlier call, so its existence is checked again.
    if (!path_exists(context.work_dir(), path)) {
        return std::nullopt;
    }
    if (member) {
        // The member set on the target takes precedence; without it the first member named in the
        // target's name is used, and a name without members has no time.
        std::string member_name = target.archive_member;
        if (member_name.empty()) {
            ArchiveName parsed = parse_ar_name(target.name);
            if (parsed.members.empty()) {
                return std::nullopt;
            }
            member_name = parsed.members.front();
        }
        return get_ar_modify_time(context.work_dir(), path + "(" + member_name + ")");
    }
    return file_modify_time(context.work_dir(), path, check_symlink);
}

}  // namespace recipe_loom
