/*
 * Passes records to the log library, and separately lays a record out as a line of text. emit
 * refreshes the Logger's parameters, looks up the id under component_name_ and calls output on the
 * library that the constructor loaded. format is static and touches neither the ids nor the
 * library.
 */
#include "LogHandler.h"

#include "AntiCRLFLogRecord.h"
#include "LogLibrary.h"
#include "Logger.h"
#include "PathText.h"
#include "RuntimeLogConfig.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace workbaycommon {

// Logger::root_dir_path must be set before a handler is built, since it is what the library is
// loaded from.
LogHandler::LogHandler(std::string component_name, std::string tag_name)
    : component_name_(std::move(component_name)),
      tag_name_(std::move(tag_name)),
      so_library_(&LogLibrary::load_installed(Logger::root_dir_path))
{
}

void LogHandler::emit(const AntiCRLFLogRecord& record) const
{
    try {
        Logger::update_logger_param();
    } catch (const std::exception&) {
        // The ids of this process are known already; a bookkeeping file that
        // cannot be read does not stop the record.
    }
    auto found = Logger::logger_name_to_log_handler_id_dict.find(component_name_);
    // The library is given -1 when no id is recorded for this name.
    int handler_id = found != Logger::logger_name_to_log_handler_id_dict.end() ? found->second : -1;
    so_library_->output(handler_id, std::string(RuntimeLogConfig::level_name(record.level())), record.file(),
                        record.function(), record.line(), record.getMessage());
}

std::string LogHandler::format(const AntiCRLFLogRecord& record)
{
    const timespec& created = record.created();
    tm local{};
    ::localtime_r(&created.tv_sec, &local);
    std::ostringstream date;
    date << std::put_time(&local, std::string(LOG_DATE_FORMAT).c_str());

    const std::string& file = record.file();
    const std::string sep(LOG_FIELD_SEPARATOR);
    // A file name without a slash is kept whole: rfind gives npos, and npos + 1 wraps to 0.
    std::string line = date.str() + sep + std::to_string(record.process()) + "-" +
                       std::to_string(record.thread()) + sep + file.substr(file.rfind('/') + 1) + ":" +
                       std::to_string(record.line()) + sep + record.function() + sep +
                       std::string(RuntimeLogConfig::level_name(record.level())) + sep + record.getMessage();

    std::string escaped;
    escaped.reserve(line.size());
    // getMessage has escaped the message already; this pass also covers line feeds in the file and
    // function names.
    for (char c : line) {
        if (c == '\n') {
            escaped += "\\n";
        } else {
            escaped += c;
        }
    }
    // A line of 5000 characters ends as 4096 plus the three dots, 4099 in all.
    if (escaped.size() > MAX_LOG_MSG_SIZE) {
        escaped.resize(MAX_LOG_MSG_SIZE);
        escaped += "...";
    }
    return escaped;
}

}  // namespace workbaycommon
