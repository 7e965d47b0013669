// A macro-table entry made in one call, for tests that enter or compare
// entries: its type mask, replacement text, parameters and platform bits.
#ifndef DIVUVAZOV_TESTS_MACRO_ENTRY_H
#define DIVUVAZOV_TESTS_MACRO_ENTRY_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/IdentifyInfo.h"

namespace DivuvazovTest {

inline Divuvazov::IdentifyInfo Info(std::uint32_t mask, std::string text = {},
                                    std::vector<std::string> args = {}, std::uint32_t platform = 0)
{
    Divuvazov::IdentifyInfo info;
    info.substitutionText = std::move(text);
    info.macroArgs = std::move(args);
    info.platformType = platform;
    info.typeMask = mask;
    return info;
}

}  // namespace DivuvazovTest

#endif  // DIVUVAZOV_TESTS_MACRO_ENTRY_H
