/*
 * One use of an architecture macro, in a condition or in expanded text, as
 * the JSON result lists it under "usedMacroList".
 */
#ifndef DIVUVAZOV_MACROINFO_H
#define DIVUVAZOV_MACROINFO_H

#include <cstdint>
#include <string>

namespace Divuvazov {

struct MacroInfo {
    std::string macroName;
    std::uint32_t macroLine = 0;  // line in the file as read, not as set by #line
    std::string fileName;         // the file's name as read
    // Platform-type bits of the use: the macro's own, ORed with those of the
    // macros its expansion used.
    std::uint32_t archType = 0;
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_MACROINFO_H */
