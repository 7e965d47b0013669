/*
 * Rewriting of filled stat and statx records for the listed programs: time
 * stamps, owner, inode number, device numbers and the sizes of directories
 * and regular files.
 */
#include <string.h>

#include "base/zul_diag.h"
#include "config/zul_config.h"
#include "interpose/zul_hooks.h"

namespace {

/* The step's line: what was given or kept. */
#define ZUL_STEP_LOG(taken, caller, gave, kept)                  \
    do {                                                         \
        if (taken) {                                             \
            zul_log(gave, zul_short_name(), caller);             \
        } else {                                                 \
            zul_log(kept, zul_short_name(), caller);             \
        }                                                        \
    } while (0)

// The number follows the order of the calls, not the file: with the counter at 7, the next two
// rewritten records get 7 and 8. The 16-bit return type limits the results to 0 through 65535,
// after which they start again from 0.
uint16_t next_inode() { return g_zul_cfg->inode_counter++; }

// Each step checks its own list, so a program may get fixed times and still see its real owner.
// The result is true as soon as one step applied. One template serves stat and stat64 because
// their field names match.
template <class Stat>
bool rewrite_stat(Stat* st, const char* caller)
{
    bool changed = false;
    const struct timespec fixed = {g_zul_cfg->fixed_time, 0};

    bool take = is_in_zul_process_list(ZUL_KIND_FILE_TIME) != 0;
    if (take) {
        // These are whole timespec fields, so the nanoseconds become 0 too. Setting only the
        // seconds would leave a varying fraction behind.
        st->st_atim = fixed;
        st->st_mtim = fixed;
        st->st_ctim = fixed;
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul_timestamp\n", "%s %s get real timestamp\n");
    changed |= take;

    take = is_in_zul_process_list(ZUL_KIND_UID) != 0;
    if (take) {
        st->st_uid = static_cast<uid_t>(g_zul_cfg->uid);
        st->st_gid = static_cast<gid_t>(g_zul_cfg->gid);
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul_uid and zul_gid\n", "%s %s get real uid and real gid\n");
    changed |= take;

    take = is_in_zul_process_list(ZUL_KIND_INODE) != 0;
    if (take) {
        // The number is drawn only when the step applies, so records of unlisted programs do not
        // advance the counter.
        st->st_ino = next_inode();
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul_inode\n", "%s %s get real inode\n");
    changed |= take;

    take = is_in_zul_process_list(ZUL_KIND_DEVID) != 0;
    if (take) {
        st->st_dev = static_cast<dev_t>(g_zul_cfg->dev_id);
        st->st_rdev = static_cast<dev_t>(g_zul_cfg->rdev_id);
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul device ID\n", "%s %s get real device ID\n");
    changed |= take;

    // The size a file system reports for a directory depends on its type and history, so equal
    // trees can differ in it. st_mode is never rewritten, so this test and the next see the real
    // file type.
    take = is_in_zul_process_list(ZUL_KIND_DIR_SIZE) != 0 && S_ISDIR(st->st_mode);
    if (take) {
        st->st_size = 0;
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul dir size\n", "%s %s get real dir size\n");
    changed |= take;

    // A listed program sees 0 for each regular file, even a full one. Code that sizes a buffer
    // from st_size would then read nothing, so the list suits programs that do not rely on it.
    take = is_in_zul_process_list(ZUL_KIND_FILE_SIZE) != 0 && S_ISREG(st->st_mode);
    if (take) {
        st->st_size = 0;
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul file size\n", "%s %s get real file size\n");
    changed |= take;
    return changed;
}

}  // namespace

extern "C" void zul_stat(struct stat* st, size_t size, const char* caller, size_t caller_size)
{
    (void)caller_size;
    // The order of the tests matters: a null or too small record must stop the chain before
    // rewrite_stat writes to it. The stack is recorded only when at least one step applied.
    if (st != nullptr && size >= sizeof *st && rewrite_stat(st, caller)) {
        zul_get_stack_info("zul_stat");
    }
}

extern "C" void zul_stat64(struct stat64* st, size_t size, const char* caller, size_t caller_size)
{
    (void)caller_size;
    if (st != nullptr && size >= sizeof *st && rewrite_stat(st, caller)) {
        zul_get_stack_info("zul_stat64");
    }
}

// statx has its own field names and time stamp type, so the steps are written out again here. A
// change to a rule in rewrite_stat has to be repeated by hand.
extern "C" void zul_statx(struct statx* stx, size_t size, const char* caller, size_t caller_size)
{
    (void)caller_size;
    if (stx == nullptr || size < sizeof *stx) {
        return;
    }
    bool changed = false;
    const struct statx_timestamp fixed = {g_zul_cfg->fixed_time, 0, 0};

    bool take = is_in_zul_process_list(ZUL_KIND_FILE_TIME) != 0;
    if (take) {
        stx->stx_atime = fixed;
        // statx also reports the creation time, which struct stat has no field for. It gets the
        // same value, so it cannot be later than the other three.
        stx->stx_btime = fixed;
        stx->stx_ctime = fixed;
        stx->stx_mtime = fixed;
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul_timestamp\n", "%s %s get real timestamp\n");
    changed |= take;

    take = is_in_zul_process_list(ZUL_KIND_UID) != 0;
    if (take) {
        stx->stx_uid = static_cast<uint32_t>(g_zul_cfg->uid);
        stx->stx_gid = static_cast<uint32_t>(g_zul_cfg->gid);
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul_uid and zul_gid\n", "%s %s get real uid and real gid\n");
    changed |= take;

    take = is_in_zul_process_list(ZUL_KIND_INODE) != 0;
    if (take) {
        // The counter is shared with the stat path, so mixed stat and statx calls draw from one
        // sequence.
        stx->stx_ino = next_inode();
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul_inode\n", "%s %s get real inode\n");
    changed |= take;

    take = is_in_zul_process_list(ZUL_KIND_DIR_SIZE) != 0 && S_ISDIR(stx->stx_mode);
    if (take) {
        stx->stx_size = 0;
    }
    ZUL_STEP_LOG(take, caller, "%s %s get zul dir size\n", "%s %s get real dir size\n");
    changed |= take;

    // However many steps applied, the stack is recorded once per record.
    if (changed) {
        zul_get_stack_info("zul_statx");
    }
}
