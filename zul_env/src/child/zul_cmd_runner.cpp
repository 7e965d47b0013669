/*
 * The command runner (see zul_cmd_runner.h).
 */
#include "child/zul_cmd_runner.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "base/zul_busy.h"
#include "child/zul_preload.h"
#include "child/zul_spawn.h"

// Runs a helper with its standard output sent to an unlinked temporary file, waits for it, then
// reads the file from the start. Because the output goes to a file and not a pipe, a helper that
// prints more than the caller wants does not block while the parent waits.
int zul_open_unlinked_tmpfile(char* pattern)
{
    int fd = mkostemp(pattern, O_CLOEXEC);
    if (fd >= 0) {
        unlink(pattern);
    }
    return fd;
}

size_t zul_read_from_start(int fd, char* buffer, size_t size)
{
    size_t filled = 0;
    while (filled < size) {
        // The child's writes moved the file offset it shares with this descriptor, so reading at
        // an explicit offset is what starts at byte 0.
        ssize_t n = pread(fd, buffer + filled, size - filled, static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    return filled;
}

int zul_run_for_output(const char* const* argv, char* buffer, size_t size, size_t* filled)
{
    *filled = 0;
    if (argv == nullptr || argv[0] == nullptr || buffer == nullptr) {
        return -1;
    }
    ZulBusyScope busy;
    ZulErrnoKeeper keep;
    char pattern[] = "/tmp/zul_tmpfile.XXXXXX";
    int fd = zul_open_unlinked_tmpfile(pattern);
    if (fd < 0) {
        return -1;
    }
    ZulChildEnv env(ZulPreloadPolicy::None);
    ZulChildSpec spec;
    spec.path = argv[0];
    spec.argv = const_cast<char* const*>(argv);
    spec.envp = env.envp();
    spec.stdout_fd = fd;
    if (zul_spawn_and_wait(spec) == -1) {
        close(fd);
        return -1;
    }
    *filled = zul_read_from_start(fd, buffer, size);
    close(fd);
    // With size 512, 512 bytes read give 1 and 100 give 0. The helper's own exit status does not
    // affect the result.
    return *filled == size ? 1 : 0;
}

extern "C" int zul_get_cmd_callback_from_tmpfile(const char* const* argv, char* buffer, size_t size)
{
    size_t filled;
    return zul_run_for_output(argv, buffer, size, &filled);
}
