/*
 * The valid-parent test (see zul_parent.h).
 */
#include "classify/zul_parent.h"

#include <limits.h>
#include <string.h>

#include "base/zul_busy.h"
#include "classify/program_groups.h"
#include "util/zul_proc.h"
#include "util/zul_text.h"

namespace {

/* The comm name's characters that count. */
constexpr size_t kCommMax = 14;

const char* const kParentPrograms[] = {"gdb", "ccache", "bazel", "ninja", "perl", "configure"};

// The length test keeps the pointer from starting before text when the suffix is the longer
// string.
bool ends_with(const char* text, const char* suffix)
{
    size_t length = strlen(text);
    size_t suffix_length = strlen(suffix);
    return length >= suffix_length && strcmp(text + length - suffix_length, suffix) == 0;
}

}  // namespace

bool zul_is_valid_parent_name(const char* comm)
{
    if (comm == nullptr || comm[0] == '\0') {
        return false;
    }
    // Prefixes and suffixes cover names that vary, such as python3.11 or autogen.sh, while the
    // fixed groups cover whole program names.
    return ends_with(comm, ".sh") || ends_with(comm, ".py") || zul_starts_with(comm, "rpm-tmp.") ||
           zul_starts_with(comm, "python") || zul_process_is_make(comm) == 1 || zul_process_is_shell(comm) == 1 ||
           zul_match_namelist(sizeof kParentPrograms / sizeof kParentPrograms[0], kParentPrograms, comm) == 1;
}

extern "C" int zul_is_valid_parent(pid_t pid)
{
    if (pid <= 0) {
        return 0;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char comm[64] = {};
    // One byte is held back so that comm[got] stays inside the buffer for the longest read.
    long got = zul_get_proc_info(pid, "comm", comm, sizeof comm - 1);
    if (got > 0) {
        comm[got] = '\0';
        // Stripping comes before the cut to 14, so the newline that ends the comm file neither
        // counts as a character nor spoils the suffix tests.
        char* name = zul_strstrip(comm, static_cast<size_t>(got));
        if (strlen(name) > kCommMax) {
            name[kCommMax] = '\0';
        }
        if (zul_is_valid_parent_name(name)) {
            return 1;
        }
    }
    // A script started through its "#!" line carries the script's name as comm, while its
    // executable is the shell. This second look also serves when comm could not be read.
    char exe[PATH_MAX];
    const char* path = zul_get_proc_exec(pid, exe, sizeof exe);
    return path != nullptr && zul_process_is_shell(zul_base_name(path)) == 1 ? 1 : 0;
}
