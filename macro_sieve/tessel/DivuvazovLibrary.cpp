#include "DivuvazovLibrary.h"

#include "workbaycommon/DynamicLibrary.h"

#include <map>
#include <memory>

namespace tessel {

const DivuvazovLibrary& DivuvazovLibrary::load(const std::string& path)
{
    static std::map<std::string, std::unique_ptr<DivuvazovLibrary>> loaded;
    auto found = loaded.find(path);
    if (found != loaded.end()) {
        return *found->second;
    }
    void* handle = workbaycommon::open_library(path);
    using workbaycommon::bind_function;
    std::unique_ptr<DivuvazovLibrary> library(new DivuvazovLibrary());
    bind_function(handle, "CreateDivuvazovSubject", library->CreateDivuvazovSubject);
    bind_function(handle, "FreeDivuvazovSubject", library->FreeDivuvazovSubject);
    bind_function(handle, "SetProjIncludePaths", library->SetProjIncludePaths);
    bind_function(handle, "SetSysIncludePaths", library->SetSysIncludePaths);
    bind_function(handle, "SetPreDefineMacros", library->SetPreDefineMacros);
    bind_function(handle, "SetSrcFileName", library->SetSrcFileName);
    bind_function(handle, "SetOutputPath", library->SetOutputPath);
    bind_function(handle, "SetWhiteList", library->SetWhiteList);
    bind_function(handle, "Process", library->Process);
    return *loaded.emplace(path, std::move(library)).first->second;
}

}  // namespace tessel
