/*
 * What the file system says about the paths that one run's include search
 * tries, each asked once.
 *
 * A search tries a header name in folder after folder, and most tries miss:
 * a Boost header is looked for in every system folder before the one that
 * holds boost/. Instead of an open that fails, a folder's listing is read
 * once and a path one of whose folders lacks its next component is known
 * to be missing. A folder that cannot be listed (no read right, say) knows
 * nothing, and the path is opened as before. The canonical form of a found
 * path (BuildAbsolutePath) is built from its folder's canonical form,
 * resolved once per folder, unless the file itself is a symbolic link.
 *
 * The file table keeps one per run: a file created or removed while a run
 * goes on is no case a preprocessor supports, and the next run asks anew.
 */
#ifndef DIVUVAZOV_PATHLOOKUPCACHE_H
#define DIVUVAZOV_PATHLOOKUPCACHE_H

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Divuvazov {

class PathLookupCache {
public:
    // False when the path surely does not exist: a listed folder along it
    // lacks the next component, or a component that should be a folder is
    // none. True when it may exist (an open then tells).
    bool MayExist(const std::string& path);

    // As BuildAbsolutePath, for a path that exists.
    void Canonical(std::string& out, const std::string& path);

private:
    enum class FolderState { LISTED, NO_FOLDER, UNKNOWN };
    struct Folder {
        FolderState state = FolderState::UNKNOWN;
        std::unordered_set<std::string> names;
    };
    const Folder& FolderAt(const std::string& folder);
    const std::string& CanonicalFolder(const std::string& folder);

    std::unordered_map<std::string, Folder> folders;
    std::unordered_map<std::string, std::string> canonicalFolders;
    std::unordered_map<std::string, std::string> canonicalPaths;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_PATHLOOKUPCACHE_H */
