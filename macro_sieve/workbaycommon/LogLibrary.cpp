/*
 * Binds four C entry points of a shared library to typed function pointers and wraps each one in a
 * const member that passes std::string arguments on as C strings. A caller first gets the instance
 * from load or load_installed, and the wrappers then call through the pointers filled at that
 * time. Each wrapper holds a StdoutShield for the length of its library call.
 */
#include "LogLibrary.h"

#include "DynamicLibrary.h"
#include "PathText.h"
#include "RuntimeLogConfig.h"
#include "StdoutShield.h"

namespace workbaycommon {

const LogLibrary& LogLibrary::load(const std::string& path)
{
    // The callback fills a new object from the handle and gives it up as a unique_ptr, so callers
    // of load only ever hold a const reference.
    return load_once<LogLibrary>(path, [&path](void* handle) {
        std::unique_ptr<LogLibrary> library(new LogLibrary());
        library->path_ = path;
        bind_function(handle, "LogCreateHandler", library->create_handler_);
        bind_function(handle, "LogSetCfgPath", library->set_cfg_path_);
        bind_function(handle, "LogSetCfgLevel", library->set_cfg_level_);
        bind_function(handle, "LogOutput", library->output_);
        return library;
    });
}

const LogLibrary& LogLibrary::load_installed(const std::string& root)
{
    return load(path_join(root, RuntimeLogConfig::LIB_LOG_FILE_PATH));
}

int LogLibrary::create_handler(const std::string& cfg_path) const
{
    StdoutShield shield;
    return create_handler_(cfg_path.c_str());
}

void LogLibrary::set_cfg_path(const std::string& cfg_path, const std::string& log_path) const
{
    StdoutShield shield;
    set_cfg_path_(cfg_path.c_str(), log_path.c_str());
}

void LogLibrary::set_cfg_level(const std::string& cfg_path, const std::string& level) const
{
    StdoutShield shield;
    set_cfg_level_(cfg_path.c_str(), level.c_str());
}

void LogLibrary::output(int handler_id, const std::string& level, const std::string& file, const std::string& function,
                        long line, const std::string& message) const
{
    StdoutShield shield;
    output_(handler_id, level.c_str(), file.c_str(), function.c_str(), line, "%s", message.c_str());
}

}  // namespace workbaycommon
