/*
 * The request of one include line: which form it has, where the search
 * starts (and, after a hit in the search list, where the file was found),
 * the name as written and the file that holds the line.
 */
#ifndef DIVUVAZOV_HEADERFILEINFO_H
#define DIVUVAZOV_HEADERFILEINFO_H

#include <cstdint>
#include <string>

namespace Divuvazov {

// Which directive brought the file in.
enum IncludeMacroType : std::uint32_t {
    INCLUDE_MACRO_IMPORT = 0,
    INCLUDE_MACRO_INCLUDE = 1,
    INCLUDE_MACRO_INCLUDE_NEXT = 2,
};

struct HeaderFileInfo {
    bool angleForm = false;        // <name> rather than "name"
    std::int32_t pathIdx = 0;      // index in the search list
    std::string requestedName;     // as written, blanks trimmed at both ends
    std::string includerName;      // the including file, as it was opened
    std::string includerBuiltName; // its path as the search built it (FileInputBufferLocation)
    std::string builtPath;         // the found file's path as the search built it
};

}  // namespace Divuvazov

#endif /* DIVUVAZOV_HEADERFILEINFO_H */
