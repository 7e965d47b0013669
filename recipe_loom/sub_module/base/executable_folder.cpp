/*
 * The executable's folder from /proc/self/exe.
 */
#include "base/executable_folder.h"

#include <unistd.h>

#include <climits>
#include <string_view>

#include "base/make_exception.h"
#include "base/path_text.h"

namespace recipe_loom {

// Resolves the /proc/self/exe link and passes its target to folder_part; readlink writes no
// terminating NUL, so the returned count alone marks where the text ends.
std::string own_executable_folder()
{
    char path[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) {
        throw MakeError("cannot find the program's own path");
    }
    return std::string(folder_part(std::string_view(path, static_cast<std::size_t>(n))));
}

}  // namespace recipe_loom
