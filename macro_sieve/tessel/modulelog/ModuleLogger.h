// Points the installed module log configurations at the shared module log
// folder "<root>/logs/tessel/module_log".
#pragma once

#include <string>

namespace workbaycommon {
class LogLibrary;
}

namespace tessel::modulelog {

class Logger {
public:
    // Loads the log library (throws when it cannot) and sets "logPath" of
    // every module configuration that exists; missing ones are skipped.
    static void config(bool console = false);

    static void set_cfg_log_path(const workbaycommon::LogLibrary& library, const std::string& cfg_path,
                                 const std::string& log_folder);

    static std::string module_log_folder();
};

}  // namespace tessel::modulelog
