/*
 * The order in which the configuration is read: control variables, the
 * program's short name, the list variables, the value variables.
 */
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "base/zul_diag.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"

namespace {

// Fills the shared record from the environment. get_zul_cfg sets up logging first so that later
// steps can write messages, then looks for the program's short name. With a name, entry 0 is
// matched against the lists and its mask selects which value variables are read; without one, the
// lists fill the program table and all values are read. Lists therefore come before values in both
// cases. For the log mode, only the exact words below switch logging on.
int parse_log_mode(const char* value)
{
    if (value == nullptr) {
        return ZUL_LOG_OFF;
    }
    if (strcmp(value, "yes") == 0) {
        return ZUL_LOG_YES;
    }
    if (strcmp(value, "backtrace") == 0) {
        return ZUL_LOG_BACKTRACE;
    }
    if (strcmp(value, "buildtime") == 0) {
        return ZUL_LOG_BUILDTIME;
    }
    return ZUL_LOG_OFF;
}

void read_lists(const char* prog)
{
    for (size_t i = 0; i < kZulListVariableCount; ++i) {
        const ZulListVariable& list = kZulListVariables[i];
        // ZUL_WHITELIST only matters while one of the time lists is missing.
        if (list.bit == ZUL_KIND_WHITE) {
            // This relies on the three time lists standing before ZUL_WHITELIST in
            // kZulListVariables, since their bits in lists_present are set as they are read.
            const uint32_t time_kinds = ZUL_KIND_TIME | ZUL_KIND_CGT | ZUL_KIND_FILE_TIME;
            if ((g_zul_cfg->lists_present & time_kinds) == time_kinds) {
                continue;
            }
        }
        init_zul_process_list(prog, list.name, list.bit);
    }
}

void read_random_record_dir()
{
    const char* value = getenv("ZUL_RANDOM_RECORD_OUTPUT");
    // A value that is too long is dropped whole, because a shortened path would name a different
    // directory.
    if (value == nullptr || value[0] == '\0' || strlen(value) > ZUL_PATH_MAX - 2) {
        return;
    }
    (void)strcpy_s(g_zul_cfg->random_record_dir, sizeof g_zul_cfg->random_record_dir, value);
}

}  // namespace

extern "C" int zul_get_prog_name(char* buf, size_t size)
{
    const char* name = program_invocation_short_name;
    if (name == nullptr || name[0] == '\0') {
        return 0;
    }
    int err = strcpy_s(buf, size, name);
    // A name that does not fit counts as no name, which sends get_zul_cfg down its table branch.
    if (err != SEC_EOK) {
        zul_log("strcpy_s failed, err = %d, function %s line %d\n", err, "zul_get_prog_name", __LINE__);
        return 0;
    }
    return 1;
}

extern "C" void zul_get_prog_env_cfg(void)
{
    const char* prog = g_zul_cfg->prog[0].name;
    if (environ == nullptr || prog[0] == '\0') {
        return;
    }
    g_zul_cfg->prog_known = 1;
    read_lists(prog);
    // The mask must be fetched after read_lists, which sets its bits; before that it is 0 and
    // would select none of the values tied to a list.
    zul_read_values(true, g_zul_cfg->prog[0].mask);
}

extern "C" void get_zul_cfg(void)
{
    if (environ == nullptr) {
        return;
    }
    g_zul_cfg->log_mode = parse_log_mode(getenv("ZUL_LOG"));
    if (g_zul_cfg->log_mode != ZUL_LOG_OFF) {
        zul_open_log();
    }
    const char* trace = getenv("ZUL_TRACE_ENABLE");
    // An unset variable leaves the flag as it was, while a value other than "yes" clears it.
    if (trace != nullptr) {
        g_zul_cfg->trace_flag = strcmp(trace, "yes") == 0 ? 1 : 0;
    }
    char name[ZUL_PROG_NAME_MAX];
    if (zul_get_prog_name(name, sizeof name)) {
        struct zul_prog_entry* self = &g_zul_cfg->prog[0];
        if (strcpy_s(self->name, sizeof self->name, name) != SEC_EOK) {
            return;
        }
        // List matching only adds bits, so the mask has to start from zero.
        self->mask = 0;
        zul_get_prog_env_cfg();
        read_random_record_dir();
    } else {
        read_lists(nullptr);
        zul_read_values(false, 0);
    }
}
