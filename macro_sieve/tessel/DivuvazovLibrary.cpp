/*
 * Fills one object per library path with the nine C functions of divuvazov, each looked up by its
 * exported name, and leaves it to load_once to hand out the earlier object when a path comes
 * again.
 */
#include "DivuvazovLibrary.h"

#include "workbaycommon/DynamicLibrary.h"

namespace tessel {

const DivuvazovLibrary& DivuvazovLibrary::load(const std::string& path)
{
    return workbaycommon::load_once<DivuvazovLibrary>(path, [](void* handle) {
        using workbaycommon::bind_function;
        // The constructor is private, so std::make_unique could not call it; this lambda may, as
        // it stands inside a member function.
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
        return library;
    });
}

}  // namespace tessel
