/*
 * Checksums through sha256sum (see zul_checksum.h).
 *
 * Only regular files are summed: a device or a FIFO named on a command line
 * (/dev/zero, a pipe) would never end.
 */
#include "record/zul_checksum.h"

#include <sys/stat.h>

#include "base/zul_busy.h"
#include "child/zul_cmd_runner.h"
#include "child/zul_programs.h"
#include "config/zul_config.h"
#include "record/zul_db_connection.h"

namespace {

// Runs sha256sum on one regular file and hands the digest to the caller only after checking that
// it is 64 lowercase hexadecimal characters.
constexpr size_t kHexLength = 64;

bool is_lower_hex(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        char c = text[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int zul_get_sha256sum(const char* path, char* buffer, size_t size)
{
    // The digest needs 64 characters and a terminator, so a size of 64 is refused and 65 is the
    // smallest accepted.
    if (path == nullptr || path[0] == '\0' || buffer == nullptr || size <= kHexLength) {
        return -1;
    }
    buffer[0] = '\0';
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        return -1;
    }
    int64_t start = zul_now_us();
    const char* argv[] = {ZUL_SHA256SUM_PROGRAM, "-z", "--", path, nullptr};
    char sum[kHexLength];
    // sum has no terminator, so the check and the copy below both go by length. Output that is not
    // a digest counts as failure, and buffer then stays the empty string set above.
    bool ok = zul_get_cmd_callback_from_tmpfile(argv, sum, sizeof sum) == 1 && is_lower_hex(sum, sizeof sum);
    if (g_zul_cfg->log_mode == ZUL_LOG_BUILDTIME) {
        zul_db_clock().checksum_us += zul_now_us() - start;
    }
    if (!ok) {
        return -1;
    }
    for (size_t i = 0; i < kHexLength; ++i) {
        buffer[i] = sum[i];
    }
    buffer[kHexLength] = '\0';
    return 0;
}
