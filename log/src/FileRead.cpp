/*
 * Reads a file into a string in chunks of up to 4096 bytes. pread takes an explicit offset, so the
 * descriptor's own position is neither used nor moved.
 */
#include "FileRead.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace Logging {

bool ReadWholeFile(int fd, std::string& text)
{
    text.clear();
    char chunk[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t got = pread(fd, chunk, sizeof chunk, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The text keeps the chunks read before the error, so only the result tells whether it is
        // complete.
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        text.append(chunk, static_cast<std::size_t>(got));
        offset += got;
    }
}

bool ReadWholeFile(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ReadWholeFile(fd, text);
    close(fd);
    return ok;
}

}  // namespace Logging
