/*
 * The linker's lists and the resolution of libraries (see zul_ld_inputs.h).
 */
#include "parse/zul_ld_inputs.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "bounded/bounded.h"
#include "classify/zul_file_type.h"
#include "trace/zul_trace_record.h"
#include "util/zul_path.h"
#include "util/zul_text.h"

namespace {

/* What a library name becomes in a folder, in the order of the search. */
const char* const kLibrarySuffixes[] = {".so", ".a"};

/* True when the file's first bytes are those of an ELF object or an
 * archive: such a library is never a script, and the file command need not
 * be asked. */
bool is_binary_library(const char* path)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[8] = {};
    ssize_t got = read(fd, head, sizeof head);
    close(fd);
    return (got >= 4 && memcmp(head, "\177ELF", 4) == 0) ||
           (got == 8 && (memcmp(head, "!<arch>\n", 8) == 0 || memcmp(head, "!<thin>\n", 8) == 0));
}

bool is_linker_script(const char* path)
{
    return !is_binary_library(path) && zul_get_file_type(path) == ZUL_CONTENT_TEXT;
}

bool contains(const struct zul_trace_file* list, const char* path)
{
    for (; list != nullptr; list = list->next) {
        if (strcmp(list->path, path) == 0) {
            return true;
        }
    }
    return false;
}

/* Unlinks *link from its list and frees it; *link is then the next node. */
void drop(struct zul_trace_file** link)
{
    struct zul_trace_file* node = *link;
    *link = node->next;
    node->next = nullptr;
    zul_free_trace_file(node);
}

}  // namespace

extern "C" int zul_append_trace_path(struct zul_ld_lists* lists, const char* folder)
{
    if (lists == nullptr || folder == nullptr || folder[0] == '\0' || folder[0] == '=' ||
        zul_starts_with(folder, "$SYSROOT") || !zul_is_readable(folder)) {
        return 1;
    }
    return zul_append_trace_file(&lists->path, folder, 0) < 0 ? -1 : 0;
}

extern "C" int zul_append_trace_lib(struct zul_ld_lists* lists, const char* name)
{
    if (lists == nullptr || name == nullptr || name[0] == '\0') {
        return 1;
    }
    int seen = zul_append_trace_file(&lists->lib, name, ZUL_FILE_LIBRARY_NAME);
    if (seen != 0) {
        return seen;
    }
    return zul_append_trace_file(&lists->input, name, ZUL_FILE_LIBRARY_NAME) < 0 ? -1 : 0;
}

extern "C" char* zul_get_single_lib(const struct zul_ld_lists* lists, const char* name)
{
    if (lists == nullptr || name == nullptr || name[0] == '\0') {
        return nullptr;
    }
    char candidate[PATH_MAX];
    for (const struct zul_trace_file* folder = lists->path; folder != nullptr; folder = folder->next) {
        if (name[0] == ':') {
            if (sprintf_s(candidate, sizeof candidate, "%s/%s", folder->path, name + 1) >= 0 &&
                zul_is_readable(candidate)) {
                return zul_copy_string(candidate);
            }
            continue;
        }
        for (const char* suffix : kLibrarySuffixes) {
            if (sprintf_s(candidate, sizeof candidate, "%s/lib%s%s", folder->path, name, suffix) >= 0 &&
                zul_is_readable(candidate)) {
                return zul_copy_string(candidate);
            }
        }
    }
    return nullptr;
}

void zul_resolve_ld_libs(struct zul_ld_lists* lists)
{
    if (lists == nullptr) {
        return;
    }
    // Scripts read on the way append to the list; the walk reaches them.
    struct zul_trace_file** link = &lists->input;
    while (*link != nullptr) {
        struct zul_trace_file* node = *link;
        if (node->type != ZUL_FILE_LIBRARY_NAME) {
            link = &node->next;
            continue;
        }
        char* found = zul_get_single_lib(lists, node->path);
        if (found == nullptr || contains(lists->input, found)) {
            free(found);
            drop(link);
            continue;
        }
        free(node->path);
        node->path = found;
        node->type = ZUL_FILE_UNKNOWN;
        if (is_linker_script(found)) {
            zul_parse_script_file(lists, found);
        }
        link = &node->next;
    }
}

void zul_free_ld_lists(struct zul_ld_lists* lists)
{
    if (lists == nullptr) {
        return;
    }
    zul_free_trace_file(lists->input);
    zul_free_trace_file(lists->path);
    zul_free_trace_file(lists->lib);
    free(lists->sysroot);
    *lists = {};
}
