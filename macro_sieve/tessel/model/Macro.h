// The architecture macro tables of the tool and the driver's three white
// lists, which start as copies of the fixed tables and change for the whole
// run when an entry brings customized names.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "ArchTables.h"

namespace model::macro {

extern const std::array<std::string_view, 129> MACROS;
extern const std::array<std::string_view, 15> RE_MACROS;
extern const std::array<std::string_view, 221> MACRO_X86_ARM;

// A note on a macro that GCC 4.8 predefines on aarch64; its "range" is empty.
struct Aarch64MacroNote {
    std::string_view name;
    std::string_view description;
    std::string_view suggestion;
};
extern const std::array<Aarch64MacroNote, 6> AARCH64_MACROS_GCC_4_8;

// The program-wide white lists handed to divuvazov for every entry.
struct WhiteLists {
    WhiteLists();

    // A customized name joins the x86 list (once) and leaves the ARM list.
    // Returns true when the x86 list grew.
    bool add_customized(const std::string& name);

    std::vector<std::string> x86;
    std::vector<std::string> arm;
    std::vector<std::string> other;
};

}  // namespace model::macro
