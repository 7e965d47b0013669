/*
 * Resolves paths through the file system, trims character sets from strings in place and
 * classifies file names by extension. The trims return the string they were given, so calls can be
 * chained, and both extension checks share one exact comparison.
 */
#include "base/Divuvazov.h"

#include <climits>
#include <cstdlib>

namespace Divuvazov {
namespace {
constexpr std::size_t PATH_BUFFER_SIZE = 4096;
static_assert(PATH_BUFFER_SIZE >= PATH_MAX, "realpath needs PATH_MAX bytes");

bool ExtensionIsOneOf(const std::string& fileName, std::initializer_list<const char*> extensions)
{
    // The last dot counts wherever it stands: "a.tar.cc" yields ".cc", while "dir.cc/file" yields
    // ".cc/file" and matches nothing.
    std::string::size_type dot = fileName.rfind('.');
    if (dot == std::string::npos) {
        return false;
    }
    std::string extension = fileName.substr(dot);
    for (const char* e : extensions) {
        if (extension == e) {
            return true;
        }
    }
    return false;
}
}  // namespace

void BuildAbsolutePath(std::string& out, const std::string& path)
{
    char resolved[PATH_BUFFER_SIZE];
    // c_str() would end at an embedded NUL, so such a path is refused rather than resolved as its
    // shorter prefix.
    if (path.empty() || path.find('\0') != std::string::npos ||
        realpath(path.c_str(), resolved) == nullptr) {
        out.clear();
        return;
    }
    out = resolved;
}

std::string& StrRightTrim(std::string& str, const char* set)
{
    if (set == nullptr) {
        return str;
    }
    std::string::size_type last = str.find_last_not_of(set);
    // For " ab " and a set of one blank, last is 2 and the cut starts at 3; npos means that only
    // set characters were found.
    str.erase(last == std::string::npos ? 0 : last + 1);
    return str;
}

std::string& StrLeftTrim(std::string& str, const char* set)
{
    if (set == nullptr) {
        return str;
    }
    std::string::size_type first = str.find_first_not_of(set);
    str.erase(0, first == std::string::npos ? str.size() : first);
    return str;
}

std::string& StrTrim(std::string& str, const char* set)
{
    StrRightTrim(str, set);
    return StrLeftTrim(str, set);
}

bool CheckCppSrcFileName(const std::string& fileName)
{
    return ExtensionIsOneOf(fileName, {".cpp", ".cxx", ".cc", ".cx"});
}

bool CheckSrcFileName(const std::string& fileName)
{
    return ExtensionIsOneOf(fileName, {".c", ".cpp", ".cxx", ".cc", ".cx"});
}

}  // namespace Divuvazov
