/*
 * One entry of the macro-use records' definition store: a definition, or
 * (kind MACRO_DEFINE_UNDEF) the #undef that ended one.
 */
#ifndef DIVUVAZOV_MACRODEFINE_H
#define DIVUVAZOV_MACRODEFINE_H

#include <cstdint>
#include <string>

namespace Divuvazov {

// How a node of the use tree uses its macro.
using MacroUse = std::uint16_t;

constexpr std::uint16_t MACRO_DEFINE_UNDEF = 3;

struct MacroDefine {
    std::string name;
    std::string fileName;
    std::string substitutionText;
    std::uint32_t lineNum = 0;
    std::uint16_t kind = 0;
    std::uint16_t attribute = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_MACRODEFINE_H */
