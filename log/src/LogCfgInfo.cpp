/*
 * Resolves paths through the file system and joins folder and file names by text alone.
 */
#include "log/LogCfgInfo.h"

#include <climits>
#include <cstdlib>

std::string LogCfgInfo::ConvertAbsPath(std::string path)
{
    if (path.empty()) {
        return std::string();
    }
    char resolved[4096] = {0};
    static_assert(sizeof resolved >= PATH_MAX, "realpath needs PATH_MAX bytes");
    // Fails when part of the path does not exist; callers see that as an empty string.
    if (realpath(path.c_str(), resolved) == nullptr) {
        return std::string();
    }
    return std::string(resolved);
}

std::string LogCfgInfo::JoinPath(const std::string& folder, const std::string& file)
{
    if (!folder.empty() && folder.back() == '/') {
        return folder + file;
    }
    return folder + "/" + file;
}
