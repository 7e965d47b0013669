#include "ToolLogger.h"

#include "LogHandler.h"
#include "RuntimeLogConfig.h"

namespace workbaycommon {

ToolLogger::ToolLogger(std::string name) : name_(std::move(name)), level_(RuntimeLogConfig::WARNING) {}

void ToolLogger::add_handler(std::unique_ptr<LogHandler> handler) { handlers_.push_back(std::move(handler)); }

void ToolLogger::remove_handlers() { handlers_.clear(); }

void ToolLogger::log(int level, std::string msg, std::vector<std::string> args, std::source_location where) const
{
    if (level < level_) {
        return;
    }
    AntiCRLFLogRecord record(level, std::move(msg), std::move(args), where.file_name(), where.function_name(),
                             static_cast<long>(where.line()));
    for (const auto& handler : handlers_) {
        handler->emit(record);
    }
}

}  // namespace workbaycommon
