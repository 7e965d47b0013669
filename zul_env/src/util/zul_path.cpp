/*
 * File tests and the program search (see zul_path.h).
 */
#include "util/zul_path.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "bounded/bounded.h"

namespace {

/* Copies length bytes of text and a terminator into buffer; false when it
 * does not fit. */
bool copy_into(char* buffer, size_t size, const char* text, size_t length)
{
    // A text that does not fit is an error for strncpy_s, not a shortened copy, so no cut-off path
    // is passed on.
    return strncpy_s(buffer, size, text, length) == SEC_EOK;
}

/* realpath of name into buffer. */
bool resolve_into(const char* name, char* buffer, size_t size)
{
    // With a null buffer realpath allocates the result itself, so it is freed here after the copy;
    // a path that does not exist gives null.
    char* resolved = realpath(name, nullptr);
    if (resolved == nullptr) {
        return false;
    }
    bool ok = copy_into(buffer, size, resolved, strlen(resolved));
    free(resolved);
    return ok;
}

/* The first folder of PATH holding a readable file of that name. */
bool search_path(const char* name, size_t length, char* buffer, size_t size)
{
    const char* path = getenv("PATH");
    if (path == nullptr) {
        return false;
    }
    char candidate[PATH_MAX];
    const char* folder = path;
    for (;;) {
        const char* end = strchrnul(folder, ':');
        size_t folder_length = static_cast<size_t>(end - folder);
        // An empty entry in PATH stands for the current folder: "/bin::/usr/bin" tries "./name"
        // second.
        const char* dir = folder_length == 0 ? "." : folder;
        size_t dir_length = folder_length == 0 ? 1 : folder_length;
        // The sum counts the slash, and the strict comparison leaves a byte for the terminator. A
        // folder that makes the path too long is skipped and the search goes on.
        if (dir_length + 1 + length < sizeof candidate) {
            memcpy(candidate, dir, dir_length);
            candidate[dir_length] = '/';
            memcpy(candidate + dir_length + 1, name, length);
            candidate[dir_length + 1 + length] = '\0';
            if (access(candidate, R_OK) == 0) {
                // A hit under an absolute folder is copied with its links unresolved; one under a
                // relative folder is made absolute first. Either way the first hit ends the
                // search, even when it does not fit the buffer.
                if (candidate[0] == '/') {
                    return copy_into(buffer, size, candidate, strlen(candidate));
                }
                return resolve_into(candidate, buffer, size);
            }
        }
        if (*end == '\0') {
            return false;
        }
        folder = end + 1;
    }
}

}  // namespace

extern "C" int zul_check_input_valid(const char* path)
{
    if (path == nullptr) {
        return -1;
    }
    // Names that begin this way count as no input, even if such a file exists.
    if (path[0] == '-' || path[0] == '#' || path[0] == '@' || path[0] == '\0') {
        return 0;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    struct stat st;
    // stat follows links, so a link is judged by its target and a dangling one gives 0.
    if (stat(path, &st) != 0) {
        return 0;
    }
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode) ? 1 : 0;
}

extern "C" int zul_check_dir_exist(const char* path)
{
    if (path == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    struct stat st;
    // Success is 0 here, while zul_check_input_valid answers 1 for a valid file.
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode) ? 0 : -1;
}

extern "C" int zul_get_absolute_path(const char* name, size_t length, char* buffer, size_t size)
{
    // The name may be part of a longer text, but length must not reach past its terminator.
    if (name == nullptr || buffer == nullptr || size == 0 || length == 0 || strnlen(name, length) != length) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    bool found;
    if (name[0] == '/') {
        // An absolute name is copied without checking that it exists, unlike the other two cases.
        found = copy_into(buffer, size, name, length);
    } else if (memchr(name, '/', length) != nullptr) {
        char relative[PATH_MAX];
        // realpath needs a terminated text, and the name may run on after length, hence the local
        // copy.
        found = copy_into(relative, sizeof relative, name, length) && resolve_into(relative, buffer, size);
    } else {
        found = search_path(name, length, buffer, size);
    }
    return found ? 0 : -1;
}

bool zul_is_readable(const char* path)
{
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    return access(path, R_OK) == 0;
}
