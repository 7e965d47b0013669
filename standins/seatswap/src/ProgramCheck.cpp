#include "ProgramCheck.h"

#include "CallerAccess.h"
#include "workbaycommon/FileOps.h"

#include <cerrno>
#include <fcntl.h>
#include <openssl/evp.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace seatswap {

namespace {

// Opens `path` (as the caller when `as_caller`) and checks ownership and
// mode on the descriptor. Opening does not wait: a FIFO or a device under
// the name is refused, it does not hold the launcher up.
int open_trusted(const std::string& path, bool as_caller)
{
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    int fd = as_caller ? CallerAccess::open(path, flags) : ::open(path.c_str(), flags);
    if (fd < 0) {
        throw workbaycommon::OsError(errno, path);
    }
    struct stat st {};
    std::string reason;
    if (::fstat(fd, &st) != 0) {
        reason = "cannot be examined";
    } else if (!S_ISREG(st.st_mode)) {
        reason = "is not a regular file";
    } else if (st.st_uid != 0 && st.st_uid != ::geteuid()) {
        reason = "is not owned by root";
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        reason = "is writable by others than its owner";
    } else if ((st.st_mode & S_IXUSR) == 0) {
        reason = "is not executable";
    }
    if (!reason.empty()) {
        ::close(fd);
        throw std::runtime_error("'" + path + "' " + reason);
    }
    return fd;
}

}  // namespace

std::string ProgramCheck::digest_of(int fd)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    bool ok = ctx != nullptr && EVP_DigestInit_ex(ctx, EVP_sha256(), nullptr) == 1;
    std::vector<unsigned char> chunk(1 << 16);
    off_t offset = 0;
    while (ok) {
        ssize_t n = ::pread(fd, chunk.data(), chunk.size(), offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = EVP_DigestUpdate(ctx, chunk.data(), static_cast<size_t>(n)) == 1;
        offset += n;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
    EVP_MD_CTX_free(ctx);
    if (!ok) {
        throw std::runtime_error("cannot compute a content digest");
    }
    return std::string(reinterpret_cast<const char*>(digest), length);
}

int ProgramCheck::open_checked(const std::string& program, const std::string& installed)
{
    // The program the caller names, first and with the caller's rights; the
    // installed one is the launcher's own neighbour.
    int fd = open_trusted(program, true);
    int reference = -1;
    try {
        reference = open_trusted(installed, false);
    } catch (...) {
        ::close(fd);
        throw;
    }
    std::string expected;
    try {
        expected = digest_of(reference);
    } catch (...) {
        ::close(reference);
        ::close(fd);
        throw;
    }
    ::close(reference);
    try {
        if (digest_of(fd) != expected) {
            throw std::runtime_error("'" + program + "' is not a copy of the installed '" + installed + "'");
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

}  // namespace seatswap
