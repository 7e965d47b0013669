/*
 * The GNU form of a tool name: a cross tool such as aarch64-linux-gnu-gcc is
 * matched by the list items of its plain name (gcc). elfutils' eu-strip is a
 * tool of its own and keeps its name. A versioned program (python3.11,
 * gcc-12) is matched by the items of its name without the version.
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

extern "C" size_t zul_versionless_length(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    size_t length = strlen(name);
    // Drops final ".<digits>" and "-<digits>" parts of a name that begins
    // with a letter (a name such as 7.2 is no versioned program).
    if (length == 0 || (name[0] >= '0' && name[0] <= '9')) {
        return length;
    }
    for (;;) {
        size_t digits = 0;
        while (digits < length && name[length - 1 - digits] >= '0' && name[length - 1 - digits] <= '9') {
            ++digits;
        }
        if (digits == 0 || digits + 1 >= length) {
            return length;
        }
        const char separator = name[length - 1 - digits];
        if (separator != '.' && separator != '-') {
            return length;
        }
        length -= digits + 1;
    }
}
