#include "LogLibrary.h"

#include "DynamicLibrary.h"
#include "StdoutShield.h"

#include <map>
#include <memory>

namespace workbaycommon {

const LogLibrary& LogLibrary::load(const std::string& path)
{
    static std::map<std::string, std::unique_ptr<LogLibrary>> loaded;
    auto found = loaded.find(path);
    if (found != loaded.end()) {
        return *found->second;
    }
    void* handle = open_library(path);
    std::unique_ptr<LogLibrary> library(new LogLibrary());
    library->path_ = path;
    bind_function(handle, "LogCreateHandler", library->create_handler_);
    bind_function(handle, "LogSetCfgPath", library->set_cfg_path_);
    bind_function(handle, "LogSetCfgLevel", library->set_cfg_level_);
    bind_function(handle, "LogOutput", library->output_);
    return *loaded.emplace(path, std::move(library)).first->second;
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
