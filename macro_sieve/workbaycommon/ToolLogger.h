// A named logger of the tool: records at or above its level go to its
// handlers.
#pragma once

#include "AntiCRLFLogRecord.h"

#include <memory>
#include <source_location>
#include <string>
#include <vector>

namespace workbaycommon {

class LogHandler;

class ToolLogger {
public:
    explicit ToolLogger(std::string name);

    void set_level(int level) { level_ = level; }
    int level() const { return level_; }
    const std::string& name() const { return name_; }

    void add_handler(std::unique_ptr<LogHandler> handler);
    void remove_handlers();

    void log(int level, std::string msg, std::vector<std::string> args = {},
             std::source_location where = std::source_location::current()) const;

private:
    std::string name_;
    int level_;
    std::vector<std::unique_ptr<LogHandler>> handlers_;
};

}  // namespace workbaycommon
