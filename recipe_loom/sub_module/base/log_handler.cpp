/*
 * The shared log file: the lines gathered into batches, reopening after a
 * rotation by another process, the size check and rotation under the lock
 * line by line, appending, and the count of lines dropped on a lock that
 * stayed busy.
 */
#include "base/log_handler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/log_backup.h"
#include "base/log_lock.h"
#include "base/path_text.h"
#include "base/write_all.h"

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
    // Lines dropped and not yet counted mean that the lock stayed busy for
    // the whole wait a moment ago: the close wait is then not waited again
    // (a stuck holder would hold up every process's end).
    flush_waiting(dropped_ > 0 ? settings_.lock_wait : settings_.close_lock_wait);
    if (dropped_ > 0) {
        std::fprintf(stderr, "recipe_loom: %llu log lines dropped from %s: the log lock stayed busy\n",
                     static_cast<unsigned long long>(dropped_), path_.c_str());
    }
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

bool LogHandler::rotate()
{
    // The new backup is complete before anything older moves, so a failed
    // compression keeps the log and every backup as they were.
    std::string fresh = path_ + ".new.zip";
    std::string error = write_zip_backup(path_, std::string(file_part(path_)), fresh);
    if (!error.empty()) {
        std::fprintf(stderr, "recipe_loom: cannot rotate %s: %s\n", path_.c_str(), error.c_str());
        return false;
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
        return false;
    }
    ::unlink(path_.c_str());
    int old_fd = fd_;
    fd_ = -1;
    if (!reopen()) {
        std::fprintf(stderr, "recipe_loom: cannot open %s: %s\n", path_.c_str(), std::strerror(errno));
        fd_ = old_fd;  // the lines still go somewhere rather than nowhere
        return false;
    }
    unlock_log_file(old_fd);
    ::close(old_fd);
    return true;
}

void LogHandler::start_line(std::time_t when)
{
    if (!line_ends_.empty() && when != pending_since_) {
        flush();
    }
    if (line_ends_.empty()) {
        pending_since_ = when;
    }
}

void LogHandler::end_line()
{
    line_ends_.push_back(pending_.size());
    if (pending_.size() >= settings_.batch_bytes) {
        flush();
    }
}

void LogHandler::drop_pending()
{
    dropped_ += line_ends_.size();
    pending_.clear();
    line_ends_.clear();
}

void LogHandler::append(std::size_t from, std::size_t to)
{
    if (to > from) {
        write_all(fd_, pending_.data() + from, to - from);
    }
}

void LogHandler::flush() { flush_waiting(settings_.lock_wait); }

void LogHandler::flush_waiting(std::chrono::milliseconds wait)
{
    if (line_ends_.empty()) {
        return;
    }
    // A file removed or replaced since it was opened is found under the
    // lock below, which a stale descriptor also gets.
    if (fd_ < 0 && !reopen()) {
        drop_pending();
        return;
    }
    std::optional<std::uint64_t> size = lock_named_file(wait);
    if (!size) {
        drop_pending();
        return;
    }
    const std::uint64_t noted = dropped_;
    if (dropped_ > 0) {
        // The count goes at the end of the first line, before its line end.
        std::size_t at = line_ends_.front();
        std::string note = " [" + std::to_string(dropped_) + " earlier log lines dropped: the log lock stayed busy]";
        if (at > 0 && pending_[at - 1] == '\n') {
            --at;
        } else {
            note += '\n';
        }
        pending_.insert(at, note);
        for (std::size_t& end : line_ends_) {
            end += note.size();
        }
        dropped_ = 0;
    }
    // The size the path showed under the lock is the open file's. A line
    // that would bring the file to the limit goes into a fresh one; when the
    // rotation fails the file keeps growing, and the next line tries again.
    std::uint64_t file_size = *size;
    std::size_t written = 0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < line_ends_.size(); ++i) {
        std::size_t end = line_ends_[i];
        std::uint64_t length = end - begin;
        if (file_size + length >= settings_.max_bytes) {
            append(written, begin);
            written = begin;
            if (rotate()) {
                // The new file is locked again, and it is the one the path
                // names then: other processes may have written into it, or
                // rotated it in turn, before the lock came back to this one.
                size = lock_named_file(wait);
                if (!size) {
                    // The lines from this one on are dropped; the count of
                    // earlier ones with them when the first line, which
                    // carries it, is among them.
                    dropped_ = i == 0 ? noted : 0;
                    line_ends_.erase(line_ends_.begin(), line_ends_.begin() + static_cast<std::ptrdiff_t>(i));
                    drop_pending();
                    return;
                }
                file_size = *size;
            }
        }
        file_size += length;
        begin = end;
    }
    append(written, pending_.size());
    unlock_log_file(fd_);
    pending_.clear();
    line_ends_.clear();
}

std::optional<std::uint64_t> LogHandler::lock_named_file(std::chrono::milliseconds wait)
{
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() < 0 || !lock_log_file(fd_, left)) {
            return std::nullopt;
        }
        // Another process may have rotated the file while this one waited.
        if (std::optional<std::uint64_t> size = named_file_size()) {
            return size;
        }
        unlock_log_file(fd_);
        if (!reopen()) {
            return std::nullopt;
        }
    }
}

}  // namespace recipe_loom
