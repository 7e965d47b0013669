#include "DivuvazovLibrary.h"

#include <dlfcn.h>
#include <map>
#include <memory>
#include <stdexcept>

namespace tessel {

namespace {

std::string loader_error()
{
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown loader error";
}

template <typename Fn>
void bind(void* handle, const char* name, Fn& target)
{
    ::dlerror();
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        throw std::runtime_error(loader_error());
    }
    target = reinterpret_cast<Fn>(symbol);
}

}  // namespace

const DivuvazovLibrary& DivuvazovLibrary::load(const std::string& path)
{
    static std::map<std::string, std::unique_ptr<DivuvazovLibrary>> loaded;
    auto found = loaded.find(path);
    if (found != loaded.end()) {
        return *found->second;
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error(loader_error());
    }
    std::unique_ptr<DivuvazovLibrary> library(new DivuvazovLibrary());
    bind(handle, "CreateDivuvazovSubject", library->CreateDivuvazovSubject);
    bind(handle, "FreeDivuvazovSubject", library->FreeDivuvazovSubject);
    bind(handle, "SetProjIncludePaths", library->SetProjIncludePaths);
    bind(handle, "SetSysIncludePaths", library->SetSysIncludePaths);
    bind(handle, "SetPreDefineMacros", library->SetPreDefineMacros);
    bind(handle, "SetSrcFileName", library->SetSrcFileName);
    bind(handle, "SetOutputPath", library->SetOutputPath);
    bind(handle, "SetWhiteList", library->SetWhiteList);
    bind(handle, "Process", library->Process);
    return *loaded.emplace(path, std::move(library)).first->second;
}

}  // namespace tessel
