/*
 * Path and text helpers shared by the preprocessor's layers.
 */
#ifndef DIVUVAZOV_DIVUVAZOV_H
#define DIVUVAZOV_DIVUVAZOV_H

#include <string>

namespace Divuvazov {

// out becomes the canonical absolute form of path (links, "." and ".."
// resolved), or the empty string when the path does not resolve.
void BuildAbsolutePath(std::string& out, const std::string& path);

// Remove every character of set from the end, the start, or both ends.
std::string& StrRightTrim(std::string& str, const char* set);
std::string& StrLeftTrim(std::string& str, const char* set);
std::string& StrTrim(std::string& str, const char* set);

// True when the text from the last "." on is exactly a C++ source extension
// (".cpp", ".cxx", ".cc", ".cx"), or a C or C++ one (also ".c"). Case matters.
bool CheckCppSrcFileName(const std::string& fileName);
bool CheckSrcFileName(const std::string& fileName);

}  // namespace Divuvazov

#endif /* DIVUVAZOV_DIVUVAZOV_H */
