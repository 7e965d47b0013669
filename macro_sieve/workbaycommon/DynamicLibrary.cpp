/*
 * Wraps dlopen and dlsym so that a failure becomes a std::runtime_error with the loader's text.
 */
#include "DynamicLibrary.h"

#include <dlfcn.h>
#include <stdexcept>

namespace workbaycommon {

namespace {

std::string loader_error()
{
    const char* text = ::dlerror();
    return text != nullptr ? text : "unknown loader error";
}

}  // namespace

void* open_library(const std::string& path)
{
    // RTLD_NOW resolves the symbols here, so a missing one fails now and not at a later call.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw std::runtime_error(loader_error());
    }
    return handle;
}

// Clears an older loader error first, so that the text thrown belongs to this lookup.
void* find_function(void* handle, const char* name)
{
    ::dlerror();
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        throw std::runtime_error(loader_error());
    }
    return symbol;
}

}  // namespace workbaycommon
