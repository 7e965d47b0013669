// JSON reading and writing for the tool's small configuration and
// bookkeeping files.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace workbaycommon {

// Drops bytes that do not form valid UTF-8.
std::string drop_invalid_utf8(const std::string& text);

// Parses `text`; nullopt when it is not JSON.
std::optional<nlohmann::json> parse_json(const std::string& text);

// Compact text, invalid UTF-8 in strings replaced.
std::string compact_json(const nlohmann::json& value);

}  // namespace workbaycommon
