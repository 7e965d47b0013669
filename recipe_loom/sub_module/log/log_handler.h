/*
 * LogHandler: appends formatted lines to one log file shared by several
 * processes, and rotates the file into zip backups when it is full.
 *
 * For every line, under the file's lock (log_lock.h):
 *   - the file is reopened when it was removed or replaced since it was
 *     opened (another process rotated it);
 *   - when the file's size plus the line reaches the size limit, the file
 *     is compressed into "<file>.1.zip", the older backups move one place
 *     up ("<file>.2.zip" ...), and a new empty file is started;
 *   - the line is appended.
 * A lock that stays busy for longer than the lock wait drops the line; the
 * count of dropped lines is noted in the next line written. The file and
 * its backups are never opened through a symbolic link.
 */
#ifndef RECIPE_LOOM_LOG_LOG_HANDLER_H
#define RECIPE_LOOM_LOG_LOG_HANDLER_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace recipe_loom {

struct LogFileSettings {
    std::uint64_t max_bytes = 104857600;
    int backup_count = 2;
    std::chrono::milliseconds lock_wait{1000};
};

class LogHandler {
public:
    LogHandler(std::string path, LogFileSettings settings);
    ~LogHandler();
    LogHandler(const LogHandler&) = delete;
    LogHandler& operator=(const LogHandler&) = delete;

    // Opens (creating) the file: false when it cannot be opened.
    bool open();

    // Writes one formatted line (ending in a line end).
    void emit(const std::string& line);

    const std::string& path() const { return path_; }
    std::uint64_t dropped_lines() const { return dropped_; }

private:
    bool reopen();
    // The size of the file at the path when it is still the open one.
    std::optional<std::uint64_t> named_file_size();
    void rotate();
    std::string backup_name(int index) const;

    std::string path_;
    LogFileSettings settings_;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace recipe_loom

#endif
