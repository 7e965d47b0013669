#include "LogHandler.h"

#include "AntiCRLFLogRecord.h"
#include "LogLibrary.h"
#include "Logger.h"
#include "PathText.h"
#include "RuntimeLogConfig.h"

namespace workbaycommon {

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
    int handler_id = found != Logger::logger_name_to_log_handler_id_dict.end() ? found->second : -1;
    so_library_->output(handler_id, std::string(RuntimeLogConfig::level_name(record.level())), record.file(),
                        record.function(), record.line(), record.getMessage());
}

}  // namespace workbaycommon
