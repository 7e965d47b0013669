/*
 * Scans INI text line by line and returns the first value whose key matches, ignoring case, under
 * a section whose name matches exactly.
 */
#include "IniText.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace workbaycommon {

namespace {

std::string trimmed(const std::string& text)
{
    auto space = [](unsigned char c) { return std::isspace(c) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), space);
    auto last = std::find_if_not(text.rbegin(), text.rend(), space).base();
    // For text of blanks alone, first is the end and last the beginning, so the range is not used.
    return first < last ? std::string(first, last) : std::string();
}

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::optional<std::string> ini_value(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream lines(text);
    bool inside = false;
    for (std::string raw; std::getline(lines, raw);) {
        std::string line = trimmed(raw);
        if (line.empty() || line.front() == '#' || line.front() == ';') {
            continue;
        }
        if (line.front() == '[' && line.back() == ']') {
            // Each header is compared anew, so a section that appears twice is searched in both
            // places.
            inside = trimmed(line.substr(1, line.size() - 2)) == section;
            continue;
        }
        if (!inside) {
            continue;
        }
        // The first of the two signs splits the line: "url: a=b" gives the key "url" and the value
        // "a=b".
        size_t at = line.find_first_of("=:");
        if (at != std::string::npos && lower(trimmed(line.substr(0, at))) == lower(key)) {
            // A key with nothing after the sign gives an empty string, not nullopt.
            return trimmed(line.substr(at + 1));
        }
    }
    return std::nullopt;
}

}  // namespace workbaycommon
