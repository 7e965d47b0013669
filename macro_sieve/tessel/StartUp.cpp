/*
 * Brings the process up in a fixed order: the install root comes first, then the tool logger, the
 * module logs, the failure hook and finally the tool data. Records sent through tool_log before
 * logger_create are lost, which is why the logger precedes the steps that may report.
 */
#include "StartUp.h"

#include "CustomizePath.h"
#include "KitConfig.h"
#include "ToolLog.h"
#include "dataparse/DataParse.h"
#include "modulelog/ModuleLogger.h"
#include "workbaycommon/FileOps.h"
#include "workbaycommon/Logger.h"
#include "workbaycommon/LoggerHandler.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/PathUtil.h"
#include "workbaycommon/RuntimeLogConfig.h"

namespace tessel {

using namespace workbaycommon;

void StartUp::initial_makefile_log_dir()
{
    const std::string folder = modulelog::Logger::module_log_folder();
    // Modes are set only when make_dirs returns true, so a later start does not reset them.
    if (make_dirs(folder)) {
        change_mode(path_dirname(folder), 0710);
        change_mode(folder, 0770);
    }
    for (const char* name : {"makefile.log", "divuvazov.log"}) {
        create_exclusive_file(path_join(folder, name), 0660);
    }
}

void StartUp::data_parse_report(const std::string& message, const std::string& /*error_text*/)
{
    tool_log(RuntimeLogConfig::ERROR, message);
}

void StartUp::run(const std::string& program)
{
    const std::string folder = path_dirname(program);
    const std::string root = PathUtil::root_of_folder(folder);
    PathUtil::set_root_dir_path(root);
    Logger::root_dir_path = root;

    LoggerHandler::logger_create("tessel", "tessel.log", std::string(KitConfig::tool_name));
    initial_makefile_log_dir();
    modulelog::Logger::config();
    // Set before init_tool_data so that a data-file failure from here on has somewhere to go.
    DataParse::set_failure_report(&data_parse_report);

    KitConfig::init_tool_data(CustomizePath(CustomizePath::prefix_of_folder(folder)), root, program);
}

}  // namespace tessel
