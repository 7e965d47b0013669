// A loaded copy of the divuvazov preprocessor library and its C interface.
// Loading the same path again yields the copy already loaded (its
// process-wide state carries over); another path loads a copy of its own.
// Copies are never unloaded.
#pragma once

#include <string>

namespace tessel {

class DivuvazovLibrary {
public:
    using CreateSubjectFn = void* (*)(const char* logCfgPath);
    using FreeSubjectFn = void (*)(void* subject);
    using SetTextFn = void (*)(void* subject, const char* text);
    using SetListFn = void (*)(void* subject, const char** items, int count);
    using SetWhiteListFn = void (*)(void* subject, const char** names, int count, const char* platform);
    using ProcessFn = int (*)(void* subject);

    // Throws with the loader's text when the library or a function is missing.
    static const DivuvazovLibrary& load(const std::string& path);

    CreateSubjectFn CreateDivuvazovSubject = nullptr;
    FreeSubjectFn FreeDivuvazovSubject = nullptr;
    SetListFn SetProjIncludePaths = nullptr;
    SetListFn SetSysIncludePaths = nullptr;
    SetListFn SetPreDefineMacros = nullptr;
    SetTextFn SetSrcFileName = nullptr;
    SetTextFn SetOutputPath = nullptr;
    SetWhiteListFn SetWhiteList = nullptr;
    ProcessFn Process = nullptr;

private:
    DivuvazovLibrary() = default;
};

}  // namespace tessel
