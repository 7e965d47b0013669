// One log record of the tool's logger. Its message never carries a line break
// into the log (CR and LF are written as the escapes "\r" and "\n", other
// control characters as "\x" and two hex digits: log/LogLineText.h, the
// rule the preprocessor's log follows too), and a message that names a
// password field is emptied.
#pragma once

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

namespace workbaycommon {

class AntiCRLFLogRecord {
public:
    AntiCRLFLogRecord(int level, std::string msg, std::vector<std::string> args, std::string file, std::string function,
                      long line);

    // The message with its "%s" arguments substituted; an argument mismatch
    // gives the empty message.
    std::string getMessage() const;

    int level() const { return level_; }
    const std::string& file() const { return file_; }
    const std::string& function() const { return function_; }
    long line() const { return line_; }
    // When and where the record was made: wall-clock time, process and thread.
    const timespec& created() const { return created_; }
    pid_t process() const { return process_; }
    pid_t thread() const { return thread_; }

    static bool names_password(const std::string& message);

private:
    int level_;
    std::string msg_;
    std::vector<std::string> args_;
    std::string file_;
    std::string function_;
    long line_;
    timespec created_{};
    pid_t process_;
    pid_t thread_;
};

}  // namespace workbaycommon
