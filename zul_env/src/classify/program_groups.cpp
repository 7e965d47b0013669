/*
 * Program groups and cross prefixes (see zul_program_group.h).
 */
#include "classify/program_groups.h"

#include <stdlib.h>
#include <string.h>

#include "config/zul_config.h"
#include "util/zul_text.h"

// Sorts programs by name against fixed tables and reduces the names of cross tools to the plain
// tool. The make, shell and dash-keeping tests go through in_group, while the white lookup walks
// its own null-terminated table. zul_is_gcc_archive_wrapper also accepts a path and takes off
// directory and version before it compares. zul_convert_gnu_cmd_endswith_digit cuts the last dash
// part and leaves the rest to zul_get_cmd_after_dash; its result is new memory, whereas the other
// pointers returned here lead into a table or the caller's own name.
extern "C" const char* const g_trace_white_group[] = {
    "arch", "awk", "basename", "cat", "cmp", "comm", "cut", "date", "diff", "dirname",
    "dot", "echo", "elfdeps", "env", "expand", "expr", "fgrep", "file", "find", "gawk",
    "getconf", "gdb", "grep", "head", "hostname", "iconv", "id", "install-info", "ls", "m4",
    "mawk", "md5sum", "mkdir", "mktemp", "pkg-config", "printenv", "printf", "ps", "pwd", "readlink",
    "recho", "sed", "sha256sum", "sleep", "sort", "sqlite3", "stat", "tail", "tee", "test",
    "time", "tput", "tr", "true", "tty", "umount", "uniq", "vi", "vim", "wc",
    "which", "xargs", "xgettext", "zecho", "touch", nullptr,
};

namespace {

const char* const kMakeFamily[] = {"make", "cmake", "gmake", "qmake", "dmake", "pmake", "emake", "remake"};
const char* const kShells[] = {"sh", "fish", "ash", "bash", "dash", "csh", "ksh", "tcsh", "zsh"};
const char* const kDashKeeping[] = {"eu-strip", "eu-elfcompress", "eu-unstrip"};
const char* const kGccArchiveWrappers[] = {"gcc-ar", "gcc-ranlib"};

// Taking the array by reference lets N follow the table, so a name added to a group needs no count
// changed elsewhere.
template <size_t N>
bool in_group(const char* const (&group)[N], const char* name)
{
    return name != nullptr && zul_match_namelist(static_cast<int>(N), group, name) == 1;
}

}  // namespace

extern "C" const char* zul_get_trace_white_cmd(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    // The walk stops at the nullptr entry, so new names must go before it; their order does not
    // matter.
    for (const char* const* entry = g_trace_white_group; *entry != nullptr; ++entry) {
        if (strcmp(*entry, name) == 0) {
            return *entry;
        }
    }
    return nullptr;
}

extern "C" int zul_process_is_make(const char* name) { return in_group(kMakeFamily, name) ? 1 : 0; }

extern "C" int zul_process_is_shell(const char* name) { return in_group(kShells, name) ? 1 : 0; }

extern "C" const char* zul_get_cmd_after_dash(const char* name)
{
    // This test has to come before any cut, or eu-strip would be reduced to strip.
    if (name == nullptr || in_group(kDashKeeping, name)) {
        return name;
    }
    const char* last = strrchr(name, '-');
    if (last == nullptr) {
        return name;
    }
    const char* second_last = nullptr;
    for (const char* p = name; p < last; ++p) {
        if (*p == '-') {
            second_last = p;
        }
    }
    // In x86_64-linux-gnu-eu-strip the text after the second last dash is eu-strip, which is kept
    // whole. In aarch64-linux-gnu-gcc it is gnu-gcc, which is in no group, so gcc is returned
    // below.
    if (second_last != nullptr && in_group(kDashKeeping, second_last + 1)) {
        return second_last + 1;
    }
    return last + 1;
}

extern "C" int zul_is_gcc_archive_wrapper(const char* program)
{
    if (program == nullptr) {
        return 0;
    }
    const char* name = zul_base_name(program);
    const size_t length = zul_versionless_length(name);
    for (const char* tool : kGccArchiveWrappers) {
        const size_t tool_length = strlen(tool);
        // The length test comes first because the subtraction is unsigned and would wrap for a
        // short name. For x86_64-linux-gnu-gcc-ranlib-12 the versionless length is 27 and the
        // tool's is 10, so the comparison starts at 17 and the '-' is found at 16. Without that
        // dash a name such as mygcc-ar would match.
        if (length >= tool_length && memcmp(name + length - tool_length, tool, tool_length) == 0 &&
            (length == tool_length || name[length - tool_length - 1] == '-')) {
            return 1;
        }
    }
    return 0;
}

extern "C" char* zul_convert_gnu_cmd_endswith_digit(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const char* last = strrchr(name, '-');
    if (last == nullptr) {
        return nullptr;
    }
    size_t length = static_cast<size_t>(last - name);
    char* cut = static_cast<char*>(zul_malloc_and_init(static_cast<long>(length + 1)));
    if (cut == nullptr) {
        return nullptr;
    }
    memcpy(cut, name, length);
    // The tool name points into cut, so it must be copied before cut is freed. The caller owns the
    // copy.
    char* tool = zul_copy_string(zul_get_cmd_after_dash(cut));
    free(cut);
    return tool;
}
