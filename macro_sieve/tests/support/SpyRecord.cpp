/*
 * Turns a spy's recording into pieces a test can compare. read_lines loads the text, one string
 * per line; call_names and calls_of take the text before a line's first space as the function
 * name; listed_items splits the bracketed part of one line.
 */
#include "support/SpyRecord.h"

#include <fstream>

namespace mstest {

std::vector<std::string> read_lines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> call_names(const std::vector<std::string>& lines)
{
    std::vector<std::string> names;
    for (const std::string& line : lines) {
        // Without a space, find gives npos and the whole line is the name.
        names.push_back(line.substr(0, line.find(' ')));
    }
    return names;
}

std::vector<std::string> calls_of(const std::vector<std::string>& lines, const std::string& function)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.substr(0, line.find(' ')) == function) {
            found.push_back(line);
        }
    }
    return found;
}

std::vector<std::string> listed_items(const std::string& line)
{
    std::vector<std::string> items;
    size_t open = line.find('[');
    size_t close = line.rfind(']');
    if (open == std::string::npos || close == std::string::npos || close <= open) {
        return items;
    }
    std::string inner = line.substr(open + 1, close - open - 1);
    if (inner.empty()) {
        return items;
    }
    size_t start = 0;
    for (;;) {
        size_t bar = inner.find('|', start);
        // With "a||c" the bars at 1 and 2 give "a", "" and "c": empty items between bars are kept,
        // while "[]" gives no items.
        items.push_back(inner.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos) {
            return items;
        }
        start = bar + 1;
    }
}

}  // namespace mstest
