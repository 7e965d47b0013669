/*
 * Drops calls below the level, then builds one record from the message and the call site and hands
 * it to the handlers in the order they were added.
 */
#include "ToolLogger.h"

#include "LogHandler.h"
#include "RuntimeLogConfig.h"

#include <string_view>

namespace workbaycommon {

namespace {

// "int ns::Cls::run(int)" -> "run": the bare name of the calling function.
std::string bare_function_name(std::string_view signature)
{
    std::string_view name = signature.substr(0, signature.find('('));
    // The cut falls after the last colon or space before the first parenthesis; a signature with
    // neither is kept whole.
    size_t cut = name.find_last_of(": ");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace

ToolLogger::ToolLogger(std::string name) : name_(std::move(name)), level_(RuntimeLogConfig::WARNING) {}

void ToolLogger::add_handler(std::unique_ptr<LogHandler> handler)
{
    handlers_.push_back(std::move(handler));
}

void ToolLogger::remove_handlers()
{
    handlers_.clear();
}

void ToolLogger::log(int level, std::string msg, std::vector<std::string> args, std::source_location where) const
{
    // Tested before the record is built, so a dropped call costs no signature parsing.
    if (level < level_) {
        return;
    }
    AntiCRLFLogRecord record(level, std::move(msg), std::move(args), where.file_name(),
                             bare_function_name(where.function_name()), static_cast<long>(where.line()));
    for (const auto& handler : handlers_) {
        handler->emit(record);
    }
}

}  // namespace workbaycommon
