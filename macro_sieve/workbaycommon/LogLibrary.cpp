#include "LogLibrary.h"

#include "StdoutShield.h"

#include <dlfcn.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace workbaycommon {

namespace {

std::string loader_error()
{
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown loader error";
}

template <typename Fn>
Fn bind(void* handle, const char* name)
{
    ::dlerror();
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        throw std::runtime_error(loader_error());
    }
    return reinterpret_cast<Fn>(symbol);
}

}  // namespace

const LogLibrary& LogLibrary::load(const std::string& path)
{
    static std::map<std::string, std::unique_ptr<LogLibrary>> loaded;
    auto found = loaded.find(path);
    if (found != loaded.end()) {
        return *found->second;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error(loader_error());
    }
    std::unique_ptr<LogLibrary> library(new LogLibrary());
    library->path_ = path;
    library->create_handler_ = bind<CreateHandlerFn>(handle, "LogCreateHandler");
    library->set_cfg_path_ = bind<SetCfgPathFn>(handle, "LogSetCfgPath");
    library->set_cfg_level_ = bind<SetCfgLevelFn>(handle, "LogSetCfgLevel");
    library->output_ = bind<OutputFn>(handle, "LogOutput");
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
