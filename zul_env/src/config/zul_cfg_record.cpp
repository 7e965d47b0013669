/*
 * The process's configuration record and its initial values.
 */
#include <errno.h>
#include <string.h>

#include "base/zul_export.h"
#include "config/zul_config.h"

namespace {
// Holds the configuration record and the trace map, and answers name queries from the record. The
// static initialiser gives usable defaults before get_zul_cfg has run, and zul_reset_cfg writes
// its defaults again at run time, so a default changed in one place must be changed in the other.
struct zul_prog_cfg g_zul_prog_cfg = {
    .prog_known = 0,
    .lists_present = 0,
    .log_mode = ZUL_LOG_OFF,
    .trace_flag = 0,
    .fixed_time = kZulDefaultTime,
    .dev_id = kZulDefaultDevId,
    .rdev_id = kZulDefaultRdevId,
    .inode_counter = 1,
    .uid = 0,
    .gid = 0,
    .times = {},
    .host_name = "ZUL_LINUX",
    .trace_db_path = {},
    .random_record_dir = {},
    .db_handle = nullptr,
    .prog = {},
};
}  // namespace

ZUL_EXPORT struct zul_prog_cfg* g_zul_cfg = &g_zul_prog_cfg;

const char g_zul_env_version[] = "secZulKit version 2.1.T2";

struct zul_trace_map g_zul_tmap;

void zul_reset_cfg()
{
    struct zul_prog_cfg* cfg = &g_zul_prog_cfg;
    memset(cfg, 0, sizeof *cfg);
    cfg->fixed_time = kZulDefaultTime;
    cfg->dev_id = kZulDefaultDevId;
    cfg->rdev_id = kZulDefaultRdevId;
    cfg->inode_counter = 1;
    memcpy(cfg->host_name, kZulDefaultHostName, strlen(kZulDefaultHostName) + 1);
    memset(&g_zul_tmap, 0, sizeof g_zul_tmap);
    // The exported pointer may have been moved to another record, so a reset brings it back too.
    g_zul_cfg = cfg;
}

const char* zul_short_name()
{
    if (g_zul_cfg->prog_known) {
        return g_zul_cfg->prog[0].name;
    }
    return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

const char* zul_entry_name_or_null()
{
    // Tests the name itself and not prog_known, unlike zul_short_name.
    return g_zul_cfg->prog[0].name[0] != '\0' ? g_zul_cfg->prog[0].name : "NULL";
}
