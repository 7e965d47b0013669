// Reading back what the spies recorded.
#pragma once

#include <string>
#include <vector>

namespace mstest {

std::vector<std::string> read_lines(const std::string& path);

// The function names of the recorded calls, in order.
std::vector<std::string> call_names(const std::vector<std::string>& lines);

// The recorded lines of one function.
std::vector<std::string> calls_of(const std::vector<std::string>& lines, const std::string& function);

// The "[a|b|c]" list of a recorded line, split.
std::vector<std::string> listed_items(const std::string& line);

}  // namespace mstest
