/*
 * The record file: its name, reading it at load and writing it at exit.
 *
 * Parallel processes of one program share the name, so the file is written
 * to a temporary file in the same folder (created exclusively, mode 0600)
 * and renamed into place only when complete: a reader sees the old file or
 * the new one, never a torn one.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "base/zul_diag.h"
#include "bounded/bounded.h"
#include "config/zul_config.h"
#include "random/zul_random.h"

namespace {

constexpr size_t kRecordFileMax = 256u << 20;

/* Reads a whole file; false when it cannot be opened or read. */
bool read_file(const char* name, ZulBytes* out)
{
    int fd = open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    bool ok = true;
    uint8_t chunk[65536];
    for (;;) {
        ssize_t n = read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 || out->size() + static_cast<size_t>(n) > kRecordFileMax) {
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        if (!out->append(chunk, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    close(fd);
    return ok;
}

/* The one line on standard error of a record that cannot be written. */
void note_unwritten(const char* name, int error)
{
    char what[ZUL_PATH_MAX + 96];
    snprintf(what, sizeof what, "the random record %s cannot be written (%s)", name, strerror(error));
    zul_note_trace_failure(what, "its values are not recorded");
}

}  // namespace

bool zul_random_file_name(char* name, size_t size, const char* caller)
{
    const char* dir = g_zul_cfg->random_record_dir;
    if (dir[0] == '\0' || strlen(dir) > ZUL_PATH_MAX - 1) {
        return false;
    }
    char resolved[PATH_MAX];
    if (realpath(dir, resolved) == nullptr) {
        return false;
    }
    // A folder holds the record of each program; any other name is the
    // stem of the records beside it.
    struct stat st;
    const bool folder = stat(resolved, &st) == 0 && S_ISDIR(st.st_mode);
    if (sprintf_s(name, size, folder ? "%s/%s" : "%s_%s", resolved, zul_short_name()) < 0) {
        zul_log("sprintf_s failed, function %s line %d\n", caller, __LINE__);
        return false;
    }
    return true;
}

bool zul_write_random_file(const zul_random_conf* conf, const char* name)
{
    char temp[ZUL_PATH_MAX + 16];
    if (sprintf_s(temp, sizeof temp, "%s.XXXXXX", name) < 0) {
        return false;
    }
    int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        zul_log("ZUL: cannot create the random record beside %s: %s\n", name, strerror(error));
        note_unwritten(name, error);
        return false;
    }
    bool ok = write_random_conf(conf, fd);
    ok = close(fd) == 0 && ok;
    if (ok && rename(temp, name) != 0) {
        ok = false;
    }
    if (!ok) {
        const int error = errno;
        zul_log("ZUL: writing the random record %s failed: %s\n", name, strerror(error));
        note_unwritten(name, error);
        unlink(temp);
    }
    return ok;
}

extern "C" void init_zul_random_conf(void)
{
    ZulBusyScope busy;
    free_random_conf();
    g_random_conf = zul_new_random_conf();
    if (g_random_conf == nullptr) {
        return;
    }
    char name[ZUL_PATH_MAX];
    if (zul_random_file_name(name, sizeof name, "init_zul_random_conf")) {
        ZulBytes bytes;
        if (read_file(name, &bytes)) {
            g_random_conf->mode = ZUL_RANDOM_REPLAY;
            load_random_conf(g_random_conf, bytes.data(), bytes.size());
        }
    }
    zul_log("########## start %s mode ##########\n",
            g_random_conf->mode == ZUL_RANDOM_REPLAY ? "replay" : "record");
}

extern "C" void write_zul_random_conf(void)
{
    ZulBusyScope busy;
    if (g_random_conf == nullptr || g_random_conf->mode != ZUL_RANDOM_RECORD) {
        return;
    }
    if (zul_random_conf_empty(g_random_conf)) {
        zul_log("########## no random value record, do not write ##########\n");
        return;
    }
    char name[ZUL_PATH_MAX];
    if (zul_random_file_name(name, sizeof name, "write_zul_random_conf")) {
        zul_write_random_file(g_random_conf, name);
    } else if (g_zul_cfg->random_record_dir[0] != '\0') {
        note_unwritten(g_zul_cfg->random_record_dir, errno != 0 ? errno : ENAMETOOLONG);
    }
}
