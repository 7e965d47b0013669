/*
 * Opens the library by path and binds its five functions by name into one object, which
 * parse_binary and the number calls then use for their work and for releasing blocks.
 */
#include "UnsealLibrary.h"

#include "workbaycommon/DynamicLibrary.h"

namespace tessel {

UnsealLibrary UnsealLibrary::load(const std::string& path)
{
    using workbaycommon::bind_function;
    void* handle = workbaycommon::open_library(path);
    UnsealLibrary library;
    bind_function(handle, "MallocAddr", library.MallocAddr);
    bind_function(handle, "GetDecode", library.GetDecode);
    bind_function(handle, "GetEncodeInt", library.GetEncodeInt);
    bind_function(handle, "GetDecodeInt", library.GetDecodeInt);
    bind_function(handle, "FreeSpace", library.FreeSpace);
    return library;
}

}  // namespace tessel
