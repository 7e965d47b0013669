/*
 * One entry of the macro table: the replacement list in its encoded form, the
 * parameter names, the architecture bits and the type mask.
 */
#ifndef DIVUVAZOV_IDENTIFYINFO_H
#define DIVUVAZOV_IDENTIFYINFO_H

#include <cstdint>
#include <string>
#include <vector>

namespace Divuvazov {

// Platform-type bits: which architecture a macro (or a conditional block)
// belongs to. 0 means not architecture related.
constexpr std::uint32_t PLATFORM_X86 = 0x1;
constexpr std::uint32_t PLATFORM_ARM = 0x2;
constexpr std::uint32_t PLATFORM_OTHERS = 0x4;
constexpr std::uint32_t PLATFORM_ALL = PLATFORM_X86 | PLATFORM_ARM | PLATFORM_OTHERS;

// Type-mask bits of an entry.
constexpr std::uint32_t IDENTIFY_DEFINED = 0x001;      // a macro: it expands
constexpr std::uint32_t IDENTIFY_VARIADIC = 0x002;     // parameter list ends in "..."
constexpr std::uint32_t IDENTIFY_FUNCTION = 0x004;     // has a parameter list
constexpr std::uint32_t IDENTIFY_PREDEFINED = 0x008;   // built-in, host or caller definition
constexpr std::uint32_t IDENTIFY_EXPANDING = 0x010;    // inside its own expansion
constexpr std::uint32_t IDENTIFY_LINE = 0x020;         // dynamic __LINE__
constexpr std::uint32_t IDENTIFY_FILE = 0x040;         // dynamic __FILE__
constexpr std::uint32_t IDENTIFY_COUNTER = 0x080;      // dynamic __COUNTER__
constexpr std::uint32_t IDENTIFY_PRAGMA = 0x100;       // the _Pragma operator
constexpr std::uint32_t IDENTIFY_HAS_OPERATOR = 0x200; // __has_include and its kin (HasOperator.h)
constexpr std::uint32_t IDENTIFY_TIMESTAMP = 0x400;    // dynamic __TIMESTAMP__
constexpr std::uint32_t IDENTIFY_POISONED = 0x800;     // "#pragma GCC poison": a later use is an error
constexpr std::uint32_t IDENTIFY_SYSTEM = 0x1000;      // defined or undefined in a header of the host's architecture

// The bits a definition decides on its own; #undef clears them.
constexpr std::uint32_t IDENTIFY_DEFINITION_BITS = IDENTIFY_DEFINED | IDENTIFY_VARIADIC | IDENTIFY_FUNCTION;
// The built-ins that the input layer expands from its own state: the mask
// ANDed with this is exactly one of IDENTIFY_LINE, IDENTIFY_FILE, IDENTIFY_COUNTER,
// IDENTIFY_TIMESTAMP.
constexpr std::uint32_t IDENTIFY_DYNAMIC_BITS = IDENTIFY_LINE | IDENTIFY_FILE | IDENTIFY_COUNTER | IDENTIFY_TIMESTAMP;

struct IdentifyInfo {
    // Replacement list, encoded: 0x00 n refers to parameter n (1-based),
    // 0x00 0xFE n stringizes it, 0x00 0xFF pastes. Empty for names that are
    // only known.
    std::string substitutionText;
    // Parameter names; a variadic macro's last one is "__VA_ARGS__" or the
    // name written before "...".
    std::vector<std::string> macroArgs;
    // The white lists' bits of an architecture name; 0 for any other name
    // (what the source's definitions give a name is kept apart, in the
    // table's MacroPlatforms).
    std::uint32_t platformType = 0;
    std::uint32_t typeMask = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_IDENTIFYINFO_H */
