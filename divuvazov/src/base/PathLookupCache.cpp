/*
 * Folder listings and canonical paths of one run's include search.
 */
#include "base/PathLookupCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/Divuvazov.h"

namespace Divuvazov {

// The reference stays valid while later calls add folders, because an unordered_map does not move
// its elements when it grows. A failed open is remembered too, so a folder is not tried again
// under the same spelling.
const PathLookupCache::Folder& PathLookupCache::FolderAt(const std::string& folder)
{
    auto known = folders.find(folder);
    if (known != folders.end()) {
        return known->second;
    }
    Folder& entry = folders[folder];
    // O_DIRECTORY makes the open of a plain file fail with ENOTDIR, which is then kept as
    // NO_FOLDER.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // A component that is no folder holds nothing; any other failure
        // (no read right, too many open files) says nothing.
        entry.state = errno == ENOENT || errno == ENOTDIR ? FolderState::NO_FOLDER : FolderState::UNKNOWN;
        return entry;
    }
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
        // No DIR took over the descriptor, so it is closed here; the entry keeps its initial
        // UNKNOWN.
        close(fd);
        return entry;
    }
    // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
    // the two apart.
    errno = 0;
    while (const dirent* item = readdir(dir)) {
        entry.names.insert(item->d_name);
    }
    // A listing cut short by an error is no proof of absence.
    if (errno != 0) {
        entry.names.clear();
    } else {
        entry.state = FolderState::LISTED;
    }
    closedir(dir);
    return entry;
}

// For "/usr/include/a.h" this looks for "usr" in "/", "include" in "/usr" and "a.h" in
// "/usr/include", and stops at the first folder that settles the answer.
bool PathLookupCache::MayExist(const std::string& path)
{
    if (path.empty() || path.find('\0') != std::string::npos) {
        return true;
    }
    std::string folder = path[0] == '/' ? "/" : ".";
    // Starts without the root's slash, so that the first step gives "/usr" and not "//usr"; a
    // relative path grows as "./a".
    std::string walked = path[0] == '/' ? "" : ".";
    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty() || component == ".") {
            continue;
        }
        if (component == "..") {
            return true;  // the walk would need the link targets: the open tells
        }
        const Folder& listing = FolderAt(folder);
        if (listing.state == FolderState::NO_FOLDER) {
            return false;
        }
        if (listing.state == FolderState::UNKNOWN) {
            return true;
        }
        if (listing.names.count(component) == 0) {
            return false;
        }
        walked += "/" + component;
        folder = walked;
    }
    return true;
}

// An empty result is kept like any other, so the caller has to test for it.
const std::string& PathLookupCache::CanonicalFolder(const std::string& folder)
{
    auto known = canonicalFolders.find(folder);
    if (known != canonicalFolders.end()) {
        return known->second;
    }
    std::string canonical;
    BuildAbsolutePath(canonical, folder);
    return canonicalFolders.emplace(folder, std::move(canonical)).first->second;
}

void PathLookupCache::Canonical(std::string& out, const std::string& path)
{
    auto known = canonicalPaths.find(path);
    if (known != canonicalPaths.end()) {
        out = known->second;
        return;
    }
    const std::size_t slash = path.rfind('/');
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    struct stat st {};
    out.clear();
    // The last component must be the file's own name: with ".." or a trailing slash, joining it to
    // the folder would give no canonical path. lstat looks at the entry itself, where stat would
    // follow a link.
    if (!base.empty() && base != "." && base != ".." && path.find('\0') == std::string::npos &&
        lstat(path.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        // The file is no link: its canonical path is its folder's, and its
        // own name.
        const std::string& canonicalFolder = CanonicalFolder(folder);
        if (!canonicalFolder.empty()) {
            // The root already ends in its slash: "/" and "a.h" give "/a.h".
            out = (canonicalFolder == "/" ? canonicalFolder : canonicalFolder + "/") + base;
        }
    }
    // Whatever the short way did not settle, and a joined path too long for PATH_MAX, is resolved
    // in full.
    if (out.empty() || out.size() >= PATH_MAX) {
        BuildAbsolutePath(out, path);
    }
    canonicalPaths.emplace(path, out);
}

}  // namespace Divuvazov
