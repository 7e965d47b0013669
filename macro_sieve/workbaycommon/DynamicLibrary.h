// Loading shared libraries of the tool family by path and binding their C
// functions, with the loader's own text in every error. Loading a path that
// is already loaded yields that library; libraries are never unloaded.
#pragma once

#include <map>
#include <memory>
#include <string>

namespace workbaycommon {

// The handle of the library at `path`; throws with the loader's text.
void* open_library(const std::string& path);

// The address of the function `name`; throws with the loader's text.
void* find_function(void* handle, const char* name);

template <typename Fn>
void bind_function(void* handle, const char* name, Fn& target)
{
    target = reinterpret_cast<Fn>(find_function(handle, name));
}

// The bound interface of the library at `path`, one per path and process:
// the first call opens the library and `bind(handle)` returns the
// std::unique_ptr<Library> with its functions; later calls for the same
// path return that interface. Throws, and keeps nothing, when the library
// or one of its functions is missing.
template <typename Library, typename Bind>
const Library& load_once(const std::string& path, Bind bind)
{
    static std::map<std::string, std::unique_ptr<Library>> loaded;
    auto found = loaded.find(path);
    if (found != loaded.end()) {
        return *found->second;
    }
    std::unique_ptr<Library> library = bind(open_library(path));
    return *loaded.emplace(path, std::move(library)).first->second;
}

}  // namespace workbaycommon
