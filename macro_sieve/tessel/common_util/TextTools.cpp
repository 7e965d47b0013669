// CommonUtil: texts, names, time stamps, workloads and folder lists.
#include "CommonUtil.h"

#include "tessel/ToolLog.h"
#include "tessel/model/Macro.h"
#include "workbaycommon/PathText.h"
#include "workbaycommon/TextSplit.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace tessel {

using workbaycommon::RuntimeLogConfig;

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 0x7F.
std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Text of nothing but white space has no first character to keep and gives "".
std::string trimmed(const std::string& text)
{
    const char* space = " \t\n\r\f\v";
    size_t first = text.find_first_not_of(space);
    return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A folder as its path components, for whole-component comparisons.
std::vector<std::string> components(const std::string& folder)
{
    // Empty parts and "." are left out, so "a//b/./" and "a/b" both give {a, b}. A ".." stays as
    // an ordinary component; nothing is resolved against the disk.
    std::vector<std::string> parts;
    for (std::string& part : workbaycommon::split_text(folder, '/')) {
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
    }
    return parts;
}

// True only for a strictly deeper folder: {a, b} lies below {a}, but {a} does not lie below
// itself, nor {ab} below {a}. The size test must come first, as std::equal reads outer.size()
// elements of inner.
bool is_below(const std::vector<std::string>& inner, const std::vector<std::string>& outer)
{
    return inner.size() > outer.size() && std::equal(outer.begin(), outer.end(), inner.begin());
}

}  // namespace

// Effort is lines divided by rate, summed over both languages and rounded up to one decimal: 500 C
// lines at rate 400 with no assembler lines give 1.25, then 12.5, up to 13, so "1.3". Both rates
// must be non-zero even when the matching line count is 0; otherwise a warning is logged and the
// result is "0".
std::string CommonUtil::calc_workload(double c_lines, double asm_lines, double c_rate, double asm_rate)
{
    if (c_rate == 0 || asm_rate == 0) {
        tool_log(RuntimeLogConfig::WARNING, "Divisor cannot be zero. Except:%s.", {"float division by zero"});
        return "0";
    }
    double workload = std::ceil(10 * (c_lines / c_rate + asm_lines / asm_rate)) / 10;
    // std::to_chars writes the shortest text that reads back as the same value, without regard to
    // the locale, so 2.0 becomes "2". It adds no terminating zero, hence the string is built from
    // the pointer pair.
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, workload);
    return error == std::errc() ? std::string(text, end) : "0";
}

// Works in two passes, first removing repeats and then nested folders, and keeps the given
// spelling and order of those that remain: {"/a/b", "/a", "/a/", "/ab"} gives {"/a", "/ab"}. Both
// passes compare folders pairwise, so the cost grows with the square of the list.
std::vector<std::string> CommonUtil::remove_subdirectory(const std::vector<std::string>& folders)
{
    // Equal folders (after "/" and "." are folded) count once; a folder is
    // dropped only when another lies above it by whole path components.
    std::vector<std::string> unique;
    std::vector<std::vector<std::string>> parts;
    for (const std::string& folder : folders) {
        std::vector<std::string> split = components(folder);
        // components() loses the leading "/", so "/a" and "a" both become {a}; this flag keeps an
        // absolute and a relative folder from being taken for the same one.
        bool absolute = workbaycommon::path_is_absolute(folder);
        bool seen = false;
        for (size_t i = 0; i < unique.size() && !seen; ++i) {
            seen = parts[i] == split && workbaycommon::path_is_absolute(unique[i]) == absolute;
        }
        if (!seen) {
            unique.push_back(folder);
            // parts[i] must remain the split form of unique[i], as the second pass indexes both
            // lists with the same number.
            parts.push_back(std::move(split));
        }
    }
    std::vector<std::string> kept;
    for (size_t i = 0; i < unique.size(); ++i) {
        bool below = false;
        for (size_t j = 0; j < unique.size() && !below; ++j) {
            below = j != i && workbaycommon::path_is_absolute(unique[i]) == workbaycommon::path_is_absolute(unique[j]) &&
                    is_below(parts[i], parts[j]);
        }
        if (!below) {
            kept.push_back(unique[i]);
        }
    }
    return kept;
}

// Replaces each listed character by one "_", so the length stays the same: "a b(1).c" becomes
// "a_b_1_.c". Different names can end up equal, as "a b" and "a&b" do. "/" and "." are not in the
// list, so a path keeps its structure.
std::string CommonUtil::escape_character(const std::string& name)
{
    static constexpr std::string_view special = "$?()\\|'\"<>!^*&[]{},:;`= ";
    std::string escaped = name;
    for (char& c : escaped) {
        if (special.find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return escaped;
}

std::string CommonUtil::transform_time_format(const std::string& time)
{
    // Zeroed first because strptime sets only the fields its format names.
    std::tm parts{};
    const char* end = ::strptime(time.c_str(), "%Y%m%d%H%M%S", &parts);
    // strptime returns the first character it did not use, so anything left after the seconds is
    // refused as well as a plain mismatch.
    if (end == nullptr || *end != '\0') {
        tool_log(RuntimeLogConfig::WARNING, "Except:%s.", {"time data '" + time + "' does not match '%Y%m%d%H%M%S'"});
        return "";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

// Null, "" and [] become "None", while an empty object still prints as "{}". Strings come out
// without quotes, also inside an array, and other items as JSON text: ["a", 1] gives "a,1".
std::string CommonUtil::trans_format(const nlohmann::json& value)
{
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty()) ||
        (value.is_array() && value.empty())) {
        return "None";
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_array()) {
        std::string joined;
        for (const auto& item : value) {
            joined += (joined.empty() ? "" : ",") + (item.is_string() ? item.get<std::string>() : item.dump());
        }
        return joined;
    }
    return value.dump();
}

// n counts from 1, the returned offset from 0; -1 means fewer than n matches or n below 1. Matches
// may overlap, as each search resumes one character after the last hit: the second "aa" in "aaa"
// is at 1.
long long CommonUtil::find_str_index(const std::string& text, const std::string& part, int n)
{
    if (n <= 0) {
        return -1;
    }
    // npos marks that no match has been found yet, which makes the first search start at 0.
    size_t at = std::string::npos;
    for (int i = 0; i < n; ++i) {
        at = text.find(part, at == std::string::npos ? 0 : at + 1);
        if (at == std::string::npos) {
            return -1;
        }
    }
    return static_cast<long long>(at);
}

// Plain, case-sensitive substring search, not a pattern; an empty word keeps each line.
std::vector<std::string> CommonUtil::grep(const std::string& text, const std::string& word)
{
    std::vector<std::string> found;
    for (std::string& line : workbaycommon::split_text(text, '\n')) {
        if (line.find(word) != std::string::npos) {
            found.push_back(std::move(line));
        }
    }
    return found;
}

// index counts from 0: field 1 of "a:b:c" with ":" is "b". Only the first character of separator
// is used, and an empty one selects splitting into words.
std::string CommonUtil::awk(const std::string& text, int index, const std::string& separator)
{
    std::vector<std::string> fields =
        separator.empty() ? workbaycommon::split_words(text) : workbaycommon::split_text(text, separator.front());
    if (index < 0 || static_cast<size_t>(index) >= fields.size()) {
        tool_log(RuntimeLogConfig::WARNING, "The index value is incorrect. Except:%s.", {"list index out of range"});
        return "";
    }
    return fields[static_cast<size_t>(index)];
}

bool CommonUtil::judge_file(const std::string& path)
{
    const std::string low = lower(path);
    for (std::string_view word : model::macro::RE_MACROS) {
        const std::string needle = lower(std::string(word));
        // Goes on after a hit without proper borders, since a later one may qualify: for a word
        // "foo", "food/foo.c" fails at 0 but matches at 5, between "/" and ".". A hit at the very
        // start or end of the path has no border there and does not count.
        for (size_t at = low.find(needle); at != std::string::npos; at = low.find(needle, at + 1)) {
            size_t after = at + needle.size();
            bool opens = at > 0 && (low[at - 1] == '/' || low[at - 1] == '_');
            bool closes = after < low.size() && (low[after] == '/' || low[after] == '_' || low[after] == '.');
            if (opens && closes) {
                return true;
            }
        }
    }
    return false;
}

// Tidies a ";" list: " A ; ;B" becomes "A;B". Blank pieces are dropped before joining, so joined
// is empty only ahead of the first name.
std::string CommonUtil::format_input_macros(const std::string& text)
{
    std::string joined;
    for (const std::string& piece : workbaycommon::split_at_runs(text, ';')) {
        std::string name = trimmed(piece);
        if (!name.empty()) {
            joined += (joined.empty() ? "" : ";") + name;
        }
    }
    return joined;
}

std::string CommonUtil::get_default_encoding()
{
    // The first variable that is set and not empty decides alone. If it names no encoding, as with
    // "C", the loop ends with "UTF-8" and the later variables are not consulted.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') {
            continue;
        }
        std::string locale = value;
        size_t dot = locale.find('.');
        if (dot == std::string::npos) {
            break;
        }
        // Takes what lies between "." and an optional "@" modifier: "de_DE.ISO-8859-15@euro" gives
        // "ISO-8859-15". Without "@" the computed length is huge and substr stops at the end of
        // the text.
        std::string encoding = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
        return encoding.empty() ? "UTF-8" : encoding;
    }
    return "UTF-8";
}

}  // namespace tessel
