// The handler that hands the tool logger's records to the log library.
#pragma once

#include <string>

namespace workbaycommon {

class AntiCRLFLogRecord;
class LogLibrary;

class LogHandler {
public:
    // Loads the log library from the install root; throws when it cannot.
    LogHandler(std::string component_name, std::string tag_name);

    // Writes one record through `LogOutput` with the handler id recorded for
    // this logger's name. Never throws.
    void emit(const AntiCRLFLogRecord& record) const;

    const std::string& component_name() const { return component_name_; }
    const std::string& tag_name() const { return tag_name_; }
    const LogLibrary& so_library() const { return *so_library_; }

private:
    std::string component_name_;
    std::string tag_name_;
    const LogLibrary* so_library_;
};

}  // namespace workbaycommon
