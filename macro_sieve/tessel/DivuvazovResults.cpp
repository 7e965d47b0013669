// The reading side of DivuvazovParser: the platform-related blocks of a
// ".json" result and the code segments of a ".i" result, found through its
// line markers ("# <line> <file> [flags]").
#include "DivuvazovParser.h"
#include "SegmentPattern.h"

#include "common_util/CommonUtil.h"
#include "workbaycommon/TextSplit.h"

#include <algorithm>
#include <cctype>

namespace tessel {

namespace {

// A marker's number is the source line of the text line right after it; the marker itself is not
// source text.
struct LineMarker {
    size_t index;  // line index in the text, from 0
    long long number;
    std::string file;
};

bool is_space(char c)
{
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// A line that starts with "#", white space, a number, white space and a
// rest whose first word names the file.
bool parse_marker(const std::string& line, size_t index, LineMarker& marker)
{
    size_t at = 1;
    if (line.empty() || line[0] != '#' || line.size() < 2 || !is_space(line[1])) {
        return false;
    }
    while (at < line.size() && is_space(line[at])) {
        ++at;
    }
    size_t digits = at;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
        ++at;
    }
    if (at == digits || at >= line.size() || !is_space(line[at])) {
        return false;
    }
    long long number = 0;
    // Stops taking digits once 2^50 is reached, so the number stays below about 1.2e16 and neither
    // this product nor the later additions can overflow.
    for (size_t i = digits; i < at && number < (1LL << 50); ++i) {
        number = number * 10 + (line[i] - '0');
    }
    std::vector<std::string> rest = workbaycommon::split_words(std::string_view(line).substr(at));
    marker = LineMarker{index, number, rest.empty() ? "" : rest.front()};
    return true;
}

bool has_code(const nlohmann::json& list, int code)
{
    return list.is_array() &&
           std::any_of(list.begin(), list.end(), [code](const nlohmann::json& v) { return v.is_number() && v == code; });
}

std::vector<int> codes_of(const nlohmann::json& list)
{
    std::vector<int> codes;
    if (list.is_array()) {
        for (const auto& value : list) {
            if (value.is_number_integer()) {
                codes.push_back(value.get<int>());
            }
        }
    }
    return codes;
}

// Zero stands for a key that is missing or not an integer; preprocess_for_macro relies on it to
// see that a block has no else line.
long long line_of(const nlohmann::json& block, const char* key)
{
    auto found = block.find(key);
    return found != block.end() && found->is_number_integer() ? found->get<long long>() : 0;
}

}  // namespace

std::vector<std::string> DivuvazovParser::get_previous_content(const std::vector<std::string>& lines,
                                                               std::vector<std::string> collected, size_t start,
                                                               size_t end)
{
    for (size_t i = start + 1; i < end && i < lines.size(); ++i) {
        collected.push_back(lines[i]);
    }
    return collected;
}

// False as soon as ARM is listed, or when OTHERS stands alone: {X86} and {X86, OTHERS} give true,
// {OTHERS} and {X86, ARM} give false. An empty list gives true.
bool DivuvazovParser::_is_reminded(const std::vector<int>& codes)
{
    if (std::find(codes.begin(), codes.end(), ARM) != codes.end()) {
        return false;
    }
    return !(codes.size() == 1 && codes.front() == OTHERS);
}

// One walk over the files of interest yields two results: the returned blocks, limited to those
// with a non-empty archType, and _filter_range, which also takes the blocks without one.
// _filter_range is not cleared here, so repeated calls on one parser add up.
std::map<std::string, std::vector<MacroBlock>> DivuvazovParser::preprocess_for_macro(
    const nlohmann::json& block_list_in_file, const std::vector<std::string>& files_of_interest)
{
    std::map<std::string, std::vector<MacroBlock>> blocks;
    if (!block_list_in_file.is_array()) {
        return blocks;
    }
    for (const auto& group : block_list_in_file) {
        if (!group.is_object() || !group.contains("fileName") || !group["fileName"].is_string()) {
            continue;
        }
        const std::string file = group["fileName"].get<std::string>();
        if (std::find(files_of_interest.begin(), files_of_interest.end(), file) == files_of_interest.end() ||
            !group.contains("blockList") || !group["blockList"].is_array()) {
            continue;
        }
        for (const auto& block : group["blockList"]) {
            if (!block.is_object()) {
                continue;
            }
            const long long start = line_of(block, "startLine");
            const long long end = line_of(block, "endLine");
            const nlohmann::json arch = block.value("archType", nlohmann::json::array());
            if (arch.is_array() && !arch.empty()) {
                const nlohmann::json else_type = block.value("elseType", nlohmann::json::array());
                // ARM in the else branch sets the reminder even if archType lists ARM too, where
                // _is_reminded alone would give false.
                const bool remind = has_code(else_type, ARM) || _is_reminded(codes_of(arch));
                const long long else_line = line_of(block, "elseLine");
                const long long insert = else_line != 0 ? else_line : end;
                blocks[file].push_back(MacroBlock{start, end, remind, insert - 1});
            }
            const std::string own = block.value("fileName", file);
            _filter_range[own].emplace_back(start, end);
        }
    }
    return blocks;
}

// Opens a segment at a marker of a file of interest and closes it at the next marker that does not
// carry on from it; lines before the first marker are dropped. The maps are keyed by the opening
// marker's index, so the result keeps the order of the text.
std::vector<CodeSegment> DivuvazovParser::get_code_segment(const std::string& text, const std::string& expression,
                                                           std::regex::flag_type flags,
                                                           const std::vector<std::string>& files_of_interest) const
{
    std::vector<std::string> lines = workbaycommon::split_text(text, '\n');
    if (!lines.empty() && lines.back().empty()) {
        lines.pop_back();  // the text's last line feed
    }
    auto of_interest = [&files_of_interest](const std::string& file) {
        return std::find(files_of_interest.begin(), files_of_interest.end(), file) != files_of_interest.end();
    };

    std::map<size_t, CodeSegment> segments;
    std::map<size_t, std::vector<std::string>> contents;
    bool open = false;
    size_t open_index = 0;
    std::vector<std::string> collected;
    bool have_previous = false;
    LineMarker previous{};
    LineMarker marker{};
    for (size_t index = 0; index < lines.size(); ++index) {
        if (!parse_marker(lines[index], index, marker)) {
            continue;
        }
        if (!of_interest(marker.file)) {
            // The open segment ends with its file's lines before this marker;
            // the lines of the file that is not of interest are dropped.
            if (open) {
                contents[open_index] = get_previous_content(lines, std::move(collected), previous.index, index);
            }
            collected.clear();
            open = false;
        } else if (open && have_previous && marker.file == segments[open_index].filepath &&
                   marker.number == previous.number + static_cast<long long>(index - previous.index) - 1) {
            collected = get_previous_content(lines, std::move(collected), previous.index, index);
        } else {
            if (open) {
                contents[open_index] = get_previous_content(lines, std::move(collected), previous.index, index);
            }
            collected.clear();
            open = true;
            open_index = index;
            segments[index] = CodeSegment{marker.file, marker.number - 2, {}, ""};
        }
        previous = marker;
        have_previous = true;
    }
    if (open) {
        contents[open_index] = get_previous_content(lines, std::move(collected), previous.index, lines.size());
    }

    const SegmentPattern pattern(expression, flags);
    std::vector<CodeSegment> result;
    for (auto& [index, segment] : segments) {
        std::string joined;
        for (const std::string& line : contents[index]) {
            // The line feed goes in front of each line, so the expression finds one before the
            // first line too.
            joined += "\n" + line;
        }
        segment.contents = joined.empty() ? "\n" : joined;
        segment.block_match = pattern.find_all(segment.contents);
        result.push_back(std::move(segment));
    }
    return result;
}

}  // namespace tessel
