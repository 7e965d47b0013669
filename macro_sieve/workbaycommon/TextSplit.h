// Splitting texts at a separator character, as the tool's files and
// settings are written: every separator splits ("a,,b" has three pieces),
// or a run of separators splits once ("a;;b" has two).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace workbaycommon {

// "a,b," -> {"a", "b", ""}; "" -> {""}.
std::vector<std::string> split_text(std::string_view text, char separator);

// "A;;B;" -> {"A", "B", ""}: a leading or trailing run yields an empty piece.
std::vector<std::string> split_at_runs(std::string_view text, char separator);

// The words of `text` between runs of white space.
std::vector<std::string> split_words(std::string_view text);

}  // namespace workbaycommon
