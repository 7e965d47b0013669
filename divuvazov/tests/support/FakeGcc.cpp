/*
 * Puts a shell script named gcc ahead of the real one by rewriting PATH, always starting from the
 * saved original, so repeated calls do not pile up folders.
 */
#include "FakeGcc.h"

#include <sys/stat.h>

#include <cstdlib>
#include <stdexcept>

namespace FakeGcc {

// The listing goes to standard error, where gcc prints its own; other calls print nothing and
// succeed.
const char* const kBareHost =
    "case \"$*\" in\n"
    "  *-v*) printf '#include <...> search starts here:\\nEnd of search list.\\n' >&2 ;;\n"
    "esac\n"
    "exit 0\n";

const std::string& OriginalPath()
{
    // Read once, at the first call, so that call must come before PATH is changed.
    static const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "/usr/bin:/bin";
    return path;
}

void PutFirstOnPath(const std::string& folder)
{
    const std::string path = folder + ":" + OriginalPath();
    setenv("PATH", path.c_str(), 1);
}

void RestorePath()
{
    setenv("PATH", OriginalPath().c_str(), 1);
}

std::string Write(const TempTree& tree, const std::string& folder, const std::string& body)
{
    const std::string path = tree.Write(folder + "/gcc", "#!/bin/sh\n" + body);
    if (chmod(path.c_str(), 0755) != 0) {
        throw std::runtime_error("chmod failed: " + path);
    }
    return path;
}

}  // namespace FakeGcc
