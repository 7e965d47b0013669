/*
 * Wraps POSIX file calls so that callers get an OsError with the errno value and the path when a
 * step fails. The three test functions differ: they answer false when stat fails. FdCloser closes
 * a descriptor on the error paths, and its release hands the descriptor back where the result of
 * close matters. replace_file_atomically ties the parts together: it fills a temporary file
 * through write_all, sets its mode, flushes it and renames it over the target.
 */
#include "FileOps.h"

#include "PathText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace workbaycommon {

namespace {

std::string error_text(int err, const std::string& path)
{
    return "[Errno " + std::to_string(err) + "] " + std::strerror(err) + ": '" + path + "'";
}

// Closes a descriptor when the owner leaves scope.
class FdCloser {
public:
    explicit FdCloser(int fd) : fd_(fd) {}
    ~FdCloser()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FdCloser(const FdCloser&) = delete;
    FdCloser& operator=(const FdCloser&) = delete;
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked, so done moves on by what was written and the rest is sent
// again: 10 bytes that go out as 6 and 4 take two rounds.
void write_all(int fd, const std::string& content, const std::string& path)
{
    size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw OsError(errno, path);
        }
        done += static_cast<size_t>(n);
    }
}

}  // namespace

OsError::OsError(int err, const std::string& path) : std::runtime_error(error_text(err, path)), err_(err) {}

bool path_exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_regular_file(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool make_dirs(const std::string& path)
{
    if (path.empty()) {
        throw OsError(ENOENT, path);
    }
    if (is_directory(path)) {
        return false;
    }
    std::string parent = path_dirname(path_normalize(path));
    // The recursion stops at an empty parent, "/" or "."; for "a/b" it makes "a" first.
    if (!parent.empty() && parent != "/" && parent != ".") {
        make_dirs(parent);
    }
    if (::mkdir(path.c_str(), 0777) == 0) {
        return true;
    }
    // Saved first, because the stat inside is_directory may overwrite errno.
    int err = errno;
    if (err == EEXIST && is_directory(path)) {
        return false;  // another process was quicker
    }
    throw OsError(err, path);
}

bool create_exclusive_file(const std::string& path, mode_t mode)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        int err = errno;
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link is reported as not regular even when
        // it leads to a regular file.
        if (err == EEXIST && ::lstat(path.c_str(), &st) == 0) {
            if (S_ISREG(st.st_mode)) {
                return false;
            }
            throw std::runtime_error("Not a regular file: '" + path + "'");
        }
        throw OsError(err, path);
    }
    FdCloser closer(fd);
    // open masks the mode with the umask; fchmod sets the exact bits, so 0666 under umask 022 does
    // not end as 0644.
    if (::fchmod(fd, mode) != 0) {
        throw OsError(errno, path);
    }
    // release comes first so that closer does not close the same number a second time, and a
    // failed close is still reported.
    if (::close(closer.release()) != 0) {
        throw OsError(errno, path);
    }
    return true;
}

void change_mode(const std::string& path, mode_t mode)
{
    if (::chmod(path.c_str(), mode) != 0) {
        throw OsError(errno, path);
    }
}

std::string read_text_file(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw OsError(errno, path);
    }
    FdCloser closer(fd);
    std::string text;
    std::vector<char> chunk(65536);
    for (;;) {
        ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw OsError(errno, path);
        }
        // read returns 0 at the end of the file, so an empty file gives an empty text.
        if (n == 0) {
            break;
        }
        text.append(chunk.data(), static_cast<size_t>(n));
    }
    return text;
}

void replace_file_atomically(const std::string& path, const std::string& content, mode_t new_mode)
{
    mode_t mode = new_mode;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        // Keeps the permission bits with set-id and sticky, and drops the file type.
        mode = st.st_mode & 07777;
    }
    std::string folder = path_dirname(path);
    std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    // The same folder keeps both names on one file system, which rename needs. For "conf/a.json"
    // the pattern is "conf/.a.json.XXXXXX".
    std::string pattern = path_join(folder.empty() ? "." : folder, "." + name + ".XXXXXX");
    std::vector<char> temp(pattern.begin(), pattern.end());
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer that ends in a
    // null.
    temp.push_back('\0');
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        throw OsError(errno, path);
    }
    std::string temp_path(temp.data());
    FdCloser closer(fd);
    try {
        write_all(fd, content, temp_path);
        // Mode and data are settled before the rename, so that readers of path do not meet a
        // half-written file or the temporary file's 0600 mode.
        if (::fchmod(fd, mode) != 0 || ::fdatasync(fd) != 0) {
            throw OsError(errno, temp_path);
        }
        if (::close(closer.release()) != 0) {
            throw OsError(errno, temp_path);
        }
        if (::rename(temp_path.c_str(), path.c_str()) != 0) {
            throw OsError(errno, path);
        }
    } catch (...) {
        ::unlink(temp_path.c_str());
        // The caller still gets the first error; the temporary name has been unlinked and the
        // target keeps its old content.
        throw;
    }
}

}  // namespace workbaycommon
