// Reading one key of an INI-style file: "[section]" headers, "key = value"
// or "key: value" lines, "#" and ";" comment lines.
#pragma once

#include <optional>
#include <string>

namespace workbaycommon {

std::optional<std::string> ini_value(const std::string& text, const std::string& section, const std::string& key);

}  // namespace workbaycommon
