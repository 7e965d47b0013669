/*
 * The shared log file: reopening after a rotation by another process, the
 * size check and rotation under the lock, appending, and the count of lines
 * dropped on a lock that stayed busy.
 */
#include "log/log_handler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "log/log_backup.h"
#include "log/log_lock.h"
#include "utils/path_text.h"
#include "utils/write_all.h"

namespace recipe_loom {

namespace {

constexpr int kOpenFlags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC;


}  // namespace

LogHandler::LogHandler(std::string path, LogFileSettings settings)
    : path_(std::move(path)), settings_(settings)
{
}

LogHandler::~LogHandler()
{
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

bool LogHandler::open() { return reopen(); }

bool LogHandler::reopen()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    fd_ = ::open(path_.c_str(), kOpenFlags, 0660);
    if (fd_ < 0) {
        return false;
    }
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    dev_ = st.st_dev;
    ino_ = st.st_ino;
    return true;
}

std::optional<std::uint64_t> LogHandler::named_file_size()
{
    struct stat st;
    if (::lstat(path_.c_str(), &st) == 0 && st.st_dev == dev_ && st.st_ino == ino_) {
        return static_cast<std::uint64_t>(st.st_size);
    }
    return std::nullopt;
}

std::string LogHandler::backup_name(int index) const
{
    return path_ + "." + std::to_string(index) + ".zip";
}

void LogHandler::rotate()
{
    // The new backup is complete before anything older moves, so a failed
    // compression keeps the log and every backup as they were.
    std::string fresh = path_ + ".new.zip";
    std::string error = write_zip_backup(path_, std::string(file_part(path_)), fresh);
    if (!error.empty()) {
        std::fprintf(stderr, "recipe_loom: cannot rotate %s: %s\n", path_.c_str(), error.c_str());
        return;
    }
    for (int i = settings_.backup_count - 1; i >= 1; --i) {
        std::string older = backup_name(i);
        if (::access(older.c_str(), F_OK) == 0 && ::rename(older.c_str(), backup_name(i + 1).c_str()) != 0) {
            std::fprintf(stderr, "recipe_loom: cannot move %s: %s\n", older.c_str(), std::strerror(errno));
        }
    }
    if (::rename(fresh.c_str(), backup_name(1).c_str()) != 0) {
        std::fprintf(stderr, "recipe_loom: cannot move %s: %s\n", fresh.c_str(), std::strerror(errno));
        ::unlink(fresh.c_str());
        return;
    }
    ::unlink(path_.c_str());
    int old_fd = fd_;
    fd_ = -1;
    if (!reopen()) {
        std::fprintf(stderr, "recipe_loom: cannot open %s: %s\n", path_.c_str(), std::strerror(errno));
        fd_ = old_fd;  // the line still goes somewhere rather than nowhere
        return;
    }
    unlock_log_file(old_fd);
    ::close(old_fd);
    // Hold the lock on the new file until the line is written.
    lock_log_file(fd_, settings_.lock_wait);
}

void LogHandler::emit(const std::string& line)
{
    // A file removed or replaced since it was opened is found under the
    // lock below, which a stale descriptor also gets.
    if (fd_ < 0 && !reopen()) {
        ++dropped_;
        return;
    }
    auto deadline = std::chrono::steady_clock::now() + settings_.lock_wait;
    std::optional<std::uint64_t> size;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0 || !lock_log_file(fd_, left)) {
            ++dropped_;
            return;
        }
        // Another process may have rotated the file while this one waited.
        size = named_file_size();
        if (size) {
            break;
        }
        unlock_log_file(fd_);
        if (!reopen()) {
            ++dropped_;
            return;
        }
    }
    std::string text;
    const std::string* out = &line;
    if (dropped_ > 0) {
        text = line;
        if (!text.empty() && text.back() == '\n') {
            text.pop_back();
        }
        text += " [" + std::to_string(dropped_) + " earlier log lines dropped: the log lock stayed busy]\n";
        out = &text;
    }
    // The size the path showed under the lock is the open file's.
    if (*size + out->size() >= settings_.max_bytes) {
        rotate();
    }
    write_all(fd_, out->data(), out->size());
    unlock_log_file(fd_);
    dropped_ = 0;
}

}  // namespace recipe_loom
