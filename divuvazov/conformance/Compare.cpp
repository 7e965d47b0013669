#include "Compare.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

namespace Conformance {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsWordChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// A line marker of the engine's output: "# " followed by a digit.
bool IsLineMarker(const std::string& text, std::size_t begin)
{
    return text.compare(begin, 2, "# ") == 0 && begin + 2 < text.size() && text[begin + 2] >= '0' &&
           text[begin + 2] <= '9';
}

struct Squeezed {
    std::string text;               // the text without white space
    std::vector<std::size_t> where; // position of each kept byte in the original
};

// A line of only "#" and white space: a null directive that the engine keeps.
bool IsNullDirective(const std::string& text, std::size_t begin, std::size_t end)
{
    std::size_t first = text.find_first_not_of(" \t\r", begin);
    if (first >= end || text[first] != '#') {
        return false;
    }
    std::size_t next = text.find_first_not_of(" \t\r", first + 1);
    return next >= end;
}

// Escaped question marks ("\?", as stringizing writes "?") become "?".
std::string UnescapeQuestionMarks(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '?') {
            continue;
        }
        result.push_back(text[i]);
        if (text[i] == '\\' && i + 1 < text.size()) {
            result.push_back(text[++i]);
        }
    }
    return result;
}

// Whether the characters after the quote at pos fit shape up to a closing
// quote (one escaped with a backslash when the opening one is, as in a
// stringized literal): 'A' a capital letter, 'a' a small one, '9' a digit, ' ' a blank
// or (for a padded day) a digit, any other byte itself.
bool LiteralHasShape(const std::string& text, std::size_t pos, const std::string& shape)
{
    const bool escaped = pos > 0 && text[pos - 1] == '\\';
    const std::size_t end = pos + 1 + shape.size() + (escaped ? 1 : 0);
    if (end >= text.size() || text[end] != '"' || (escaped && text[end - 1] != '\\')) {
        return false;
    }
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[pos + 1 + i];
        const bool digit = c >= '0' && c <= '9';
        bool fits = false;
        switch (shape[i]) {
            case 'A': fits = c >= 'A' && c <= 'Z'; break;
            case 'a': fits = c >= 'a' && c <= 'z'; break;
            case '9': fits = digit; break;
            case ' ': fits = c == ' ' || digit; break;
            default: fits = c == shape[i]; break;
        }
        if (!fits) {
            return false;
        }
    }
    return true;
}

// The string literals of __DATE__ and __TIME__ ("Dec 16 2026", "17:30:39",
// also stringized) read the clock, which differs between the two runs:
// their characters become their shape, in place.
std::string MaskClockLiterals(const std::string& given)
{
    static const std::string shapes[] = {"Aaa  9 9999", "99:99:99"};
    std::string text = given;
    for (std::size_t pos = text.find('"'); pos != std::string::npos; pos = text.find('"', pos + 1)) {
        for (const std::string& shape : shapes) {
            if (LiteralHasShape(text, pos, shape)) {
                text.replace(pos + 1, shape.size(), shape);
                pos += shape.size() + 1;  // the closing quote or its backslash
                if (text[pos] == '\\') {
                    ++pos;
                }
                break;
            }
        }
    }
    return text;
}

// The word (letters, digits, "_") that ends right before pos.
std::size_t WordStart(const std::string& text, std::size_t pos)
{
    while (pos > 0 && IsWordChar(text[pos - 1]) && static_cast<unsigned char>(text[pos - 1]) < 0x80) {
        --pos;
    }
    return pos;
}

// Whether the quote at pos opens a literal: a double quote always, a single
// one unless it is a digit separator (10'000, 0x7FFF'FFFF: inside a number).
bool OpensLiteral(const std::string& text, std::size_t pos)
{
    if (text[pos] == '"') {
        return true;
    }
    const std::size_t word = WordStart(text, pos);
    return word == pos || !(text[word] >= '0' && text[word] <= '9');
}

// One past the end of the literal whose quote is at pos: its closing
// quote, backslash escapes read; a raw string's ")delimiter\"" (which may
// lie on a later line); the line's end when it is not closed.
std::size_t LiteralEnd(const std::string& text, std::size_t pos)
{
    const std::size_t word = WordStart(text, pos);
    const std::string prefix = text.substr(word, pos - word);
    if (text[pos] == '"' && !prefix.empty() && prefix.back() == 'R' &&
        (prefix == "R" || prefix == "LR" || prefix == "uR" || prefix == "UR" || prefix == "u8R")) {
        const std::size_t open = text.find('(', pos + 1);
        if (open != std::string::npos) {
            const std::string closing = ")" + text.substr(pos + 1, open - pos - 1) + "\"";
            const std::size_t close = text.find(closing, open + 1);
            if (close != std::string::npos) {
                return close + closing.size();
            }
        }
    }
    std::size_t i = pos + 1;
    while (i < text.size() && text[i] != text[pos] && text[i] != '\n') {
        i += text[i] == '\\' && i + 1 < text.size() && text[i + 1] != '\n' ? 2 : 1;
    }
    return i < text.size() && text[i] == text[pos] ? i + 1 : i;
}

// The text without white space, but for the white space inside string and
// character literals, which is compared as it stands.
Squeezed Squeeze(const std::string& text, bool dropMarkers, bool dropNullDirectives = false)
{
    Squeezed result;
    result.text.reserve(text.size());
    result.where.reserve(text.size());
    auto keep = [&](std::size_t i) {
        result.text.push_back(text[i]);
        result.where.push_back(i);
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (!(dropMarkers && IsLineMarker(text, pos)) && !(dropNullDirectives && IsNullDirective(text, pos, end))) {
            std::size_t i = pos;
            while (i < end) {
                if ((text[i] == '"' || text[i] == '\'') && OpensLiteral(text, i)) {
                    const std::size_t close = LiteralEnd(text, i);
                    for (; i < close; ++i) {
                        keep(i);
                    }
                    if (i > end) {
                        // A raw string that goes on over lines.
                        end = text.find('\n', i);
                        end = end == std::string::npos ? text.size() : end;
                    }
                    continue;
                }
                if (!IsSpace(text[i])) {
                    keep(i);
                }
                ++i;
            }
        }
        pos = end + 1;
    }
    return result;
}

// The token of the original text that holds the byte at pos.
std::string TokenAt(const std::string& text, std::size_t pos)
{
    if (pos >= text.size()) {
        return "<end of text>";
    }
    std::size_t begin = pos;
    std::size_t end = pos + 1;
    if (IsWordChar(text[pos])) {
        while (begin > 0 && IsWordChar(text[begin - 1])) {
            --begin;
        }
        while (end < text.size() && IsWordChar(text[end])) {
            ++end;
        }
    } else if (text[pos] == '"' || text[pos] == '\'') {
        while (end < text.size() && text[end] != text[pos] && text[end] != '\n') {
            end += text[end] == '\\' ? 2 : 1;
        }
        end = std::min(end + 1, text.size());
    }
    std::string token = text.substr(begin, std::min<std::size_t>(end - begin, 80));
    return token;
}

std::size_t LineOf(const std::string& text, std::size_t pos)
{
    std::size_t line = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i) {
        line += text[i] == '\n' ? 1 : 0;
    }
    return line;
}

// Reads "name" as a physical line (1-based) of a file, cached per file.
class LineReader {
public:
    bool Line(const std::string& file, std::size_t number, std::string& line)
    {
        if (file != current) {
            current = file;
            lines.clear();
            FILE* in = std::fopen(file.c_str(), "rb");
            if (in == nullptr) {
                return false;
            }
            std::string piece;
            int c;
            while ((c = std::fgetc(in)) != EOF) {
                if (c == '\n') {
                    lines.push_back(piece);
                    piece.clear();
                } else {
                    piece.push_back(static_cast<char>(c));
                }
            }
            if (!piece.empty()) {
                lines.push_back(piece);
            }
            std::fclose(in);
        }
        if (number == 0 || number > lines.size()) {
            return false;
        }
        line = lines[number - 1];
        return true;
    }

private:
    std::string current;
    std::vector<std::string> lines;
};

// The directive name of a line: "#" after blanks, blanks, then a word.
std::string DirectiveOf(const std::string& line)
{
    std::size_t pos = line.find_first_not_of(" \t");
    if (pos == std::string::npos || line[pos] != '#') {
        return std::string();
    }
    pos = line.find_first_not_of(" \t", pos + 1);
    if (pos == std::string::npos) {
        return std::string();
    }
    std::size_t end = pos;
    while (end < line.size() && IsWordChar(line[end])) {
        ++end;
    }
    return line.substr(pos, end - pos);
}

} // namespace

std::string Canonical(const std::string& path)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) {
        return path;
    }
    return buffer;
}

namespace {

// The decimal number that the word of the squeezed text around at ends in:
// its start and end (begin of the digits) and value; false when the byte at
// at is not inside that number.
bool NumberAround(const std::string& text, std::size_t at, std::size_t& begin, std::size_t& end,
                  unsigned long& value)
{
    auto digit = [&](std::size_t i) { return i < text.size() && text[i] >= '0' && text[i] <= '9'; };
    if (!digit(at)) {
        return false;
    }
    begin = at;
    while (begin > 0 && digit(begin - 1)) {
        --begin;
    }
    end = at;
    while (digit(end)) {
        ++end;
    }
    if (end - begin > 9) {
        return false;
    }
    value = std::stoul(text.substr(begin, end - begin));
    return true;
}

} // namespace

std::string CompareText(const std::string& engineTextGiven, const std::string& gccTextGiven,
                        bool dropNullDirectives, unsigned lineDrift, bool unescapeQuestionMarks)
{
    const std::string engineText =
        MaskClockLiterals(unescapeQuestionMarks ? UnescapeQuestionMarks(engineTextGiven) : engineTextGiven);
    const std::string gccText =
        MaskClockLiterals(unescapeQuestionMarks ? UnescapeQuestionMarks(gccTextGiven) : gccTextGiven);
    Squeezed engine = Squeeze(engineText, true, dropNullDirectives);
    Squeezed gcc = Squeeze(gccText, false);
    std::size_t at = 0;       // in gcc's squeezed text
    std::size_t engineAt = 0; // in the engine's
    for (;;) {
        while (at < gcc.text.size() && engineAt < engine.text.size() && engine.text[engineAt] == gcc.text[at]) {
            ++at;
            ++engineAt;
        }
        if (at == gcc.text.size() && engineAt == engine.text.size()) {
            return std::string();
        }
        std::size_t gb, ge, eb, ee;
        unsigned long gv, ev;
        if (lineDrift == 0 || !NumberAround(gcc.text, at, gb, ge, gv) ||
            !NumberAround(engine.text, engineAt, eb, ee, ev) || at - gb != engineAt - eb || ev < gv ||
            ev - gv > lineDrift) {
            break;
        }
        at = ge;
        engineAt = ee;
    }
    std::size_t gccPos = at < gcc.where.size() ? gcc.where[at] : gccText.size();
    std::size_t enginePos = engineAt < engine.where.size() ? engine.where[engineAt] : engineText.size();
    return "gcc line " + std::to_string(LineOf(gccText, gccPos)) + ": gcc '" + TokenAt(gccText, gccPos) +
           "' engine '" + TokenAt(engineText, enginePos) + "'";
}

std::set<std::string> ReadDependencies(const std::string& depText, const std::string& source)
{
    std::set<std::string> result;
    std::string canonicalSource = Canonical(source);
    std::string word;
    bool target = true;
    auto flush = [&]() {
        if (word.empty()) {
            return;
        }
        if (target) {
            if (word.back() == ':') {
                target = false;
            }
        } else if (word != "\\") {
            std::string path = Canonical(word);
            if (path != canonicalSource) {
                result.insert(path);
            }
        }
        word.clear();
    };
    for (std::size_t i = 0; i < depText.size(); ++i) {
        char c = depText[i];
        if (c == '\\' && i + 1 < depText.size() && depText[i + 1] == '\n') {
            ++i;
            flush();
        } else if (c == '\\' && i + 1 < depText.size() && depText[i + 1] == ' ') {
            word.push_back(' ');
            ++i;
        } else if (IsSpace(c)) {
            flush();
        } else {
            word.push_back(c);
        }
    }
    flush();
    return result;
}

std::string CheckJson(const std::string& jsonText, std::set<std::string>& includeFiles)
{
    nlohmann::json document = nlohmann::json::parse(jsonText, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        return "the .json file is not a JSON object";
    }
    std::set<std::string> normalNames;
    for (const auto& item : document.value("includeFileList", nlohmann::json::array())) {
        if (item.is_string()) {
            const std::string name = item.get<std::string>();
            includeFiles.insert(Canonical(name));
            if (!normalNames.insert(std::filesystem::path(name).lexically_normal().string()).second) {
                return "includeFileList names " + name + " twice";
            }
        }
    }
    LineReader reader;
    auto expect = [&](const std::string& file, const nlohmann::json& number,
                      const std::set<std::string>& names) -> std::string {
        if (!number.is_number_unsigned()) {
            return file + ": a block line is not a number";
        }
        std::size_t n = number.get<std::size_t>();
        std::string line;
        if (!reader.Line(file, n, line)) {
            return file + ":" + std::to_string(n) + ": no such line";
        }
        std::string directive = DirectiveOf(line);
        if (names.count(directive) == 0) {
            return file + ":" + std::to_string(n) + ": expected #" + *names.begin() + ", found '" +
                   line.substr(0, 60) + "'";
        }
        return std::string();
    };
    for (const auto& group : document.value("blockListInFile", nlohmann::json::array())) {
        for (const auto& block : group.value("blockList", nlohmann::json::array())) {
            std::string file = block.value("fileName", std::string());
            std::string fault = expect(file, block["startLine"], {"if", "ifdef", "ifndef"});
            if (fault.empty() && block.contains("elifLine") && block["elifLine"].is_array()) {
                for (const auto& elif : block["elifLine"]) {
                    fault = expect(file, elif, {"elif", "elifdef", "elifndef"});
                    if (!fault.empty()) {
                        break;
                    }
                }
            }
            if (fault.empty() && block.contains("elseLine") && !block["elseLine"].is_null()) {
                fault = expect(file, block["elseLine"], {"else"});
            }
            if (fault.empty()) {
                fault = expect(file, block["endLine"], {"endif"});
            }
            if (!fault.empty()) {
                return fault;
            }
        }
    }
    return std::string();
}

} // namespace Conformance
