// The host's target names and the folders named by them.
#include "base/HostArchitectureFolders.h"

#include <algorithm>

namespace Divuvazov {

namespace {

// A target name is a word of letters, digits, '-', '_' and '.'; any other
// line of the listing (a message, say) names none.
bool IsTargetName(std::string_view word)
{
    if (word.empty() || word == "." || word == "..") {
        return false;
    }
    return std::all_of(word.begin(), word.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == '.';
    });
}

std::string_view Trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

void HostArchitectureFolders::SetTargetNames(std::string_view listing)
{
    names.clear();
    while (!listing.empty()) {
        const std::size_t end = listing.find('\n');
        const std::string_view line = Trimmed(listing.substr(0, end));
        listing = end == std::string_view::npos ? std::string_view() : listing.substr(end + 1);
        if (IsTargetName(line) && std::find(names.begin(), names.end(), line) == names.end()) {
            names.emplace_back(line);
        }
    }
}

bool HostArchitectureFolders::Holds(std::string_view path) const
{
    if (names.empty()) {
        return false;
    }
    // Every part but the last, which is the file's own name.
    const std::size_t lastSlash = path.rfind('/');
    if (lastSlash == std::string_view::npos) {
        return false;
    }
    std::string_view folders = path.substr(0, lastSlash);
    while (!folders.empty()) {
        const std::size_t slash = folders.find('/');
        const std::string_view part = folders.substr(0, slash);
        if (std::find(names.begin(), names.end(), part) != names.end()) {
            return true;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        folders.remove_prefix(slash + 1);
    }
    return false;
}

}  // namespace Divuvazov
