/*
 * Linker map files (see zul_linker_map.h).
 */
#include "process/zul_linker_map.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/zul_busy.h"

namespace {

// Gives a link its map either by widening the argument vector before the program runs or by
// copying the user's own map afterwards. Both functions get the target name from map_path, refuse
// ids below 1 and report failure as null or -1 once what they had allocated or opened is released.
constexpr size_t kBlockSize = 4096;

/* "<folder>/<id>.map" into buffer: false when it does not fit. */
bool map_path(char* buffer, size_t size, const char* folder, int32_t id)
{
    // snprintf returns the length the whole text needs, so a length equal to size already means a
    // cut name: the null byte had no room.
    int length = snprintf(buffer, size, "%s/%d.map", folder, static_cast<int>(id));
    return length > 0 && static_cast<size_t>(length) < size;
}

// write may take fewer bytes than asked, so the loop goes on with the rest: after 1000 of 4096
// bytes, 3096 remain. A result of 0 or an error ends the copy.
bool write_all(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written <= 0) {
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

char** zul_add_ld_map_argument(int argc, char* const* argv, const char* folder, int32_t id)
{
    if (argc < 0 || argv == nullptr || folder == nullptr || id <= 0) {
        return nullptr;
    }
    ZulBusyScope busy;
    if (access(folder, W_OK | X_OK) != 0) {
        return nullptr;
    }
    char path[PATH_MAX];
    if (!map_path(path, sizeof path, folder, id)) {
        return nullptr;
    }
    const size_t option_size = strlen("-Map=") + strlen(path) + 1;
    char* option = static_cast<char*>(malloc(option_size));
    // Two slots more than argc: with argc 3 the option goes to index 3 and the null to index 4.
    char** widened = static_cast<char**>(malloc((static_cast<size_t>(argc) + 2) * sizeof(char*)));
    if (option == nullptr || widened == nullptr) {
        free(option);
        free(widened);
        return nullptr;
    }
    snprintf(option, option_size, "-Map=%s", path);
    for (int i = 0; i < argc; ++i) {
        // Only the pointers are copied, so the strings stay shared with argv.
        widened[i] = argv[i];
    }
    widened[argc] = option;
    widened[argc + 1] = nullptr;
    return widened;
}

int zul_copy_ld_map(const char* user_map, const char* folder, int32_t id)
{
    if (user_map == nullptr || folder == nullptr || id <= 0) {
        return -1;
    }
    ZulBusyScope busy;
    char path[PATH_MAX];
    char temporary[PATH_MAX];
    if (!map_path(path, sizeof path, folder, id) ||
        snprintf(temporary, sizeof temporary, "%s/.%d.map.XXXXXX", folder, static_cast<int>(id)) >=
            static_cast<int>(sizeof temporary)) {
        return -1;
    }
    FILE* in = fopen(user_map, "rbe");
    if (in == nullptr) {
        return -1;
    }
    int out = mkostemp(temporary, O_CLOEXEC);
    if (out < 0) {
        fclose(in);
        return -1;
    }
    // mkostemp creates the file readable by its owner alone; the other users of the folder need to
    // read the map too.
    bool ok = fchmod(out, 0644) == 0;
    char block[kBlockSize];
    for (size_t got; ok && (got = fread(block, 1, sizeof block, in)) > 0;) {
        ok = write_all(out, block, got);
    }
    // fread returns 0 both at the end and on a read error; only ferror tells a complete copy from
    // a short one.
    ok = ok && ferror(in) == 0;
    fclose(in);
    // close stands first so that it runs even after a failure, and its own error counts as a
    // failed write.
    ok = close(out) == 0 && ok;
    if (!ok || rename(temporary, path) != 0) {
        unlink(temporary);
        return -1;
    }
    return 0;
}
