/*
 * zadozadavaza.so loaded by path, and one run of it over a source file
 * through the C interface, in the preprocessing driver's order of calls.
 */
#ifndef DIVUVAZOV_CONFORMANCE_ENGINELIBRARY_H
#define DIVUVAZOV_CONFORMANCE_ENGINELIBRARY_H

#include <string>
#include <vector>

namespace Conformance {

struct EngineRequest {
    std::string logCfgPath;
    std::vector<std::string> projIncludes;
    std::vector<std::string> sysIncludes;
    std::vector<std::string> definitions;
    std::string source;
    std::string outputDir;
    std::vector<std::string> x86;
    std::vector<std::string> arm;
    std::vector<std::string> others;
};

class EngineLibrary {
public:
    // False with the loader's message when the library or a function is missing.
    bool Load(const std::string& path, std::string& error);
    // The result of Process.
    int Run(const EngineRequest& request) const;

private:
    using CreateFunc = void* (*)(const char*);
    using FreeFunc = void (*)(void*);
    using SetTextFunc = void (*)(void*, const char*);
    using SetListFunc = void (*)(void*, const char**, int);
    using SetWhiteListFunc = void (*)(void*, const char**, int, const char*);
    using ProcessFunc = int (*)(void*);

    CreateFunc create = nullptr;
    FreeFunc release = nullptr;
    SetListFunc setProj = nullptr;
    SetListFunc setSys = nullptr;
    SetListFunc setDefs = nullptr;
    SetTextFunc setSrc = nullptr;
    SetTextFunc setOut = nullptr;
    SetWhiteListFunc setWhite = nullptr;
    ProcessFunc process = nullptr;
};

} // namespace Conformance

#endif
