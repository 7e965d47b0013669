/*
 * The configure and test ancestry of a process (see zul_ancestry.h).
 */
#include "process/zul_ancestry.h"

#include <string.h>

#include "base/zul_busy.h"
#include "classify/program_groups.h"
#include "util/zul_proc.h"
#include "util/zul_text.h"

namespace {

/* Enough of /proc/<pid>/cmdline for the program and its first argument. */
constexpr size_t kCmdlineSize = 4096;
constexpr size_t kCommSize = 64;
/* A process tree is never this deep; the bound only guards the loop. */
constexpr int kMaxDepth = 4096;

const char* const kConfigureScripts[] = {"configure", "dh_auto_configure"};

/* The comm name of pid, stripped, in buffer; null when unreadable. */
const char* read_comm(pid_t pid, char* buffer, size_t size)
{
    long got = zul_get_proc_info(pid, "comm", buffer, size - 1);
    if (got <= 0) {
        return nullptr;
    }
    buffer[got] = '\0';
    return zul_strstrip(buffer, static_cast<size_t>(got));
}

/* The word after the first NUL of /proc/<pid>/cmdline, in buffer; null when
 * there is none. */
const char* read_first_argument(pid_t pid, char* buffer, size_t size)
{
    long got = zul_get_proc_info(pid, "cmdline", buffer, size - 1);
    if (got <= 0) {
        return nullptr;
    }
    buffer[got] = '\0';
    size_t program = strlen(buffer);
    if (program + 1 >= static_cast<size_t>(got)) {
        return nullptr;
    }
    return buffer + program + 1;
}

}  // namespace

ZulAncestry zul_configure_or_test_step(const char* comm, const char* first_argument)
{
    if (comm == nullptr) {
        return ZulAncestry::No;
    }
    if (strcmp(comm, "sshd") == 0 || strcmp(comm, "configure") == 0) {
        return ZulAncestry::No;
    }
    if (first_argument == nullptr) {
        return ZulAncestry::AskParent;
    }
    if (zul_process_is_make(comm) == 1) {
        if (zul_starts_with(first_argument, "test") || zul_starts_with(first_argument, "check")) {
            return ZulAncestry::Yes;
        }
    } else if (zul_process_is_shell(comm) == 1 || strcmp(comm, "perl") == 0) {
        const char* script = zul_base_name(first_argument);
        if (zul_starts_with(script, "config.") ||
            zul_match_namelist(sizeof kConfigureScripts / sizeof kConfigureScripts[0], kConfigureScripts, script) ==
                1) {
            return ZulAncestry::Yes;
        }
    }
    return ZulAncestry::AskParent;
}

extern "C" int zul_is_configure_or_test_process(pid_t pid)
{
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    for (int depth = 0; depth < kMaxDepth && pid > 1; ++depth) {
        char comm_buffer[kCommSize];
        const char* comm = read_comm(pid, comm_buffer, sizeof comm_buffer);
        if (comm == nullptr) {
            return 0;
        }
        char cmdline[kCmdlineSize];
        switch (zul_configure_or_test_step(comm, read_first_argument(pid, cmdline, sizeof cmdline))) {
        case ZulAncestry::Yes:
            return 1;
        case ZulAncestry::No:
            return 0;
        case ZulAncestry::AskParent:
            break;
        }
        pid = zul_get_ppid_by_proc(pid);
    }
    return 0;
}
