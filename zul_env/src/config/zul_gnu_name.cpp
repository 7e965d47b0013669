/*
 * The GNU form of a tool name: a cross tool such as aarch64-linux-gnu-gcc is
 * matched by the list items of its plain name (gcc). elfutils' eu-strip is a
 * tool of its own and keeps its name.
 */
#include <string.h>

#include "config/zul_config.h"

namespace {
constexpr const char* kGnuToolNames[] = {
    "gcc", "g++", "ar", "ld", "ld.gold", "ld.bfd", "strip", "objcopy",
    "ranlib", "elfedit", "cc", "c++", "cpp", "as", "gfortran",
};
}  // namespace

extern "C" const char* zul_convert_gnu_cmd(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    const char* dash = strrchr(name, '-');
    if (dash == nullptr || strcmp(name, "eu-strip") == 0) {
        return name;
    }
    const char* tail = dash + 1;
    for (const char* tool : kGnuToolNames) {
        if (strcmp(tail, tool) == 0) {
            return tail;
        }
    }
    return name;
}
