/*
 * Opens the engine's shared library, looks up the functions of its C interface and drives one
 * preprocessing run for each request. Load has to succeed before Run, which calls the stored
 * pointers without testing them. The library is never closed, so these pointers stay valid for the
 * life of the process. Each Run creates a subject of its own and releases it at the end.
 */
#include "EngineLibrary.h"

#include <dlfcn.h>

namespace Conformance {

namespace {

// The result borrows from texts, which must outlive it. The closing null is not part of the counts
// that Run passes: two paths give three pointers and the count 2.
std::vector<const char*> Pointers(const std::vector<std::string>& texts)
{
    std::vector<const char*> result;
    for (const std::string& text : texts) {
        result.push_back(text.c_str());
    }
    result.push_back(nullptr);
    return result;
}

} // namespace

bool EngineLibrary::Load(const std::string& path, std::string& error)
{
    // RTLD_NOW makes an unresolved function fail here, with a message, and not in the middle of a
    // case.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        error = dlerror();
        return false;
    }
    auto need = [&](const char* name, auto& function) {
        void* symbol = dlsym(library, name);
        if (symbol == nullptr) {
            error = std::string("missing ") + name;
            return false;
        }
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(symbol);
        return true;
    };
    return need("CreateDivuvazovSubject", create) && need("FreeDivuvazovSubject", release) &&
           need("SetProjIncludePaths", setProj) && need("SetSysIncludePaths", setSys) &&
           need("SetPreDefineMacros", setDefs) && need("SetSrcFileName", setSrc) &&
           need("SetOutputPath", setOut) && need("SetWhiteList", setWhite) && need("Process", process);
}

int EngineLibrary::Run(const EngineRequest& request) const
{
    void* subject = create(request.logCfgPath.c_str());
    if (subject == nullptr) {
        return -1;
    }
    // These arrays live until Run returns, so they are still valid during process and release.
    std::vector<const char*> proj = Pointers(request.projIncludes);
    std::vector<const char*> sys = Pointers(request.sysIncludes);
    std::vector<const char*> defs = Pointers(request.definitions);
    std::vector<const char*> x86 = Pointers(request.x86);
    std::vector<const char*> arm = Pointers(request.arm);
    std::vector<const char*> others = Pointers(request.others);
    setProj(subject, proj.data(), static_cast<int>(request.projIncludes.size()));
    setSys(subject, sys.data(), static_cast<int>(request.sysIncludes.size()));
    setDefs(subject, defs.data(), static_cast<int>(request.definitions.size()));
    setSrc(subject, request.source.c_str());
    setOut(subject, request.outputDir.c_str());
    setWhite(subject, x86.data(), static_cast<int>(request.x86.size()), "X86");
    setWhite(subject, arm.data(), static_cast<int>(request.arm.size()), "ARM");
    setWhite(subject, others.data(), static_cast<int>(request.others.size()), "OTHERS");
    int result = process(subject);
    release(subject);
    return result;
}

} // namespace Conformance
