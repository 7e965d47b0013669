/*
 * The kept stat() results, keyed by the path text as asked.
 */
#include "base/file_stat_cache.h"

#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <unordered_map>

#include "base/path_text.h"

namespace recipe_loom {

namespace {

struct Entry {
    FileStat stat;
    // The path cannot be reached: it, or a folder on its way, is missing or
    // is not a folder (ENOENT, ENOTDIR), so nothing below it exists either.
    bool unreachable = false;
};

struct Cache {
    std::unordered_map<std::string, Entry> entries;
};

// The results of the run in progress; null outside a FileStatScope.
std::unique_ptr<Cache>& the_cache()
{
    static std::unique_ptr<Cache> cache;
    return cache;
}

int scope_depth = 0;

Entry ask_system(const std::string& path)
{
    Entry entry;
    struct stat st;
    if (!can_name_a_file(path)) {
        entry.unreachable = true;
    } else if (::stat(path.c_str(), &st) == 0) {
        entry.stat.exists = true;
        entry.stat.mode = st.st_mode;
        entry.stat.mtime = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    } else {
        entry.unreachable = errno == ENOENT || errno == ENOTDIR;
    }
    return entry;
}

// The folder part of a path whose last part names an entry in it: the text
// before its last "/", or none for a root, a bare name or a trailing "/".
bool folder_of(const std::string& path, std::string& folder)
{
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == path.size()) {
        return false;
    }
    folder.assign(path, 0, slash);
    return true;
}

const Entry& lookup(Cache& cache, const std::string& path)
{
    auto found = cache.entries.find(path);
    if (found != cache.entries.end()) {
        return found->second;
    }
    std::string folder;
    if (folder_of(path, folder)) {
        auto parent = cache.entries.find(folder);
        if (parent != cache.entries.end() && (parent->second.unreachable
                                              || (parent->second.stat.exists && !S_ISDIR(parent->second.stat.mode)))) {
            Entry missing;
            missing.unreachable = true;
            return cache.entries.emplace(path, missing).first->second;
        }
    }
    Entry entry = ask_system(path);
    if (entry.unreachable && !folder.empty() && cache.entries.find(folder) == cache.entries.end()) {
        // One look at the folder answers for every other name in it.
        cache.entries.emplace(folder, ask_system(folder));
    }
    return cache.entries.emplace(path, entry).first->second;
}

}  // namespace

FileStat stat_path(const std::string& path)
{
    Cache* cache = the_cache().get();
    return cache != nullptr ? lookup(*cache, path).stat : ask_system(path).stat;
}

void forget_file_stats()
{
    if (Cache* cache = the_cache().get()) {
        cache->entries.clear();
    }
}

FileStatScope::FileStatScope()
{
    if (scope_depth++ == 0) {
        the_cache() = std::make_unique<Cache>();
    }
}

FileStatScope::~FileStatScope()
{
    if (--scope_depth == 0) {
        the_cache().reset();
    }
}

}  // namespace recipe_loom
