// Loading shared libraries of the tool family by path and binding their C
// functions, with the loader's own text in every error. Loading a path that
// is already loaded yields that library; libraries are never unloaded.
#pragma once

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

}  // namespace workbaycommon
