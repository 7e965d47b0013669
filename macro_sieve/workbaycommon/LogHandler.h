// The handler that hands the tool logger's records to the log library, and
// the module's own layout of a record as one line of text (format), which the
// log library's road does not use: the library writes its own header fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace workbaycommon {

class AntiCRLFLogRecord;
class LogLibrary;

// A formatted line longer than this is cut and marked with "...".
inline constexpr std::size_t MAX_LOG_MSG_SIZE = 4096;
// The module's date layout (strftime) and the fields of its line layout,
// in order, separated by "|": time, process-thread, file:line, function,
// level, message.
inline constexpr std::string_view LOG_DATE_FORMAT = "%Y-%m-%d %H:%M:%S";
inline constexpr std::string_view LOG_FIELD_SEPARATOR = "|";

class LogHandler {
public:
    // Loads the log library from the install root; throws when it cannot.
    LogHandler(std::string component_name, std::string tag_name);

    // Writes one record through `LogOutput` with the handler id recorded for
    // this logger's name. Never throws.
    void emit(const AntiCRLFLogRecord& record) const;

    // "2026-01-31 12:00:00|<pid>-<tid>|file.cpp:42|function|LEVEL|message"
    // with the file's base name and the record's message; every line feed
    // written as "\n"; a line over MAX_LOG_MSG_SIZE characters is cut to that
    // size and followed by "...".
    static std::string format(const AntiCRLFLogRecord& record);

    const std::string& component_name() const { return component_name_; }
    const std::string& tag_name() const { return tag_name_; }
    const LogLibrary& so_library() const { return *so_library_; }

private:
    std::string component_name_;
    std::string tag_name_;
    const LogLibrary* so_library_;
};

}  // namespace workbaycommon
