/*
 * Groups of programs (see program_groups.h).
 */
#include "classify/program_groups.h"

#include <string.h>

namespace {
constexpr const char* kMakeFamily[] = {"make", "cmake", "gmake", "qmake", "dmake", "pmake", "emake", "remake"};
}

extern "C" int zul_process_is_make(const char* name)
{
    if (name == nullptr) {
        return 0;
    }
    for (const char* make : kMakeFamily) {
        if (strcmp(name, make) == 0) {
            return 1;
        }
    }
    return 0;
}
