/*
 * LogHandler: appends formatted lines to one log file shared by several
 * processes, and rotates the file into zip backups when it is full.
 *
 * Lines are gathered in the process and written in batches: when the
 * gathered text reaches the batch size, when a line comes in a later
 * second than the first one gathered, and on flush() (the program flushes
 * before it starts any child process, so that a sub-make's lines follow
 * the lines of its parent, and when the log is closed). For every batch,
 * under the file's lock (log_lock.h):
 *   - the file is reopened when it was removed or replaced since it was
 *     opened (another process rotated it);
 *   - line by line, when the file's size plus the line reaches the size
 *     limit, the lines before it are written, the file is compressed into
 *     "<file>.1.zip", the older backups move one place up
 *     ("<file>.2.zip" ...), a new empty file is started, the full one's
 *     lock is given up and the file the path names then is locked (other
 *     processes may have written into the new file, or rotated it, first);
 *   - the lines are appended.
 * A lock that stays busy for longer than the lock wait drops the batch; the
 * count of dropped lines is noted in the next line written. When the log is
 * closed no line comes later: the last batch waits for the longer close
 * wait (the lock wait, when the batch before it was dropped already), and
 * lines still dropped then are counted on standard error. The
 * file and its backups are never opened through a symbolic link.
 */
#ifndef RECIPE_LOOM_BASE_LOG_HANDLER_H
#define RECIPE_LOOM_BASE_LOG_HANDLER_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recipe_loom {

struct LogFileSettings {
    std::uint64_t max_bytes = 104857600;
    int backup_count = 2;
    std::chrono::milliseconds lock_wait{1000};
    // The wait of the last batch, written when the log is closed.
    std::chrono::milliseconds close_lock_wait{10000};
    // The gathered text that is written at once.
    std::size_t batch_bytes = 64 * 1024;
};

class LogHandler {
public:
    LogHandler(std::string path, LogFileSettings settings);
    ~LogHandler();
    LogHandler(const LogHandler&) = delete;
    LogHandler& operator=(const LogHandler&) = delete;

    // Opens (creating) the file: false when it cannot be opened.
    bool open();

    // Takes one line logged at `when`: the one that `append` adds (ending
    // in a line end) to the end of the text it is given, so that the line
    // is formatted there instead of being copied in.
    template <typename Append>
    void emit_with(std::time_t when, Append&& append)
    {
        start_line(when);
        append(pending_);
        end_line();
    }
    // Writes the lines taken so far.
    void flush();

    const std::string& path() const { return path_; }
    std::uint64_t dropped_lines() const { return dropped_; }

private:
    // Around a line added to pending_: the lines of an earlier second are
    // written first, and the batch when it is full.
    void start_line(std::time_t when);
    void end_line();

    bool reopen();
    // The size of the file at the path when it is still the open one.
    std::optional<std::uint64_t> named_file_size();
    // True when a new empty file took the place of the full one; the lock
    // on the full one is then given up, and none is held.
    bool rotate();
    // Locks the file the path names, reopening it when another process
    // replaced the open one, and gives its size; nothing when the wait ran
    // out or the file could not be opened (no lock is held then).
    std::optional<std::uint64_t> lock_named_file(std::chrono::milliseconds wait);
    std::string backup_name(int index) const;

    // Writes pending_[from, to) at the end of the file.
    void append(std::size_t from, std::size_t to);
    void drop_pending();
    void flush_waiting(std::chrono::milliseconds wait);

    std::string path_;
    LogFileSettings settings_;
    // The lines not yet written, and where each ends in it.
    std::string pending_;
    std::vector<std::size_t> line_ends_;
    std::time_t pending_since_ = 0;
    int fd_ = -1;
    dev_t dev_ = 0;
    ino_t ino_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace recipe_loom

#endif
