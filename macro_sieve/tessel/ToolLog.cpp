/*
 * Finds the logger anew for each record, so one created later is picked up; its name is built
 * once, on the first call, from KitConfig::tool_name.
 */
#include "ToolLog.h"

#include "KitConfig.h"
#include "workbaycommon/LoggerHandler.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/ToolLogger.h"

namespace tessel {

void tool_log(int level, std::string msg, std::vector<std::string> args, std::source_location where)
{
    static const std::string name = workbaycommon::path_join(KitConfig::tool_name, KitConfig::tool_name + ".log");
    if (const workbaycommon::ToolLogger* logger = workbaycommon::LoggerHandler::find_logger(name)) {
        logger->log(level, std::move(msg), std::move(args), where);
    }
}

}  // namespace tessel
